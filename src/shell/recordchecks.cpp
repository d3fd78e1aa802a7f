/*
 * Turns the outcome of one calculation into flags, a bit mask of problem kinds and the text for
 * the user. Run copies what the later calls need, so AllChecksPass, Problems and DescribeProblems
 * answer from its last results and hold no pointer to the calculation. DescribeProblems asks
 * Problems which kinds to write about, so both leave out event order and missing data by the same
 * arguments.
 */
#include "shell/recordchecks.h"

#include "foundation/telvoconstants.h"
#include "record/uobjects_record.h"
#include "shell/sharedcalculations.h"

namespace {

const QString BlankLine = QStringLiteral("\r\n\r\n");

// An empty part adds neither text nor separator, so callers may pass a message without testing it
// first and the result never starts with a blank line.
void AddPart(QString &text, const QString &part)
{
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += BlankLine;
    text += part;
}

} // namespace

void TRecordChecks::Run(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings,
                        const TSharedCalculation &calculation)
{
    // Data may be null. The day count and the readings then fall back to zero and the
    // interpreter's message to empty, and FAnyData and FDataValid become false.
    const TCalculateTelvo2bScore *data = calculation.Data.get();
    const TInterpreter *interpreter = data ? data->Interpreter() : nullptr;
    FCalculationErrors = calculation.Messages;
    if (!calculation.Error.isEmpty())
        FCalculationErrors.append(calculation.Error);
    FInterpreterMessage = interpreter ? interpreter->ErrorMessage() : QString();
    FValidEventOrder = record.Timeline()->ValidEventOrder();
    FEventOrderProblem = FValidEventOrder ? QString() : record.Timeline()->EventOrderProblem();
    FDayCount = data ? data->PseudoDays()->Count() : 0;
    FAnyData = FDayCount > 0;
    FDataValid = data && data->DataValid();
    // Without an interpreter the requested settings stand in for the used ones and are compared
    // with themselves, so a calculation that produced nothing is not also reported as not run as
    // requested.
    const TInterpretationReadOnly &used = interpreter ? *interpreter->InterpretationReadOnly() : settings;
    FInterpAsRequested = settings.EqualTo(used);
    const TKeldraInterpretation *days = interpreter ? interpreter->DayInterpreter() : nullptr;
    FWakingReadingProblem = days && days->WakingReadingProblem();
    FRestWakingReadingProblem = days && days->NoRestWakingReadings();
    FWorkWakingReadingProblem = days && days->NoWorkWakingReadings();
    FValidInterpretation = true;
    FReadingType = used.ReadingType();
    FMinReading = data ? data->XYAnalysis()->MinY() : 0;
    FMaxReading = data ? data->XYAnalysis()->MaxY() : 0;
    // A check that is switched off counts as passed. Without data the range is 0 to 0, which
    // passes too.
    FAcceptableReadingRange =
        !FCheckReadingRange || AcceptableReadingRange(FReadingType, FMinReading, FMaxReading);
    FAcceptableNumberofDays = !FCheckNumberOfDays || FDayCount < MaximumRecordDays;
    // Comes last because AllChecksPass reads the flags set above.
    FAllOk = AllChecksPass();
}

// A wrong event order, calculation messages and an interpretation not as requested do not fail the
// checks; they are only reported.
bool TRecordChecks::AllChecksPass() const
{
    return FAnyData && FDataValid && FValidInterpretation && FAcceptableReadingRange &&
           FAcceptableNumberofDays;
}

unsigned TRecordChecks::Problems(bool ignoreEventOrder, bool ignoreNoData) const
{
    unsigned problems = FInterpAsRequested ? 0U : unsigned(rpNotAsRequested);
    if (!FInterpreterMessage.isEmpty())
        problems |= rpSwitchedOff;
    if (!FValidEventOrder && !ignoreEventOrder)
        problems |= rpEventOrder;
    if (FDayCount >= MaximumRecordDays)
        problems |= rpTooManyDays;
    if (!FAcceptableReadingRange)
        problems |= rpReadingRange;
    if (!FCalculationErrors.isEmpty())
        problems |= rpCalculationMessages;
    if (!FAnyData && !ignoreNoData)
        problems |= rpNoData;
    return problems;
}

QString TRecordChecks::DescribeProblems(bool ignoreEventOrder, bool ignoreNoData) const
{
    const unsigned problems = Problems(ignoreEventOrder, ignoreNoData);
    QString text;
    // Needs no test, since AddPart drops an empty message. The kind rpNotAsRequested has no text
    // of its own.
    AddPart(text, FInterpreterMessage);
    if (problems & rpEventOrder)
        AddPart(text, QStringLiteral(
                          "The events (W, S, E, B) for this patient are not in the correct order. Please "
                          "return to the Data Sheet and make corrections. ") +
                          FEventOrderProblem);
    if (problems & rpTooManyDays)
        AddPart(text,
                QStringLiteral(
                    "The record has more than 2000 days (ie. more than 5 years long). Displaying the report "
                    "would cause Telvo to go very slowly so Telvo doesn't do it. If you \"Pseudo Day "
                    "Interpret\" the record any gaps in the record will be removed so you won't see this "
                    "message. If the record really is this long please split it into separate records."));
    if (problems & rpReadingRange)
        AddPart(text, ReadingRangeProblem(FReadingType, FMinReading, FMaxReading));
    QString errors;
    for (const QString &line : FCalculationErrors)
        errors += line + QStringLiteral("\r\n");
    AddPart(text, errors);
    if (problems & rpNoData)
        AddPart(text,
                QStringLiteral("There is no data for this patient for this \"pseudo day interpretation\"."));
    return text;
}

bool AcceptableReadingRange(TDFReadingType type, long double minimum, long double maximum)
{
    // The limit is inclusive. For PEF 100 major units are 2000 l/min, so readings from 50 to 2050
    // pass and readings from 50 to 2051 do not.
    return 100 * ReadingTypeInfo(type).MajorUnit >= maximum - minimum;
}

QString ReadingRangeProblem(TDFReadingType type, long double minimum, long double maximum)
{
    const QString unit = ReadingTypeInfo(type).Units;
    return QStringLiteral("The record has an unfeasibly large range of values (from ") +
           FormatReadingValue(type, minimum) + QLatin1Char(' ') + unit + QStringLiteral(" to ") +
           FormatReadingValue(type, maximum) + QLatin1Char(' ') + unit +
           QStringLiteral(
               "). This would cause Telvo to go very slowly so is not allowed. Please return to the data "
               "sheet to make corrections. ");
}
