// The report window and the combined report window on the main window, with records built by hand.

#include "analysis/ucombineandsplit.h"
#include "analysis/uinterpobjects_explanations.h"
#include "analysis/uinterpreter.h"
#include "analysis/ukeldrainterpretation.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_pages.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportengine_tableformer.h"
#include "document/printtarget.h"
#include "document/reportpainting.h"
#include "foundation/jarntypedlists.h"
#include "foundation/mainformservices.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "graphs_reports/graphuimode.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "graphs_reports/ui/dialogs/ufentercommentsfordaterange.h"
#include "graphs_reports/ui/udrawmaxminmeangraph_screen.h"
#include "graphs_reports/ui/uftelvoreportcombined.h"
#include "graphs_reports/ui/umaxminmeangraph.h"
#include "graphs_reports/ui/utelvoreport.h"
#include "record/uobjects_record.h"
#include "shell/sharedcalculations.h"
#include "shell/ui/ufcrpreview.h"
#include "shell/ui/ujarnmdichild.h"
#include "shellwindowtesting.h"
#include "support/recordingsink.h"
#include "support_gui/lookfolder.h"
#include "support_gui/pdftext.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

using TSection = TTelvoScreenCombinedReportGenerator::TSection;

// Four weeks of day shifts that fall at work, with an opinion and a comment of three lines.
std::unique_ptr<TSpirometryRecordContainer> WorkRecord(const QString &first = QStringLiteral("Ann"),
                                                       int weeks = 4)
{
    TRecordBuilder builder;
    builder.Patient(first, QStringLiteral("Smith"), QStringLiteral("H123"));
    builder.Predicted(ortPEF, 560);
    builder.Weeks(weeks);
    builder.Opinion(QStringLiteral("Falls at work"), esProbable);
    // The comment lies within day 3, 7 March, and its last argument leaves the readings of that
    // day in. Its CR LF line ends come back unchanged in the text of the box that asks before
    // deleting it.
    builder.Comment(QStringLiteral("Cold\r\nsecond line\r\nthird line"), At(3, 0), At(3, 23), false);
    return builder.Build();
}

// The buttons of the report shown; those of the report before are hidden.
QList<QPushButton *> Buttons(QWidget &panel, const QString &caption)
{
    // Asks isHidden and not isVisible: a button on a tab that is not in front is not visible, yet
    // it counts here as long as it was not itself hidden.
    QList<QPushButton *> found;
    for (QPushButton *button : panel.findChildren<QPushButton *>())
        if (button->text() == caption && !button->isHidden())
            found << button;
    return found;
}

// Keeps the text of every message-and-link dialog opened while it lives, and closes the dialog.
class TMessageDialogCatcher
{
public:
    // Looks for the dialog every 5 ms. A modal dialog runs an event loop of its own, in which the
    // timer goes on firing, so the dialog is accepted from inside and the code that opened it
    // continues. Boxes of other types are left alone.
    TMessageDialogCatcher()
    {
        FLook.setInterval(5);
        QObject::connect(&FLook, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<Tfshowmessageandurl *>(QApplication::activeModalWidget())) {
                Texts << box->lmessage->text();
                box->accept();
            }
        });
        FLook.start();
    }
    QStringList Texts;

private:
    // Declared after Texts and so destroyed before it: the timer and its connection are gone
    // before the list that the handler writes to.
    QTimer FLook;
};

class ReportWindowTest : public MainWindowTest
{
protected:
    // Opens a window of the type on the main window's current record, so a record must be current
    // before the call. The arguments go to the window's constructor, as the controller does for
    // the combined report. The MDI area takes the window over and callers do not delete it. On
    // return the events have settled, and the first figures or the failure can be checked.
    template <class W, class... A> W *AddReport(A &&...args)
    {
        auto *window = new W(std::forward<A>(args)...);
        Window->MDIArea()->addSubWindow(window);
        window->SetSerialSpirometryRecord(Window->GetCurrentRecord());
        window->show();
        Settle();
        return window;
    }

    // The record's report, active, on the recommended interpretation.
    TfTelvoReport *ActiveReportAsRecommended(TSpirometryRecordContainer &record)
    {
        // The interpretation is set before the report opens, so that its first calculation already
        // uses it.
        record.Editable()->Demographic()->Interpretation()->setAsReccomended();
        auto *report = AddReport<TfTelvoReport>();
        Window->ShowChild(report);
        Settle();
        // Brings the status bar up to date, as the tests read the name of the interpretation there
        // straight after this call.
        Window->UpdateActions();
        return report;
    }

    // Where the chart's day lies on the daily panel.
    static QPoint DayPoint(TfTelvoReport &report, int day)
    {
        // Needs the daily section to be laid out, as its page is used without a check. The panel
        // is 40 pixels larger than the page each way, so the page starts at (20, 20). The chart's
        // cell is known by its mouse events, and its corner is added. With the cell at (10, 50)
        // and the middle of the day at (100, 80) in the chart, the point is (130, 150).
        const TJarnReportScreenPage *page = report.ScreenReport().MaxMinMeanPage();
        QPoint origin(20, 20);
        for (int i = 0; i < page->Cells().Count(); ++i)
            if (page->Cells().getByIndex(i)->MouseEvents() == &report.ScreenReport().MaxMinMeanMouseEvents())
                origin += QPoint(page->Cells().getByIndex(i)->Left(), page->Cells().getByIndex(i)->Top());
        return report.ScreenReport().MaxMinMeanChart()->DaysRect(day, day).ToQRect().center() + origin;
    }

    static void Click(TfTelvoReport &report, int day, Qt::KeyboardModifiers keys = {})
    {
        // Sends a real mouse click to the panel, so the way from the panel's coordinates to the
        // chart's day is tested along with the selection.
        QTest::mouseClick(report.DailyPanel(), Qt::LeftButton, keys, DayPoint(report, day));
    }

    static QStringList Suggestions(const TfTelvoReport &report)
    {
        // Gives the descriptions in the order the report adds them, as the tests compare the order
        // too: selected days first, the whole record last.
        TJarnDateRangeListContainer ranges;
        report.SuggestDateRanges(*ranges.Editable());
        QStringList names;
        for (int i = 0; i < ranges.Locked()->Count(); ++i)
            names << ranges.Locked()->getDateRangeReadOnly(i)->Description();
        return names;
    }

    // A test puts the answers in before the step that asks a question, and reads the texts of the
    // boxes afterwards.
    TScriptedMessageBoxes Boxes;
};

} // namespace

