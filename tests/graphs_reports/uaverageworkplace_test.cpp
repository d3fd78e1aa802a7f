// The average workplace: which records and worker-days count, the seven measures, and what the graph
// draws of them.

#include "foundation/mainformservices.h"
#include "foundation/waitbar.h"
#include "graphs_reports/uaverageworkplace.h"
#include "workplacefixture.h"

#include <gtest/gtest.h>

namespace {

class TRecordingWaitBar : public IWaitBar, public IMainForm
{
public:
    void StartWait(int min, int max, TJarnThread *, bool, bool) override
    {
        Events << QStringLiteral("start %1 %2").arg(min).arg(max);
    }
    void StepIt() override { Events << QStringLiteral("step"); }
    void EndWait() override { Events << QStringLiteral("end"); }
    bool Cancelled() const override { return false; }
    void SetHint(const QString &) override {}
    IWaitBar *getSingleWaitBar() override { return this; }
    void SetEnabled(bool) override {}
    QStringList Events;
};

class TAverageWorkplaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainFormPoint.Plug(&Bar);
        for (TSpirometryRecordContainer *record : Workers.Records())
            Workplace.addRecord(record);
        Workplace.Analyse(nullptr);
    }
    void TearDown() override { MainFormPoint.Plug(nullptr); }

    std::vector<int> Counts(TAverageWorkplaceMeasureType type) const
    {
        std::vector<int> counts;
        const TAverageWorkplaceMeasure &measure = Workplace.MeasureOf(type);
        for (int i = 0; i < measure.Count(); ++i)
            counts.push_back(measure.getValue(i)->Count());
        return counts;
    }

    TRecordingWaitBar Bar;
    TWorkplaceFixture Workers;
    TAverageWorkplace Workplace;
};

TEST_F(TAverageWorkplaceTest, UsesTheRecordsItCanCalculateAndSpansTheirDays)
{
    ASSERT_EQ(Workplace.Excluded().size(), 1U);
    EXPECT_EQ(Workplace.Excluded()[0], &Workers.Dan.Record());
    EXPECT_EQ(Workplace.CountRecords(), 5);
    // Dan has no dates: the calendar is the others' week, not one reaching back to 1899.
    EXPECT_EQ(Workplace.StartDate(), At(0, 6));
    EXPECT_EQ(Workplace.EndDate(), At(6, 23));
    EXPECT_EQ(Workplace.iStartDate(), Trunc(At(0, 0)));
    EXPECT_EQ(Workplace.Measure().Count(), 7);
    EXPECT_EQ(Bar.Events, QStringList({"start 0 5", "step", "step", "step", "step", "step", "end"}));
}

TEST_F(TAverageWorkplaceTest, EachMeasureTakesTheWorkersItCanBeWorkedOutFor)
{
    // Ann, Bob, Eve and Fay on every day but Fay's short Thursday; Cal never has four readings.
    const std::vector<int> all = {4, 4, 4, 3, 4, 4, 4};
    // Bob has no predicted value.
    const std::vector<int> predicted = {3, 3, 3, 2, 3, 3, 3};
    EXPECT_EQ(Counts(awmAbsolute), all);
    EXPECT_EQ(Counts(awmPcntBaseline), all);
    EXPECT_EQ(Counts(awmChangeAbsolute), all);
    EXPECT_EQ(Counts(awmChangePcntMax), all);
    EXPECT_EQ(Counts(awmChangePcntBaseline), all);
    EXPECT_EQ(Counts(awmPcntPredicted), predicted);
    EXPECT_EQ(Counts(awmChangePcntPredicted), predicted);

    // Ann: six days at 480 and a Wednesday at 430.
    const long double baseline = (6 * 480.0L + 430) / 7;
    EXPECT_NEAR(double(Workplace.Baseline(0)), double(baseline), 1e-9);
    EXPECT_NEAR(double(Workplace.MaxDeviation(0)), double(baseline - 430), 1e-9);
    // Monday's values: the mean of the four workers' figures.
    const auto monday = [&](TAverageWorkplaceMeasureType type) {
        return double(Workplace.MeasureOf(type).getValue(0)->Mean());
    };
    EXPECT_NEAR(monday(awmAbsolute), (480 + 420 + 440 + 500) / 4.0, 1e-9);
    EXPECT_NEAR(monday(awmPcntPredicted), (480 / 500.0 + 440 / 450.0 + 500 / 520.0) / 3, 1e-9);
    // Each worker is 50 / 7 over a baseline of seven days with one 50 lower, Fay 50 / 6 over hers of six.
    EXPECT_NEAR(monday(awmChangeAbsolute), (3 * 50.0 / 7 + 50.0 / 6) / 4, 1e-9);
    // Of the largest falls 300 / 7 and, for Fay, 250 / 6.
    EXPECT_NEAR(monday(awmChangePcntMax), (3 * (1.0 / 6) + 1.0 / 5) / 4, 1e-9);
    // Hours exposed on a working Monday, none on Saturday.
    EXPECT_NEAR(double(Workplace.Measure().getExposure(0)->Mean()), 8, 1e-9);
    EXPECT_NEAR(double(Workplace.Measure().getExposure(5)->Mean()), 0, 1e-9);
    // Daily means over the six slots with four workers.
    EXPECT_EQ(Workplace.Measure().MeanValues()->Count(), 6);
}

