#include "analysis/ucombineandsplit.h"

#include "record/recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

using TRecord = std::unique_ptr<TSpirometryRecordContainer>;
using TChange = std::function<void(TRecordBuilder &)>;

// Days from firstDay as the builder makes them, with the meter, and any change the test makes.
TRecord Days(int firstDay, int days, TelvoMeterType meter = omMiniWrightLinear, const TChange &change = {})
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1")).Meter(meter);
    builder.Days(days, firstDay);
    if (change)
        change(builder);
    return builder.Build();
}

class CombineTest : public ::testing::Test
{
protected:
    void Add(const TRecord &record) { Combiner.addRecordToCombine(record->Locked()); }
    const TSpirometryRecordReadOnly &Combined() const { return *Combiner.Combined(); }
    const TSpirometryListReadOnly &CombinedTimeline() const { return *Combiner.Combined()->Timeline(); }

    TRecordingSink Sink;
    TCombineAndSplitRecords Combiner{Sink};
};

} // namespace

// One record gives a copy of itself, without a file name, marked modified, with the recommended
// settings and the default colours.
TEST_F(CombineTest, OneRecordGivesACopy)
{
    const TRecord record = Days(0, 3, omMiniWrightLinear, [](TRecordBuilder &b) {
        b.File(QStringLiteral("/data/ann.txf"));
        b.Demographic().AddWorkExposure(QStringLiteral("Flour"), false, 0x123456);
        b.Demographic().Interpretation()->setDay(false);
    });
    Add(record);
    Combiner.Combine();
    EXPECT_EQ(Combiner.MeterStatus(), msAllSame);
    EXPECT_TRUE(Combined().Filename().isEmpty());
    EXPECT_TRUE(Combined().Modified());
    EXPECT_TRUE(Combined().CheckOverwrite());
    EXPECT_TRUE(Combined().Timeline()->Equal(*record->Locked()->Timeline()));
    const TInterpretationReadOnly &settings = *Combined().Demographic()->Interpretation();
    EXPECT_TRUE(settings.Day());
    EXPECT_EQ(settings.WorkExposures()->getWorkExposureReadOnly(1)->Colour(), DefaultColours[1]);
    EXPECT_EQ(Combined().Demographic()->MeterType(), omMiniWrightLinear);
}

// The meters decide whether the records can be combined and on which scale.
TEST_F(CombineTest, MeterCheck)
{
    const struct
    {
        TelvoMeterType first, second;
        TCSRMeterStatus status;
    } cases[] = {{omMiniWrightLinear, omMiniWrightLinear, msAllSame},
                 {omUnknown, omUnknown, msCantCope},
                 {omMiniWrightLinear, omEasyOne, msAllLinear},
                 {omMiniWrightNonLinear, omAsma1, msAllLinear},
                 {omOtherNonLinear, omVarious, msAllNonLinear},
                 {omMiniWrightNonLinear, omOtherNonLinear, msAllNonLinear},
                 {omOtherNonLinear, omPiko1, msCantCope},
                 {omMiniWrightLinear, omUnknown, msCantCope}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " " << c.second);
        TRecordingSink sink;
        TCombineAndSplitRecords combiner(sink);
        const TRecord a = Days(0, 1, c.first), b = Days(3, 1, c.second);
        combiner.addRecordToCombine(a->Locked());
        combiner.addRecordToCombine(b->Locked());
        if (c.status == msCantCope) {
            EXPECT_EQ(RaisedMessage([&] { combiner.Combine(); }),
                      QStringLiteral("Cannot combine linear and non linear readings"));
            combiner.setIgnoreMeterLinearity(true);
        }
        combiner.Combine();
        EXPECT_EQ(combiner.MeterStatus(), c.status);
        EXPECT_EQ(combiner.ValidMeterLinearity(), c.status != msCantCope);
        if (c.status == msAllLinear || c.status == msAllNonLinear) {
            EXPECT_EQ(combiner.Combined()->Demographic()->MeterType(),
                      c.status == msAllLinear ? omOtherLinear : omOtherNonLinear)
                << "the meter chosen for the combination outlives the merge of the headers";
        }
    }
}