TEST_F(ReportWindowTest, TheReportShowsOneTabPerSectionWithItsButtons)
{
    Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    ASSERT_TRUE(report->AllOk());
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Telvo Report"));
    EXPECT_FALSE(report->lblNoData->isVisible());
    EXPECT_EQ(report->pgAll->currentIndex(), 0);
    TTelvoScreenCombinedReportGenerator &screen = report->ScreenReport();
    // The daily chart is the first tab and the first page. A section that the report lacks has the
    // index -1.
    EXPECT_EQ(screen.SectionPageIndex(TTelvoScreenCombinedReportGenerator::rsMaxMinMean), 0);
    QWidget &daily = *report->DailyPanel();
    EXPECT_EQ(Buttons(daily, QStringLiteral("Add Comment")).size(), 1);
    EXPECT_EQ(Buttons(daily, QStringLiteral("Add Opinion")).size(), 1);
    // The opinion and the comment of three lines: one Edit and one Delete each.
    EXPECT_EQ(Buttons(daily, QStringLiteral("Edit")).size(), 2);
    EXPECT_EQ(Buttons(daily, QStringLiteral("Delete")).size(), 2);
    for (int section = 0; section < report->pgAll->count(); ++section) {
        // A tab is visible exactly when its section has a page, so hidden tabs are checked here as
        // well, before the loop passes over them.
        EXPECT_EQ(report->pgAll->isTabVisible(section), screen.SectionPageIndex(TSection(section)) >= 0)
            << section;
        if (!report->pgAll->isTabVisible(section))
            continue;
        // The page of a section is made when its tab is shown, so the tab is chosen and the events
        // settle before the page is asked for.
        report->pgAll->setCurrentIndex(section);
        Settle();
        const TJarnReportScreenPage *page = screen.SectionPage(TSection(section));
        ASSERT_NE(page, nullptr) << section;
        // A margin of 20 pixels on each side: a page of 700 by 1000 needs a panel of 740 by 1040.
        EXPECT_EQ(report->SectionPanel(section)->size(),
                  QSize(page->getMetafileWidth() + 40, page->getMetafileHeight() + 40));
        Window->grab().save(LookFolder() + QStringLiteral("report-tab-%1.png").arg(section));
        report->SectionPanel(section)->grab().save(LookFolder() +
                                                   QStringLiteral("report-page-%1.png").arg(section));
    }
    // The conclusions come last, whatever number of pages the sections before them take.
    EXPECT_EQ(screen.SectionPageIndex(TTelvoScreenCombinedReportGenerator::rsConclusions),
              screen.ScreenDrawer()->SequentialPageCount() - 1);
}

TEST_F(ReportWindowTest, ClicksOnTheDailyChartSelectDaysAndSuggestTheirRanges)
{
    Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    ASSERT_TRUE(report->AllOk());
    // Counts the days of the chart, four weeks of seven, and not the days selected: nothing has
    // been clicked yet.
    ASSERT_EQ(report->Selection().Count(), 28);
    using TRuns = std::vector<std::pair<int, int>>;
    struct TClick
    {
        int Day;
        Qt::KeyboardModifiers Keys;
        TRuns Runs;
    };
    // The clicks build on one another, so their order matters. A plain click on 3 sets the anchor
    // and Shift on 6 extends to 3 to 6. Shift on 1 then drops 4 to 6 and gives 1 to 3. Ctrl on 10
    // adds a second run, which Shift on 12 extends to 10 to 12. Ctrl on 2, a selected day, takes
    // it out and splits 1 to 3 into two runs.
    const TClick clicks[] = {
        {3, {}, {{3, 3}}},
        {6, Qt::ShiftModifier, {{3, 6}}},
        // Back across the anchor: the earlier extension goes first.
        {1, Qt::ShiftModifier, {{1, 3}}},
        // Shift on the anchor and Ctrl with Shift do nothing.
        {3, Qt::ShiftModifier, {{1, 3}}},
        {9, Qt::ShiftModifier | Qt::ControlModifier, {{1, 3}}},
        // A day Ctrl sets becomes the anchor of the next extension.
        {10, Qt::ControlModifier, {{1, 3}, {10, 10}}},
        {12, Qt::ShiftModifier, {{1, 3}, {10, 12}}},
        {2, Qt::ControlModifier, {{1, 1}, {3, 3}, {10, 12}}},
    };
    for (const TClick &click : clicks) {
        Click(*report, click.Day, click.Keys);
        EXPECT_EQ(report->Selection().Runs(), click.Runs) << "after the click on day " << click.Day;
    }
    // A plain click starts afresh and drops the runs left by the table. The three clicks select
    // days 1 to 3 and day 27.
    Click(*report, 1);
    Click(*report, 3, Qt::ShiftModifier);
    Click(*report, 27, Qt::ControlModifier);
    // A run ends at the start of the day after its last one. Days 1 to 3 are 5 to 7 March and give
    // "5th to the 8th", and day 27 is 31 March and gives an end on 1 April. Each run is a
    // suggestion of its own, numbered from the second on.
    EXPECT_EQ(Suggestions(*report),
              QStringList({QStringLiteral("Selected Days  (5th to the 8th of March)"),
                           QStringLiteral("Selected Days 2 (31st March to the 1st of April)"),
                           QStringLiteral("Whole Record (4th to the 31st of March 2024)")}));
    report->DailyPanel()->grab().save(LookFolder() + QStringLiteral("report-selection.png"));
    // Every day: one range over the record.
    Click(*report, 0);
    // Days 0 to 27 are a single run, so there is one suggestion of selected days and no second
    // one.
    Click(*report, 27, Qt::ShiftModifier);
    EXPECT_EQ(Suggestions(*report).first(), QStringLiteral("Selected Days  (4th March to the 1st of April)"));
}

TEST_F(ReportWindowTest, CopyPutsTheShownSectionOnTheClipboardAndTellsItsSize)
{
    Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    report->pgAll->setCurrentIndex(TTelvoScreenCombinedReportGenerator::rsConclusions);
    const TJarnReportScreenPage *page = report->ScreenReport().ConclusionsPage();
    ASSERT_NE(page, nullptr);
    // Emptied first, so that what is found on it afterwards was put there by the copy.
    QApplication::clipboard()->clear();
    // Copying tells the size in a box, which needs its answer before the command runs.
    Boxes.Answers = {QMessageBox::Ok};
    ASSERT_TRUE(report->StandardEditEnabled(TStandardEdit::Copy));
    report->StandardEdit(TStandardEdit::Copy);
    ASSERT_EQ(Boxes.Asked.size(), 1);
    // The height comes first in the text and the width second, against the usual order.
    EXPECT_EQ(
        Boxes.Asked[0].Text,
        QStringLiteral("Some programs are unable to read the size of these graphics. In these cases set "
                       "the height to %1 and the width to %2")
            .arg(page->getMetafileHeight())
            .arg(page->getMetafileWidth()));
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Both forms are offered, a drawing as SVG and an image, so a program that cannot read the one
    // can paste the other.
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(copied->hasImage());
}

