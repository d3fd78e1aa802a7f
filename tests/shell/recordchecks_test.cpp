/*
 * Tests the checks run on a calculation and the cache that lets several callers share
 * calculations. The checks take a record, settings and a calculation, set flags from them and
 * build the text of the problems. The cache tests compare result pointers and a counter to see
 * whether a calculation was reused; a change of the record has to end the reuse. The last tests
 * add the extent: a calculation of part has to show and check the same as a whole one, and must
 * not be handed to a caller who asks for everything.
 */
#include "shell/recordchecks.h"

#include "foundation/uusermessagesuppress.h"
#include "record/uobjects_customtimelines.h"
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
    // Kept beside the checks so that a test can run them again on the same record.
    std::unique_ptr<TSpirometryRecordContainer> Record;
    TRecordChecks Checks;
};

// The values are repeated over the days: 90 and 2100 give two days, the first with 90 and the
// second with 2100. Without values each day reads 450 and days alone sets the length. The larger
// of the two counts is used, so no value is left out.
TChecked Check(TDFReadingType type, const std::vector<float> &values, int days = 0)
{
    TRecordBuilder builder;
    builder.Diary(std::max<int>(days, int(values.size())), [&](TRecordBuilder &b, int day) {
        const float value = values.empty() ? 450 : values[size_t(day) % values.size()];
        b.Editable().AddReading({value}, At(day, 12), {type});
    });
    TChecked checked{builder.Build(), {}};
    TInterpretationContainer settings;
    // A copy, so that setting the reading type below does not alter the settings stored in the
    // record.
    settings.Editable()->Copy(*checked.Record->Locked()->Demographic()->Interpretation());
    settings.Editable()->setReadingType(type);
    const auto calculation = SharedCalculations().Calculate(*checked.Record, *settings.Locked());
    checked.Checks.Run(*checked.Record->Locked(), *settings.Locked(), *calculation);
    return checked;
}

} // namespace

// The table brackets the limits by the span of the readings: for PEF 2090 - 90 = 2000 passes and
// 2010 does not, for FEV1 9.4 passes and 10.1 does not. The text names PEF without decimals and
// FEV1 with two.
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
    // One failed check is enough to clear FAllOk.
    EXPECT_FALSE(wide.Checks.FAllOk);
    EXPECT_EQ(wide.Checks.DescribeProblems(true, false), ReadingRangeProblem(ortPEF, 90, 2100));
    const TChecked narrow = Check(ortPEF, {90, 2090});
    EXPECT_TRUE(narrow.Checks.FAllOk);
    EXPECT_EQ(narrow.Checks.DescribeProblems(true, false), QString());
}

// MaximumRecordDays is the first length to be refused, so the longest accepted record is one day
// shorter. All readings are 450, so the range of readings cannot be what fails.
TEST(RecordChecks, RefuseARecordOf2000DaysAndAcceptOneDayLess)
{
    const TChecked shorter = Check(ortPEF, {}, MaximumRecordDays - 1);
    // Stops the test if the calculation itself reported errors, as FAllOk would then say nothing
    // about the number of days.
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
    // Run takes the two switches as they are now and replaces the outcome of the first run, so
    // FAllOk can turn true on the same object.
    longest.Checks.Run(*longest.Record->Locked(), *settings.Locked(),
                       *SharedCalculations().Calculate(*longest.Record, *settings.Locked()));
    EXPECT_TRUE(longest.Checks.FAllOk);
}

