// The report, the data sheet and the daily chart show figures of calculations they share (one window's
// calculation, or one of settings alike to it) and lists that the calculation's walk left in step: after
// a run of edits each still equals what a fresh calculation of the record as it now is gives.

#include "analysis/ucalcobjects.h"
#include "foundation/brackets.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "graphs_reports/ui/graphwindowservices.h"
#include "graphs_reports/ui/udrawmaxminmeangraph_screen.h"
#include "graphs_reports/ui/ufviewcomments.h"
#include "graphs_reports/ui/umarginaldecisions.h"
#include "graphs_reports/ui/umaxminmeangraph.h"
#include "graphs_reports/ui/userialplot.h"
#include "graphs_reports/ui/utelvoreport.h"
#include "graphtesting.h"
#include "shell/sharedcalculations.h"
#include "shell/ui/umde.h"
#include "shellwindowtesting.h"
#include "support/calculationdump.h"
#include "support_gui/lookfolder.h"

#include <QLabel>
#include <QMdiArea>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The items of the days in order, each by its kind, time and value.
QStringList LinearItems(const TPseudoDayListReadOnly &days, bool syncFirst)
{
    if (syncFirst)
        days.SyncLinearList();
    QStringList items;
    for (const TSpirometryItemReadOnly *item : days.Linearlist()) {
        QString text =
            QString::number(item->ItemType()) + QLatin1Char(' ') + QString::number(item->DateTime(), 'f', 9);
        if (item->ItemType() == oeInterpretedReading)
            text += QLatin1Char(' ') + QString::number(item->AsInterpretedReading()->Reading());
        items << text;
    }
    return items;
}

class SharedResultsTest : public MainWindowTest
{
protected:
    template <class TWindow> TWindow *OpenWindow(TSpirometryRecordContainer *record)
    {
        auto *window = new TWindow;
        window->setSupressWarnings(true);
        Window->MDIArea()->addSubWindow(window);
        window->SetSerialSpirometryRecord(record);
        window->show();
        return window;
    }
    // A record of the weeks, the current one.
    TSpirometryRecordContainer *OpenCurrent(int weeks)
    {
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
        builder.Predicted(ortPEF, 520);
        builder.Weeks(weeks);
        TSpirometryRecordContainer *record = Open(builder.Build());
        Window->setCurrentRecord(record);
        return record;
    }
    // The same with the report and the chart open on it and settled.
    TSpirometryRecordContainer *OpenWithReportAndChart(int weeks)
    {
        TSpirometryRecordContainer *record = OpenCurrent(weeks);
        Report = OpenWindow<TfTelvoReport>(record);
        Chart = OpenWindow<TMaxMinMeanGraph>(record);
        Settle();
        return record;
    }

    TfTelvoReport *Report = nullptr;
    TMaxMinMeanGraph *Chart = nullptr;
};

} // namespace