TEST_F(ReportWindowTest, TheWarningLabelsSayWhenTheInterpretationIsNotAsRecommended)
{
    TSpirometryRecordContainer *record = Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    // Gathers the labels of all sections and drops the repeats. A result of one text therefore
    // shows that the labels of all sections agree, and one empty text means that none of them
    // warns.
    const auto warnings = [report] {
        QStringList texts;
        for (int section = 0; section < TTelvoScreenCombinedReportGenerator::SectionCount; ++section)
            texts << report->WarningLabel(section)->text();
        texts.removeDuplicates();
        return texts;
    };
    EXPECT_EQ(warnings(), QStringList(QString()));
    EXPECT_FALSE(report->HighlightInterpretation());

    // Turning off one setting of the interpretation is enough to make it differ from the
    // recommended one. The change of the record alone makes the report calculate again, with no
    // call of Refresh.
    record->Editable()->Demographic()->Interpretation()->setDay(false);
    Settle();
    EXPECT_EQ(warnings(),
              QStringList(QStringLiteral("Warning - The Interpretation is not as reccomended. ")));
    EXPECT_TRUE(report->HighlightInterpretation());
    // The button beside the warning of the conclusions.
    report->pgAll->setCurrentIndex(TTelvoScreenCombinedReportGenerator::rsConclusions);
    Settle();
    EXPECT_EQ(Buttons(*report->SectionPanel(TTelvoScreenCombinedReportGenerator::rsConclusions),
                      QStringLiteral("Set as recommended"))
                  .size(),
              1);

    // The mode is set for the whole program and not for this window, so it has to be put back
    // before the test ends. An ASSERT between the two calls could leave it set for the tests that
    // follow.
    setGraphUIModeSource([] { return uimResearch; });
    // The record has not changed, so the report has to be told to look at the mode again.
    report->Refresh();
    Settle();
    EXPECT_EQ(warnings(), QStringList(QString()));
    // Back to the default mode. The labels follow with the next calculation, which the change of
    // the record below brings about.
    setGraphUIModeSource({});

    record->Editable()->Demographic()->Interpretation()->setWakeBed(true);
    Settle();
    EXPECT_EQ(warnings(),
              QStringList(QStringLiteral("Research Interpretation Warning - This interpretation is for "
                                         "research purposes only and should not be used clinically.")));
}

// A record asking for the recommended interpretation that its meter cannot give is warned about with the
// reason, and the status bar names the interpretation the report shows.
TEST_F(ReportWindowTest, TheWarningSaysWhyTheRecommendedInterpretationCouldNotBeUsed)
{
    TSpirometryRecordContainer *record = Open(WorkRecord());
    record->Editable()->Demographic()->Interpretation()->setAsReccomended();
    // The record goes on asking for the recommended interpretation. It is the unknown meter that
    // stands in the way, as the readings cannot be made linear without knowing it.
    record->Editable()->Demographic()->setMeterType(omUnknown);
    auto *report = AddReport<TfTelvoReport>();
    Window->ShowChild(report);
    Settle();
    Window->UpdateActions();
    EXPECT_EQ(
        report->WarningLabel(0)->text(),
        QStringLiteral("Warning - The Interpretation is not as reccomended. The recommended interpretation "
                       "could not be used. The type of meter is not known, so its readings cannot be made "
                       "linear."));
    // The bar names what the report could use and not what the record asks for.
    EXPECT_EQ(Window->pInterpretation->text(), QStringLiteral("Custom Interpretation"));

    // With a known meter the warning goes by itself, and the record's interpretation has not been
    // touched in between.
    record->Editable()->Demographic()->setMeterType(omMiniWrightLinear);
    Settle();
    Window->UpdateActions();
    EXPECT_EQ(report->WarningLabel(0)->text(), QString());
    EXPECT_EQ(Window->pInterpretation->text(), QStringLiteral("Interpretation as Recommended"));
}

TEST_F(ReportWindowTest, TheCommentButtonsActOnTheRecordUnlessItIsReadOnly)
{
    TSpirometryRecordContainer *record = Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    QWidget &daily = *report->DailyPanel();
    // The opinion's row comes first.
    QList<QPushButton *> deletes = Buttons(daily, QStringLiteral("Delete"));
    // Two rows have a Delete button: index 0 is the opinion and index 1 the comment.
    ASSERT_EQ(deletes.size(), 2);

    // Answering No must leave the comment as it was. The box quotes all its lines with their line
    // ends.
    Boxes.Answers = {QMessageBox::No};
    QTest::mouseClick(deletes[1], Qt::LeftButton);
    Settle();
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text,
              QStringLiteral("Do you wish to delete this comment?\r\n\r\nCold\r\nsecond line\r\nthird line"));
    EXPECT_FALSE(record->Locked()->AllComments()->getCommentReadOnly(0)->Deleted());

    Boxes.Answers = {QMessageBox::Yes};
    // The buttons are looked up anew before each click, as the report may have been built again
    // and those found earlier may be hidden by now.
    QTest::mouseClick(Buttons(daily, QStringLiteral("Delete"))[1], Qt::LeftButton);
    Settle();
    // The count stays at 1, as deleting marks the comment and keeps it in the record.
    ASSERT_EQ(record->Locked()->AllComments()->Count(), 1);
    EXPECT_TRUE(record->Locked()->AllComments()->getCommentReadOnly(0)->Deleted());
    EXPECT_EQ(Buttons(daily, QStringLiteral("Delete")).size(), 1) << "the report was built again without it";

    Boxes.Answers = {QMessageBox::Yes};
    // With the comment's row gone, the one button left is the opinion's.
    QTest::mouseClick(Buttons(daily, QStringLiteral("Delete"))[0], Qt::LeftButton);
    Settle();
    EXPECT_EQ(Boxes.Asked.last().Text,
              QStringLiteral("Do you wish to delete this opinion?\r\n\r\nFalls at work"));
    EXPECT_TRUE(record->Locked()->AllOpinions()->getOpinionReadOnly(0)->Deleted());
    // Without opinions and comments the buttons to add them stay.
    EXPECT_EQ(Buttons(daily, QStringLiteral("Add Comment")).size(), 1);
    // The deleted entries are still in the record but no longer have a row on the report.
    EXPECT_TRUE(Buttons(daily, QStringLiteral("Delete")).isEmpty());

    record->Editable()->setIsReadOnly(true);
    report->Refresh();
    Settle();
    for (QPushButton *button : daily.findChildren<QPushButton *>()) {
        // Buttons of earlier builds of the report may still be children of the panel, so those not
        // visible are passed over.
        if (button->isVisible()) {
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        }
    }
}