TEST(RecordChecks, JoinTheProblemsWithBlankLinesInTheirOrder)
{
    TRecordBuilder builder;
    // Work starts at 08:00, before the waking at 09:00, which breaks the order of events.
    builder.Event(oeStartWork, At(0, 8)).Event(oeWakeUp, At(0, 9));
    const auto record = builder.Build();
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record->Locked()->Demographic()->Interpretation());
    // Filled by hand to get fixed messages. Its Data stays null, which the checks have to survive
    // and report as data that is not valid.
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
    // Every message closes with a line break of its own, and the error follows the messages.
    const QString errors = QStringLiteral("first message\r\nsecond message\r\nthe calculation raised\r\n");
    const QString noData =
        QStringLiteral("There is no data for this patient for this \"pseudo day interpretation\".");
    // The parts are joined by two line breaks. After the errors that makes three, as they already
    // end in one. With both arguments true the order of events and the missing data are left out
    // and only the errors remain.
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
    // Flipping the flag makes the two settings differ whatever the record has stored.
    other.Editable()->setDay(!settings.Locked()->Day());

    TSharedCalculations cache;
    const auto first = cache.Calculate(*record, *settings.Locked());
    const auto second = cache.Calculate(*record, *settings.Locked());
    const auto third = cache.Calculate(*record, *other.Locked());
    // The same pointer means that the calculation was reused. One differing flag asks for a
    // calculation of its own, so three calls make two calculations.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    EXPECT_EQ(cache.CalculationCount(), 2);
    ASSERT_TRUE(first->Data);

    record->Editable()->AddEvent(oeMedication, At(1, 9));
    const auto afterChange = cache.Calculate(*record, *settings.Locked());
    // first is still held, so a new result cannot happen to sit at its address: a different
    // pointer does mean a new calculation.
    EXPECT_NE(afterChange, first);
    EXPECT_EQ(cache.CalculationCount(), 3);

    // Inside an open bracket nothing is shared: the record has changed without saying so yet.
    record->Editable()->BeginUpdates();
    // Both results live until the end of the statement, so their addresses can only differ if two
    // calculations were made.
    EXPECT_NE(cache.Calculate(*record, *settings.Locked()), cache.Calculate(*record, *settings.Locked()));
    record->Editable()->EndUpdates();
    record.reset();
    // A result carries its own settings, which can still be read after the record is gone.
    EXPECT_EQ(afterChange->Settings.Locked()->EqualTo(*settings.Locked()), true);
}

