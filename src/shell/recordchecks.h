#pragma once
// The checks a record window runs on its record after each calculation, and the text that tells the
// user what is wrong. A failed check is a state of the window (its graphs and reports show nothing),
// never an error: the text is shown when a kind of problem first appears.

#include "record/uobjects_interpretation.h"

#include <QString>
#include <QStringList>

class TSpirometryRecordReadOnly;
struct TSharedCalculation;

// The kinds of problem the record-problem text tells, one bit each. A window tells the user of a kind
// once while it shows a record, and again only after the problem went away and came back.
enum TRecordProblem : unsigned
{
    rpSwitchedOff = 1,
    rpEventOrder = 2,
    rpTooManyDays = 4,
    rpReadingRange = 8,
    rpCalculationMessages = 16,
    rpNoData = 32,
    // The interpreter could not run as asked (its message says which steps it switched off).
    rpNotAsRequested = 64,
    // A problem of the window's own, beside the checks (records that do not combine, say).
    rpWindowsOwn = 128
};

class TRecordChecks
{
public:
    // The two checks that protect graphs and reports from records whose drawing would take very long;
    // the data sheet switches them off.
    bool FCheckReadingRange = true;
    bool FCheckNumberOfDays = true;

    // Takes the flags from a calculation of the record with the window's settings.
    void Run(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings,
             const TSharedCalculation &calculation);
    // There are data, valid, from a valid interpretation, in a plausible range, of fewer than 2000 days.
    bool AllChecksPass() const;
    // The problems, each part after a blank line: the steps the interpreter switched off, the event
    // order (with the day where it first goes wrong), the number of days, the range of readings, the
    // calculation's messages, and no data.
    QString DescribeProblems(bool ignoreEventOrder, bool ignoreNoData) const;
    // The TRecordProblem kinds found: those that text tells, and an interpretation not as asked.
    unsigned Problems(bool ignoreEventOrder, bool ignoreNoData) const;

    bool FAnyData = false;
    bool FValidEventOrder = false;
    bool FDataValid = false;
    bool FAllOk = false;
    bool FInterpAsRequested = false;
    bool FWakingReadingProblem = false;
    bool FRestWakingReadingProblem = false;
    bool FWorkWakingReadingProblem = false;
    bool FValidInterpretation = false;
    bool FAcceptableReadingRange = false;
    bool FAcceptableNumberofDays = false;
    // The calculation's own messages, and the reason when it raised.
    QStringList FCalculationErrors;

private:
    QString FInterpreterMessage;
    // Where the order first goes wrong, named by day and time.
    QString FEventOrderProblem;
    int FDayCount = 0;
    TDFReadingType FReadingType = ortPEF;
    long double FMinReading = 0;
    long double FMaxReading = 0;
};

// The number of interpreted days from which a record is too long to show.
constexpr int MaximumRecordDays = 2000;

// Readings of the type from minimum to maximum span at most 100 major units of the type (2000 l/min of
// PEF, 10 l of FEV1).
bool AcceptableReadingRange(TDFReadingType type, long double minimum, long double maximum);
// What the problem text says of a range that is not acceptable.
QString ReadingRangeProblem(TDFReadingType type, long double minimum, long double maximum);