TEST_F(ReportWindowTest, EditReplacesTheCommentOfItsRow)
{
    TSpirometryRecordContainer *record = Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    const QList<QPushButton *> edits = Buttons(*report->DailyPanel(), QStringLiteral("Edit"));
    ASSERT_EQ(edits.size(), 2);
    // Set up before the click, as the handler has to fill in and close the dialog while it is
    // open.
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfenterTelvoComment *>(modal);
        ASSERT_TRUE(dialog);
        // The record holds CR LF between the lines, but a plain text edit gives its text back with
        // a bare line feed.
        EXPECT_EQ(dialog->mComments->toPlainText(), QStringLiteral("Cold\nsecond line\nthird line"));
        dialog->edtName->setText(QStringLiteral("Dr C"));
        dialog->mComments->setPlainText(QStringLiteral("Cold, better"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(edits[1], Qt::LeftButton);
    Settle();
    const TTelvoCommentListReadOnly &comments = *record->Locked()->AllComments();
    // An edit adds a new comment and marks the old one deleted, so the record ends with two: index
    // 0 the old text, index 1 the new one.
    ASSERT_EQ(comments.Count(), 2);
    EXPECT_TRUE(comments.getCommentReadOnly(0)->Deleted());
    EXPECT_EQ(comments.getCommentReadOnly(1)->Comment(), QStringLiteral("Cold, better"));
    EXPECT_EQ(record->Locked()->AllOpinions()->Count(), 1);
}

TEST(ScreenReport, WithoutADailyChartTheFirstSectionIsPageZero)
{
    // Without a usable calculation there is no chart by day, only the conclusions.
    const auto record = WorkRecord();
    TRecordingSink sink;
    QWidget canvas;
    TTelvoScreenCombinedReportGenerator screen;
    // A null calculation is allowed and stands for figures that could not be made.
    screen.UpdateReport(record.get(), nullptr, sink, 96, canvas, false);
    // The pages are asked for after Draw, which lays them out.
    screen.Draw();
    // The absent daily section takes no page number, so the conclusions move up to page 0.
    EXPECT_EQ(screen.SectionPageIndex(TTelvoScreenCombinedReportGenerator::rsMaxMinMean), -1);
    EXPECT_EQ(screen.MaxMinMeanPage(), nullptr);
    EXPECT_EQ(screen.SectionPageIndex(TTelvoScreenCombinedReportGenerator::rsConclusions), 0);
    EXPECT_NE(screen.ConclusionsPage(), nullptr);
    screen.FreeReport();
    // Once the report is freed, a section that had a page answers -1 like one that never had any.
    EXPECT_EQ(screen.SectionPageIndex(TTelvoScreenCombinedReportGenerator::rsConclusions), -1);
}

TEST_F(ReportWindowTest, TheCombinedReportShowsThePatientsRecordsTogether)
{
    // Two records of Ann, whose weeks start on day 0 and day 7 and so follow each other without a
    // shared day, and one of another patient.
    Open(WeekRecord(QStringLiteral("Ann"), 0));
    Open(WeekRecord(QStringLiteral("Ann"), 7));
    Open(WeekRecord(QStringLiteral("Bob"), 0));
    // Makes the first of Ann's records current, as AddReport gives the window the current record
    // and the patient is taken from it.
    Window->setCurrentRecord(0);
    auto *combined = AddReport<TfTelvoReportCombined>(*Controller);
    EXPECT_EQ(combined->windowTitle(), QStringLiteral("Combined Report"));
    ASSERT_TRUE(combined->CombineOK());
    ASSERT_TRUE(combined->AllOk()) << combined->DescribeProblems().toStdString();
    // Two of the three open records go in, and the one of the other patient stays out.
    EXPECT_EQ(combined->Combiner()->Input()->Count(), 2);
    EXPECT_FALSE(combined->lblNoData->isVisible());
    // No buttons, no selection, no suggestions.
    EXPECT_TRUE(combined->DailyPanel()->findChildren<QPushButton *>().isEmpty());
    EXPECT_EQ(combined->Selection().Count(), 0);
    // The click lands where day 3 is drawn. On an ordinary report it would select the day, but
    // here the selection has no days.
    Click(*combined, 3);
    EXPECT_TRUE(combined->Selection().Runs().empty());
    EXPECT_TRUE(Suggestions(*combined).isEmpty());

    // The action has to reach two places: the check box shows the choice, and the combined record
    // carries it.
    combined->actnHalfScale->trigger();
    Settle();
    EXPECT_TRUE(combined->cbhalfscale->isChecked());
    EXPECT_EQ(combined->Combiner()->Combined()->Demographic()->HalfScale(), tsYes);
    Window->grab().save(LookFolder() + QStringLiteral("report-combined.png"));
}

TEST_F(ReportWindowTest, ACombinationThatFailsShowsNoDataAndSaysWhyAlsoWhenPrinting)
{
    Open(WeekRecord(QStringLiteral("Ann"), 0));
    // This week starts on day 3, so the two records share days 3 to 6 and cannot be put together,
    // unlike weeks that start on days 0 and 7.
    Open(WeekRecord(QStringLiteral("Ann"), 3));
    Window->setCurrentRecord(0);
    auto *combined = AddReport<TfTelvoReportCombined>(*Controller);
    EXPECT_FALSE(combined->CombineOK());
    EXPECT_TRUE(combined->lblNoData->isVisible());
    EXPECT_FALSE(combined->pgAll->isVisible());
    Window->grab().save(LookFolder() + QStringLiteral("report-combined-failed.png"));
    const QString problem = combined->DescribeProblems();
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Could not combine the records for this patient. ")));
    // The opening sentence with the space after it is 48 characters long, so a text of more than
    // 49 goes on to give a reason.
    EXPECT_GT(problem.size(), 49);
    // Printing a report of a failed calculation tells the problem instead.
    Boxes.Answers = {QMessageBox::Ok};
    // With no figures to print, the call puts up one box holding the same text that the window
    // gives for the failure.
    combined->DoPrintPreview();
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, problem);
}

TEST(ScreenReport, ACommentsButtonsSpanItsLinesAndAtLeastOneRow)
{
    TTelvoScreenReportGenerator screen;
    struct TCase
    {
        QStringList Lines;
        int Rows;
    };
    // A comment without lines still takes one row, as its buttons need a place. One of three lines
    // takes three rows, which each button spans.
    for (const TCase &c :
         {TCase{{}, 1}, TCase{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3}}) {
        TJarnReportTableFormer former;
        // The text goes into column 0 and the two buttons into columns 1 and 2.
        former.setColumns(3);
        screen.AddCommentRow(0, c.Lines, former);
        ASSERT_EQ(former.Rows(), c.Rows);
        EXPECT_EQ(former.getCell(0, 1)->RowSpan(), c.Rows);
        EXPECT_EQ(former.getCell(0, 2)->RowSpan(), c.Rows);
        // A cell in the last row that is covered by one span shows that the button reaches down to
        // the end of the comment and does not stop at its first line.
        EXPECT_EQ(former.SpanCount(c.Rows - 1, 2), 1) << "the buttons cover the comment's last row";
    }
}

TEST_F(ReportWindowTest, PrintingLaysTheReportOutForPaper)
{
    // The printer writes a PDF file, so the test needs no real printer and can read the pages
    // back.
    Window->setPrinterMaker([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    });
    Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    const QString pdf = LookFolder() + QStringLiteral("report-printed.pdf");
    // Set up before DoPrint, which opens the print dialog. The field is found by the object name
    // it has in Qt's own dialog, and the path typed there decides where the file goes.
    WhenModal([&pdf](QWidget *dialog) {
        ASSERT_NE(qobject_cast<QPrintDialog *>(dialog), nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(pdf);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    report->DoPrint();
    // The title is made of the report's name, the patient, the number and the first and last day
    // of the record: day 0 is 4 March and day 27 is 31 March.
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Title")),
              QStringLiteral("Telvo Report \u2013 Ann Smith, H123 04/03/2024 - 31/03/2024"));
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Creator")), QApplication::applicationDisplayName());
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_GE(pages.size(), 3);
    // The opinions and comments stand on the first page and the scores on the last, which shows
    // that the sections were printed in order.
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Opinions And Comments")));
    EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("Add Comment"))) << "no buttons on paper";
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Scores")));
}

// A paper chosen in the print dialog's printer properties, or in the preview's page set-up before its print
// dialog chooses another: the report is laid out again for the paper it prints on. Planned for Letter and
// printed on A4, the daily chart's pieces ran past the page's edge onto pages of their own.
TEST_F(ReportWindowTest, TheReportIsLaidOutForThePaperChosenInTheDialogs)
{
    Window->setPrinterMaker([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    });
    // Sixteen weeks: a daily chart of four pages.
    Open(WorkRecord(QStringLiteral("Ann"), 16));
    auto *report = AddReport<TfTelvoReport>();
    // The page set-up dialog, or the print dialog's printer properties, takes the paper.
    const auto choosePaper = [](QWidget *dialog, QPageSize::PageSizeId paper) {
        auto *sizes = dialog->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        ASSERT_NE(sizes, nullptr);
        // The entries carry the page size as their data, so the paper is found by its id and not
        // by a caption that depends on the language.
        for (int i = 0; i < sizes->count(); ++i)
            if (sizes->itemData(i).value<QPageSize>().id() == paper)
                sizes->setCurrentIndex(i);
        qobject_cast<QDialog *>(dialog)->accept();
    };
    // The next print dialog prints to the file in the look folder, on the paper when one is given.
    const auto printTo = [&](const QString &name, std::optional<QPageSize::PageSizeId> paper) {
        const QString pdf = LookFolder() + name;
        // Removes a file left by an earlier run, so that a print that writes nothing cannot pass
        // on old pages.
        QFile::remove(pdf);
        // Captures by value, as the handler runs when the dialog opens, after printTo has returned
        // and its locals are gone.
        WhenModal([=](QWidget *dialog) {
            ASSERT_NE(qobject_cast<QPrintDialog *>(dialog), nullptr);
            if (paper) {
                // Set up before the click on the button, since that click opens a second modal
                // dialog on top of the first. The paper has to be taken there before the print
                // dialog is accepted.
                WhenModal([=](QWidget *properties) { choosePaper(properties, *paper); });
                dialog->findChild<QPushButton *>(QStringLiteral("properties"))->click();
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(pdf);
            qobject_cast<QDialog *>(dialog)->accept();
        });
        return pdf;
    };
    // "66 pages (A4)": the file's pages and paper.
    const auto pages = [](const QString &pdf) {
        // Takes the last word of the size field: of "595 x 842 pts (A4)" it keeps "(A4)". Page
        // count and paper come as one text, so a single comparison covers both.
        return PdfInfoField(pdf, QStringLiteral("Pages")) + QStringLiteral(" pages ") +
               PdfInfoField(pdf, QStringLiteral("Page size")).section(QLatin1Char(' '), -1);
    };

    QString pdf = printTo(QStringLiteral("report-paper-a4.pdf"), std::nullopt);
    report->DoPrint();
    // The measure for the later prints on A4: the same record on the same paper must take the same
    // number of pages, whatever paper was chosen in between.
    const QString a4 = pages(pdf);
    EXPECT_TRUE(a4.endsWith(QStringLiteral("(A4)"))) << a4.toStdString();
    pdf = printTo(QStringLiteral("report-paper-letter.pdf"), QPageSize::Letter);
    report->DoPrint();
    EXPECT_TRUE(pages(pdf).endsWith(QStringLiteral("(letter)"))) << pages(pdf).toStdString();
    pdf = printTo(QStringLiteral("report-paper-a4-after-letter.pdf"), QPageSize::A4);
    report->DoPrint();
    // A layout kept from the Letter print would differ here in its number of pages.
    EXPECT_EQ(pages(pdf), a4);

    // The preview's page set-up turns to Letter; its print dialog back to A4.
    WhenModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfCRPreview *>(modal);
        ASSERT_NE(form, nullptr);
        // Each inner handler is set up just before the action that opens its dialog. The preview
        // itself stays open around both, so the report goes from Letter back to A4 within one
        // preview.
        WhenModal([&](QWidget *setup) { choosePaper(setup, QPageSize::Letter); });
        form->SpeedButton3->trigger();
        // Assigns the outer variable, which is read once the preview has returned.
        pdf = printTo(QStringLiteral("report-paper-a4-from-preview.pdf"), QPageSize::A4);
        form->SpeedButton1->trigger();
    });
    report->DoPrintPreview();
    EXPECT_EQ(pages(pdf), a4);
    // None of the prints may have put up a message box.
    EXPECT_TRUE(Boxes.Asked.isEmpty());
}

