#include "analysis/ucalcobjects_dumps.h"
#include "calcdays.h"
#include "foundation/fileio.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_customtimelines.h"
#include "support/recordbuilder.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Rest days read 500 at 07:00 and 520 at 09:00, day-shift days 440 and 460: daily means 510 and
// 450, every day's range 20, and the record's mean reading (4 x 1020 + 2 x 900) / 12 = 490.
const std::vector<float> Rest = {500, 520};
const std::vector<float> Work = {440, 460};
const double WR = 20.0 / 490 * 100;

// A calculation over its days, which live as long as it does.
struct TFinished
{
    const TCalculateTelvo2bScore &Calculated()
    {
        calc = days.Calculated();
        EXPECT_TRUE(calc->DataValid());
        return *calc;
    }
    TCalcDays days;
    std::unique_ptr<TCalculateTelvo2bScore> calc;
};

// Two rest days, two day-shift days, two rest days, from Monday 4 March 2024.
void RestWorkRest(TCalcDays &days)
{
    days.Days(2, osRest, Rest).Days(2, osDay, Work).Days(2, osRest, Rest);
}

// The lines a dump wrote; the last line end leaves an empty last line.
QStringList Dumped(const std::function<void(TTextFile &)> &dump)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("dump.csv"));
    TTextFile f;
    OpenTextForWrite(f, name);
    dump(f);
    f.Close();
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
}

// The comma-separated fields from first on are these numbers.
void ExpectNumbers(const QString &line, int first, const std::vector<double> &expected)
{
    SCOPED_TRACE(line.toStdString());
    const QStringList fields = line.split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), first + static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        bool ok = false;
        const double value = fields[first + static_cast<int>(i)].trimmed().toDouble(&ok);
        EXPECT_TRUE(ok);
        EXPECT_NEAR(value, expected[i], 1e-4);
    }
}

QString Field(const QString &line, int index)
{
    return line.split(QLatin1Char(',')).value(index);
}

// Thirty weeks of shifts, mornings and afternoons by the week, Monday to Friday, with a custom value
// a day and readings that wander: long enough for the scores to be worked out side by side.
void ThirtyWeeksOfShifts(TRecordBuilder &record)
{
    record.Predicted(ortPEF, 600);
    auto symptoms = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Symptoms"), 0, 10, 0);
    record.Demographic().CustomTimelines()->Add(symptoms);
    record.Diary(210, [](TRecordBuilder &r, int day) {
        const bool work = day % 7 < 5;
        const int start = day / 7 % 2 == 0 ? 8 : 14;
        const int wake = start - 2;
        r.Event(oeWakeUp, At(day, wake));
        if (work)
            r.StartWork(At(day, start), 0);
        for (int i = 0; i < 8; ++i) {
            const int h = wake + 2 * i;
            const float wander = static_cast<float>((day * 7 + i * 3) % 11 - 5);
            r.Reading(At(day + h / 24, h % 24, 10), (work && h > start ? 450.0f : 500.0f) + wander);
        }
        r.Custom(0, static_cast<float>(day % 10), At(day, 12, 30));
        if (work)
            r.Event(oeEndWork, At(day, start + 8));
        r.Event(oeGoToBed, At(day + (wake + 17) / 24, (wake + 17) % 24));
    });
}

