#pragma once
// The comma-separated exports of the open records' blows for research spreadsheets. The text is UTF-8
// with a byte-order mark, so that names outside one code page survive and spreadsheets still know the
// encoding; lines end in CR LF, dates read "dd/mm/yyyy" and times "hh:nn:ss" whatever the locale.

#include "foundation/sysutils.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IWaitBar;
class TCalculateTelvo2bScore;
class TSpirometryRecordContainer;

// The text between double quotes, its own double quotes turned into single ones.
QString CSVQuoted(const QString &text);
QString CSVDate(TDateTime value);
QString CSVTime(TDateTime value);

enum TBlowExport
{
    // One line per interpreted reading, its first five blows in slots.
    beOneLinePerReading,
    // One line per blow of every reading with more than one blow.
    beOneLinePerBlow,
    // One line per record: the spread of its blows.
    beBlowSummary
};

QString BlowExportHeader(TBlowExport kind);
// The export's lines of one record and its calculation.
void AddBlowExportLines(TBlowExport kind, QStringList &lines, const TSpirometryRecordContainer &record,
                        const TCalculateTelvo2bScore &calculation);

// The record interpreted afresh with its own settings, its messages as pop-ups.
std::unique_ptr<TCalculateTelvo2bScore> CalculateForExport(const TSpirometryRecordContainer &record);

// The record export: the header data and every score of each record, one line each, then the record's
// supplemental information under the names found in any of the records (sorted, ignoring letter case).
QStringList SupplementalNames(const std::vector<TSpirometryRecordContainer *> &records);
QString RecordExportHeader(const QStringList &supplementalNames);
QString RecordExportLine(const TSpirometryRecordContainer &record, const TCalculateTelvo2bScore &calculation,
                         const QStringList &supplementalNames);
// Behind the hourglass and the wait bar, when there is one; cancelling it writes the records done so
// far. Raises on any failure, leaving no file behind.
void ExportRecords(const QString &fileName, const std::vector<TSpirometryRecordContainer *> &records,
                   IWaitBar *waitBar);

// Writes the lines, each ended by CR LF; the file is replaced only once the new one is whole, so a
// failure (raised) leaves the old file or none.
void SaveCSVLines(const QString &fileName, const QStringList &lines);

// The header, then each record interpreted afresh with its own settings (problems as pop-ups), then
// the file is written. Raises on any failure, leaving no file behind.
void ExportBlowData(TBlowExport kind, const QString &fileName,
                    const std::vector<TSpirometryRecordContainer *> &records);