TEST_F(ReportWindowTest, CheckAllMarksTheOutlyingReadingsChecked)
{
    TSpirometryRecordContainer *record = Open(WorkRecord());
    // A very low and a very high reading, on days 3 and 10 at 15:00, which stand out from the
    // others as outlying.
    record->Editable()->AddReading({120}, At(3, 15), {ortPEF});
    record->Editable()->AddReading({900}, At(10, 15), {ortPEF});
    // The comment that the check adds carries this name, so it is set before the button is
    // pressed.
    Options->UserName = QStringLiteral("Dr E");
    auto *report = AddReport<TfTelvoReport>();
    report->pgAll->setCurrentIndex(TTelvoScreenCombinedReportGenerator::rsConclusions);
    Settle();
    QWidget &conclusions = *report->SectionPanel(TTelvoScreenCombinedReportGenerator::rsConclusions);
    // One button serves both outlying readings.
    const QList<QPushButton *> checkAll = Buttons(conclusions, QStringLiteral("Check All"));
    ASSERT_EQ(checkAll.size(), 1);
    WhenModal([](QWidget *modal) {
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("bok")), Qt::LeftButton);
    });
    QTest::mouseClick(checkAll[0], Qt::LeftButton);
    Settle();
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        // The two readings are found by their times, as their indexes depend on how many items the
        // builder put before them.
        if (item.IsReading() && (item.DateTime() == At(3, 15) || item.DateTime() == At(10, 15))) {
            EXPECT_EQ(timeline.getReadingReadOnly(i)->Status(), rcsOK);
        }
    }
    const TTelvoCommentListReadOnly &comments = *record->Locked()->AllComments();
    // Comment 0 is the one the record was built with. Checking both readings adds a single comment
    // and not one for each.
    ASSERT_EQ(comments.Count(), 2);
    EXPECT_EQ(comments.getCommentReadOnly(1)->UserName(), QStringLiteral("Dr E"));
}