// A combination of a non-linear Mini-Wright and a linear meter holds linear readings and says so, and
// it combines again with a further linear record.
TEST_F(CombineTest, ACombinedRecordKeepsItsLinearMeterForTheNextCombination)
{
    const TRecord nonLinear = Days(0, 2, omMiniWrightNonLinear), linear = Days(4, 2, omEasyOne);
    Add(nonLinear);
    Add(linear);
    Combiner.Combine();
    const TDemographicReadOnly &header = *Combined().Demographic();
    EXPECT_EQ(header.MeterType(), omOtherLinear);
    EXPECT_EQ(header.MeterName(), QStringLiteral("Various linear meters"));
    EXPECT_EQ(header.IsMeterLinear(), tsYes);

    const TRecord later = Days(8, 2, omPiko1);
    TRecordingSink sink;
    TCombineAndSplitRecords again(sink);
    again.addRecordToCombine(Combiner.Combined());
    again.addRecordToCombine(later->Locked());
    again.Combine();
    EXPECT_EQ(again.MeterStatus(), msAllLinear);
    EXPECT_EQ(again.Combined()->Demographic()->MeterType(), omOtherLinear);
    EXPECT_EQ(again.Combined()->Timeline()->DayCount(), 10);
}

// The readings of a non-linear Mini-Wright join linear ones corrected, the earliest record's too;
// only PEF has a correction and the other measures stay as they were.
TEST_F(CombineTest, ANonLinearMiniWrightIsLinearisedWhereverItComes)
{
    const auto readingAt7 = [](int day) {
        return [day](TRecordBuilder &b) {
            b.Editable().AddReading({400, 3.2f}, At(day, 7), {ortPEF, ortFEV1});
        };
    };
    for (const int nonLinearDay : {0, 5}) {
        SCOPED_TRACE(nonLinearDay);
        const int linearDay = 5 - nonLinearDay;
        TRecordingSink sink;
        TCombineAndSplitRecords combiner(sink);
        const TRecord nonLinear = Days(nonLinearDay, 2, omMiniWrightNonLinear, readingAt7(nonLinearDay));
        const TRecord linear = Days(linearDay, 2, omMiniWrightLinear, readingAt7(linearDay));
        combiner.addRecordToCombine(linear->Locked());
        combiner.addRecordToCombine(nonLinear->Locked());
        combiner.Combine();
        EXPECT_EQ(combiner.MeterStatus(), msAllLinear);
        const TSpirometryListReadOnly &timeline = *combiner.Combined()->Timeline();
        const TSpirometryReadingReadOnly &corrected =
            *timeline.getReadingReadOnly(timeline.IndexAtDateTime(At(nonLinearDay, 7)));
        const TSpirometryReadingReadOnly &kept =
            *timeline.getReadingReadOnly(timeline.IndexAtDateTime(At(linearDay, 7)));
        EXPECT_FLOAT_EQ(corrected.getValue(ortPEF),
                        static_cast<float>(LineariseMeterReading(omMiniWrightNonLinear, ortPEF, 400)));
        EXPECT_FLOAT_EQ(corrected.getValue(ortFEV1), 3.2f);
        EXPECT_EQ(kept.getValue(ortPEF), 400.0f);
        EXPECT_EQ(kept.getValue(ortFEV1), 3.2f);
    }
}

// Records whose periods touch, ends included, overlap; a record's markers out of order are refused.
TEST_F(CombineTest, OverlapsAndEventOrder)
{
    const TRecord first = Days(0, 2);
    const TRecord touching = Days(1, 1, omMiniWrightLinear, [](TRecordBuilder &b) {
        b.Event(oeWakeUp, At(1, 23)); // after the go-to-bed: out of order too
    });
    Add(first);
    Add(touching);
    EXPECT_EQ(RaisedMessage([&] { Combiner.Combine(); }),
              QStringLiteral("Event markers (Wake Up, Start Work etc) are not in the correct order."));
    EXPECT_FALSE(Combiner.ValidEventOrder());
    Combiner.setIgnoreEventOrder(true);
    EXPECT_EQ(RaisedMessage([&] { Combiner.Combine(); }),
              QStringLiteral("Dates of files to combine are not allowed to overlap."));
    EXPECT_TRUE(Combiner.RecordsOverlap());
    Combiner.setIgnoreOverlapping(true);
    Combiner.Combine();
    EXPECT_TRUE(Combiner.RecordsOverlap());
    EXPECT_FALSE(Combiner.ValidEventOrder());
    EXPECT_EQ(CombinedTimeline().Count(),
              first->Locked()->Timeline()->Count() + touching->Locked()->Timeline()->Count());

    TRecordingSink sink;
    TCombineAndSplitRecords empty(sink);
    EXPECT_EQ(RaisedMessage([&] { empty.Combine(); }), QStringLiteral("No records to combine / split."));
}