TEST_F(SharedResultsTest, AfterARunOfEditsEveryWindowsFiguresAreThoseOfAFreshCalculation)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    builder.Predicted(ortPEF, 520);
    builder.Weeks(6);
    TSpirometryRecordContainer *record = Open(builder.Build());
    Window->setCurrentRecord(record);
    auto *report = OpenWindow<TfTelvoReport>(record);
    auto *sheet = OpenWindow<TfMDE>(record);
    auto *chart = OpenWindow<TMaxMinMeanGraph>(record);
    Settle();
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    const auto nthReading = [&timeline](int n) { return NthReading(timeline, n); };
    struct TEdit
    {
        const char *What;
        std::function<void(TSpirometryRecord &)> Make;
    };
    const TEdit edits[] = {
        {"a reading changed",
         [&](TSpirometryRecord &r) { r.Timeline()->getReading(nthReading(12))->setValue(ortPEF, 380); }},
        {"the same reading changed back and another changed",
         [&](TSpirometryRecord &r) {
             r.Timeline()->getReading(nthReading(12))->setValue(ortPEF, 500);
             r.Timeline()->getReading(nthReading(70))->setValue(ortPEF, 612.5F);
         }},
        {"a reading deleted", [&](TSpirometryRecord &r) { r.Timeline()->Delete(nthReading(40)); }},
        {"a reading of the last day changed",
         [&](TSpirometryRecord &r) {
             int last = -1;
             for (int i = 0; i < timeline.Count(); ++i)
                 if (timeline.getSpirometryReadOnly(i)->IsReading())
                     last = i;
             r.Timeline()->getReading(last)->setValue(ortPEF, 250);
         }},
    };
    for (const TEdit &edit : edits) {
        SCOPED_TRACE(edit.What);
        {
            const TUpdateBracket updates(*record->Editable());
            edit.Make(*record->Editable());
        }
        Settle();
        TProcessMessageSupress quiet;
        // The data sheet reads only its items and outlying readings of its calculation.
        const std::pair<const TfCurrentSerialSpirometryRecordMDI *, TCalculationExtent> windows[] = {
            {report, TCalculationExtent::Everything},
            {sheet, TCalculationExtent::ItemsAndOutliers},
            {chart, TCalculationExtent::Everything}};
        for (const auto &[window, extent] : windows) {
            SCOPED_TRACE(window->windowTitle().toStdString());
            ASSERT_NE(window->Data(), nullptr);
            const std::unique_ptr<TCalculateTelvo2bScore> fresh =
                CalculateRecord(*record->Locked(), window->GetInterpretation(), quiet, extent);
            ASSERT_TRUE(fresh->DataValid());
            EXPECT_EQ(CalculationDump(*window->Data()), CalculationDump(*fresh));
            EXPECT_EQ(LinearItems(*window->Data()->PseudoDays(), false),
                      LinearItems(*fresh->PseudoDays(), true));
        }
        ASSERT_NE(chart->SolarData(), nullptr);
        TInterpretationContainer solar;
        solar.Editable()->Copy(*record->Locked()->Demographic()->SolarInterpretation());
        solar.Editable()->setExcludeReadings(
            record->Locked()->Demographic()->Interpretation()->ExcludeReadings());
        const std::unique_ptr<TCalculateTelvo2bScore> fresh =
            CalculateRecord(*record->Locked(), *solar.Locked(), quiet);
        EXPECT_EQ(CalculationDump(*chart->SolarData()), CalculationDump(*fresh))
            << "the chart's solar figures";
    }
}

namespace {

// The figures a window shows equal a fresh calculation of the record as it is now, with the settings.
void ExpectFreshFigures(const TCalculateTelvo2bScore *shown, const TSpirometryRecordContainer &record,
                        const TInterpretationReadOnly &settings)
{
    ASSERT_NE(shown, nullptr);
    TProcessMessageSupress quiet;
    const std::unique_ptr<TCalculateTelvo2bScore> fresh = CalculateRecord(*record.Locked(), settings, quiet);
    EXPECT_EQ(CalculationDump(*shown), CalculationDump(*fresh));
}

} // namespace