TEST(TAverageWorkplace, NamesItsMeasuresAndRefusesOthers)
{
    TAverageWorkplace workplace;
    EXPECT_EQ(TAverageWorkplace::getMeasureName(awmChangePcntMax),
              QStringLiteral("Change from baseline as percentage of maximum fall from baseline"));
    EXPECT_EQ(TAverageWorkplace::getMeasureName(awmPcntPredicted), QStringLiteral("Percent Predicted"));
    workplace.selectMeasure(awmChangePcntMax);
    EXPECT_EQ(workplace.Measure().OneY(), 25);
    EXPECT_EQ(workplace.Measure().ValFmt(), QStringLiteral("%.0f%"));
    EXPECT_EQ(workplace.Measure().ValUnitMult(), 100);
    try {
        workplace.selectMeasure(static_cast<TAverageWorkplaceMeasureType>(7));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TAverageWorkplaceMeasure.selectMeasure: Unknown Measure Type"));
    }
    try {
        TAverageWorkplace::getMeasureName(static_cast<TAverageWorkplaceMeasureType>(-1));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TAverageWorkplaceMeasure.getMeasureName: Unknown Measure Type"));
    }
}

TEST_F(TAverageWorkplaceTest, DrawsStepsBoundsAndHighlightsOfTheShownDays)
{
    TRecordingCanvas c(96);
    TAverageWorkplaceGraph graph;
    graph.setVariables(&Workplace);
    graph.DrawGraph(0, 0, c.Canvas);
    EXPECT_EQ(graph.FirstIndex(), 0);
    EXPECT_EQ(graph.LastIndex(), 6);
    // Half a centimetre a day after a scale as wide as "Hours Exposed: ".
    EXPECT_EQ(graph.CategoryWidth(), 19);
    EXPECT_EQ(graph.PlotLeft(), 150);
    EXPECT_EQ(graph.XScaleWidth(), 7 * 19);
    const TAverageWorkplaceMeasure &measure = Workplace.Measure();
    const auto level = [&](int slot, TAggregateType aggregate) {
        return graph.YToPixel(measure.getValue(slot)->getValue(aggregate));
    };

    std::vector<QLineF> mean;
    std::vector<QLineF> lower;
    std::vector<QLineF> upper;
    // The mean line comes after the bounds and before the scale under the plot, which starts with a text.
    const int scale = c.Device.Texts.front().Sequence;
    for (const auto &line : c.Device.Lines) {
        if (line.Pen.color() == QColor(Qt::black) && line.Sequence < scale)
            mean.push_back(line.Line);
        if (line.Pen.color() == QColor(255, 0, 0))
            lower.push_back(line.Line);
        if (line.Pen.color() == QColor(0, 0, 255))
            upper.push_back(line.Line);
    }
    EXPECT_EQ(c.Device.Lines[0].Pen.style(), Qt::DotLine) << "the bounds are dotted";
    // A step line: across Monday, up and across each next day, a gap for Thursday, and on.
    const auto left = [](int slot) { return 150 + 19 * slot; };
    const auto y = [&](int slot) { return level(slot, atMean); };
    const std::vector<QLineF> steps = {
        QLineF(left(0), y(0), left(1), y(0)), QLineF(left(1), y(0), left(1), y(1)),
        QLineF(left(1), y(1), left(2), y(1)), QLineF(left(2), y(1), left(2), y(2)),
        QLineF(left(2), y(2), left(3), y(2)), QLineF(left(4), y(4), left(5), y(4)),
        QLineF(left(5), y(4), left(5), y(5)), QLineF(left(5), y(5), left(6), y(5)),
        QLineF(left(6), y(5), left(6), y(6)), QLineF(left(6), y(6), left(7), y(6)),
    };
    EXPECT_EQ(mean, steps);
    // The bounds join the centres of neighbouring shown days, dotted, and stop at the gap.
    const auto bounds = [&](TAggregateType aggregate) {
        const auto centre = [](int slot) { return 159 + 19 * slot; };
        return std::vector<QLineF>{
            QLineF(centre(0), level(0, aggregate), centre(1), level(1, aggregate)),
            QLineF(centre(1), level(1, aggregate), centre(2), level(2, aggregate)),
            QLineF(centre(4), level(4, aggregate), centre(5), level(5, aggregate)),
            QLineF(centre(5), level(5, aggregate), centre(6), level(6, aggregate)),
        };
    };
    EXPECT_EQ(lower, bounds(atL95CISDN));
    EXPECT_EQ(upper, bounds(atU95CISDN));
    // Wednesday's mean lies below the band of the daily means: a light red day over the plot's height.
    std::vector<TRecordingPaintDevice::TRect> highlights;
    for (const auto &rect : c.Device.Rects)
        if (rect.Brush.color() == QColor(255, 102, 102) || rect.Brush.color() == QColor(102, 153, 102))
            highlights.push_back(rect);
    ASSERT_EQ(highlights.size(), 1U);
    EXPECT_EQ(highlights[0].Rect, QRectF(left(2), graph.PlotTop(), 19, graph.PlotBottom() - graph.PlotTop()));
    EXPECT_EQ(highlights[0].Pen.color(), QColor(255, 102, 102));
    // The scale under the plot: day letters, dates, the month, workers and hours.
    for (const QString text :
         {"M", "S", "4", "10", "March, 2024", "Date:", "Workers:", "Hours Exposed:", "Absolute Value"})
        EXPECT_NE(c.Device.findText(text), nullptr) << text.toStdString();
    EXPECT_NE(c.Device.findText(QStringLiteral("8")), nullptr) << "hours exposed on a working day";
}

