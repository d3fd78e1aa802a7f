/*
 * Generates the interpretation report as a document, records which screen page each section gets,
 * and lays the pages out on request. UpdateReport has to come first: it stores the widget and the
 * message sink, generates the document and makes the drawer that DrawThrough uses. FPageIndexes
 * and FDrawnThrough together decide whether SectionPage gives out a page, and FreeReport resets
 * both. The derived generator adds cells with buttons to the same document; a click is deferred
 * through the event loop before it changes EditedRecord() or calls the main window.
 */
#include "graphs_reports/ui/ucreatetelvoreport_screen.h"

#include "analysis/uinterpobjects_explanations.h"
#include "analysis/uinterpreter.h"
#include "analysis/ukeldrainterpretation.h"
#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_containers.h"
#include "document/jarnreportengine_pages.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportengine_tableobject.h"
#include "document/ui/jarnreportdrawingobjects_button.h"
#include "foundation/sysutils.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/graphuimode.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "graphs_reports/ui/dialogs/ucheckalloutliers.h"
#include "graphs_reports/ui/dialogs/ueditcomments.h"
#include "graphs_reports/usetasrecommended.h"
#include "record/uobjects_record.h"
#include "shell/ui/main.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <new>

namespace {

constexpr int ScreenPageApprox = 500;
// 2 mm, in the tenths of a millimetre spacings are given in.
constexpr int TwoMM = 20;

// Where referrals of records go, named in the help paragraph.
const QString cReferralAddress = QStringLiteral("referrals@telvo.org.uk");

// Builds a new list at each call, because the caller becomes its owner and two cells cannot share
// one. Of the four distances only the second, the right one, is set.
std::unique_ptr<TJarnReportCommandObject> StyleAndRightSpacing(int style)
{
    std::vector<std::unique_ptr<TJarnReportCommandObject>> commands;
    commands.push_back(CreateSetStyle(style));
    commands.push_back(CreateSetSpacings(0, TwoMM, 0, 0, false, false, false, false));
    return CreateSetListOfCommands(std::move(commands));
}

// Both kinds of cell get the same settings and commands, so they differ in shrinking alone.
// Comment lines ask for shrinking; the outlier and interpretation warnings do not.
std::unique_ptr<TJarnReportTableFormerCell> TextParagraph(const QString &text, bool shrinking)
{
    if (shrinking)
        return CreateShrinkingParagraphTableCell(text, 100, -1, cmtRmg, StyleAndRightSpacing(0), {}, 1, 1,
                                                 false, false);
    return CreateParagraphTableCell(text, 100, -1, cmtRmg, 1, 1, false, false, StyleAndRightSpacing(0), {});
}

QStringList Lines(const QString &text)
{
    // The pair \r\n has to stand first in the pattern: "a\r\nb" then gives two lines, where trying
    // \r first would give an empty third one between them. Empty parts are kept, so blank lines of
    // a comment survive.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// Besides std::bad_alloc, an exception whose message contains "memory" in upper or lower case
// counts, so DrawThrough treats a shortage reported under another type alike. Rewording such a
// message changes what is caught there.
bool IsMemoryProblem(const std::exception &e)
{
    return dynamic_cast<const std::bad_alloc *>(&e) ||
           ExceptionMessage(e).contains(QStringLiteral("memory"), Qt::CaseInsensitive);
}

// Null when the main form is of another class, so the callers test the pointer before using it.
TMainForm *MainWindow()
{
    return dynamic_cast<TMainForm *>(&MainForm());
}

} // namespace

// TTelvoScreenCombinedReportGenerator

TTelvoScreenCombinedReportGenerator::TTelvoScreenCombinedReportGenerator()
{
    // The array has no initialiser in the class. With -1 everywhere, SectionDrawn answers false
    // until GenerateReport numbers the pages.
    std::fill(std::begin(FPageIndexes), std::end(FPageIndexes), -1);
}

// While no processor is set, a quiet sink shared by the generators stands in, so callers can
// report through the reference without a null test.
IProcessUserMessage &TTelvoScreenCombinedReportGenerator::Messages() const
{
    static TProcessMessageSupress quiet;
    return fmessageprocessor ? *fmessageprocessor : quiet;
}

bool TTelvoScreenCombinedReportGenerator::UpdateReport(TSpirometryRecordContainer *container,
                                                       const TCalculateTelvo2bScore *calculation,
                                                       IProcessUserMessage &messages, int formPixelsPerInch,
                                                       QWidget &refCanvas, bool hideComplexScores)
{
    // Stored before generating, because Button takes its font and its click context from this
    // widget when it builds a cell.
    FRefCanvas = &refCanvas;
    setMessageProcessor(&messages);
    const bool any = GenerateReport(container, calculation, hideComplexScores, refCanvas, false);
    TJarnReportReferenceDevice device;
    device.PixelsPerInchX = formPixelsPerInch;
    device.PixelsPerInchY = formPixelsPerInch;
    if (TextMeasurer())
        device.Measurer = TextMeasurer();
    // Made after generating and also when the report came out empty, so DrawThrough finds a drawer
    // in either case.
    FDrawer = std::make_unique<TJarnReportScreenDrawer>(device, ScreenPageApprox, ScreenPageApprox, messages);
    return any;
}

void TTelvoScreenCombinedReportGenerator::DrawThrough(TSection last)
{
    TJarnReportScreenDrawer *drawer = ScreenDrawer();
    if (!drawer)
        return;
    // The commands that open the next section run on this one's page before the next section's first
    // object moves on to a page of its own: they belong to this layout.
    int objects = SectionEnd(last);
    // Example: if SectionEnd gives 12, objects 12 and 13 are commands and 14 is a paragraph, the
    // loop stops at 14, and objects 0 to 13 are laid out.
    while (objects < Document().Count() &&
           dynamic_cast<const TJarnReportCommandObject *>(Document().getByIndex(objects)))
        ++objects;
    // The buttons change the record itself, which may be read only or, while a calculation of it is
    // under way, not the record the report shows; the sections laid out later follow the first drawing.
    if (FDrawnThrough < 0) {
        // Decided at the first drawing and kept until FreeReport sets FDrawnThrough back to -1.
        // Without an FPatient the controls stay enabled; with one, a null EditedRecord() disables
        // them just as a read-only record does.
        const TSpirometryRecordContainer *edited = EditedRecord();
        FControlsEnabled = !FPatient || (edited && !edited->Locked()->IsReadOnly());
    }
    // Set before the layout, so a section counts as drawn even when memory runs out halfway;
    // SectionPage then relies on its page count test. A later call with an earlier section lowers
    // the value, and the pages behind it are no longer given out.
    FDrawnThrough = last;
    try {
        drawer->LayOutFirst(Document(), &Style(), objects);
        // Repeated after each layout, although the decision itself was taken at the first one.
        if (!FControlsEnabled)
            drawer->enableWinControls(false);
    } catch (const std::exception &e) {
        if (!IsMemoryProblem(e))
            throw;
        Messages().processUserMessage(QString(), cNotEnoughMemoryForReport, QString());
    }
}

bool TTelvoScreenCombinedReportGenerator::GenerateReport(TSpirometryRecordContainer *container,
                                                         const TCalculateTelvo2bScore *calculation,
                                                         bool hideComplexScores,
                                                         const QPaintDevice &reference, bool forPrinter)
{
    const bool any = TTelvoReportGenerator::GenerateReport(container, calculation, hideComplexScores,
                                                           reference, forPrinter);
    // On screen every section after the first starts a page of its own.
    int next = 0;
    // The flags stand in the order of the TSection values, because the loop below uses the section
    // as index; a new section needs its flag at the matching place. They are read after the base
    // class has generated the report they describe.
    const bool present[SectionCount] = {AnyMaxMinMean(), AnyHourly(), AnyHourlyFromWake(), AnyShiftTrends(),
                                        FAnyConclusions};
    // Absent sections take no number, so the pages stay consecutive: with daily chart, time from
    // waking and conclusions present, the indexes become 0, -1, 1, -1, 2.
    for (int section = 0; section < SectionCount; ++section)
        FPageIndexes[section] = present[section] ? next++ : -1;
    return any;
}

void TTelvoScreenCombinedReportGenerator::AddMaxMinMeanGraph()
{
    // The mouse events are handed over by address and remain a member of this generator, which the
    // window reaches through MaxMinMeanMouseEvents().
    AddMetafile(*FDocument, maxminmean->Graphic(), crpBelow, {}, true, true, &FMaxMinMeanMouseEvents);
}

void TTelvoScreenCombinedReportGenerator::AddScoreTable()
{
    TTelvoReportGenerator::AddScoreTable();
    // The score table is added in each mode, the help paragraph below it in the basic mode alone.
    // The paragraph quotes a main menu item, so its wording has to follow the menu.
    if (GraphUIMode() != uimBasic)
        return;
    AddSetStyle(*FDocument, 0);
    AddSetSpacings(*FDocument, 0, 0, TwoMM, 0, false, false, false, false);
    AddParagraph(*FDocument,
                 QStringLiteral("The Telvo website (") + cTelvoWebAddress +
                     QStringLiteral(") can help you interpret this report: click \"Help - Telvo Website\" on "
                                    "the main menu to open it. Referrals are welcome, especially with the "
                                    "original data; please send them to Prof Keldra at ") +
                     cReferralAddress + QLatin1Char('.'),
                 100, cmtRmg, crpBelow, {}, false, true);
}

void TTelvoScreenCombinedReportGenerator::HideControls()
{
    if (TJarnReportScreenDrawer *drawer = ScreenDrawer())
        drawer->visibleWinControls(false);
}

void TTelvoScreenCombinedReportGenerator::FreeReport()
{
    // After the base class has let the report go, the page indexes and the drawn mark are cleared
    // too. SectionPage then returns null, and the next drawing decides afresh whether the controls
    // are enabled.
    TTelvoReportGenerator::FreeReport();
    std::fill(std::begin(FPageIndexes), std::end(FPageIndexes), -1);
    FDrawnThrough = -1;
}

TJarnReportScreenDrawer *TTelvoScreenCombinedReportGenerator::ScreenDrawer() const
{
    // The cast is unchecked: it holds because UpdateReport puts a TJarnReportScreenDrawer into
    // FDrawer. Storing another kind of drawer there would break each caller.
    return static_cast<TJarnReportScreenDrawer *>(Drawer());
}

TJarnReportScreenPage *TTelvoScreenCombinedReportGenerator::SectionPage(TSection section) const
{
    const TJarnReportScreenDrawer *drawer = ScreenDrawer();
    const int index = FPageIndexes[section];
    // SectionDrawn rejects the index -1 before it can reach the drawer. The page count test covers
    // a layout that ended early, where the section is marked as drawn but its page was not made.
    if (!drawer || !SectionDrawn(section) || index >= drawer->SequentialPageCount())
        return nullptr;
    return drawer->getSequentialScreenPage(index);
}

void TTelvoScreenCombinedReportGenerator::positionMaxMinMeanControls(int x, int y, QWidget *parent) const
{
    // Nothing is placed while the daily section is absent or not drawn, so the caller need not
    // test for the page.
    if (TJarnReportScreenPage *page = MaxMinMeanPage())
        page->positionWinControls(x, y, parent);
}

void TTelvoScreenCombinedReportGenerator::positionConclusionControls(int x, int y, QWidget *parent) const
{
    if (TJarnReportScreenPage *page = ConclusionsPage())
        page->positionWinControls(x, y, parent);
}

// TTelvoScreenReportGenerator

std::unique_ptr<TJarnReportTableFormerCell> TTelvoScreenReportGenerator::Button(const QString &caption,
                                                                                int index, int rowSpan,
                                                                                std::function<void(int)> work)
{
    const QFont font = RefCanvas() ? RefCanvas()->font() : QFont();
    // A QPointer turns null when the widget is destroyed, which the click handler can test; a
    // plain pointer would be left dangling.
    QPointer<QWidget> context = RefCanvas();
    auto cell =
        CreateButtonCell(caption, font, QString::number(index),
                         [this, context, index, work = std::move(work)](const QString &) {
                             if (!context)
                                 return;
                             // The widget is also the timer's context, so Qt drops the pending
                             // call if the widget is destroyed before the next turn. The work is
                             // copied into the call, not moved, because the same button can be
                             // clicked again.
                             QTimer::singleShot(0, context, [this, index, work] {
                                 try {
                                     work(index);
                                 } catch (const std::exception &e) {
                                     Messages().processUserMessage(QString(), ExceptionMessage(e), QString());
                                 }
                             });
                         });
    // A row span below 1 is raised to 1, so the cell takes up at least its own row.
    return CreateTableFormerCell(std::move(cell), -1, 1, std::max(rowSpan, 1), nullptr, {}, false, false);
}

void TTelvoScreenReportGenerator::AddOpinionsAndComments()
{
    AddSetStyle(*FDocument, 1);
    AddTitle(*FDocument, QStringLiteral("Opinions And Comments"), 10, crpBelow, crpLeftOfPage);
    AddSetStyle(*FDocument, 0);
    AddSetSpacings(*FDocument, 0, TwoMM, 0, TwoMM, false, false, false, false);

    // The two Add buttons form a table of their own and appear even when the record has no
    // comments or opinions. Their index 0 is a filler that the work ignores.
    TJarnReportTableFormer buttons;
    buttons.setColumns(2);
    buttons.AddRow(TableFormerCells(Button(QStringLiteral("Add Comment"), 0, 1,
                                           [](int) {
                                               // The main window is looked up at the click, not
                                               // when the report is built.
                                               if (TMainForm *main = MainWindow())
                                                   main->AddComment();
                                           }),
                                    Button(QStringLiteral("Add Opinion"), 0, 1, [](int) {
                                        if (TMainForm *main = MainWindow())
                                            main->AddOpinion();
                                    })));
    AddTableObject(QStringLiteral("Add Comment / Opinion buttons"), *FDocument, crpBelow, {}, buttons);
    AddSetSpacings(*FDocument, 0, 0, 0, 0, false, false, false, false);

    // The three columns are the text, Edit and Delete; the rows added by AddOpinionRow and
    // AddCommentRow have to match them.
    TJarnReportTableFormer former;
    former.setColumns(3);
    former.setAllowSplitDown(true);
    former.setAllowSplitAcross(true);
    const TTelvoOpinionListReadOnly &opinions = *FPatient->AllOpinions();
    // Deleted entries are skipped but still counted, as the buttons need the index in the full
    // list. With three opinions of which the second is deleted, the rows carry the indexes 0 and
    // 2.
    for (int i = 0; i < opinions.Count(); ++i)
        if (!opinions.getOpinionReadOnly(i)->Deleted())
            AddOpinionRow(i, Lines(opinions.getOpinionReadOnly(i)->Opinion()), former);
    const TTelvoCommentListReadOnly &comments = *FPatient->AllComments();
    for (int i = 0; i < comments.Count(); ++i) {
        const TTelvoCommentReadOnly &comment = *comments.getCommentReadOnly(i);
        if (!comment.Deleted())
            AddCommentRow(i, Lines(comment.Comment()), former);
    }
    // With nothing left to list, no empty table is added.
    if (former.Rows() > 0)
        AddTableObject(QStringLiteral("Opinions And Comments"), *FDocument, crpBelow, {}, former);
}

void TTelvoScreenReportGenerator::AddOpinionRow(int index, const QStringList &lines,
                                                TJarnReportTableFormer &former)
{
    // An opinion takes one row whatever its number of lines, since OpinionLines puts them into a
    // single cell; the buttons therefore span one row.
    former.AddRow(
        TableFormerCells(CreateTableFormerCell(OpinionLines(index, lines), -1, 1, 1, StyleAndRightSpacing(0),
                                               {}, false, false),
                         Button(QStringLiteral("Edit"), index, 1, [this](int i) { EditOpinion(i); }),
                         Button(QStringLiteral("Delete"), index, 1, [this](int i) { DeleteOpinion(i); })));
}

void TTelvoScreenReportGenerator::AddCommentRow(int index, const QStringList &lines,
                                                TJarnReportTableFormer &former)
{
    // A comment without lines still gets one row for its buttons.
    const int rows = std::max<int>(int(lines.size()), 1);
    // The first row holds the first line and both buttons, which span all the comment's rows:
    // three lines give a span of 3 and two more rows below. For an empty list value(0) gives an
    // empty string where lines[0] would be out of range.
    former.AddRow(
        TableFormerCells(TextParagraph(lines.value(0), true),
                         Button(QStringLiteral("Edit"), index, rows, [this](int i) { EditComment(i); }),
                         Button(QStringLiteral("Delete"), index, rows, [this](int i) { DeleteComment(i); })));
    // The null cells stand where the buttons of the first row reach down, and keep the row at
    // three columns.
    for (int line = 1; line < lines.size(); ++line)
        former.AddRow(TableFormerCells(TextParagraph(lines[line], true), nullptr, nullptr));
}

void TTelvoScreenReportGenerator::AddQuality()
{
    TTelvoScreenCombinedReportGenerator::AddQuality();
    if (GraphCheckUIMode(uimAdvanced))
        AddDayExplanations();
}

void TTelvoScreenReportGenerator::AddDayExplanations()
{
    // The explanations come from the day interpreter, so without usable data or any link of that
    // chain the report simply has none.
    if (!Usable(FData) || !FData->Interpreter() || !FData->Interpreter()->DayInterpreter())
        return;
    const TExplanationList &explanations = FData->Interpreter()->DayInterpreter()->Explanations();
    AddSetStyle(*FDocument, 0);
    for (int i = 0; i < explanations.Count(); ++i) {
        const TExplanationObject &explanation = *explanations.getByIndex(i);
        // Of the explanations only those about excluded or created complexes are shown. Each
        // becomes a paragraph of its own that starts with its first and last date, without the
        // year.
        if (explanation.ExpType != etComplexExcluded && explanation.ExpType != etComplexCreated)
            continue;
        AddParagraph(*FDocument,
                     FormatDateTime(QStringLiteral("dd/mm"), explanation.StartDate) + QStringLiteral(" - ") +
                         FormatDateTime(QStringLiteral("dd/mm"), explanation.EndDate) + QStringLiteral(", ") +
                         explanation.Explanation,
                     100, cmtPcnt, crpBelow, {}, false, false);
    }
}

void TTelvoScreenReportGenerator::AddExtremeReadings()
{
    if (!Usable(FSolarData.get()))
        return;
    const QString statement = FSolarData->ExtremeValues()->ConciseStatement();
    // An empty statement means no extreme values to tell of, so neither the text nor the Check All
    // button appears.
    if (statement.isEmpty())
        return;
    TJarnReportTableFormer former;
    former.setColumns(2);
    former.AddRow(TableFormerCells(
        TextParagraph(statement + QLatin1Char(' ') + FSolarData->ExtremeValueRangeExplanation() +
                          QStringLiteral(" Please check these readings."),
                      false),
        Button(QStringLiteral("Check All"), 0, 1, [this](int) { CheckAllOutliers(); })));
    AddTableObject(QStringLiteral("Outliers"), *FDocument, crpBelow, {}, former);
}

// Adds the warning without testing the settings; whether it is due is for the caller to decide.
void TTelvoScreenReportGenerator::AddNotRecommendedWarning()
{
    AddSetStyle(*FDocument, 0);
    TJarnReportTableFormer former;
    former.setColumns(2);
    former.AddRow(TableFormerCells(
        TextParagraph(QStringLiteral("The \"interpretation\" is not as recommended by Telvo"), false),
        Button(QStringLiteral("Set as recommended"), 0, 1, [this](int) { SetAsRecommended(); })));
    AddTableObject(QStringLiteral("Interpretation warnings"), *FDocument, crpBelow, {}, former);
}

void TTelvoScreenReportGenerator::EditComment(int index)
{
    if (TSpirometryRecordContainer *record = EditedRecord())
        EditTelvoComment(*record, index);
}

void TTelvoScreenReportGenerator::EditOpinion(int index)
{
    if (TSpirometryRecordContainer *record = EditedRecord())
        EditTelvoOpinion(*record, index);
}

void TTelvoScreenReportGenerator::DeleteComment(int index)
{
    TSpirometryRecordContainer *record = EditedRecord();
    if (!record)
        return;
    // The index was taken from FPatient's list when the row was built and is used here on the
    // edited record, so both lists need the same order. The text is read through Locked();
    // Editable() is asked for only after a Yes.
    const QString text = record->Locked()->AllComments()->getCommentReadOnly(index)->Comment();
    if (ApplicationMessageBox(QStringLiteral("Do you wish to delete this comment?\r\n\r\n") + text,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
        record->Editable()->AllComments()->getComment(index)->Editable()->setDeleted(true);
}

void TTelvoScreenReportGenerator::DeleteOpinion(int index)
{
    TSpirometryRecordContainer *record = EditedRecord();
    if (!record)
        return;
    // Works as DeleteComment does: the question shows the opinion's text, No is the default
    // answer, and only a Yes touches the editable record.
    const QString text = record->Locked()->AllOpinions()->getOpinionReadOnly(index)->Opinion();
    if (ApplicationMessageBox(QStringLiteral("Do you wish to delete this opinion?\r\n\r\n") + text,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
        record->Editable()->AllOpinions()->getOpinion(index)->Editable()->setDeleted(true);
}

void TTelvoScreenReportGenerator::CheckAllOutliers()
{
    TSpirometryRecordContainer *record = EditedRecord();
    if (!record || !Usable(FSolarData.get()))
        return;
    // A rebuild while the dialog is open leaves it the figures it shows, and the record they are of.
    const std::shared_ptr<const TCalculateTelvo2bScore> solar = FSolarData;
    // Created after solar and so destroyed before it, which keeps the figures alive for the
    // dialog's whole life. The dialog gets two records: FPatient, which the figures were
    // calculated from, and the editable one for its changes.
    const auto dialog = TJarnForm::CreateForm<Tfcheckalloutliers>();
    dialog->setData(solar.get());
    dialog->setCalculatedRecord(FPatient);
    dialog->setPatient(record->Editable());
    dialog->ShowModal();
}

void TTelvoScreenReportGenerator::SetAsRecommended()
{
    // Without a record to edit the click has no effect, as with the other buttons that change the
    // record.
    if (TSpirometryRecordContainer *record = EditedRecord())
        SetRecordAsRecommended(*record);
}