// The report and the chart calculate in the background while the user types on: each change drops the
// calculation under way, a window never takes figures of a version of the record that has changed since,
// and once the typing stops both show the figures of the record as it ends.
TEST_F(SharedResultsTest, EditsWhileTheReportAndChartCalculateEndInTheFiguresOfTheLastRecord)
{
    TSpirometryRecordContainer *record = OpenWithReportAndChart(40);
    TfTelvoReport *report = Report;
    TMaxMinMeanGraph *chart = Chart;
    const int reading = NthReading(*record->Locked()->Timeline(), 30);
    const auto value = [reading](const TSpirometryRecordReadOnly &of) {
        return of.Timeline()->getSpirometryReadOnly(reading)->AsReading()->getValue(ortPEF);
    };
    const TCalculateTelvo2bScore *seen[] = {report->Data(), chart->Data()};
    int arrivals = 0;
    for (int edit = 0; edit < 40; ++edit) {
        {
            const TUpdateBracket updates(*record->Editable());
            record->Editable()->Timeline()->getReading(reading)->setValue(ortPEF, 300 + 5 * edit);
        }
        EXPECT_FALSE(report->CalculationUnderWay())
            << "the change dropped the calculation of the record before";
        EXPECT_FALSE(chart->CalculationUnderWay());
        // Some turns of the event loop: a calculation may start, run on and arrive meanwhile.
        for (int turn = 0; turn < edit % 4; ++turn) {
            QApplication::processEvents();
            int window = 0;
            for (const TfCurrentSerialSpirometryRecordMDI *shown :
                 std::initializer_list<const TfCurrentSerialSpirometryRecordMDI *>{report, chart}) {
                if (shown->Data() != seen[window]) {
                    seen[window] = shown->Data();
                    ++arrivals;
                    ASSERT_NE(shown->ShownRecord(), record) << "figures of a copy";
                    EXPECT_EQ(value(*shown->ShownRecordL()), value(*record->Locked()))
                        << "figures of an older record in " << shown->windowTitle().toStdString();
                }
                ++window;
            }
        }
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !report->RecalculationPending() && !chart->RecalculationPending(); }, EventDeadlineMs));
    EXPECT_EQ(value(*report->ShownRecordL()), 495);
    ExpectFreshFigures(report->Data(), *record, *record->Locked()->Demographic()->Interpretation());
    ExpectFreshFigures(chart->Data(), *record, chart->GetInterpretation());
    ExpectFreshFigures(chart->SolarData(), *record, *SolarSettings(*record->Locked())->Locked());
    EXPECT_FALSE(report->lblNoData->isVisibleTo(report));
    // The report's pages are of the last figures.
    EXPECT_EQ(report->ScreenReport().MaxMinMeanChart()->Data(), report->Data());
    RecordProperty("arrivals during the edits", arrivals);
    Window->MDIArea()->tileSubWindows();
    Settle();
    Window->grab().save(LookFolder() + QStringLiteral("report-and-chart-after-edits.png"));
}

// A window closed, or a record closed, while its calculation runs lets the calculation end unseen.
TEST_F(SharedResultsTest, ClosingAWindowOrTheRecordWhileItCalculatesIsSafe)
{
    TSpirometryRecordContainer *record = OpenWithReportAndChart(30);
    TfTelvoReport *report = Report;
    TMaxMinMeanGraph *chart = Chart;
    {
        const TUpdateBracket updates(*record->Editable());
        record->Editable()
            ->Timeline()
            ->getReading(NthReading(*record->Locked()->Timeline(), 5))
            ->setValue(ortPEF, 410);
    }
    QApplication::processEvents();
    ASSERT_TRUE(chart->CalculationUnderWay());
    chart->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(report->CalculationUnderWay());
    record->Editable()->setModified(false);
    ASSERT_TRUE(Controller->CloseRecord(record));
    Settle();
    EXPECT_TRUE(BackgroundCalculations().Idle());
}

