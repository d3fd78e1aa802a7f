// A record goes through its file and is calculated as the record window calculates it: the figures a
// clinician reads must not change because the record was saved and opened again.

#include "analysis/ucalcobjects.h"
#include "foundation/dates.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_customtimelines.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Four weeks of day shifts Monday to Friday, with readings every two hours that fall by 60 at work
// and swing on alternate days, a custom value a day and an excluded day.
std::unique_ptr<TSpirometryRecordContainer> FourWeeks(const QString &filename)
{
    TRecordBuilder record;
    record.File(filename).Predicted(ortPEF, 600);
    TDemographic &header = record.Demographic();
    header.AddWorkExposure(QStringLiteral("Bakery"), true, 0);
    auto symptoms = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Symptoms"), 0, 10, 0);
    header.CustomTimelines()->Add(symptoms);
    const int bakery = header.Interpretation()->WorkExposuresReadOnly()->IndexOfDescription("Bakery");
    header.Interpretation()->setExcludeRanges(true);
    record.Diary(28, [&](TRecordBuilder &r, int day) {
        const bool work = day % 7 < 5;
        r.Event(oeWakeUp, At(day, 6));
        if (work)
            r.StartWork(At(day, 8), bakery);
        for (int h = 6; h <= 22; h += 2) {
            const float swing = (day + h) % 4 == 0 ? 15.0f : -5.0f;
            r.Reading(At(day, h, 10), (work && h > 8 ? 440.0f : 500.0f) + swing);
        }
        if (work)
            r.Event(oeEndWork, At(day, 16));
        r.Custom(0, static_cast<float>(day % 5), At(day, 20));
        r.Event(oeGoToBed, At(day, 23));
    });
    record.Comment(QStringLiteral("Meter dropped"), At(10, 0), At(10, 23), true);
    return record.Build();
}

std::unique_ptr<TCalculateTelvo2bScore> Calculated(const TSpirometryRecordContainer &record)
{
    TRecordingSink sink;
    return CalculateRecord(*record.Locked(), *record.Locked()->Demographic()->Interpretation(), sink);
}

} // namespace

TEST(CalculateTelvo2bScore, ARecordReadBackFromItsFileGivesTheSameFigures)
{
    QTemporaryDir folder;
    const QString filename = folder.filePath(QStringLiteral("baker.txf"));
    const auto original = FourWeeks(filename);
    ASSERT_TRUE(original->Saveable()->SaveToXMLNoOverwriteCheck());
    TSpirometryRecordContainer opened;
    opened.Editable()->setFilename(filename);
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("open"));
    opened.Editable()->ReadFromTXF(sink);

    const auto before = Calculated(*original);
    const auto after = Calculated(opened);
    ASSERT_TRUE(before->DataValid());
    ASSERT_TRUE(after->DataValid());
    EXPECT_EQ(before->Interpreter()->ErrorMessage(), QString());
    // The comment takes the readings of its day and the next morning's waking reading of the day
    // before; the work days are day shifts.
    int excluded = 0;
    for (int d = 0; d < after->PseudoDays()->Count(); ++d)
        excluded += after->PseudoDays()->getPseudoDayReadOnly(d)->Excluded() ? 1 : 0;
    EXPECT_EQ(excluded, 2);
    EXPECT_EQ(after->DayCount(), before->DayCount());
    EXPECT_EQ(after->AverageShift()->WorkPef()->Count(), before->AverageShift()->WorkPef()->Count());
    EXPECT_EQ(after->AverageShift()->DayPef()->Count(), after->AverageShift()->WorkPef()->Count());
    EXPECT_GT(after->AverageShift()->WorkPef()->Count(), 0);
    EXPECT_EQ(after->Complexes()->Count(), before->Complexes()->Count());
    EXPECT_EQ(after->Utilities2(), before->Utilities2());
    EXPECT_EQ(after->OstikWR(), before->OstikWR());
    EXPECT_EQ(after->OstikPredicted(), before->OstikPredicted());
    EXPECT_EQ(after->AverageHour()->DayRestAreas()->TotalArea(),
              before->AverageHour()->DayRestAreas()->TotalArea());
    EXPECT_EQ(after->AverageHour()->Day()->NumDrops(), before->AverageHour()->Day()->NumDrops());
    EXPECT_EQ(after->Quality()->Telvo2QualityStatement(), before->Quality()->Telvo2QualityStatement());
    EXPECT_EQ(after->WorkShiftToReport()->ShiftType(), osDay);
    const TExtendedMaxMinMeanTotalSDReadOnly &symptoms =
        *after->AverageDay()->getByIndex(2)->Customs()->getByIndex(0);
    EXPECT_EQ(symptoms.Count(), 1);
    EXPECT_EQ(symptoms.Mean(), 2);
}