// The two settings differ only in whether readings are excluded. With no reading marked not OK
// both leave the same data, so one calculation is enough, yet each result has to carry the
// settings that were asked for. A marked reading makes the data differ and a second calculation
// necessary.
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
        // Asking again with equal settings gives back the same result and leaves the count alone.
        EXPECT_EQ(cache.Calculate(*record, *report.Locked()), second);
        EXPECT_EQ(cache.CalculationCount(), c.Calculations);
        ASSERT_TRUE(first->Data && second->Data);
        // Sharing reaches down to the list of pseudo days: one list object when a single
        // calculation served both settings, two lists otherwise.
        EXPECT_EQ(first->Data->PseudoDays() == second->Data->PseudoDays(), c.Calculations == 1);
        EXPECT_TRUE(second->Settings.Locked()->EqualTo(*report.Locked()));

        // Each sees what a calculation of its own settings would give it.
        TProcessMessageSupress quiet;
        for (const auto &[asked, shared] : {std::pair{&sheet, first}, std::pair{&report, second}}) {
            // Calculated without the cache, as the measure for the shared result. Settings,
            // weakenings and error message have to be those of the settings asked for, even where
            // the figures come from a calculation made for the other ones.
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

// The sink writes into the caller's list and keeps what is already there. The first call adds its
// three parts in the order caption, text, address; the second has only a text and adds one line,
// with no blank ones for the empty parts.
TEST(ProcessMessageInStrings, AppendsEachPartThatIsNotEmptyAfterThePrefix)
{
    QStringList lines{QStringLiteral("kept")};
    TProcessMessageInStrings sink(lines, QStringLiteral("> "));
    sink.processUserMessage(QStringLiteral("Caption"), QStringLiteral("Text"), QStringLiteral("http://help"));
    sink.processUserMessage(QString(), QStringLiteral("Only text"), QString());
    EXPECT_EQ(lines, (QStringList{"kept", "> Caption", "> Text", "> http://help", "> Only text"}));
}

namespace {

// What the data sheet reads of a calculation and of its checks, as text: two calculations the sheet
// cannot tell apart give the same text.
QString WhatTheSheetReads(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings,
                          const TSharedCalculation &calculation)
{
    QStringList lines;
    lines << QStringLiteral("error %1").arg(calculation.Error) << calculation.Messages;
    TRecordChecks checks;
    // Switched off before Run because the data sheet does without these two checks.
    checks.FCheckReadingRange = false;
    checks.FCheckNumberOfDays = false;
    checks.Run(record, settings, calculation);
    lines << QStringLiteral("checks %1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(checks.FAnyData)
                 .arg(checks.FValidEventOrder)
                 .arg(checks.FDataValid)
                 .arg(checks.FAllOk)
                 .arg(checks.FInterpAsRequested)
                 .arg(checks.FWakingReadingProblem)
                 .arg(checks.FRestWakingReadingProblem)
                 .arg(checks.FWorkWakingReadingProblem)
                 .arg(checks.FAcceptableReadingRange)
          << checks.DescribeProblems(false, false) << checks.DescribeProblems(true, true);
    const TCalculateTelvo2bScore *data = calculation.Data.get();
    // Without data there is nothing more to write; two such calculations are compared by their
    // error, messages and checks alone.
    if (!data)
        return lines.join(QLatin1Char('\n'));
    lines << data->Interpreter()->InterpretationReadOnly()->Description()
          << QStringLiteral("line %1 %2")
                 .arg(double(data->XYAnalysis()->MinY()))
                 .arg(double(data->XYAnalysis()->MaxY()));
    const TPseudoDayListReadOnly &days = *data->PseudoDays();
    // When the data is not valid, the linear list is synchronized here, before the loop below
    // reads it.
    if (!data->DataValid())
        days.SyncLinearList();
    for (int d = 0; d < days.Count(); ++d) {
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        lines
            << QStringLiteral("day %1 %2 %3").arg(day.StartDT()).arg(day.EndDT()).arg(day.Records()->Count());
    }
    // Writes type, time, value and identity of an item. 17 significant digits keep any two
    // different times apart. The identity of an interpreted reading is the address of its solar
    // reading, that of another item its own address, so two texts agree only if both calculations
    // lead to the same objects.
    const auto item = [](const TSpirometryItemReadOnly &each) {
        const bool reading = each.ItemType() == oeInterpretedReading;
        return QStringLiteral("%1 %2 %3 %4")
            .arg(int(each.ItemType()))
            .arg(each.DateTime(), 0, 'g', 17)
            .arg(reading ? double(each.AsInterpretedReading()->Reading()) : 0.0)
            .arg(quintptr(reading ? static_cast<const void *>(each.AsInterpretedReading()->SolarReading())
                                  : static_cast<const void *>(&each)));
    };
    for (const TSpirometryItemReadOnly *each : days.Linearlist())
        lines << item(*each);
    const TTelvoExtremeReadings &extremes = *data->ExtremeValues();
    // The limits are written as well as the items, so a differing limit shows even where no
    // reading lies outside it.
    lines << QStringLiteral("outliers %1 to %2")
                 .arg(double(extremes.LowerReadingLimit()))
                 .arg(double(extremes.UpperReadingLimit()));
    for (int i = 0; i < extremes.Count(); ++i)
        lines << item(*extremes.getByIndex(i));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The data sheet asks only for its items and the outlying readings; what it shows and the checks it runs
// are those of the whole calculation, failures included.
TEST(SharedCalculations, TheDataSheetsPartOfACalculationShowsAndChecksAsTheWholeOne)
{
    struct Case
    {
        const char *Name;
        std::function<void(TRecordBuilder &)> Make;
        bool Fails = false;
    };
    // Ten records, each tried with the six settings below, which makes 60 comparisons of a part
    // with a whole.
    const Case records[] = {
        {"empty", [](TRecordBuilder &) {}},
        {"weeks", [](TRecordBuilder &b) { b.Weeks(3); }},
        {"outliers by hand",
         [](TRecordBuilder &b) {
             b.Weeks(2);
             // 900 lies above the upper limit of 520 set below and 100 lies under the lower limit
             // of 300.
             b.Reading(At(3, 13, 30), 900).Reading(At(5, 13, 30), 100);
             b.Demographic().setLowerLimits(ortPEF, 300);
             b.Demographic().setUpperLimits(ortPEF, 520);
         }},
        {"outliers by the readings",
         [](TRecordBuilder &b) {
             b.Days(10);
             // The same two values as in the case before, but with no limits set in the record, so
             // the limits have to come from the readings.
             b.Reading(At(4, 13, 30), 900).Reading(At(6, 13, 30), 100);
         }},
        {"events out of order",
         [](TRecordBuilder &b) {
             b.Days(5);
             b.Event(oeGoToBed, At(2, 5));
         }},
        {"excluded range and readings marked not OK",
         [](TRecordBuilder &b) {
             b.Weeks(2);
             b.Comment(QStringLiteral("away"), At(3, 0), At(4, 23), true);
             // The search starts at -1, before the first item, so it finds the first reading of
             // the record.
             b.Timeline()
                 .getReading(b.View().Timeline()->NextEvent(EventTypes({oeReading}), -1))
                 ->setStatus(rcsNotOK);
         }},
        {"custom values of a timeline",
         [](TRecordBuilder &b) {
             b.Weeks(2);
             // The custom values below refer to this timeline by its index 0.
             auto timeline = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Cough"), 0, 10, 0);
             b.Demographic().CustomTimelines()->Add(timeline);
             b.Custom(0, 4, At(2, 12, 5)).Custom(0, 6, At(3, 12, 5));
         }},
        // The walk fails: the value belongs to no timeline of the record.
        {"custom value without its timeline", [](TRecordBuilder &b) { b.Days(4).Custom(2, 4, At(1, 12, 5)); },
         true},
        {"readings only", [](TRecordBuilder &b) { b.Reading(At(0, 9), 400).Reading(At(3, 9), 420); }},
        // The curves from waking then span years of two-hour bins.
        {"waking typed years early", [](TRecordBuilder &b) { b.Days(4).Event(oeWakeUp, At(-3 * 365, 6)); }},
    };
    int outliers = 0;
    for (const Case &c : records) {
        TRecordBuilder builder;
        c.Make(builder);
        const TSpirometryRecordReadOnly &record = builder.View();
        const TDemographicReadOnly &demographic = *record.Demographic();
        // Each entry is a copy, so a flag changed for one of them reaches neither the record nor
        // the other entries.
        std::vector<TInterpretationContainer> settings(6);
        settings[0].Editable()->Copy(*demographic.SolarInterpretation());
        settings[1].Editable()->Copy(*demographic.Interpretation());
        settings[2].Editable()->Copy(*demographic.Interpretation());
        settings[2].Editable()->setDay(true);
        settings[3].Editable()->Copy(*demographic.SolarInterpretation());
        settings[3].Editable()->setExcludeRanges(true);
        settings[3].Editable()->setExcludeReadings(true);
        settings[4].Editable()->Copy(*demographic.SolarInterpretation());
        settings[4].Editable()->setReadingType(ortFEV1);
        // The days the data sheet colours on request.
        settings[5].Editable()->Copy(*demographic.SolarInterpretation());
        settings[5].Editable()->setDay(true);
        for (size_t s = 0; s < settings.size(); ++s) {
            const TInterpretationReadOnly &asked = *settings[s].Locked();
            // The sheet's part first: a whole calculation would serve it.
            TSharedCalculations cache;
            // The cache is new for every pair of record and settings. If it had already served a
            // request for everything, the sheet could be given a whole calculation, and the
            // comparison would lose its point.
            const auto part = cache.Calculate(builder.Record(), asked, TCalculationExtent::ItemsAndOutliers);
            const auto whole = cache.Calculate(builder.Record(), asked);
            // Also holds for the record that fails, where both calculations are whole: if they
            // were one object, the texts below would be compared with themselves.
            ASSERT_NE(part, whole) << c.Name;
            ASSERT_TRUE(part->Data && whole->Data) << c.Name;
            // A request that names no extent asks for everything.
            EXPECT_EQ(whole->Data->Extent(), TCalculationExtent::Everything);
            // A walk that fails is walked whole, so that it fails as the whole one does.
            EXPECT_EQ(whole->Data->DataValid(), !c.Fails) << c.Name;
            EXPECT_EQ(part->Data->Extent(),
                      c.Fails ? TCalculationExtent::Everything : TCalculationExtent::ItemsAndOutliers)
                << c.Name;
            outliers += whole->Data->ExtremeValues()->Count();
            EXPECT_EQ(WhatTheSheetReads(record, asked, *part), WhatTheSheetReads(record, asked, *whole))
                << c.Name << ", settings " << s;
        }
    }
    // Guards the comparison itself: if no case had an outlying reading, equal texts would prove
    // nothing about them.
    EXPECT_GT(outliers, 0);
}

// A calculation serves callers that ask for as much or less, never one that asks for more.
TEST(SharedCalculations, ACalculationOfPartServesNoCallerThatReadsEverything)
{
    TRecordBuilder builder;
    builder.Days(3);
    auto record = builder.Build();
    // Refers into the record, so the record has to live to the end of the test. Only events are
    // added below, so the settings stay the same in every request.
    const TInterpretationReadOnly &settings = *record->Locked()->Demographic()->SolarInterpretation();
    TSharedCalculations cache;
    // Nobody has asked this cache for everything yet, so the sheet is given just its part.
    const auto part = cache.Calculate(*record, settings, TCalculationExtent::ItemsAndOutliers);
    ASSERT_TRUE(part->Data && part->Data->DataValid());
    EXPECT_EQ(part->Data->Extent(), TCalculationExtent::ItemsAndOutliers);
    const auto whole = cache.Calculate(*record, settings);
    EXPECT_NE(whole, part);
    EXPECT_EQ(whole->Data->Extent(), TCalculationExtent::Everything);
    // The part is kept beside the whole calculation, and the sheet gets back the very result it
    // had before, with no new calculation.
    EXPECT_EQ(cache.Calculate(*record, settings, TCalculationExtent::ItemsAndOutliers), part);
    EXPECT_EQ(cache.CalculationCount(), 2);
    // After a change the first caller reads everything: its calculation serves the sheet too.
    record->Editable()->AddEvent(oeMedication, At(1, 9));
    const auto afterChange = cache.Calculate(*record, settings);
    // The result is the whole calculation itself, not a part cut from it, so the count goes up by
    // one for the two requests.
    EXPECT_EQ(cache.Calculate(*record, settings, TCalculationExtent::ItemsAndOutliers), afterChange);
    EXPECT_EQ(cache.CalculationCount(), 3);
    // The sheet asking first after the next change takes the whole calculation the other caller will
    // ask for again, so that one calculation serves both.
    record->Editable()->AddEvent(oeMedication, At(2, 9));
    const auto sheetFirst = cache.Calculate(*record, settings, TCalculationExtent::ItemsAndOutliers);
    EXPECT_EQ(sheetFirst->Extent, TCalculationExtent::Everything);
    EXPECT_EQ(cache.Calculate(*record, settings), sheetFirst);
    // Four in all: the part and the whole one at the start, then one whole calculation after each
    // of the two changes.
    EXPECT_EQ(cache.CalculationCount(), 4);
}