// The figures of the curves by time from waking, which the dumps leave out, and the scores read
// from the curves.
std::vector<long double> FromWakingAndScores(const TCalculateTelvo2bScore &calc)
{
    std::vector<long double> figures;
    const TAveragePefByHourFromWakingByShiftReadOnly &fromWake = *calc.AverageHourFromWake();
    for (const TAveragePefByHourFromWakingReadOnly *curve :
         {static_cast<const TAveragePefByHourFromWakingReadOnly *>(fromWake.Rest()),
          static_cast<const TAveragePefByHourFromWakingReadOnly *>(fromWake.Work()),
          static_cast<const TAveragePefByHourFromWakingReadOnly *>(fromWake.Day()),
          static_cast<const TAveragePefByHourFromWakingReadOnly *>(fromWake.Afternoon())}) {
        for (int32_t bin = 0; bin < curve->Count(); ++bin) {
            const TExtendedMaxMinMeanTotalSDReadOnly &readings = *curve->Averages()->getByIndex(bin);
            figures.insert(figures.end(), {static_cast<long double>(readings.Count()), readings.Mean(),
                                           readings.SD(), curve->Customs(bin)->getByIndex(0)->Mean(),
                                           static_cast<long double>(curve->getContributingDays(bin).size())});
        }
        figures.insert(figures.end(), curve->Areas().begin(), curve->Areas().end());
        figures.insert(figures.end(), {curve->TotalArea(), curve->TotalAreaPerHour(),
                                       static_cast<long double>(curve->StartIndex()),
                                       static_cast<long double>(curve->EndIndex()),
                                       static_cast<long double>(curve->ModeStartTimes()->Mode())});
    }
    for (const TTimepointSummaryReadOnly *work :
         {static_cast<const TTimepointSummaryReadOnly *>(fromWake.Work()),
          static_cast<const TTimepointSummaryReadOnly *>(fromWake.Day()),
          static_cast<const TTimepointSummaryReadOnly *>(calc.AverageHour()->Work()),
          static_cast<const TTimepointSummaryReadOnly *>(calc.AverageHourNoWakeReadings()->Work())})
        figures.insert(figures.end(),
                       {work->Drop(), static_cast<long double>(work->NumDrops()), work->TStatTimepointv2(),
                        static_cast<long double>(work->NumDropsTimepointv2())});
    for (const TOneWayAnovaReadOnly *anova :
         {fromWake.RestOneWayAnova(), fromWake.RestOneWayAnovaExcludingWakingReading(),
          calc.AverageHour()->RestOneWayAnova(), calc.AverageHourNoWakeReadings()->RestOneWayAnova()})
        figures.insert(figures.end(), {anova->amongf(), anova->withinms(), anova->amongprob()});
    figures.insert(figures.end(),
                   {calc.Utilities2(), calc.Utilities2Max3Complex(), calc.Utilities2QualityComplexesOnly(),
                    calc.OstikWR(), static_cast<long double>(calc.WorkShiftToReport()->ShiftType())});
    return figures;
}

QStringList AllDumped(const TCalculateTelvo2bScore &calc)
{
    return Dumped([&](TTextFile &f) {
        AllToFile(f, calc);
        DumpScoreData(f, calc);
    });
}

} // namespace

TEST(CalculationDumps, AllToFileWritesItsPartsInOrder)
{
    TFinished rwr;
    RestWorkRest(rwr.days);
    const TCalculateTelvo2bScore &calc = rwr.Calculated();
    EXPECT_EQ(Dumped([&](TTextFile &f) { AllToFile(f, calc); }), Dumped([&](TTextFile &f) {
                  PefsToFile(f, calc);
                  GeneralToFile(f, calc);
                  WorkRestToFile(f, calc);
                  DVToFile(f, calc);
                  NFToFile(f, calc);
                  HPefsToFile(f, calc);
                  PeriodWorkPefsToFile(f, calc);
                  PeriodRestPefsToFile(f, calc);
              }));
}