// A calculation that fails shows no figures: the report says why, the chart and the serial plot draw none.
TEST_F(SharedResultsTest, ACalculationThatFailsInTheBackgroundShowsNoFigures)
{
    TSpirometryRecordContainer *record = OpenWithReportAndChart(3);
    TfTelvoReport *report = Report;
    TMaxMinMeanGraph *chart = Chart;
    auto *plot = OpenWindow<TfSerialPlot>(record);
    Settle();
    ASSERT_NE(report->Data(), nullptr);
    ASSERT_NE(chart->Data(), nullptr);
    ASSERT_NE(plot->Report().FirstPage(), nullptr);
    // A bedtime in the year 9999: more days than can be interpreted.
    record->Editable()->AddEvent(oeGoToBed, EncodeDateTime(9999, 12, 31, 23, 0, 0, 0));
    Settle();
    EXPECT_EQ(report->Data(), nullptr);
    EXPECT_EQ(chart->Data(), nullptr);
    EXPECT_FALSE(report->AllOk());
    EXPECT_TRUE(report->lblNoData->isVisibleTo(report));
    EXPECT_TRUE(report->DescribeProblems().contains(QStringLiteral("36525 days")))
        << report->DescribeProblems().toStdString();
    EXPECT_FALSE(chart->Drawer().AnyData());
    EXPECT_EQ(plot->Data(), nullptr);
    EXPECT_EQ(plot->Report().FirstPage(), nullptr);
    EXPECT_TRUE(plot->NoDataLabel()->isVisibleTo(plot));
    EXPECT_FALSE(plot->GraphScroll()->isVisibleTo(plot));
}

// Beside the report, the marginal decisions, the comments and the serial plot take the figures it makes
// in the background: the first two read them only for their checks and take the report's own, the plot
// takes those of the report's solar settings, which interpret the record alike to its own. Neither their
// opening nor a change costs a calculation of their own.
TEST_F(SharedResultsTest, TheDecisionsTheCommentsAndTheSerialPlotTakeTheReportsFigures)
{
    TSpirometryRecordContainer *record = OpenWithReportAndChart(20);
    const int reading = NthReading(*record->Locked()->Timeline(), 9);
    const auto change = [&](float value) {
        const int before = SharedCalculations().CalculationCount();
        {
            const TUpdateBracket updates(*record->Editable());
            record->Editable()->Timeline()->getReading(reading)->setValue(ortPEF, value);
        }
        Settle();
        return SharedCalculations().CalculationCount() - before;
    };
    const int reportAndChart = change(444);

    const int before = SharedCalculations().CalculationCount();
    auto *decisions = OpenWindow<TfMarginalInterpretationDecisions>(record);
    auto *comments = OpenWindow<TfViewComments>(record);
    auto *plot = OpenWindow<TfSerialPlot>(record);
    Settle();
    EXPECT_EQ(SharedCalculations().CalculationCount(), before);
    EXPECT_EQ(change(333), reportAndChart);
    EXPECT_EQ(decisions->Data(), Report->Data());
    EXPECT_EQ(comments->Data(), Report->Data());
    ASSERT_NE(plot->Report().FirstPage(), nullptr);
    for (TfCurrentSerialSpirometryRecordMDI *window :
         std::initializer_list<TfCurrentSerialSpirometryRecordMDI *>{decisions, comments, plot}) {
        EXPECT_FALSE(window->RecalculationPending());
        ExpectFreshFigures(window->Data(), *record, window->GetInterpretation());
    }
}

// Printing asks for the figures of the record as it is: a calculation still due or under way is finished
// first.
TEST_F(SharedResultsTest, FinishingARecalculationGivesTheFiguresOfTheRecordAtOnce)
{
    TSpirometryRecordContainer *record = OpenWithReportAndChart(20);
    TfTelvoReport *report = Report;
    TMaxMinMeanGraph *chart = Chart;
    const int reading = NthReading(*record->Locked()->Timeline(), 9);
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "under way" : "due");
        {
            const TUpdateBracket updates(*record->Editable());
            record->Editable()->Timeline()->getReading(reading)->setValue(ortPEF, started ? 333 : 444);
        }
        if (started)
            QApplication::processEvents();
        for (TfCurrentSerialSpirometryRecordMDI *window :
             std::initializer_list<TfCurrentSerialSpirometryRecordMDI *>{report, chart}) {
            window->FinishRecalculation();
            EXPECT_FALSE(window->RecalculationPending());
            ExpectFreshFigures(window->Data(), *record, window->GetInterpretation());
        }
    }
    Settle();
}

