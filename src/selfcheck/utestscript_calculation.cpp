#include "selfcheck/utestscript_calculation.h"

#include "analysis/ucalcobjects.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_record.h"
#include "selfcheck/utestscript_checks.h"

#include <memory>

TCalculationCheck::TCalculationCheck(TExpectedValueFile &expected, const TSpirometryRecordReadOnly &record,
                                     TInterpretation &settings, TTestComparisons &compare)
    : Expected(expected), Record(record), Settings(settings), Compare(compare)
{
}

TCalculationCheck::~TCalculationCheck() = default;

bool TCalculationCheck::Calculate()
{
    FScore = CalculateRecord(Record, Settings, Compare.Results());
    if (!FScore->DataValid())
        return GiveUp(QStringLiteral("Error - the calculation did not complete"));
    return true;
}

bool TCalculationCheck::CalculateWith(const QString &setting, bool (*kept)(const TInterpretationReadOnly &))
{
    if (!Calculate())
        return false;
    if (!kept(*FScore->Interpreter()->InterpretationReadOnly()))
        return GiveUp(QStringLiteral("Error - could not interpret with ") + setting);
    return true;
}

bool TCalculationCheck::GiveUp(const QString &message)
{
    Compare.Send(message);
    FGivenUp = true;
    return false;
}

const std::array<TCalculationCheckEntry, 26> &CalculationChecks()
{
    static const std::array<TCalculationCheckEntry, 26> checks = {{
        {"MILLERCORRECT", nullptr},
        {"NUMBERPREFERENCE", nullptr},
        {"AVERAGEHOUR", CheckAverageHour},
        {"AVERAGEHOURAREAS", nullptr},
        {"AVERAGEHOURFROMWAKING", nullptr},
        {"AVERAGEHOURFROMWAKINGAREAS", nullptr},
        {"AVERAGEBYDAYOFPERIOD", nullptr},
        {"DIURNALVARIATION", nullptr},
        {"QUALITY", nullptr},
        {"TELVO2SCORE", nullptr},
        {"AVWORKREST", nullptr},
        {"WAKINGREADING", nullptr},
        {"INTERPRETATIONMESSAGE", nullptr},
        {"INTERPRETATION", nullptr},
        {"252", nullptr},
        {"WORKEXPOSURE", nullptr},
        {"DAYEXCLUDE", nullptr},
        {"EXTREMEREADINGS", nullptr},
        {"HOURLYERRORBARS", nullptr},
        {"HOURLYFROMWAKINGERRORBARS", nullptr},
        {"SLEEPINGLENGTHS", nullptr},
        {"WORKINGLENGTHS", nullptr},
        {"TIMEPOINT", nullptr},
        {"TIMEPOINTFROMWAKING", nullptr},
        {"TIMEPOINTV2", nullptr},
        {"TIMEPOINTV2FROMWAKING", nullptr},
    }};
    return checks;
}

namespace {

const TCalculationCheckEntry *FindCheck(const QString &word)
{
    for (const TCalculationCheckEntry &entry : CalculationChecks())
        if (word == QLatin1String(entry.Word))
            return &entry;
    return nullptr;
}

// After the check: a file that ended before its last item, or that holds values the check never
// asked for, fails it; a calculation that lost days or complexes would otherwise pass.
bool FinishedReading(TCalculationCheck &check)
{
    if (check.Expected.EndedEarly()) {
        check.Compare.Send(QStringLiteral("Error: The expected-value file ended early."));
        return false;
    }
    if (check.Expected.HoldsMore()) {
        check.Compare.Send(
            QStringLiteral("Error: The expected-value file holds more values than the calculation gave."));
        return false;
    }
    return true;
}

bool TestCalculation(const QString &word, TCalculationCheck &check)
{
    bool result = false;
    const TCalculationCheckEntry *entry = FindCheck(word);
    if (!entry) {
        check.Compare.Send(QStringLiteral("Error - unknown command"));
        check.Compare.Send(QStringLiteral(" Command found: ") + word);
    } else if (!entry->Check) {
        check.Compare.Send(QStringLiteral("Error - the check ") + word +
                           QStringLiteral(" is not available in this build."));
    } else {
        result = entry->Check(check);
        if (!check.GivenUp())
            result = FinishedReading(check) && result;
    }
    check.Compare.Send(result ? QStringLiteral("Test successful") : QStringLiteral("Test failed"));
    return result;
}

} // namespace

bool RunCalculationCheck(const QString &word, const QString &recordFile, const QString &expectedFile,
                         IProcessUserMessage &results)
{
    // Declared in the order of making, so that they go in reverse: check (with its calculation),
    // settings, record, file.
    TExpectedValueFile expected(expectedFile);
    TSpirometryRecordContainer record;
    record.Editable()->setFilename(recordFile);
    record.Editable()->ReadFromTXF(results);
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record.Locked()->Demographic()->SolarInterpretation());
    TTestComparisons compare(results);
    TCalculationCheck check(expected, *record.Locked(), *settings.Editable(), compare);
    return TestCalculation(word, check);
}