// A gap of more than a day between records is bridged: a wake-up eight hours after the earlier record's
// end, a discontinuity an hour after it and a go-to-bed eight hours before the later one's start.
TEST_F(CombineTest, GapsAreBridged)
{
    const TDateTime end = At(0, 23);
    const struct
    {
        TDateTime laterStart;
        bool bridged;
    } cases[] = {{end + 1, false}, {end + 1 + OneSecond, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bridged);
        TRecordingSink sink;
        TCombineAndSplitRecords combiner(sink);
        const TRecord first = Days(0, 1);
        // Used in place: a moment a second past the day is no whole millisecond, as a file would keep it.
        TRecordBuilder later;
        later.Meter(omMiniWrightLinear)
            .Event(oeWakeUp, c.laterStart)
            .Event(oeGoToBed, c.laterStart + OneHour);
        later.Days(1, 3);
        combiner.addRecordToCombine(&later.View());
        combiner.addRecordToCombine(first->Locked());
        combiner.Combine();
        const TSpirometryListReadOnly &timeline = *combiner.Combined()->Timeline();
        const TelvoEventTypes discontinuity = EventTypes({oeDiscontinuity});
        const int d = timeline.NextEvent(discontinuity, -1);
        EXPECT_EQ(d >= 0, c.bridged);
        if (!c.bridged)
            continue;
        EXPECT_EQ(timeline.getSpirometryReadOnly(d)->DateTime(), end + OneHour);
        EXPECT_GE(timeline.IndexAtDateTime(end + 8 * OneHour), 0);
        EXPECT_EQ(timeline.getSpirometryReadOnly(timeline.IndexAtDateTime(end + 8 * OneHour))->ItemType(),
                  oeWakeUp);
        EXPECT_EQ(
            timeline.getSpirometryReadOnly(timeline.IndexAtDateTime(c.laterStart - 8 * OneHour))->ItemType(),
            oeGoToBed);
    }
}

