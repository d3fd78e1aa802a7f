/*
 * Runs one calculation check from a record file and an expected-value file and sends its verdict.
 * RunCalculationCheck reads both files and copies the record's settings, and TestCalculation finds
 * the check by its word and runs it. The check calculates through TCalculationCheck, which keeps
 * the score and whether the check was given up. That flag decides at the end whether unread values
 * in the file count as a failure.
 */
#include "selfcheck/utestscript_calculation.h"

#include "analysis/ucalcobjects.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_record.h"
#include "selfcheck/utestscript_checks.h"

#include <memory>

// Only references are kept, so the file, record, settings and comparisons must outlive the check.
TCalculationCheck::TCalculationCheck(TExpectedValueFile &expected, const TSpirometryRecordReadOnly &record,
                                     TInterpretation &settings, TTestComparisons &compare)
    : Expected(expected), Record(record), Settings(settings), Compare(compare)
{
}

// Defined here because the header only declares the score class, and deleting it through the
// unique_ptr needs the full type.
TCalculationCheck::~TCalculationCheck() = default;

bool TCalculationCheck::Calculate()
{
    // A second Calculate destroys the former score, so references taken from Score() before it
    // must not be used afterwards.
    FScore = CalculateRecord(Record, Settings, Compare.Results());
    if (!FScore->DataValid())
        return GiveUp(QStringLiteral("Error - the calculation did not complete"));
    return true;
}

bool TCalculationCheck::CalculateWith(const QString &setting, bool (*kept)(const TInterpretationReadOnly &))
{
    if (!Calculate())
        return false;
    // The question is put to the interpretation after the run, because the interpreter may have
    // weakened the settings it was given. The setting text serves the message only; the check
    // itself must change Settings beforehand.
    if (!kept(*FScore->Interpreter()->InterpretationReadOnly()))
        return GiveUp(QStringLiteral("Error - could not interpret with ") + setting);
    return true;
}

bool TCalculationCheck::GiveUp(const QString &message)
{
    Compare.Send(message);
    // Nothing clears this flag again: one check object serves one check.
    FGivenUp = true;
    return false;
}

const std::array<TCalculationCheckEntry, 26> &CalculationChecks()
{
    // The row count is part of the type, here and in the header. A row too many does not compile,
    // while a row too few would leave an entry with a null word and function.
    static const std::array<TCalculationCheckEntry, 26> checks = {{
        {"MILLERCORRECT", CheckMillerCorrect},
        {"NUMBERPREFERENCE", CheckNumberPreference},
        {"AVERAGEHOUR", CheckAverageHour},
        {"AVERAGEHOURAREAS", CheckAverageHourAreas},
        {"AVERAGEHOURFROMWAKING", CheckAverageHourFromWaking},
        {"AVERAGEHOURFROMWAKINGAREAS", CheckAverageHourFromWakingAreas},
        {"AVERAGEBYDAYOFPERIOD", CheckAverageByDayOfPeriod},
        {"DIURNALVARIATION", CheckDiurnalVariation},
        {"QUALITY", CheckQuality},
        {"TELVO2SCORE", CheckTelvo2Score},
        {"AVWORKREST", CheckAvWorkRest},
        {"WAKINGREADING", CheckWakingReading},
        {"INTERPRETATIONMESSAGE", CheckInterpretationMessage},
        {"INTERPRETATION", CheckInterpretation},
        {"252", CheckTwoFiveTwo},
        {"WORKEXPOSURE", CheckWorkExposure},
        {"DAYEXCLUDE", CheckDayExclude},
        {"EXTREMEREADINGS", CheckExtremeReadings},
        {"HOURLYERRORBARS", CheckHourlyErrorBars},
        {"HOURLYFROMWAKINGERRORBARS", CheckHourlyFromWakingErrorBars},
        {"SLEEPINGLENGTHS", CheckSleepingLengths},
        {"WORKINGLENGTHS", CheckWorkingLengths},
        {"TIMEPOINT", CheckTimepoint},
        {"TIMEPOINTFROMWAKING", CheckTimepointFromWaking},
        {"TIMEPOINTV2", CheckTimepointV2},
        {"TIMEPOINTV2FROMWAKING", CheckTimepointV2FromWaking},
    }};
    return checks;
}

namespace {

const TCalculationCheckEntry *FindCheck(const QString &word)
{
    // The whole word must match, letter case included, so "TIMEPOINT" does not catch
    // "TIMEPOINTV2".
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
    } else {
        result = entry->Check(check);
        // FinishedReading stands first so that a file of the wrong length is reported even when a
        // comparison has already failed.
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
    // The check changes this copy, so the settings held by the record stay as they were read.
    settings.Editable()->Copy(*record.Locked()->Demographic()->SolarInterpretation());
    TTestComparisons compare(results);
    TCalculationCheck check(expected, *record.Locked(), *settings.Editable(), compare);
    return TestCalculation(word, check);
}