// The problems a window tells are those of the figures of the record as it is. Asked for while its figures
// are being made (as when the window becomes the active one), it tells nothing then, neither the problems
// of no figures nor those of figures since replaced; the active window tells them once the figures arrive,
// if they have any.
TEST_F(SharedResultsTest, ProblemsAskedForWhileTheFiguresAreMadeAreToldOfTheFiguresThatArrive)
{
    TSpirometryRecordContainer *record = OpenCurrent(3);
    auto *report = new TfTelvoReport;
    Window->MDIArea()->addSubWindow(report);
    report->SetSerialSpirometryRecord(record);
    report->show();
    Window->MDIArea()->setActiveSubWindow(report);
    // A bedtime in the year 9999: more days than can be interpreted.
    const TDateTime far = EncodeDateTime(9999, 12, 31, 23, 0, 0, 0);
    struct TStep
    {
        const char *What;
        std::function<void()> Make;
        // How many problem texts were told by its end.
        qsizetype Told;
    };
    const TStep steps[] = {
        {"the first figures", [] {}, 0},
        {"a change that makes the record fail", [&] { record->Editable()->AddEvent(oeGoToBed, far); }, 1},
        {"a change that mends it",
         [&] {
             const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
             for (int i = timeline.Count() - 1; i >= 0; --i)
                 if (timeline.getSpirometryReadOnly(i)->DateTime() == far)
                     record->Editable()->Timeline()->Delete(i);
         },
         1}};
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.What);
        const qsizetype before = Messages.Texts.size();
        step.Make();
        report->Refresh();
        ASSERT_TRUE(report->CalculationUnderWay());
        report->ShowRecordProblems(true);
        EXPECT_EQ(Messages.Texts.size(), before) << Messages.Texts.join('|').toStdString();
        Settle();
        ASSERT_EQ(Messages.Texts.size(), step.Told) << Messages.Texts.join('|').toStdString();
    }
    EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("36525 days"))) << Messages.Texts[0].toStdString();
    EXPECT_TRUE(report->AllOk());
}

namespace {

// A chart whose own settings may change without its asking for figures again, as none of the program's
// roads does: it must then not take the figures of the settings it asked.
class TChartOfQuietSettings : public TMaxMinMeanGraph
{
public:
    void ChangeSettingsQuietly(const TInterpretationReadOnly &settings)
    {
        InterpretationContainer().Editable()->Copy(settings);
    }
};

} // namespace

// The settings a chart shows figures of are those it asks now: settings changed while the figures of the
// old ones are on their way give, in the end, the figures of the new, and the old never show meanwhile.
TEST_F(SharedResultsTest, FiguresOfSettingsTheChartNoLongerAsksAreNeverShown)
{
    TSpirometryRecordContainer *record = OpenCurrent(20);
    auto *chart = OpenWindow<TChartOfQuietSettings>(record);
    Settle();
    for (const bool quietly : {false, true}) {
        SCOPED_TRACE(quietly ? "quietly" : "through the window's settings");
        TInterpretationContainer asked;
        asked.Editable()->Copy(chart->GetInterpretation());
        asked.Editable()->setExcludeRanges(!asked.Locked()->ExcludeRanges());
        // The figures of the settings as they are now are on their way.
        chart->Refresh();
        ASSERT_TRUE(chart->CalculationUnderWay());
        if (quietly)
            chart->ChangeSettingsQuietly(*asked.Locked());
        else
            chart->setInterpretation(*asked.Locked());
        const TCalculateTelvo2bScore *seen = chart->Data();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (chart->Data() != seen) {
                    seen = chart->Data();
                    EXPECT_TRUE(chart->ShownInterpretation().EqualTo(*asked.Locked()))
                        << "figures of the settings asked before";
                }
                return !chart->RecalculationPending();
            },
            EventDeadlineMs));
        EXPECT_TRUE(chart->ShownInterpretation().EqualTo(*asked.Locked()));
        ExpectFreshFigures(chart->Data(), *record, *asked.Locked());
    }
}