// Header fields on which the records agree keep their value; differing ones become empty, unknown or
// "Various"; lists become their union.
TEST_F(CombineTest, HeadersMerge)
{
    const TRecord first = Days(0, 1, omMiniWrightLinear, [](TRecordBuilder &b) {
        TDemographic &h = b.Demographic();
        h.setMiddleNames(QStringLiteral("May"));
        h.setDOB(EncodeDate(1960, 6, 15));
        h.setExposure(QStringLiteral("Flour"));
        h.setWorkplace(QStringLiteral("Bakery"));
        h.setHeight(1.6f);
        h.AddTreatment(QStringLiteral("Salbutamol"));
        h.AddJob(QStringLiteral("Baker"));
        h.AddAgent(QStringLiteral("Flour"));
        h.AddSupplementalInfo(QStringLiteral("Smoker=Ex"));
    });
    const TRecord second = Days(3, 1, omMiniWrightLinear, [](TRecordBuilder &b) {
        TDemographic &h = b.Demographic();
        h.setMiddleNames(QStringLiteral("Maria"));
        h.setDOB(EncodeDate(1960, 6, 16));
        h.setExposure(QStringLiteral("Enzymes"));
        h.setWorkplace(QStringLiteral("Mill"));
        h.setHeight(1.6f);
        h.AddTreatment(QStringLiteral("Salbutamol"));
        h.AddTreatment(QStringLiteral("Steroids"));
        h.AddJob(QStringLiteral("Miller"));
        h.AddAgent(QStringLiteral("Flour"));
        h.AddAgent(QStringLiteral("Enzymes"));
        h.AddSupplementalInfo(QStringLiteral("Smoker=Ex"));
    });
    Add(first);
    Add(second);
    Combiner.Combine();
    const TDemographicReadOnly &h = *Combined().Demographic();
    EXPECT_EQ(h.FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(h.ID(), QStringLiteral("H1"));
    EXPECT_TRUE(h.MiddleNames().isEmpty());
    EXPECT_EQ(h.DOB(), UnknownDate);
    EXPECT_FALSE(h.DOBEntered());
    EXPECT_EQ(h.Exposure(), QStringLiteral("Various"));
    // The workplaces are joined, then emptied as they differ; each split record joins its own.
    EXPECT_TRUE(h.Workplace().isEmpty());
    EXPECT_EQ(h.Height(), 1.6f);
    EXPECT_EQ(h.Treatments()->CommaText(), QStringLiteral("Salbutamol, Steroids"));
    EXPECT_EQ(h.Jobs()->CommaText(), QStringLiteral("Baker, Miller"));
    EXPECT_EQ(h.Agents()->Count(), 2);
    EXPECT_EQ(h.SupplementalInformation()->Count(), 2);
    Combiner.Split({At(0, 0), At(0, 0)}, {At(5, 0), At(1, 0)});
    EXPECT_EQ(Combiner.Splut()->getSpirometryRecordReadOnly(0)->Demographic()->Workplace(),
              QStringLiteral("Bakery, Mill"));
    EXPECT_EQ(Combiner.Splut()->getSpirometryRecordReadOnly(0)->Demographic()->Exposure(), QString());
    EXPECT_EQ(Combiner.Splut()->getSpirometryRecordReadOnly(1)->Demographic()->Workplace(),
              QStringLiteral("Bakery"));
    EXPECT_EQ(Combiner.Splut()->getSpirometryRecordReadOnly(1)->Demographic()->Exposure(),
              QStringLiteral("Flour"));
}

// A later record's work exposures are found by description or added, and its start-work markers follow.
TEST_F(CombineTest, WorkExposuresAreRelabelled)
{
    const TRecord first = Days(0, 1, omMiniWrightLinear, [](TRecordBuilder &b) {
        b.Demographic().AddWorkExposure(QStringLiteral("Flour"), true, 0);
    });
    const TRecord second = Days(3, 1, omMiniWrightLinear, [](TRecordBuilder &b) {
        b.Demographic().AddWorkExposure(QStringLiteral("Ovens"), true, 0);
        b.Timeline()
            .getStartWork(b.View().Timeline()->NextEvent(EventTypes({oeStartWork}), -1))
            ->setExposureIndex(1);
    });
    Add(first);
    Add(second);
    Combiner.Combine();
    const TWorkExposureListReadOnly &exposures = *Combined().Demographic()->Interpretation()->WorkExposures();
    ASSERT_EQ(exposures.Count(), 3);
    EXPECT_EQ(exposures.getWorkExposureReadOnly(2)->Description(), QStringLiteral("Ovens"));
    EXPECT_EQ(exposures.getWorkExposureReadOnly(2)->Colour(), DefaultColours[2]);
    const int secondStart = CombinedTimeline().NextEventAfterDT(EventTypes({oeStartWork}), -1, At(3, 0));
    EXPECT_EQ(CombinedTimeline().getStartWorkReadOnly(secondStart)->ExposureIndex(), 2);
}

// The later records' opinions carry their record's dates, always with "/"; the first record's stay.
TEST_F(CombineTest, OpinionsOfLaterRecordsCarryTheirDates)
{
    const TScopedForeignNumberSettings foreign;
    const TRecord first = Days(0, 1, omMiniWrightLinear,
                               [](TRecordBuilder &b) { b.Opinion(QStringLiteral("Possible"), esPossible); });
    const TRecord second = Days(3, 2, omMiniWrightLinear,
                                [](TRecordBuilder &b) { b.Opinion(QStringLiteral("Probable"), esProbable); });
    Add(second);
    Add(first);
    Combiner.Combine();
    const TTelvoOpinionListReadOnly &opinions = *Combined().Opinions();
    ASSERT_EQ(opinions.Count(), 2);
    EXPECT_EQ(opinions.getOpinionReadOnly(0)->Opinion(), QStringLiteral("Possible"));
    EXPECT_EQ(opinions.getOpinionReadOnly(1)->Opinion(),
              QStringLiteral("07/03/2024 - 08/03/2024 - Probable"));
    EXPECT_EQ(opinions.getOpinionReadOnly(1)->ExpertScore(), esProbable);
}

// The patient's records are chosen by ID, or by name among records without one; letters a to z match
// in either case.
TEST_F(CombineTest, SelectingThePatientsRecords)
{
    TSpirometryRecordListContainer open;
    const auto add = [&open](const char *first, const char *id, int day) {
        TRecordBuilder builder;
        builder.Patient(QString::fromUtf8(first), QStringLiteral("Lee"), QString::fromUtf8(id)).Days(1, day);
        std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
        open.Editable()->Add(record);
    };
    add("Ann", "h1", 0);
    add("Ann", "", 2);
    add("ann", "", 4);
    add("Éva", "", 6);
    add("éva", "", 8);
    Combiner.selectRecordsToCombine(QStringLiteral("x"), QStringLiteral(" H1 "), *open.Locked());
    EXPECT_EQ(Combiner.Input()->Count(), 1);
    TRecordingSink sink;
    TCombineAndSplitRecords byName(sink);
    byName.selectRecordsToCombine(QStringLiteral("ANN LEE"), QString(), *open.Locked());
    EXPECT_EQ(byName.Input()->Count(), 2);
    TCombineAndSplitRecords accented(sink);
    accented.selectRecordsToCombine(QStringLiteral("Éva Lee"), QString(), *open.Locked());
    EXPECT_EQ(accented.Input()->Count(), 1);
}

// Periods given by their ends, and by dates.
TEST_F(CombineTest, SplittingIntoPeriods)
{
    const TRecord first = Days(0, 2), second = Days(5, 2);
    Add(first);
    Add(second);
    Combiner.Combine();
    EXPECT_EQ(RaisedMessage([&] { Combiner.Split({At(1, 0)}, {At(0, 0)}); }),
              QStringLiteral("Invalid time span"));
    EXPECT_THROW(Combiner.Split({At(0, 0), At(5, 0)}, {At(2, 0)}), ERangeError);

    Combiner.Split({At(0, 0), At(3, 0)}, {At(1, 23, 30), At(4, 0)});
    ASSERT_EQ(Combiner.Splut()->Count(), 2);
    EXPECT_TRUE(
        Combiner.Splut()->getSpirometryRecordReadOnly(0)->Timeline()->Equal(*first->Locked()->Timeline()));
    // A period that touches no record gives an empty record.
    EXPECT_EQ(Combiner.Splut()->getSpirometryRecordReadOnly(1)->Timeline()->Count(), 0);
    ASSERT_EQ(Combiner.SplutData()->Count(), 2);
    EXPECT_TRUE(Combiner.SplutData()->getByIndex(0)->DataValid());

    TList boxes;
    TDateListBaseReadOnly policy(&boxes);
    TDateObject d1(At(2, 0)), d2(At(9, 0));
    boxes = {&d1, &d2};
    const TDateListReadOnly dates(&boxes, nullptr, &policy);
    Combiner.Split(dates);
    const TJarnDateRangeListReadOnly &points = *Combiner.SplitPoints();
    ASSERT_EQ(points.Count(), 4);
    EXPECT_EQ(points.getDateRangeReadOnly(2)->StartDT(), 0);
    EXPECT_EQ(points.getDateRangeReadOnly(2)->EndDT(), At(2, 0));
    EXPECT_EQ(points.getDateRangeReadOnly(3)->StartDT(), At(2, 0));
    EXPECT_EQ(points.getDateRangeReadOnly(3)->EndDT(), At(9, 0));
    EXPECT_EQ(Combiner.Splut()->Count(), 4);
}

// Split at its discontinuities, a combined record gives back each record whole: the bridge's
// discontinuity comes before its wake-up, and the earlier record's last day, closed by its go-to-bed,
// stays. A discontinuity within a day leaves that day out; a bridge right after it adds no empty period.
TEST_F(CombineTest, SplittingAtDiscontinuities)
{
    const TRecord first = Days(0, 2),
                  second = Days(5, 1, omMiniWrightLinear, [](TRecordBuilder &b) {
                      b.Event(oeWakeUp, At(6, 6)).Reading(At(6, 7), 480).Event(oeDiscontinuity, At(6, 12));
                      b.Reading(At(6, 13), 470).Event(oeGoToBed, At(6, 23));
                  });
    const TRecord third = Days(8, 1);
    Add(first);
    Add(second);
    Add(third);
    Combiner.Combine();
    Combiner.splitAtDiscontinuities();
    const TJarnDateRangeListReadOnly &points = *Combiner.SplitPoints();
    ASSERT_EQ(points.Count(), 3);
    EXPECT_EQ(points.getDateRangeReadOnly(0)->EndDT(), At(1, 23) + OneSecond);
    EXPECT_EQ(points.getDateRangeReadOnly(1)->StartDT(), At(5, 6) - 8 * OneHour + OneSecond);
    EXPECT_EQ(points.getDateRangeReadOnly(1)->EndDT(), At(6, 6) - OneSecond);
    EXPECT_EQ(points.getDateRangeReadOnly(2)->StartDT(), At(8, 6) - 8 * OneHour + OneSecond);
    Combiner.Split();
    ASSERT_EQ(Combiner.Splut()->Count(), 3);
    EXPECT_TRUE(
        Combiner.Splut()->getSpirometryRecordReadOnly(0)->Timeline()->Equal(*first->Locked()->Timeline()));
    const TSpirometryListReadOnly &middle = *Combiner.Splut()->getSpirometryRecordReadOnly(1)->Timeline();
    EXPECT_EQ(middle.StartDateTime(), At(5, 6));
    EXPECT_EQ(middle.EndDateTime(), At(5, 23));
    EXPECT_EQ(Combiner.Splut()->getSpirometryRecordReadOnly(2)->Timeline()->StartDateTime(), At(8, 6));

    // A discontinuity that cannot be placed is said so.
    const TRecord broken =
        Days(20, 1, omMiniWrightLinear, [](TRecordBuilder &b) { b.Event(oeDiscontinuity, At(20, 5)); });
    TRecordingSink sink;
    TCombineAndSplitRecords combiner(sink);
    combiner.setIgnoreEventOrder(true);
    combiner.addRecordToCombine(broken->Locked());
    combiner.Combine();
    EXPECT_EQ(RaisedMessage([&] { combiner.splitAtDiscontinuities(); }),
              QStringLiteral("The discontinuity at 24/03/2024 05:00 has no wake-up before it, so the record "
                             "cannot be split there."));
}

// The combined record's scores, calculated once and again after it changes; a calculation that fails
// is not valid and raises unless calculations are ignored.
TEST_F(CombineTest, TheCombinedCalculation)
{
    const TRecord weeks = [] {
        TRecordBuilder builder;
        builder.Weeks(4);
        return builder.Build();
    }();
    Add(weeks);
    Combiner.Combine();
    const TCalculateTelvo2bScore *data = Combiner.CombinedData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->DataValid());
    EXPECT_TRUE(Combiner.ValidCalculation());
    const int days = data->DayCount();
    Combiner.CombinedContainer()->Editable()->AddEvent(oeWakeUp, At(40, 6));
    Combiner.CombinedContainer()->Editable()->AddReading({450}, At(40, 7), {ortPEF});
    Combiner.CombinedContainer()->Editable()->AddEvent(oeGoToBed, At(40, 23));
    EXPECT_GT(Combiner.CombinedData()->DayCount(), days);

    // A custom value of a timeline the record does not have stops the calculation half-way.
    Combiner.CombinedContainer()->Editable()->Timeline()->AddCustom(3, 1, At(2, 12));
    EXPECT_THROW(Combiner.CombinedData(), ECombineAndSplitException);
    EXPECT_FALSE(Combiner.ValidCalculation());
    EXPECT_EQ(Sink.Captions.last(), QStringLiteral("Unexpected Calculation Error"));
    Combiner.setIgnoreCalculations(true);
    EXPECT_EQ(Combiner.CombinedData(), nullptr);

    TRecordingSink sink;
    TCombineAndSplitRecords empty(sink);
    const TRecord nothing = TRecordBuilder().Build();
    empty.addRecordToCombine(nothing->Locked());
    empty.Combine();
    EXPECT_EQ(RaisedMessage([&] { empty.Split(); }), QStringLiteral("No records to split."));
}
