#pragma once
// The research operations over the open records: one interpretation for all, tidied start and end
// events, the pre- and post-shift readings and the workplace study's workbook (both written to a
// spreadsheet program), random custom values for debugging, and the dumps of a record's calculation.

#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_interpretation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ISpreadsheetProgram;
class TProgramOptions;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;
class TTextFile;
class TCalculateTelvo2bScore;

// New settings holding the work exposures of all the records' settings, each once, in the order met.
std::unique_ptr<TInterpretationContainer>
CollectWorkExposures(const std::vector<TSpirometryRecordContainer *> &records);
// Every record that is not read only takes the settings, keeping its own work exposures.
void SetInterpretationKeepingExposures(const std::vector<TSpirometryRecordContainer *> &records,
                                       const TInterpretationReadOnly &settings);
// Every record that is not read only tidies the events at its start and end.
void TidyAllStartsAndEnds(const std::vector<TSpirometryRecordContainer *> &records);

// A shift whose readings just before it starts and towards its end are far enough apart.
struct TPrePostShiftRow
{
    TelvoShiftType Shift = osBlank;
    TDateTime StartWork = 0;
    TDateTime PreShiftTime = 0;
    float PreShiftPEF = 0;
    TDateTime EndWork = 0;
    TDateTime PostShiftTime = 0;
    float PostShiftPEF = 0;
};
// The shifts of the record's timeline: the last reading before the start of work, taken after the last
// waking before it and at least 30 minutes before the start, and the last reading before the end of
// work, at least 4 hours after the start.
std::vector<TPrePostShiftRow> PrePostShiftRows(const TSpirometryRecordReadOnly &record);

// Makes and opens the spreadsheet program of the options, hidden. Raises "Error opening Excel " and the
// cause when it cannot be made or started.
std::unique_ptr<ISpreadsheetProgram> OpenSpreadsheet(const TProgramOptions &options);

// Writes the sheet "Pre Post Shift" of a new workbook: headings, then a row per shift of each record.
void WritePrePostShift(ISpreadsheetProgram &sheet, const std::vector<TSpirometryRecordContainer *> &records);

// The workplace study's sheet "Data": a row per patient (name and ID, ignoring letter case) with the
// scores of three periods of 2004 of the patient's records combined. A record screened out by its
// supplemental information is left out of the combination and its reason noted. allRecords are the
// records that may be combined.
void WriteResearchWorkbook(ISpreadsheetProgram &sheet,
                           const std::vector<TSpirometryRecordContainer *> &records,
                           const std::vector<TSpirometryRecordContainer *> &allRecords);

// A random number in [0, 1).
using TRandomFraction = std::function<double()>;
// Three custom timelines (cough, wheeze, shortness of breath) with 24 random values a day each, from
// the record's first day to the day before its last. A read-only record raises.
void AddDebugValues(TSpirometryRecordContainer &record, const TRandomFraction &random);

// The dumps of a calculation.
enum TCalculationDump
{
    cdDayMinMeanMax,
    cdPeriodMinMeanMax,
    cdScoreData,
    cdDiurnalVariations,
    cdHourlyPEFs,
    cdPEFsByDayOfPeriod,
    cdNumberPreference
};
// The menu caption of the dump.
QString CalculationDumpCaption(TCalculationDump dump);
// Calculates the record with its derived settings (messages as pop-ups) and writes the dump to the
// file; raises on any failure.
void DumpRecord(const TSpirometryRecordContainer &record, TCalculationDump dump, const QString &fileName);
