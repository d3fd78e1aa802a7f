#include "shell/recordchecks.h"

#include "foundation/uusermessagesuppress.h"
#include "shell/sharedcalculations.h"
#include "shell/uusermessageaddtostringlist.h"
#include "shelltesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A record with one reading of the type at noon on each of the days, checked with the record's own
// settings for that type.
struct TChecked
{
    std::unique_ptr<TSpirometryRecordContainer> Record;
    TRecordChecks Checks;
};

TChecked Check(TDFReadingType type, const std::vector<float> &values, int days = 0)
{
    TRecordBuilder builder;
    builder.Diary(std::max<int>(days, int(values.size())), [&](TRecordBuilder &b, int day) {
        const float value = values.empty() ? 450 : values[size_t(day) % values.size()];
        b.Editable().AddReading({value}, At(day, 12), {type});
    });
    TChecked checked{builder.Build(), {}};
    TInterpretationContainer settings;
    settings.Editable()->Copy(*checked.Record->Locked()->Demographic()->Interpretation());
    settings.Editable()->setReadingType(type);
    const auto calculation = SharedCalculations().Calculate(*checked.Record, *settings.Locked());
    checked.Checks.Run(*checked.Record->Locked(), *settings.Locked(), *calculation);
    return checked;
}

} // namespace

TEST(RecordChecks, RefuseAnImplausibleRangeOfReadingsAndNameIt)
{
    struct Case
    {
        TDFReadingType Type;
        long double Minimum, Maximum;
        const char *Range; // nullptr: acceptable
    };
    const Case cases[] = {
        {ortPEF, 90, 2090, nullptr},
        {ortPEF, 90, 2100, "(from 90 l/min to 2100 l/min)"},
        {ortFEV1, 0.5L, 9.9L, nullptr},
        {ortFEV1, 0.5L, 10.6L, "(from 0.50 l to 10.60 l)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AcceptableReadingRange(c.Type, c.Minimum, c.Maximum), c.Range == nullptr)
            << double(c.Maximum);
        if (c.Range) {
            EXPECT_EQ(
                ReadingRangeProblem(c.Type, c.Minimum, c.Maximum),
                QStringLiteral("The record has an unfeasibly large range of values ") +
                    QString::fromLatin1(c.Range) +
                    QStringLiteral(". This would cause Telvo to go very slowly so is not allowed. Please "
                                   "return to the data sheet to make corrections. "));
        }
    }
    // Through a window's checks: the range of the calculation's readings.
    const TChecked wide = Check(ortPEF, {90, 2100});
    EXPECT_FALSE(wide.Checks.FAcceptableReadingRange);
    EXPECT_FALSE(wide.Checks.FAllOk);
    EXPECT_EQ(wide.Checks.DescribeProblems(true, false), ReadingRangeProblem(ortPEF, 90, 2100));
    const TChecked narrow = Check(ortPEF, {90, 2090});
    EXPECT_TRUE(narrow.Checks.FAllOk);
    EXPECT_EQ(narrow.Checks.DescribeProblems(true, false), QString());
}

TEST(RecordChecks, RefuseARecordOf2000DaysAndAcceptOneDayLess)
{
    const TChecked shorter = Check(ortPEF, {}, MaximumRecordDays - 1);
    ASSERT_EQ(shorter.Checks.FCalculationErrors, QStringList());
    EXPECT_TRUE(shorter.Checks.FAcceptableNumberofDays);
    EXPECT_TRUE(shorter.Checks.FAllOk);

    TChecked longest = Check(ortPEF, {}, MaximumRecordDays);
    EXPECT_FALSE(longest.Checks.FAcceptableNumberofDays);
    EXPECT_FALSE(longest.Checks.FAllOk);
    EXPECT_TRUE(
        longest.Checks.DescribeProblems(true, false).startsWith("The record has more than 2000 days"));
    // The data sheet does without the check.
    longest.Checks.FCheckNumberOfDays = false;
    longest.Checks.FCheckReadingRange = false;
    TInterpretationContainer settings;
    settings.Editable()->Copy(*longest.Record->Locked()->Demographic()->Interpretation());
    longest.Checks.Run(*longest.Record->Locked(), *settings.Locked(),
                       *SharedCalculations().Calculate(*longest.Record, *settings.Locked()));
    EXPECT_TRUE(longest.Checks.FAllOk);
}

TEST(RecordChecks, JoinTheProblemsWithBlankLinesInTheirOrder)
{
    TRecordBuilder builder;
    builder.Event(oeStartWork, At(0, 8)).Event(oeWakeUp, At(0, 9));
    const auto record = builder.Build();
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record->Locked()->Demographic()->Interpretation());
    TSharedCalculation failed;
    failed.Messages = {QStringLiteral("first message"), QStringLiteral("second message")};
    failed.Error = QStringLiteral("the calculation raised");
    TRecordChecks checks;
    checks.Run(*record->Locked(), *settings.Locked(), failed);
    EXPECT_FALSE(checks.FAllOk);
    EXPECT_FALSE(checks.FValidEventOrder);
    EXPECT_FALSE(checks.FDataValid);
    const QString eventOrder =
        QStringLiteral("The events (W, S, E, B) for this patient are not in the correct order. "
                       "Please return to the Data Sheet and make corrections. The record starts with a "
                       "\"Start Work\" on Monday 04/03/2024 at 08:00: it must start with a \"Wake Up\".");
    const QString errors = QStringLiteral("first message\r\nsecond message\r\nthe calculation raised\r\n");
    const QString noData =
        QStringLiteral("There is no data for this patient for this \"pseudo day interpretation\".");
    EXPECT_EQ(checks.DescribeProblems(false, false), eventOrder + "\r\n\r\n" + errors + "\r\n\r\n" + noData);
    EXPECT_EQ(checks.DescribeProblems(true, true), errors);
}