TEST(CalculationDumps, PerDayGeneralAndRunLengths)
{
    TFinished rwr;
    RestWorkRest(rwr.days);
    rwr.days.Day(osBlank, {});
    const TCalculateTelvo2bScore &calc = rwr.Calculated();

    const QStringList days = Dumped([&](TTextFile &f) { PefsToFile(f, calc); });
    ASSERT_EQ(days.size(), 9);
    EXPECT_TRUE(days[0].startsWith(QStringLiteral("04\\03\\2024,Mon,2,")));
    ExpectNumbers(days[0], 3, {500, 510, 520, 0, WR});
    EXPECT_TRUE(days[3].startsWith(QStringLiteral("07\\03\\2024,Thu,2,")));
    ExpectNumbers(days[3], 3, {440, 450, 460, 0, WR});
    // A day without readings has only its count.
    EXPECT_EQ(days[6], QStringLiteral("10\\03\\2024,Sun,0,"));
    EXPECT_EQ(days[7], QString());

    // Today's date, the two 2b scores: the one rest-work-rest complex scores 4.
    const QStringList general = Dumped([&](TTextFile &f) { GeneralToFile(f, calc); });
    ASSERT_EQ(general.size(), 5);
    EXPECT_EQ(general[0], QDate::currentDate().toString(QStringLiteral("dd\\MM\\yyyy")));
    ExpectNumbers(general[2], 0, {4});
    EXPECT_EQ(general[3], QString());

    // Mean, minimum, maximum and total of the runs: one work run of 2, two rest runs of 2, one
    // run of day shifts.
    const QStringList runs = Dumped([&](TTextFile &f) { WorkRestToFile(f, calc); });
    ASSERT_EQ(runs.size(), 9);
    EXPECT_EQ(runs[0], QString());
    EXPECT_EQ(runs[1], QString());
    ExpectNumbers(runs[2], 0, {2, 2, 2, 2});
    ExpectNumbers(runs[3], 0, {2, 2, 2, 4});
    ExpectNumbers(runs[4], 0, {2, 2, 2, 2});
    EXPECT_EQ(runs[7], QString());
}

// Only one block: against the predicted value when there is one, else against the record's mean.
TEST(CalculationDumps, DiurnalVariationsChooseTheirBlock)
{
    TFinished byMean;
    RestWorkRest(byMean.days);
    const QStringList mean = Dumped([&](TTextFile &f) { DVToFile(f, byMean.Calculated()); });
    ASSERT_EQ(mean.size(), 9);
    EXPECT_EQ(mean[0], QStringLiteral(",By Whole Record Mean"));
    EXPECT_EQ(mean[1], QStringLiteral(",Min,Mean,Max"));
    EXPECT_EQ(Field(mean[2], 0), QStringLiteral("Whole Record"));
    ExpectNumbers(mean[2], 1, {WR, WR, WR});
    EXPECT_EQ(Field(mean[3], 0), QStringLiteral("Work Days"));
    EXPECT_EQ(Field(mean[7], 0), QStringLiteral("Rest Days"));
    ExpectNumbers(mean[7], 1, {WR, WR, WR});

    TFinished byPredicted;
    RestWorkRest(byPredicted.days);
    byPredicted.days.days.Editable()->setPredicted(600);
    const QStringList predicted = Dumped([&](TTextFile &f) { DVToFile(f, byPredicted.Calculated()); });
    ASSERT_EQ(predicted.size(), 9);
    EXPECT_EQ(predicted[0], QStringLiteral(",By Predicted"));
    const double p = 20.0 / 600 * 100;
    ExpectNumbers(predicted[2], 1, {p, p, p});
}

// Readings at 07:00 fall in the bin from 06:30 to 08:30 (bin 3); the night columns show the bin
// twelve hours on.
TEST(CalculationDumps, HourlyBinsWithTheirLabels)
{
    TFinished rwr;
    RestWorkRest(rwr.days);
    const TCalculateTelvo2bScore &calc = rwr.Calculated();
    const QStringList lines = Dumped([&](TTextFile &f) { HPefsToFile(f, calc); });
    ASSERT_EQ(lines.size(), 15);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("00:30 02:30,")));
    EXPECT_EQ(Field(lines[0], 9), QStringLiteral("12:30 14:30"));
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("22:30 00:30,")));
    EXPECT_EQ(Field(lines[11], 9), QStringLiteral("10:30 12:30"));

    const QStringList bin3 = lines[3].split(QLatin1Char(','));
    ASSERT_EQ(bin3.size(), 14);
    EXPECT_EQ(bin3[0], QStringLiteral("06:30 08:30"));
    // Rest, work and day-shift readings; none in the afternoon.
    ExpectNumbers(bin3.mid(1, 6).join(QLatin1Char(',')), 0, {4, 500, 2, 440, 2, 440});
    EXPECT_EQ(bin3[7], QStringLiteral("0"));
    EXPECT_EQ(bin3[9], QStringLiteral("18:30 20:30"));
    EXPECT_EQ(bin3[10], QStringLiteral("0"));
    EXPECT_EQ(bin3[12], QStringLiteral("0"));
    // Bin 4, from 08:30 to 10:30, holds the 09:00 readings.
    ExpectNumbers(lines[4].split(QLatin1Char(',')).mid(1, 2).join(QLatin1Char(',')), 0, {4, 520});
    // Then the modal start-work and end-work hours.
    EXPECT_EQ(lines[12].split(QLatin1Char(',')).size(), 3);
    EXPECT_EQ(lines[13].split(QLatin1Char(',')).size(), 3);
}