TEST(ScreenReport, TheAdvancedModesExplainTheDaysTheInterpreterMadeUpOrLeftOut)
{
    // Work starts nine hours after the first waking: the interpreter makes up the first rest period.
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    // Work runs from 15:00 to 22:00, so the first waking nine hours earlier is at 06:00.
    builder.Weeks(2, 15, 22);
    const auto record = builder.Build();
    TRecordingSink sink;
    const auto data =
        CalculateRecord(*record->Locked(), *record->Locked()->Demographic()->Interpretation(), sink);
    const auto explained = [&](TTelvoUIMode mode) {
        // The mode is read while the document is built, so it is set just before UpdateReport and
        // put back straight after. The texts collected below then belong to the mode passed in.
        setGraphUIModeSource([mode] { return mode; });
        QWidget canvas;
        TTelvoScreenReportGenerator screen;
        screen.UpdateReport(record.get(), data.get(), sink, 96, canvas, false);
        setGraphUIModeSource({});
        QStringList texts;
        const TJarnReportDocument &document = screen.Document();
        for (int i = 0; i < document.Count(); ++i)
            if (const auto *shown = dynamic_cast<const TJarnReportDisplayObject *>(document.getByIndex(i)))
                if (const auto *paragraph = dynamic_cast<const TJarnReportParagraphCell *>(shown->Cell()))
                    if (paragraph->Paragraph().contains(QStringLiteral("short rest period")))
                        texts << paragraph->Paragraph();
        return texts;
    };
    const QStringList advanced = explained(uimAdvanced);
    // One made-up rest period gives one paragraph. It starts and ends on 4 March, the first day,
    // so the same date stands twice.
    ASSERT_EQ(advanced.size(), 1);
    EXPECT_TRUE(
        advanced[0].startsWith(QStringLiteral("04/03 - 04/03, This time span includes a short rest period")))
        << advanced[0].toStdString();
    EXPECT_TRUE(explained(uimBasic).isEmpty());
}

// A start of work with no end leaves an order the day interpretation cannot use: the status bar names
// the interpretation the report shows, its warning says why, and where nothing can be shown the page
// says why, naming the day.
TEST_F(ReportWindowTest, AnEventOrderTheInterpreterCannotUseIsExplainedWithItsDay)
{
    TSpirometryRecordContainer *record = Open(WorkRecord());
    auto *report = ActiveReportAsRecommended(*record);
    EXPECT_EQ(Window->pInterpretation->text(), QStringLiteral("Interpretation as Recommended"));

    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    // The search begins before the first item, so it finds the first end of work in the record, or
    // a negative index if there is none.
    const int end = timeline.NextEvent(EventTypes({oeEndWork}), -1);
    ASSERT_GE(end, 0);
    // Read before the deletion, as afterwards the index leads to another item.
    const QString day =
        FormatDateTime(QStringLiteral("dddd dd/mm/yyyy"), timeline.getSpirometryReadOnly(end)->DateTime());
    // Set up once the report has settled, so it keeps the dialogs that the deletion brings.
    TMessageDialogCatcher boxes;
    record->Editable()->Timeline()->Delete(end);
    Settle();
    Window->UpdateActions();
    // The problem is told once. The catcher watches for a dialog of the other kind, so a second
    // box about the same problem would show up in its texts.
    ASSERT_EQ(Messages.Texts.size(), 1);
    const QString told = Messages.Texts[0];
    EXPECT_TRUE(told.contains(QStringLiteral("not in the correct order"))) << told.toStdString();
    EXPECT_TRUE(told.contains(day)) << "the message names the day: " << told.toStdString();
    EXPECT_TRUE(boxes.Texts.isEmpty()) << "one box is enough: " << boxes.Texts.join('\n').toStdString();
    ASSERT_TRUE(report->lblNoData->isVisible());
    const QString reason = report->lblNoDataReason->text();
    EXPECT_TRUE(report->lblNoDataReason->isVisible());
    // The page carries the reason as well, with the day and the event, so it can still be read
    // after the box is closed.
    EXPECT_TRUE(reason.contains(day)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("\"Start Work\""))) << reason.toStdString();
    EXPECT_NE(Window->pInterpretation->text(), QStringLiteral("Interpretation as Recommended"))
        << "the report cannot show the recommended interpretation";
}