TEST(SharedCalculations, WindowsAskingTheSameOfARecordShareOneCalculationUntilItChanges)
{
    TRecordBuilder builder;
    builder.Days(3);
    auto record = builder.Build();
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record->Locked()->Demographic()->Interpretation());
    TInterpretationContainer other;
    other.Editable()->Copy(*settings.Locked());
    other.Editable()->setDay(!settings.Locked()->Day());

    TSharedCalculations cache;
    const auto first = cache.Calculate(*record, *settings.Locked());
    const auto second = cache.Calculate(*record, *settings.Locked());
    const auto third = cache.Calculate(*record, *other.Locked());
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    EXPECT_EQ(cache.CalculationCount(), 2);
    ASSERT_TRUE(first->Data);

    record->Editable()->AddEvent(oeMedication, At(1, 9));
    const auto afterChange = cache.Calculate(*record, *settings.Locked());
    EXPECT_NE(afterChange, first);
    EXPECT_EQ(cache.CalculationCount(), 3);

    // Inside an open bracket nothing is shared: the record has changed without saying so yet.
    record->Editable()->BeginUpdates();
    EXPECT_NE(cache.Calculate(*record, *settings.Locked()), cache.Calculate(*record, *settings.Locked()));
    record->Editable()->EndUpdates();
    record.reset();
    EXPECT_EQ(afterChange->Settings.Locked()->EqualTo(*settings.Locked()), true);
}

TEST(SharedCalculations, SettingsThatExcludeNoReadingOfTheRecordShareOneCalculationEachSeeingItsOwn)
{
    struct Case
    {
        const char *Name;
        std::function<void(TRecordBuilder &)> Add;
        int Calculations;
    };
    const Case cases[] = {
        {"no reading marked not OK", [](TRecordBuilder &) {}, 1},
        {"a reading marked not OK",
         [](TRecordBuilder &b) {
             b.Editable().AddReading({380}, At(3, 18, 40), {ortPEF})->Editable()->setStatus(rcsNotOK);
         },
         2},
        // Excluding readings is then switched off for the report's settings, which says why.
        {"events out of order", [](TRecordBuilder &b) { b.Event(oeStartWork, At(0, 5)); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordBuilder builder;
        builder.Weeks(2);
        c.Add(builder);
        const auto record = builder.Build();
        const TDemographicReadOnly &header = *record->Locked()->Demographic();
        // The data sheet's solar settings, and the report's: the same, excluding readings as the record does.
        TInterpretationContainer sheet, report;
        sheet.Editable()->Copy(*header.SolarInterpretation());
        report.Editable()->Copy(*header.SolarInterpretation());
        report.Editable()->setExcludeReadings(true);

        TSharedCalculations cache;
        const auto first = cache.Calculate(*record, *sheet.Locked());
        const auto second = cache.Calculate(*record, *report.Locked());
        EXPECT_EQ(cache.Calculate(*record, *report.Locked()), second);
        EXPECT_EQ(cache.CalculationCount(), c.Calculations);
        ASSERT_TRUE(first->Data && second->Data);
        EXPECT_EQ(first->Data->PseudoDays() == second->Data->PseudoDays(), c.Calculations == 1);
        EXPECT_TRUE(second->Settings.Locked()->EqualTo(*report.Locked()));

        // Each sees what a calculation of its own settings would give it.
        TProcessMessageSupress quiet;
        for (const auto &[asked, shared] : {std::pair{&sheet, first}, std::pair{&report, second}}) {
            const auto own = CalculateRecord(*record->Locked(), *asked->Locked(), quiet);
            const TCalculateTelvo2bScore &data = *shared->Data;
            EXPECT_TRUE(data.Interpreter()->InterpretationReadOnly()->EqualTo(
                *own->Interpreter()->InterpretationReadOnly()));
            EXPECT_EQ(data.Interpreter()->Weakenings(), own->Interpreter()->Weakenings());
            EXPECT_EQ(data.Interpreter()->ErrorMessage(), own->Interpreter()->ErrorMessage());
            EXPECT_EQ(data.DataValid(), own->DataValid());
            EXPECT_EQ(data.PseudoDays()->Count(), own->PseudoDays()->Count());
            EXPECT_EQ(data.XYAnalysis()->MeanY(), own->XYAnalysis()->MeanY());
            EXPECT_EQ(data.OstikWR(), own->OstikWR());
            EXPECT_EQ(data.GetPefsDV(2).WR, own->GetPefsDV(2).WR);
            EXPECT_EQ(data.ExtremeValueRangeExplanation(), own->ExtremeValueRangeExplanation());
        }
    }
}

TEST(ProcessMessageInStrings, AppendsEachPartThatIsNotEmptyAfterThePrefix)
{
    QStringList lines{QStringLiteral("kept")};
    TProcessMessageInStrings sink(lines, QStringLiteral("> "));
    sink.processUserMessage(QStringLiteral("Caption"), QStringLiteral("Text"), QStringLiteral("http://help"));
    sink.processUserMessage(QString(), QStringLiteral("Only text"), QString());
    EXPECT_EQ(lines, (QStringList{"kept", "> Caption", "> Text", "> http://help", "> Only text"}));
}