TEST(CalculationDumps, DayOfPeriodStopsAtTheFirstDayNumberWithoutDays)
{
    TFinished rwr;
    RestWorkRest(rwr.days);
    const QStringList work = Dumped([&](TTextFile &f) { PeriodWorkPefsToFile(f, rwr.Calculated()); });
    ASSERT_EQ(work.size(), 4);
    ExpectNumbers(work[0], 0, {1, 1, 450, 0, WR});
    ExpectNumbers(work[1], 0, {2, 1, 450, 0, WR});
    EXPECT_EQ(work[2], QString());

    // The first work day has no readings: no day number 1, so nothing follows.
    TFinished gap;
    gap.days.Days(2, osRest, Rest).Day(osDay, {}).Day(osDay, Work).Days(2, osRest, Rest);
    const TCalculateTelvo2bScore &calc = gap.Calculated();
    ASSERT_EQ(calc.AverageDayOfPeriod()->Work()->Count(), 2);
    EXPECT_EQ(Dumped([&](TTextFile &f) { PeriodWorkPefsToFile(f, calc); }),
              QStringList({QString(), QString()}));
}

// a = 510, b = 450, c = 510, d = 460, e = 450, f = 510, g = 450, h = 520; the differences are
// 60, 50, 60, 60, 60 and each term is its class weight times the difference.
TEST(CalculationDumps, ComplexesDumpTheirFigures)
{
    TFinished rwr;
    RestWorkRest(rwr.days);
    const TCalculateTelvo2bScore &calc = rwr.Calculated();
    const QStringList lines = Dumped([&](TTextFile &f) { DumpScoreData(f, calc); });
    ASSERT_EQ(lines.size(), 18);
    const double variables[] = {510, 450, 510, 460, 450, 510, 450, 520};
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(Field(lines[v], 0), QString(QChar(u'a' + v)));
        ExpectNumbers(lines[v], 1, {variables[v]});
    }
    EXPECT_EQ(lines[8], QStringLiteral(",,1, 2, 3, 4"));
    EXPECT_EQ(Field(lines[9], 0), QStringLiteral("a - b"));
    ExpectNumbers(lines[9], 1, {60, -7.74, -7.68, -7.44, -10.68});
    EXPECT_EQ(Field(lines[10], 0), QStringLiteral("c - d"));
    ExpectNumbers(lines[10], 1, {50, 1.7, 1.0, -0.55, 1.6});
    EXPECT_EQ(Field(lines[11], 0), QStringLiteral("a - e"));
    ExpectNumbers(lines[11], 1, {60, 6.54, 7.8, 10.56, 19.62});
    EXPECT_EQ(Field(lines[12], 0), QStringLiteral("f - g"));
    ExpectNumbers(lines[12], 1, {60, -1.8, 0.06, 0.06, -2.58});
    EXPECT_EQ(Field(lines[13], 0), QStringLiteral("h - d"));
    ExpectNumbers(lines[13], 1, {60, -2.28, -1.08, 0.18, 0.18});
    ExpectNumbers(lines[14], 2, {-5.653, -2.007, 0.175, 3.239});
    EXPECT_EQ(Field(lines[14], 1), QStringLiteral("Totals"));
    EXPECT_EQ(Field(lines[15], 1), QStringLiteral("Score"));
    ExpectNumbers(lines[15], 2, {4});
    EXPECT_EQ(lines[16], QString());

    // The complex list: kind, score and the three periods' minima, means and maxima.
    const QStringList list = Dumped([&](TTextFile &f) { RWRToFile(f, calc); });
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].startsWith(QStringLiteral("Rest-Work-Rest,")));
    ASSERT_TRUE(list[0].endsWith(QLatin1Char(',')));
    ExpectNumbers(list[0].chopped(1), 1,
                  {4,   500, 500, 500, 510, 510, 510, 520, 520, 520, 440, 440, 440, 450,
                   450, 450, 460, 460, 460, 500, 500, 500, 510, 510, 510, 520, 520, 520});
}

