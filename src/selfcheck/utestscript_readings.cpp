// The checks of single readings: the linearised values, the digit preference and the outlying readings.
#include "analysis/ucalcobjects.h"
#include "selfcheck/utestscript_checks.h"

// Compares parts of a calculated score with the values a test script expects. Each check first
// runs the calculation, then walks one part of the score while check.Expected supplies the
// matching values, so the order of the comparisons is the order of the expected lines. The
// comparisons stand to the left of "&& result": an earlier mismatch therefore never skips a read,
// and the values after it are still compared with their own lines.
bool CheckMillerCorrect(TCalculationCheck &check)
{
    // Has to be set before Calculate(), which works from the settings.
    check.Settings.setLinear(tsYes);
    if (!check.Calculate())
        return false;
    // The setting only asks for linearising. The interpretation tells whether it was done, and if
    // not the check ends before any reading is compared.
    if (check.Score().Interpreter()->InterpretationReadOnly()->Linear() != tsYes)
        return check.GiveUp(QStringLiteral("Error - could not linearise records"));
    const TPseudoDayListReadOnly &days = *check.Score().PseudoDays();
    days.SyncLinearList();
    bool result = true;
    // The flat list holds the day markers too; only the interpreted readings are compared.
    for (const TSpirometryItemReadOnly *item : days.Linearlist()) {
        if (item->ItemType() != oeInterpretedReading)
            continue;
        const QString prefix = QStringLiteral("Error: Incorrect value at ") +
                               FormatDateTime(QStringLiteral("dd/mm/yyyy hh"), item->DateTime()) +
                               QStringLiteral(". ");
        result = CompareReal(check, prefix, item->AsInterpretedReading()->Reading()) && result;
        // Only an interpreted reading uses up an expected line; the items skipped above have none.
        check.Expected.NextLine();
    }
    return result;
}

bool CheckNumberPreference(TCalculationCheck &check)
{
    // A share is 0 to 1: a tenth is ten percentage points.
    constexpr long double ShareTolerance = 0.1L;
    if (!check.Calculate())
        return false;
    const TNumberFrequencies &frequencies = *check.Score().NumberFrequencies();
    bool result = true;
    for (const bool tens : {false, true}) {
        const TNumberFrequency &digits = tens ? *frequencies.Tens() : *frequencies.Ones();
        for (int digit = 0; digit <= 9; ++digit) {
            const QString prefix = QStringLiteral("Error: ") +
                                   (tens ? QStringLiteral("Tens") : QStringLiteral("Ones")) +
                                   QStringLiteral(" number preference for digit %1. ").arg(digit);
            result = CompareReal(check, prefix, digits.getFrequency(digit), ShareTolerance) && result;
            check.Expected.NextLine();
        }
    }
    return result;
}

// The first expected line holds three reals: mean, lower limit, upper limit. The rest of the file
// belongs to the outlying readings, so nothing else can follow them.
bool CheckExtremeReadings(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TXYAnalysisReadOnly &line = *check.Score().XYAnalysis();
    bool result = CompareReal(check, QStringLiteral("Error: Incorrect Whole record mean"), line.MeanY());
    result = CompareReal(check, QStringLiteral("Error: Incorrect lower confidence limit"),
                         line.Lower95SDNormalY()) &&
             result;
    result = CompareReal(check, QStringLiteral("Error: Incorrect upper conidence limit"),
                         line.Upper95SDNormalY()) &&
             result;
    check.Expected.NextLine();
    // Every further line, an empty one too, is one outlying reading.
    const TTelvoExtremeReadings &outliers = *check.Score().ExtremeValues();
    return CompareToFileEnd(check, outliers.Count(), QStringLiteral(" Missing extreme reading"),
                            QStringLiteral(" Extra extreme reading"),
                            [&](int i) {
                                return check.Compare.CheckDateTime(
                                    QStringLiteral("Error: Incorrect Date / Time of extreme reading. "),
                                    outliers.getByIndex(i)->DateTime(), check.Expected.DateTime(),
                                    ThreeMinutes);
                            }) &&
           result;
}