TEST_F(ReportWindowTest, TheDailyChartAndThePrintedReportTakeTheCalculationsTheReportHolds)
{
    Window->setPrinterMaker([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    });
    TSpirometryRecordContainer *record = Open(WorkRecord());
    // Two exposures: the report calculates each exposure on its own as well.
    SetWorkExposures(*record, {QStringLiteral("Bakery"), QStringLiteral("Mill")});
    auto *report = AddReport<TfTelvoReport>();
    ASSERT_NE(report->ScreenReport().SolarData(), nullptr);
    auto *chart = AddReport<TMaxMinMeanGraph>();
    // Compares the pointers: both windows must hold the same calculation, not two with equal
    // figures.
    EXPECT_EQ(chart->SolarData(), report->ScreenReport().SolarData());

    // Taken after both windows have their figures, so a later rise is due to the printing or to a
    // change of the record.
    const int before = SharedCalculations().CalculationCount();
    const QString pdf = LookFolder() + QStringLiteral("report-shared-calculations.pdf");
    WhenModal([&pdf](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(pdf);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    report->DoPrint();
    // A printed report that made its own calculations, one for each exposure among them, would
    // raise the count.
    EXPECT_EQ(SharedCalculations().CalculationCount(), before) << "printed from the report's calculations";
    EXPECT_GE(PdfPageTexts(pdf).size(), 3);

    // After a change the windows share again, and the chart never holds a calculation of the record
    // before the change.
    record->Editable()->AddEvent(oeMedication, At(1, 9));
    Settle();
    EXPECT_EQ(chart->SolarData(), report->ScreenReport().SolarData());
    // The count has risen, so the calculation now shared is a new one and not the one from before
    // the change.
    EXPECT_GT(SharedCalculations().CalculationCount(), before);
}

// On a record with an exclusion the daily chart shows the excluded days from a second interpretation
// that keeps them: the report and the daily window make it once between them, again after a change.
TEST_F(ReportWindowTest, TheReportAndTheDailyWindowShareTheChartsInterpretationOfTheExcludedDays)
{
    TSpirometryRecordContainer *record = Open(WorkRecord());
    // The last argument leaves the range out of the interpretation, and this exclusion is what
    // gives the chart its second one.
    record->Editable()->AddComment(QStringLiteral("Dr A"), QStringLiteral("Holiday"), At(2, 0), At(3, 0),
                                   true);
    auto *report = AddReport<TfTelvoReport>();
    auto *chart = AddReport<TMaxMinMeanGraph>();
    // The null checks come first, as two charts without the second interpretation would compare
    // equal and show nothing. The last line compares pointers, so equal figures made twice would
    // not pass.
    const auto shared = [&] {
        const TDrawMaxMinMeanGraphToMetaFile *reportChart = report->ScreenReport().MaxMinMeanChart();
        ASSERT_NE(reportChart, nullptr);
        ASSERT_NE(reportChart->DataIncludeRanges(), nullptr);
        EXPECT_EQ(chart->Drawer().DataIncludeRanges(), reportChart->DataIncludeRanges());
    };
    shared();
    record->Editable()->AddEvent(oeMedication, At(1, 9));
    Settle();
    shared();
}

namespace {

// Draws a laid-out page at one unit to a pixel on white, so that two pages can be compared pixel
// by pixel.
QImage SectionPicture(const TJarnReportScreenPage &page)
{
    QImage image(page.getMetafileWidth(), page.getMetafileHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own, as painting has to end before the image is
        // returned.
        QPainter painter(&image);
        ReplayPage(painter, page.Content(), QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    return image;
}

} // namespace

// A change lays out the tab shown; a tab not shown is laid out, and its graphs drawn, only when it is
// shown, from the record as it is then, and shows what a report laid out whole shows, buttons in place.
// The printed report holds every graph all the same.
TEST_F(ReportWindowTest, ATabShownAfterAChangeShowsTheChangedRecordAndPrintingHoldsEveryGraph)
{
    Window->setPrinterMaker([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    });
    TSpirometryRecordContainer *record = Open(WorkRecord());
    auto *report = AddReport<TfTelvoReport>();
    // The daily tab has to be the one in front, since the checks below take it as laid out and the
    // others as not.
    ASSERT_EQ(report->pgAll->currentIndex(), int(TTelvoScreenCombinedReportGenerator::rsMaxMinMean));
    // Readings at 15:00 on the days at work fall: the clock-time graph changes.
    for (int day = 0; day < 5; ++day)
        record->Editable()->AddReading({300}, At(day, 15), {ortPEF});
    Settle();

    // The buttons take the reference's font, and the conclusions' button its room on the page.
    QWidget canvas;
    canvas.setFont(report->DailyPanel()->font());
    TRecordingSink sink;
    TTelvoScreenReportGenerator expected;
    // The reference is built from the report's own calculation and at the panel's resolution, so a
    // difference between the pictures can come from the layout alone.
    expected.UpdateReport(record, report->Data(), sink, report->DailyPanel()->logicalDpiY(), canvas, false);
    expected.Draw();
    const TTelvoScreenCombinedReportGenerator &shown = report->ScreenReport();
    const TSection daily = TTelvoScreenCombinedReportGenerator::rsMaxMinMean;
    ASSERT_NE(shown.SectionPage(daily), nullptr);
    EXPECT_EQ(SectionPicture(*shown.SectionPage(daily)), SectionPicture(*expected.SectionPage(daily)));
    // Starts at 1, as section 0 is the tab shown. The others keep their tabs visible although they
    // have no page yet, so a tab's visibility cannot be judged from its page.
    for (int section = 1; section < TTelvoScreenCombinedReportGenerator::SectionCount; ++section) {
        EXPECT_TRUE(report->pgAll->isTabVisible(section)) << section;
        EXPECT_EQ(shown.SectionPage(TSection(section)), nullptr) << section << " is not laid out yet";
    }
    // Goes from the last tab back to the first, so a page has to come out right without those
    // before it having been laid out since the change. The loop ends on the daily tab.
    for (int section = TTelvoScreenCombinedReportGenerator::SectionCount - 1; section >= 0; --section) {
        report->pgAll->setCurrentIndex(section);
        Settle();
        const TJarnReportScreenPage *page = shown.SectionPage(TSection(section));
        // Settling after the tab is chosen is enough to give the section its page.
        ASSERT_NE(page, nullptr) << section;
        ASSERT_NE(expected.SectionPage(TSection(section)), nullptr) << section;
        EXPECT_EQ(SectionPicture(*page), SectionPicture(*expected.SectionPage(TSection(section)))) << section;
        EXPECT_EQ(report->SectionPanel(section)->size(),
                  QSize(page->getMetafileWidth(), page->getMetafileHeight()) + QSize(40, 40))
            << section;
    }
    // The buttons of the comment and the opinion on the daily tab, of the outliers on the conclusions.
    for (const QString &caption : {QStringLiteral("Edit"), QStringLiteral("Delete")})
        EXPECT_EQ(Buttons(*report->DailyPanel(), caption).size(), 2) << caption.toStdString();
    EXPECT_EQ(Buttons(*report->SectionPanel(TTelvoScreenCombinedReportGenerator::rsConclusions),
                      QStringLiteral("Check All"))
                  .size(),
              1);

    // Another change while the daily tab is shown: the printed report has the graphs of every section.
    report->pgAll->setCurrentIndex(TTelvoScreenCombinedReportGenerator::rsMaxMinMean);
    // This change again leaves the tabs behind the daily one without a page, which is the state to
    // print from.
    record->Editable()->AddReading({310}, At(6, 15), {ortPEF});
    Settle();
    const QString pdf = LookFolder() + QStringLiteral("report-tabs-not-shown.pdf");
    WhenModal([&pdf](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(pdf);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    // Printing must not depend on the tabs: the titles looked for below have to be on paper
    // although their tabs were not opened since the last change.
    report->DoPrint();
    const QString printed = PdfPageTexts(pdf).join(QLatin1Char('\n'));
    for (const char *title : {"Average Hour for Rest and Day Shift days",
                              "Average Hour from Waking for Rest and Day Shift days", "Mean day of period"})
        EXPECT_TRUE(printed.contains(QLatin1String(title))) << title;
}

// Readings typed into a record without waking and bed events: at every change the report says in itself
// why it cannot be made, and one box says it once for the record (the record-problem box, which says what
// to do), never while the main window is busy (a save).
TEST_F(ReportWindowTest, AReportThatCannotBeMadeSaysWhyInItselfAndInOneBoxOncePerRecord)
{
    // Two readings on day 0, at 08:00 and 20:00, and no events at all.
    const auto readingsOnly = [](const QString &first) {
        TRecordBuilder builder;
        builder.Patient(first, QStringLiteral("Lee"), QStringLiteral("M1"));
        builder.Reading(At(0, 8), 400).Reading(At(0, 20), 420);
        return builder.Build();
    };
    // Watches for the message-and-link dialog during the whole test. The last check expects it to
    // have caught nothing, so the one box told comes by the other road.
    TMessageDialogCatcher boxes;
    TSpirometryRecordContainer *record = Open(readingsOnly(QStringLiteral("Margaret")));
    auto *report = AddReport<TfTelvoReport>();
    auto *reason = report->findChild<QLabel *>(QStringLiteral("lblNoDataReason"));
    ASSERT_TRUE(reason && reason->isVisible());
    // Kept to compare with, as the reason must stay the same while readings are added.
    const QString why = reason->text();
    EXPECT_TRUE(why.startsWith(QStringLiteral("Could not solar interpret data."))) << why.toStdString();
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("no \"Wake Up\" or \"Go To Bed\" events")))
        << Messages.Texts[0].toStdString();

    for (int day = 1; day <= 3; ++day) {
        // Adds 411, 412 and 413 on days 1 to 3. Each change has the report try again and fail for
        // the same reason.
        record->Editable()->AddReading({410.0f + day}, At(day, 8), {ortPEF});
        Settle();
        EXPECT_TRUE(reason->isVisible()) << day;
        EXPECT_EQ(reason->text(), why) << day;
    }
    EXPECT_EQ(Messages.Texts.size(), 1) << "no box at each reading";
    Window->grab().save(LookFolder() + QStringLiteral("report-cannot-interpret.png"));

    // Another record reaches the report while the main window is busy: the window says why, the box waits.
    TSpirometryRecordContainer *other = Open(readingsOnly(QStringLiteral("Norma")));
    {
        // The main window counts as busy until the end of this block.
        const TMainFormDisabled busy;
        report->SetSerialSpirometryRecord(other);
        Settle();
        EXPECT_TRUE(reason->isVisible());
        // Still the one box of the first record. The label has already changed to speak of the
        // second.
        EXPECT_EQ(Messages.Texts.size(), 1) << "no box during a save";
    }
    // The box held back comes with the next calculation after the main window is free again, which
    // this reading sets off.
    other->Editable()->AddReading({400.0f}, At(5, 8), {ortPEF});
    Settle();
    EXPECT_EQ(Messages.Texts.size(), 2) << "once for the other record";
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join('\n').toStdString();
}

// A record that ends with a wake-up, opened in the report: one box says why the report cannot be made, not
// a second one nearly the same; a change and a save bring none.
TEST_F(ReportWindowTest, ARecordEndingWithAWakeUpIsToldOfInOneBox)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Wes"), QStringLiteral("Wake"), QStringLiteral("W1"));
    // Two weeks fill days 0 to 13, so a wake-up at 06:00 on day 14 is the last item. The record
    // has a file name, so the save below has a place to write to.
    builder.Weeks(2).Event(oeWakeUp, At(14, 6)).File(Path(QStringLiteral("Wes.TXF")));
    TSpirometryRecordContainer *record = Open(builder.Build());
    TMessageDialogCatcher boxes;
    auto *report = AddReport<TfTelvoReport>();
    Window->activateWindow();
    // The main window has to be active, both for the report to count as the window in use and for
    // the shortcut later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->ShowChild(report);
    Settle();
    ASSERT_TRUE(report->lblNoData->isVisible());
    // The two kinds of box are counted together first, so that a second one fails the test
    // whichever road it takes. The next check then says which kind it was.
    ASSERT_EQ(Messages.Texts.size() + boxes.Texts.size(), 1)
        << (Messages.Texts + boxes.Texts).join('\n').toStdString();
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("ends with a \"Wake Up\"")))
        << Messages.Texts[0].toStdString();

    // The reading is at noon on day 13, before the wake-up, so the record still ends the same way
    // and the report fails for the same reason.
    record->Editable()->AddReading({455.0f}, At(13, 12), {ortPEF});
    Settle();
    // The key goes to the widget with the focus, or to the main window when none has it, and
    // Ctrl+S saves the record.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), Qt::Key_S,
                    Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(record->Locked()->Modified()) << "saved";
    EXPECT_EQ(Messages.Texts.size() + boxes.Texts.size(), 1);
}

// While another window is in use (the data sheet a reading is typed into), a report that cannot be made
// says why in itself alone: a box would take the keys typed for the next cell. Its box comes once the
// report is the window in use.
TEST_F(ReportWindowTest, AReportBehindTheWindowInUsePutsUpNoBox)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    builder.Reading(At(0, 8), 400).Reading(At(0, 20), 420);
    TSpirometryRecordContainer *record = Open(builder.Build());
    TMessageDialogCatcher boxes;
    // A plain child window with a line edit plays the part of the window being typed into.
    auto *inUse = new TJarnMDIChild;
    inUse->setWidget(new QLineEdit);
    Window->MDIArea()->addSubWindow(inUse);
    auto *report = new TfTelvoReport;
    Window->MDIArea()->addSubWindow(report);
    report->show();
    inUse->show();
    // Made the active window after both are shown and before the report gets its record, so the
    // report is already behind when its first calculation fails.
    Window->ShowChild(inUse);
    report->SetSerialSpirometryRecord(record);
    Settle();
    for (int day = 1; day <= 3; ++day) {
        // Three more failures behind the window in use, each of which could have put up a box.
        record->Editable()->AddReading({410.0f + day}, At(day, 8), {ortPEF});
        Settle();
    }
    auto *reason = report->findChild<QLabel *>(QStringLiteral("lblNoDataReason"));
    ASSERT_TRUE(reason && reason->isVisible());
    EXPECT_TRUE(reason->text().startsWith(QStringLiteral("Could not solar interpret data.")))
        << reason->text().toStdString();
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join(QLatin1Char('\n')).toStdString();

    Window->ShowChild(report);
    // A change after the report has come to the front sets off one more calculation, and its
    // failure is the one told.
    record->Editable()->AddReading({430.0f}, At(4, 8), {ortPEF});
    Settle();
    // One box for the record, although its calculation has by now failed several times.
    EXPECT_EQ(Messages.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(QLatin1Char('\n')).toStdString();
}

// A key of the main window works whichever record window has the focus, the report's included; the
// status bar of an empty record shows the interpretation the record has.
TEST_F(ReportWindowTest, MainWindowKeysWorkFromTheReportAndAnEmptyRecordShowsItsOwnInterpretation)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    // The record has a patient but no readings or events, so the name in the status bar has to
    // come from its settings and not from figures.
    auto *report = ActiveReportAsRecommended(*Open(builder.Build()));
    EXPECT_EQ(Window->pInterpretation->text(), QStringLiteral("Interpretation as Recommended"));

    int news = 0;
    QObject::connect(Window->actnNewInternetRecord, &QAction::triggered, Window.get(), [&] { ++news; });
    // A disabled action does not answer to its shortcut, so it is enabled here whatever state the
    // main window gave it.
    Window->actnNewInternetRecord->setEnabled(true);
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // From the outside in: the main window, the report, its tabs and the daily panel.
    for (QWidget *focus :
         QList<QWidget *>{Window.get(), report, report->findChild<QTabWidget *>(), report->DailyPanel()}) {
        focus->setFocus();
        // A widget may pass the focus on or not take it. The key goes to the widget that really
        // has it, and to the one asked when none does.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : focus;
        const int before = news;
        QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
        // Exactly one more: a shortcut that is lost and one that fires twice both fail.
        EXPECT_EQ(news, before + 1) << target->metaObject()->className();
    }
}