TEST(CalculationDumps, WorkRestWorkRows)
{
    TFinished wrw;
    wrw.days.Days(2, osDay, Work).Days(2, osRest, Rest).Days(2, osDay, Work);
    const TCalculateTelvo2bScore &calc = wrw.Calculated();
    const QStringList lines = Dumped([&](TTextFile &f) { DumpScoreData(f, calc); });
    QStringList labels;
    for (const QString &line : lines)
        labels << Field(line, 0);
    EXPECT_EQ(labels, QStringList({"a",     "b",     "c", "d",     "e",     "f",     "g",     "h",
                                   "i",     "j",     "",  "a - b", "a - c", "a - d", "e - f", "a - g",
                                   "e - h", "i - j", "",  "",      "",      ""}));
}

// A long record's scores worked out side by side are, figure for figure, those of the walk in turn.
TEST(CalculationDumps, ALongRecordsScoresSideBySideAreThoseOfTheWalkInTurn)
{
    TRecordBuilder record;
    ThirtyWeeksOfShifts(record);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("side by side"));
    const auto sideBySide = CalculateRecord(record.View(), *record.Settings.Locked(), messages);
    ASSERT_TRUE(sideBySide->DataValid());
    ASSERT_GE(sideBySide->PseudoDays()->Linearlist().size(), 2000u);
    TCalculateTelvo2bScore inTurn;
    inTurn.setSideBySide(false);
    inTurn.Calculate(*sideBySide->PseudoDays(), record.Demographic().CustomTimelinesReadOnly(), nullptr);
    ASSERT_TRUE(inTurn.DataValid());
    EXPECT_GT(sideBySide->AverageHourFromWake()->Afternoon()->Count(), 0);
    EXPECT_GT(sideBySide->Complexes()->Count(), 0);
    EXPECT_EQ(FromWakingAndScores(*sideBySide), FromWakingAndScores(inTurn));
    EXPECT_EQ(AllDumped(*sideBySide), AllDumped(inTurn));
    EXPECT_TRUE(messages.UserMessages().empty());
}

// Custom values of a timeline the calculation is not told of raise in the pieces: the whole
// calculation fails, with the message and the figures of the walk in turn.
TEST(CalculationDumps, ALongRecordsPieceThatRaisesFailsTheCalculation)
{
    TRecordBuilder record;
    ThirtyWeeksOfShifts(record);
    TProcessUserMessagesStoreInMemory ignored(QStringLiteral("days"));
    const auto days = CalculateRecord(record.View(), *record.Settings.Locked(), ignored);
    ASSERT_TRUE(days->DataValid());
    TCalculateTelvo2bScore sideBySide;
    TCalculateTelvo2bScore inTurn;
    inTurn.setSideBySide(false);
    TProcessUserMessagesStoreInMemory sideBySideMessages(QStringLiteral("side by side"));
    TProcessUserMessagesStoreInMemory inTurnMessages(QStringLiteral("in turn"));
    sideBySide.Calculate(*days->PseudoDays(), nullptr, &sideBySideMessages);
    inTurn.Calculate(*days->PseudoDays(), nullptr, &inTurnMessages);
    EXPECT_FALSE(sideBySide.DataValid());
    EXPECT_FALSE(inTurn.DataValid());
    ASSERT_EQ(sideBySideMessages.UserMessages().size(), 1);
    ASSERT_EQ(inTurnMessages.UserMessages().size(), 1);
    EXPECT_EQ(sideBySideMessages.UserMessages()[0].MessageText(),
              inTurnMessages.UserMessages()[0].MessageText());
    EXPECT_EQ(AllDumped(sideBySide), AllDumped(inTurn));
}
