#include "integration/ufopenepr_filters.h"

#include "analysis/ucalcobjects.h"
#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordroundtrip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A temporary EPR root whose records lie under "7\" and the list of their rows.
class EPRFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        ASSERT_TRUE(QDir(Root.path()).mkpath("7"));
    }

    QString RootPath() const { return Root.path() + "/"; }

    void WriteFile(const QString &caption, const QByteArray &bytes)
    {
        QFile file(RootPath() + "7/" + caption + ".TXF");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Lists the record under the id, its file written unless it is nullptr.
    void List(int id, const std::unique_ptr<TSpirometryRecordContainer> &record)
    {
        const QString caption = QString("rec%1").arg(id);
        if (record)
            WriteFile(caption, SavedBytes(*record));
        TEPRSearchRow row;
        row.RecordID = id;
        row.Caption = caption;
        row.SubItems << "7\\"
                     << "P"
                     << "N"
                     << ""
                     << ""
                     << "A";
        TEPRSearchRows rows{row};
        Rows.Merge(rows, TEPRListMode::AddToList);
    }
    QList<int> Filter(const TEPRRecordTest &test)
    {
        int steps = 0;
        FilterEPRList(Rows, RootPath(), test, Sink, [&steps] { ++steps; });
        EXPECT_EQ(steps, Tested);
        QList<int> ids;
        for (const TEPRSearchRow &row : Rows.Rows())
            ids << row.RecordID;
        return ids;
    }

    QTemporaryDir Root;
    TEPRSearchList Rows;
    TRecordingSink Sink;
    int Tested = 0;
};

TDFReadingTypes Types(std::initializer_list<TDFReadingType> types)
{
    TDFReadingTypes set;
    for (const TDFReadingType type : types)
        set.set(type);
    return set;
}

} // namespace

// Each record's file is read and tested; a missing file and one that is not a record are reported and
// tested with what was read (nothing, so they fail); the tests run from the last row to the first.
TEST_F(EPRFilters, ReadingTypesAndUnreadableFiles)
{
    TRecordBuilder withFEV1;
    withFEV1.Days(2);
    withFEV1.Timeline().AddReading(At(0, 7), {500, 3.1f}, 1, {ortPEF, ortFEV1}, {tsNotSure, tsNotSure});
    List(1, TRecordBuilder().Days(2).Build());
    List(2, nullptr);
    List(3, withFEV1.Build());
    WriteFile("rec4", "not a record");
    List(4, nullptr);
    Tested = 4;
    EXPECT_EQ(Filter([](const TSpirometryRecordReadOnly &record, IProcessUserMessage &) {
                  return PassesEPRReadingTypes(record, Types({ortPEF}));
              }),
              (QList<int>{1, 3}));
    Tested = 2;
    EXPECT_EQ(Filter([](const TSpirometryRecordReadOnly &record, IProcessUserMessage &) {
                  return PassesEPRReadingTypes(record, Types({ortPEF, ortFEV1}));
              }),
              QList<int>{3});
    ASSERT_EQ(Sink.Messages.size(), 2u);
    EXPECT_TRUE(Sink.Messages[0].startsWith("Could not filter rec4, error returned was: "))
        << Sink.Messages[0].toStdString();
    EXPECT_TRUE(Sink.Messages[1].startsWith("Could not filter rec2, error returned was: "))
        << Sink.Messages[1].toStdString();
}

// The interpreted tests on two weeks of day shifts from Monday to Friday, waking at 06:00 every day:
// runs of five work days and two rest days, nine PEF readings a day.
TEST_F(EPRFilters, InterpretedTests)
{
    List(1, TRecordBuilder().Weeks(2).Build());
    const auto interpreted = [this](const std::function<bool(const TCalculateTelvo2bScore &)> &test) {
        Tested = Rows.Count();
        const bool kept = Filter(EPRInterpretedTest(test)).size() == 1;
        if (!kept)
            List(1, TRecordBuilder().Weeks(2).Build());
        return kept;
    };
    const auto shifts = [&](std::array<int, 4> days, std::array<bool, 4> consecutive) {
        return interpreted([=](const TCalculateTelvo2bScore &c) {
            return PassesEPRShifts(c, TEPRShiftFilter{days, consecutive});
        });
    };
    EXPECT_TRUE(shifts({2, 5, 0, 0}, {true, true, false, false}));
    EXPECT_FALSE(shifts({3, 0, 0, 0}, {true, false, false, false}));
    EXPECT_TRUE(shifts({3, 0, 0, 0}, {false, false, false, false}));
    EXPECT_FALSE(shifts({0, 6, 0, 0}, {false, true, false, false}));
    EXPECT_FALSE(shifts({0, 0, 1, 0}, {false, false, false, false}));

    const auto waking = [&](std::array<bool, 4> ticked, std::array<int, 4> hours) {
        return interpreted([=](const TCalculateTelvo2bScore &c) {
            return PassesEPRWakingDifference(c, TEPRWakingFilter{ticked, hours});
        });
    };
    EXPECT_TRUE(waking({true, true, false, false}, {0, 0, 0, 0}));
    // No night shifts: nothing to compare, so it fails.
    EXPECT_FALSE(waking({false, false, false, true}, {0, 0, 0, 5}));

    const auto readings = [&](int count) {
        return interpreted([=](const TCalculateTelvo2bScore &c) { return PassesEPRNumReadings(c, count); });
    };
    EXPECT_TRUE(readings(9));
    EXPECT_FALSE(readings(10));
    EXPECT_TRUE(Sink.Messages.isEmpty()) << Sink.Messages.join("; ").toStdString();
}

// At least 75 % of the interpreted days must have the readings: three days of nine and one of two pass
// with nine, two of each do not; a record without interpreted days fails.
TEST_F(EPRFilters, SeventyFivePerCent)
{
    const auto record = [](int fullDays, int shortDays) {
        TRecordBuilder builder;
        builder.Diary(fullDays + shortDays, [fullDays](TRecordBuilder &r, int day) {
            r.Event(oeWakeUp, At(day, 6));
            const int last = day < fullDays ? 22 : 8;
            for (int h = 6; h <= last; h += 2)
                r.Reading(At(day, h, 10), 500);
            r.Event(oeGoToBed, At(day, 23));
        });
        return builder.Build();
    };
    List(1, record(3, 1));
    List(2, record(2, 2));
    List(3, TRecordBuilder().Build());
    Tested = 3;
    EXPECT_EQ(Filter(EPRInterpretedTest(
                  [](const TCalculateTelvo2bScore &c) { return PassesEPRNumReadings(c, 9); })),
              QList<int>{1});
}