TEST_F(TAverageWorkplaceTest, APercentageMeasureShowsItsLabelsAsPerCent)
{
    Workplace.selectMeasure(awmPcntBaseline);
    TRecordingCanvas c(96);
    TAverageWorkplaceGraph graph;
    graph.setVariables(&Workplace);
    graph.DrawGraph(0, 0, c.Canvas);
    // Two per cent a centimetre, on values a hundred times the stored fractions.
    EXPECT_EQ(graph.StepY(), 2);
    EXPECT_GT(graph.MinY(), 80);
    EXPECT_LT(graph.MaxY(), 110);
    EXPECT_NE(c.Device.findText(QStringLiteral("%1%").arg(RoundInt(graph.MaxY()))), nullptr);
}

TEST(TAverageWorkplace, NoWorkersDrawsNothing)
{
    TAverageWorkplace workplace;
    workplace.Analyse(nullptr);
    EXPECT_EQ(workplace.Measure().Count(), 0);
    EXPECT_EQ(workplace.StartDate(), 0);
    TRecordingCanvas c(96);
    TAverageWorkplaceGraph graph;
    graph.setVariables(&workplace);
    graph.DrawGraph(0, 0, c.Canvas);
    EXPECT_EQ(graph.FirstIndex(), -1);
    EXPECT_TRUE(c.Device.Lines.empty());
    EXPECT_TRUE(c.Device.Texts.empty());
}

} // namespace
