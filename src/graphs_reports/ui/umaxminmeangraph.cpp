/*
 * Shows a record's daily maximum, minimum and mean as a chart, with statistics and comments for
 * the selected days beside and below it. AfterRecalculate hands the new figures to the drawer,
 * resets the selection and leads to UpdateGraph, which lays out, draws and requests a repaint. A
 * click goes from the panel to ClickDay and on to RefreshStatistics. Selection and scroll
 * positions are indexes into the chart's days, which are matched to the window's own days by date.
 * The drawer points at figures it does not own, so it must be given new ones before the old are
 * released.
 */
#include "graphs_reports/ui/umaxminmeangraph.h"

#include "analysis/ucalcobjects.h"
#include "analysis/ucalcobjects_periods.h"
#include "analysis/ucalcobjects_quality.h"
#include "analysis/ucalcobjects_shiftdata.h"
#include "analysis/uinterpreter.h"
#include "analysis/uutilitiesinterpretation_numberpreference.h"
#include "document/printtarget.h"
#include "foundation/dates.h"
#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/gui/telvoconstants_watermarks.h"
#include "foundation/helppages.h"
#include "foundation/jarntypedlists.h"
#include "foundation/strings_text.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/uiusermessageprocessor.h"
#include "graphs_reports/ucreatetelvoreport.h"
#include "graphs_reports/ucreatetelvoreport_smallreports.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "graphs_reports/ui/copypicture.h"
#include "graphs_reports/ui/graphwindowservices.h"
#include "graphs_reports/ui/linesmemo.h"
#include "graphs_reports/ui/udrawmaxminmeangraph_screen.h"
#include "record/uobjects_record.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace {

// Sizes in pixels of the side column, the comments strip and the scroll bar; LayOut shares out the
// window with them in both normal and full screen mode.
constexpr int DataWidth = 202;
constexpr int CommentsHeight = 53;
constexpr int ScrollBarHeight = 16;
// How near an edge of the chart the pointer pops a hidden panel out in full
// screen.
constexpr int PopDistance = 10;

QString Fixed2(long double value)
{
    return FormatFixed(value, 2);
}

// Whether the widget or one inside it has the focus, of the application or of its window.
bool HoldsFocus(const QWidget &widget)
{
    // The application has no focus widget while another program is active, but the window still
    // remembers its own, so both are asked.
    for (const QWidget *focus : {QApplication::focusWidget(), widget.window()->focusWidget()})
        if (focus && (focus == &widget || widget.isAncestorOf(focus)))
            return true;
    return false;
}

// A 20-character label and its value.
QString Line(const char *label, const QString &value)
{
    // A short label is padded and a longer one is kept whole: " All complexes" has 14 characters
    // and gets 6 spaces, so the values line up in the memo's fixed-width font.
    return QString::fromLatin1(label).leftJustified(20) + value;
}

} // namespace

// The chart's panel: its paint event draws the chart and the selection, and its
// clicks select days.
class TMaxMinMeanGraphPanel : public QWidget
{
public:
    explicit TMaxMinMeanGraphPanel(TMaxMinMeanGraph &window) : FWindow(window)
    {
        setObjectName(QStringLiteral("GraphPanel"));
        // Without tracking, move events would come only while a button is held, and neither the
        // day hints nor the panels that pop out would work.
        setMouseTracking(true);
        // Qt then does not clear the background before painting, so PaintGraph has to cover the
        // exposed area itself, even when drawing fails.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // A widget's painter reports no clipping of its own: the chart learns so what the event exposes.
        painter.setClipRect(event->rect());
        FWindow.PaintGraph(painter);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The position and the keys are kept from the press, and the release acts on them: a small
        // slip of the mouse or a key let go early does not change which day is selected or how.
        FPressed = event->pos();
        FModifiers = event->modifiers();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the panel cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            FWindow.ClickDay(FWindow.Drawer().DayIndexAtPos(FPressed.x(), FPressed.y()), FModifiers);
    }
    void mouseMoveEvent(QMouseEvent *event) override { FWindow.MouseMoved(event->pos()); }

private:
    TMaxMinMeanGraph &FWindow;
    QPoint FPressed;
    Qt::KeyboardModifiers FModifiers;
};

// TMaxMinMeanGraph

TMaxMinMeanGraph::TMaxMinMeanGraph(QWidget *parent)
    : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(parent),
      PrintDocument(std::make_unique<TMaxMinMeanReport>())
{
    setObjectName(QStringLiteral("MaxMinMeanGraph"));
    setWindowTitle(QStringLiteral("Max / Min / Mean Graph"));
    setHelpUrl(HelpPageUrl(1500));
    setCanPrint(true);
    setDefaultOrientation(QPageLayout::Portrait);
    dPageSetup.setMarginsInches(0.5);

    auto *pnlAll = new QWidget;
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    GraphAndScrollBarPanel = new QWidget(pnlAll);
    GraphAndScrollBarPanel->setObjectName(QStringLiteral("GraphAndScrollBarPanel"));
    GraphScroll = new QScrollArea(GraphAndScrollBarPanel);
    GraphScroll->setObjectName(QStringLiteral("GraphScroll"));
    GraphScroll->setFrameShape(QFrame::NoFrame);
    // The panel's size is set by code: LayOut gives it the viewport's width, and its height is
    // left to the drawing.
    GraphScroll->setWidgetResizable(false);
    // Sideways movement goes by whole days through GraphScrollBar, not by pixels through the
    // scroll area.
    GraphScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GraphScroll->viewport()->setMouseTracking(true);
    // The panel may be shorter than the viewport; the filter catches pointer moves on the
    // uncovered part, so the hidden panels pop out there as well.
    GraphScroll->viewport()->installEventFilter(this);
    GraphPanel = new TMaxMinMeanGraphPanel(*this);
    GraphScroll->setWidget(GraphPanel);
    FScrollBarPanel = new QWidget(GraphAndScrollBarPanel);
    FScrollBarPanel->setObjectName(QStringLiteral("ScrollBarPanel"));
    GraphScrollBar = new QScrollBar(Qt::Horizontal, FScrollBarPanel);
    GraphScrollBar->setObjectName(QStringLiteral("GraphScrollBar"));
    // The bar counts days, so a page step moves the chart by a week.
    GraphScrollBar->setPageStep(7);
    FCommentsPanel = new QWidget(pnlAll);
    FCommentsPanel->setObjectName(QStringLiteral("CommentsPanel"));
    FCommentsMemo = new QPlainTextEdit(FCommentsPanel);
    FCommentsMemo->setObjectName(QStringLiteral("CommentsMemo"));
    FCommentsMemo->setReadOnly(true);
    FCommentsMemo->setFrameShape(QFrame::NoFrame);
    FCommentsMemo->setBackgroundRole(QPalette::Button);
    pData = new QWidget(pnlAll);
    pData->setObjectName(QStringLiteral("pData"));
    // The filter waits for the Show event of this panel to make statistics that were put off while
    // it was hidden.
    pData->installEventFilter(this);
    mData = new QPlainTextEdit(pData);
    mData->setObjectName(QStringLiteral("mData"));
    mData->setReadOnly(true);
    mData->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(12);
    mData->setFont(courier);
    FStatisticsLines = std::make_unique<TLinesMemo>(*mData);
    setWidget(pnlAll);
    resize(770, 458);
    setMinimumSize(320, 240);

    actnFullScreen = new QAction(QStringLiteral("&Full Screen"), this);
    actnFullScreen->setStatusTip(QStringLiteral("Maximise the viewing area for the graph"));
    actnFullScreen->setCheckable(true);
    connect(actnFullScreen, &QAction::toggled, this, &TMaxMinMeanGraph::LayOut);
    connect(GraphScrollBar, &QScrollBar::valueChanged, this, &TMaxMinMeanGraph::UpdateGraph);

    FDrawer = std::make_unique<TDrawMaxMinMeanGraphToScreen>(GraphPanel, GraphScroll);
    // The chart's second interpretation is the report's as well.
    FDrawer->setCalculator([this](const TInterpretationReadOnly &settings, IProcessUserMessage &sink) {
        // The lambda dereferences the shown record, so the drawer may calculate only while there
        // is one.
        return SharedCalculation(*ShownRecord(), settings, sink);
    });
    // LayOut reads the state of actnFullScreen and places the panels made above, so it comes after
    // them.
    LayOut();
}

TMaxMinMeanGraph::~TMaxMinMeanGraph() = default;

// The calculation whose days the chart shows: the one that includes ranges if the drawer has it,
// otherwise the plain one, and possibly null. Day indexes from the drawer and in FDaySelected
// refer to this one, not to Data().
const TCalculateTelvo2bScore *TMaxMinMeanGraph::ChartData() const
{
    if (FDrawer->DataIncludeRanges())
        return FDrawer->DataIncludeRanges();
    return FDrawer->Data();
}

std::vector<std::unique_ptr<TInterpretationContainer>> TMaxMinMeanGraph::BackgroundSettings() const
{
    // The solar settings of the record, which the chart draws its suspect patterns from, and those of
    // the excluded days.
    std::vector<std::unique_ptr<TInterpretationContainer>> settings;
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record)
        return settings;
    AddChartSettings(*record, GetInterpretation(), settings);
    // The same test as in AfterRecalculate: where the shown interpretation is already the solar
    // one, no second calculation is needed and none is listed.
    if (!record->Demographic()->IsSolarInterpretation(GetInterpretation()))
        settings.push_back(SolarSettings(*record));
    return settings;
}

void TMaxMinMeanGraph::DropCalculations()
{
    // The chart paints from its calculations: until the next one it paints none.
    FOwnedSolarData.reset();
    // FSolarData owns nothing: it points either at the window's own figures or at those held by
    // FOwnedSolarData, so it is cleared together with them.
    FSolarData = nullptr;
    if (FDrawer)
        FDrawer->setInputData(RecordL(), nullptr, nullptr, TelvoOptions().HideComplexScores(),
                              &GraphWindowSink());
    // The base comes last, once the drawer has been given null and no longer points at the figures
    // that are being dropped.
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::DropCalculations();
}

void TMaxMinMeanGraph::AfterRecalculate()
{
    // The chart draws from the last figures until it is given the new.
    const std::shared_ptr<const TCalculateTelvo2bScore> previousSolar = std::move(FOwnedSolarData);
    FSolarData = nullptr;
    const TSpirometryRecordReadOnly *record = ShownRecordL();
    const TCalculateTelvo2bScore *data = Data();
    if (record && data && data->Interpreter()) {
        const TInterpretationReadOnly &shown = *data->Interpreter()->InterpretationReadOnly();
        if (record->Demographic()->IsSolarInterpretation(shown)) {
            // The figures shown are the solar ones already, so they serve twice and
            // FOwnedSolarData stays empty.
            FSolarData = data;
        } else {
            const std::unique_ptr<TInterpretationContainer> solarSettings = SolarSettings(*record);
            const TInterpretationContainer &solar = *solarSettings;
            try {
                FOwnedSolarData = SharedCalculation(*ShownRecord(), *solar.Locked(), GraphWindowSink());
            } catch (const std::exception &e) {
                GraphWindowSink().processUserMessage(QString(), ExceptionMessage(e), QString());
            }
            // The chart's suspect patterns come only from the interpretation asked
            // for.
            if (FOwnedSolarData && FOwnedSolarData->Interpreter() &&
                FOwnedSolarData->Interpreter()->InterpretationReadOnly()->EqualTo(*solar.Locked())) {
                FSolarData = FOwnedSolarData.get();
            } else {
                // The message is made before the reset, while there may still be a calculation to
                // explain the failure; after an exception the pointer passed is null. The chart
                // then goes on without solar figures.
                const QString failure = SolarInterpretationFailure(*record, FOwnedSolarData.get());
                FOwnedSolarData.reset();
                GraphWindowSink().processUserMessage(QString(), failure, QString());
            }
        }
    }
    if (!record || !data) {
        FDrawer->setInputData(record, nullptr, nullptr, TelvoOptions().HideComplexScores(),
                              &GraphWindowSink());
        // With no figures there are no days to select. The selection is emptied, the texts are
        // cleared and the panel is given height 0, so nothing of the former chart remains.
        FDaySelected.Reset(0);
        RefreshStatistics();
        GraphPanel->resize(GraphPanel->width(), 0);
        return;
    }
    FDrawer->setInputData(record, data, FSolarData, TelvoOptions().HideComplexScores(), &GraphWindowSink());
    // ChartData asks the drawer, so it is read only after setInputData has handed over the new
    // figures.
    const TCalculateTelvo2bScore *chart = ChartData();
    const int days = chart && chart->PseudoDays() ? chart->PseudoDays()->Count() : 0;
    // The old indexes may mean other days in the new calculation, so the selection does not
    // survive a recalculation.
    FDaySelected.Reset(days);
    RefreshStatistics();
    {
        // Both setters can emit valueChanged, which runs UpdateGraph. Blocking them avoids drawing
        // with half of the new range; one call follows when both are set.
        const QSignalBlocker blocker(GraphScrollBar);
        GraphScrollBar->setValue(0);
        GraphScrollBar->setMaximum(days);
    }
    UpdateGraph();
}

bool TMaxMinMeanGraph::DrawGraph(bool resize)
{
    const TSpirometryRecordReadOnly *record = ShownRecordL();
    // The drawing is scaled by 0.5 only when the record says yes to half scale; no record or
    // another answer gives 1.
    const float scale = record && record->Demographic()->HalfScale() == tsYes ? 0.5F : 1.0F;
    return FDrawer->DrawGraph(record, Data(), FSolarData, TelvoOptions().HideComplexScores(), AllOk(), resize,
                              scale, nullptr);
}

void TMaxMinMeanGraph::UpdateGraph()
{
    if (!ShownRecordL() || !Data() || Closing())
        return;
    // The start day and the figures are set before FitsOnCanvas is asked, as the drawer is the one
    // that answers it.
    FDrawer->setFirstDayIndex(GraphScrollBar->value());
    // Bound already after a recalculation; a scroll or a resize changes no figure.
    FDrawer->BindData(ShownRecordL(), Data(), FSolarData, TelvoOptions().HideComplexScores(),
                      &GraphWindowSink());
    if (FDrawer->FitsOnCanvas()) {
        // Height 0 is also the sign by which LayOut knows that there is no bar, so it is set
        // before LayOut runs. The first day goes back to 0: if the chart was scrolled to day 10
        // and a wider window now holds every day, the first ten would otherwise stay out of sight.
        FScrollBarPanel->setFixedHeight(0);
        FDrawer->setFirstDayIndex(0);
    } else {
        FScrollBarPanel->setFixedHeight(ScrollBarHeight);
    }
    LayOut();
    // Drawn after LayOut, which has just given the panel the width to draw in.
    DrawGraph(true);
    GraphPanel->update();
}

void TMaxMinMeanGraph::PaintGraph(QPainter &painter)
{
    try {
        FDrawer->Paint(painter);
    } catch (const std::exception &) {
        // Nothing leaves a paint event, and a message box inside one would paint again: the panel stays
        // blank.
        painter.fillRect(GraphPanel->rect(), Qt::white);
        return;
    }
    if (!AllOk() || !FDrawer->AnyData())
        return;
    // A dotted frame round each run of selected days shown.
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Runs are cut to the days on view. With first 10 and 7 days displayed, last is 16: a run from
    // 5 to 12 is framed from 10 to 12, and a run from 17 to 20 is skipped.
    const int first = FDrawer->FirstDayIndex();
    const int last = first + FDrawer->DaysDisplayed() - 1;
    for (const auto &[from, to] : FDaySelected.Runs()) {
        if (to < first || from > last)
            continue;
        const QRect days = FDrawer->DaysRect(std::max(from, first), std::min(to, last)).ToQRect();
        // A one pixel pen draws the right and bottom sides just outside the rectangle it is given;
        // taking one pixel off keeps the frame within the days.
        painter.drawRect(days.adjusted(0, 0, -1, -1));
    }
    painter.restore();
    const TSpirometryRecordReadOnly *record = ShownRecordL();
    // The watermark goes on last, over the chart and the frames, and only if its pictures are
    // available.
    if (record && record->Demographic()->HalfScale() == tsYes && !HalfScaleBitmaps().isEmpty())
        DrawWatermark(painter, GraphPanel->rect(),
                      HalfScaleBitmap(GraphPanel->width(), GraphPanel->height()));
}

void TMaxMinMeanGraph::ClickDay(int day, Qt::KeyboardModifiers modifiers)
{
    FDaySelected.Click(day, modifiers);
    // A repaint is enough, with no new drawing: the frames are added in PaintGraph over the
    // finished chart.
    GraphPanel->update();
    RefreshStatistics();
}

void TMaxMinMeanGraph::MouseMoved(const QPoint &pos)
{
    QString hint;
    const TCalculateTelvo2bScore *chart = ChartData();
    const TCalculateTelvo2bScore *data = Data();
    const int day = FDrawer->DayIndexAtPos(pos.x(), pos.y());
    if (chart && data && day >= 0 && day < chart->PseudoDays()->Count()) {
        // The window's day of the chart's date.
        const TDateTime start = chart->PseudoDays()->getByIndex(day)->StartDT();
        const int own = DayIndexOfDate(*data->PseudoDays(), start);
        if (own >= 0)
            hint = data->PseudoDays()->DescribeDay(own);
    }
    // Away from any day, or where the window's own figures lack that date, the hint is empty, and
    // setting it removes the former day's text.
    GraphPanel->setToolTip(DisplayedLineBreaks(hint));
    // PopPanels measures from the edges of GraphScroll, while the position received is relative to
    // the panel, which may be scrolled.
    PopPanels(GraphPanel->mapTo(GraphScroll, pos));
}

bool TMaxMinMeanGraph::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GraphScroll->viewport() && event->type() == QEvent::MouseMove)
        PopPanels(static_cast<QMouseEvent *>(event)->pos());
    // Statistics skipped while the panel was hidden are made now; the flag keeps an ordinary Show
    // from calculating again.
    if (watched == pData && event->type() == QEvent::Show && FStatisticsStale)
        RefreshStatistics();
    return TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::eventFilter(watched, event);
}

void TMaxMinMeanGraph::PopPanels(const QPoint &pos)
{
    if (!actnFullScreen->isChecked())
        return;
    const QSize room = GraphScroll->size();
    // In a room of 800 by 600 a pointer at y 592 is 8 from the bottom and shows the comments. At x
    // 795, y 300 it is 5 from the right and shows the statistics; back at x 780 it is 20 away and
    // they hide. In the bottom right corner the comments win and the statistics stay as they were,
    // and the top 10 pixels do not bring them out either.
    const bool nearBottom = room.height() - pos.y() <= PopDistance;
    FCommentsPanel->setVisible(nearBottom);
    const bool nearRight = room.width() - pos.x() <= PopDistance && pos.y() > PopDistance && !nearBottom;
    if (nearRight)
        pData->setVisible(true);
    else if (room.width() - pos.x() > PopDistance)
        pData->setVisible(false);
}

void TMaxMinMeanGraph::RefreshStatistics()
{
    const int n = SelectedDayCount();
    const TCalculateTelvo2bScore *data = Data();
    FStatisticsStale = false;
    // Forgetting the remembered comment text matters here: the memo has been emptied, and
    // ListComments would otherwise take an equal text for already shown and leave it blank.
    if (!AllOk() || !data) {
        FStatisticsLines->Clear();
        FCommentsMemo->clear();
        FCommentsShown.reset();
        return;
    }
    // Full screen hides the statistics: they are made when their panel shows again.
    const bool shown = !pData->isHidden();
    FStatisticsStale = !shown;
    if (n > 0) {
        // The comments have their own panel and are kept up to date even when the statistics are
        // put off.
        ListComments(false);
        if (!shown)
            return;
        mData->hide();
        // The window's days of the dates selected on the chart.
        const TCalculateTelvo2bScore *chart = ChartData();
        const TPseudoDayListReadOnly &days = *data->PseudoDays();
        TPseudoDayReadOnlyObjectListContainer selected;
        selected.Editable()->CopyNonListData(days);
        for (int i = 0; i < days.Count(); ++i) {
            const TDateTime start = days.getByIndex(i)->StartDT();
            // A day belongs to a run if it starts at or after the start of the run's first day and
            // before the end of its last. For a run from Monday to Wednesday with midnight
            // boundaries, a day starting on Thursday at 00:00 is left out. The break adds a day
            // once at most.
            for (const auto &[from, to] : FDaySelected.Runs())
                if (chart->PseudoDays()->getByIndex(from)->StartDT() <= start &&
                    start < chart->PseudoDays()->getByIndex(to)->EndDT()) {
                    selected.Editable()->AddReference(days.getContainer(i));
                    break;
                }
        }
        // A score of just the selected days. It lives only in this branch, which is enough because
        // StatisticsLines turns it into plain text.
        TCalculateTelvo2bScore score;
        score.Calculate(*selected.Locked(), ShownRecordL()->Demographic()->CustomTimelinesReadOnly(),
                        &GraphWindowSink());
        FStatisticsLines->Show(StatisticsLines(score, n));
        mData->show();
    } else {
        if (!shown) {
            ListComments(true);
            return;
        }
        // Hiding and showing the memo repaints its whole column; with the text it shows already that
        // repaint gives the same pixels, and only moves the focus on when the memo holds it.
        const QStringList text = StatisticsLines(*data, -1);
        const bool hide = !FStatisticsLines->Shows(text) || HoldsFocus(*mData);
        if (hide)
            mData->hide();
        ListComments(true);
        if (hide) {
            FStatisticsLines->Show(text);
            mData->show();
        }
    }
    MoveMemoToStart(*mData);
}

TStatisticsRows::TRow &TStatisticsRows::RowAt(size_t index)
{
    // The cache grows on demand: asking an empty one for index 5 makes six rows.
    if (index >= FRows.size())
        FRows.resize(index + 1);
    return FRows[index];
}

bool TStatisticsRows::MadeOf(const TRow &row, std::initializer_list<long double> figures)
{
    // Zero and minus zero are equal but may not format alike; NaN equals nothing and is formatted anew.
    const auto same = [](long double a, long double b) {
        return a == b && std::signbit(a) == std::signbit(b);
    };
    // This form of std::equal compares the lengths too, so a row made of another number of figures
    // does not match. A row that was not yet made never matches, whatever its figures.
    return row.Made &&
           std::equal(figures.begin(), figures.end(), row.Figures.begin(), row.Figures.end(), same);
}

QStringList TMaxMinMeanGraph::StatisticsLines(const TCalculateTelvo2bScore &score, int n) const
{
    QStringList lines;
    if (n == -1)
        lines << QStringLiteral("Showing data for entire") << QStringLiteral("record");
    else
        lines << QStringLiteral("Showing data for %1 days").arg(n);
    lines << QString();
    // The heading is already in the list, so a failed calculation still says which days it was
    // for.
    if (!score.DataValid() || !score.Quality()) {
        // A calculation that failed gives no figures.
        lines << QStringLiteral("No statistics could be calculated for these days.");
        return lines;
    }
    const TTelvoQuality &quality = *score.Quality();
    lines << quality.Telvo2QualityStatement() << QString();
    if (!quality.ThreeReadingDates().isEmpty()) {
        lines << QStringLiteral("Days with less than 4 readings");
        AddLinesWithPrefix(quality.ThreeReadingDates(), lines, QStringLiteral(" "));
        lines << QString();
    }
    if (!quality.InvalidPeriod().isEmpty()) {
        lines << QStringLiteral("Working periods with less than 3 days");
        AddLinesWithPrefix(quality.InvalidPeriod(), lines, QStringLiteral(" "));
        lines << QString();
    }
    const TDemographicReadOnly &demographic = *ShownRecordL()->Demographic();
    const QString format = demographic.ReadingTypeFormat();
    // The format shapes the text of the period rows but is not among the figures they are compared
    // by, so a change of format has to empty that cache. The complex rows have a fixed two
    // decimals and can stay.
    if (format != FStatisticsFormat) {
        FStatisticsFormat = format;
        FPeriodRows.Clear();
    }
    const auto reading = [&format](long double value) { return FormatFloat(format, value); };
    lines << QStringLiteral("Selected Day Scores ");
    lines << Line(" All complexes", Fixed2(score.Utilities2()));
    lines << Line(" Quality complexes", Fixed2(score.Utilities2QualityComplexesOnly()));
    lines << Line(" Max 3 complex", Fixed2(score.Utilities2Max3Complex()));
    lines << Line(" Max 3 qual. comp.", Fixed2(score.Utilities2Max3QualityComplex()));
    const TExtendedMaxMinMeanTotalSDReadOnly &rest = *score.AverageShift()->RestPef();
    const TExtendedMaxMinMeanTotalSDReadOnly &work = *score.AverageShift()->WorkPef();
    // A mean of no readings is no figure.
    lines << Line(" Mean rest reading", rest.Count() > 0 ? reading(rest.Mean()) : QString());
    lines << Line(" Mean work reading", work.Count() > 0 ? reading(work.Mean()) : QString());
    lines << Line(" Rest - work",
                  rest.Count() > 0 && work.Count() > 0 ? reading(rest.Mean() - work.Mean()) : QString());
    lines << QString();
    const TComplexListReadOnly &complexes = *score.Complexes();
    if (complexes.Count() > 0) {
        lines << QStringLiteral("Period Scores");
        for (int i = 0; i < complexes.Count(); ++i) {
            const long double utilities = complexes.getByIndex(i)->Utilities2();
            // The row's text is made again only when its figure differs from the cached one, which
            // spares formatting when the selection changes but a score does not.
            lines << FComplexRows.Row(static_cast<size_t>(i), {utilities}, [i, utilities] {
                return QStringLiteral("%1      %2").arg(i, 2).arg(Fixed2(utilities));
            });
        }
        lines << QString();
    }
    // Digits chosen more than a quarter of the time, as percentages.
    const auto frequencies = [&lines](const char *title, const TNumberFrequency *frequency) {
        if (!frequency)
            return;
        QStringList block;
        for (int digit = 0; digit <= 9; ++digit) {
            // The frequency is a fraction: 0.3 becomes 30 and is listed as 30.00, while exactly
            // 0.25 is not. If no digit passes, the title is left out as well.
            const long double percent = frequency->getFrequency(digit) * 100.0L;
            if (percent > 25)
                block << QStringLiteral(" %1      %2").arg(digit).arg(Fixed2(percent));
        }
        if (!block.isEmpty())
            lines << QString::fromLatin1(title) << block;
    };
    if (const TNumberFrequencies *numbers = score.NumberFrequencies()) {
        frequencies("Tens Number Frequency", numbers->Tens());
        frequencies("Ones Number Frequency", numbers->Ones());
    }
    const TPeriodListReadOnly &periods = *score.Periods();
    if (periods.Count() > 0) {
        lines << QStringLiteral("Period  Min,  Mean, Max");
        for (int i = 0; i < periods.Count(); ++i) {
            const TOnePeriod &period = *periods.getByIndex(i);
            // A period without minima has nothing to show. Its cache rows are skipped, not given
            // to the next period, because the row index comes from i.
            if (period.Mins()->Count() == 0)
                continue;
            const auto row = [&](size_t index, const char *label,
                                 const TExtendedMaxMinMeanTotalSDReadOnly &values) {
                const long double min = values.Min();
                const long double mean = values.Mean();
                const long double max = values.Max();
                // The lambda holds references to the locals of this call, so Row has to use it
                // before returning and must not store it.
                return FPeriodRows.Row(index, {min, mean, max}, [&] {
                    return QString::fromLatin1(label) + reading(min) + QStringLiteral("  ") + reading(mean) +
                           QStringLiteral("  ") + reading(max);
                });
            };
            // Each period has three cache rows of its own: period 4 uses 12, 13 and 14.
            const size_t first = 3 * static_cast<size_t>(i);
            lines << row(first, " Min    ", *period.Mins()) << row(first + 1, " Mean   ", *period.Means())
                  << row(first + 2, " Max    ", *period.Maxs());
        }
        lines << QString();
    }
    return lines;
}

void TMaxMinMeanGraph::ListComments(bool wholeRecord)
{
    TTelvoCommentReadOnlyObjectList &shown = *FComments.Editable();
    shown.Clear();
    const TTelvoCommentListReadOnly &comments = *ShownRecordL()->Comments();
    const TCalculateTelvo2bScore *chart = ChartData();
    for (int i = 0; i < comments.Count(); ++i) {
        const TTelvoCommentReadOnly *comment = comments.getCommentReadOnly(i);
        bool touches = wholeRecord;
        // The search stops at the first selected day that the comment overlaps, so a comment
        // spanning several of them is listed once. For the whole record the loop does not run at
        // all.
        for (int day = 0; !touches && chart && day < FDaySelected.Count(); ++day) {
            if (!FDaySelected.Selected(day))
                continue;
            const TPseudoDayReadOnly &pseudoDay = *chart->PseudoDays()->getByIndex(day);
            touches = DateTimeRangesOverlap(comment->StartDate(), comment->EndDate(), pseudoDay.StartDT(),
                                            pseudoDay.EndDT());
        }
        if (touches)
            shown.Add(comment);
    }
    const QString text = shown.Count() > 0 ? FComments.Locked()->Text()
                                           : QStringLiteral("There are no comments for the selected days");
    if (FCommentsShown == text) {
        // Where setting the same text again leaves the memo, without laying it out and painting it again.
        MoveMemoToStart(*FCommentsMemo);
        return;
    }
    FCommentsMemo->setPlainText(text);
    // Remembered for the comparison above, so it has to change together with the memo's text.
    FCommentsShown = text;
}

int TMaxMinMeanGraph::SelectedDayCount() const
{
    int n = 0;
    for (const auto &[from, to] : FDaySelected.Runs())
        n += to - from + 1;
    return n;
}

void TMaxMinMeanGraph::SuggestDateRanges(TJarnDateRangeList &ranges) const
{
    const TCalculateTelvo2bScore *chart = ChartData();
    // Every day selected is the whole record, which the base suggests.
    const bool all = FDaySelected.Count() > 0 && SelectedDayCount() == FDaySelected.Count();
    if (chart && chart->PseudoDays() && !all)
        FDaySelected.SuggestDateRanges(*chart->PseudoDays(), ranges);
    // The base adds its suggestions after those of the selection, so the selected days come first
    // in the list.
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::SuggestDateRanges(ranges);
}

bool TMaxMinMeanGraph::HighlightInterpretation() const
{
    return !Interpretation()->AsReccomended();
}

void TMaxMinMeanGraph::resizeEvent(QResizeEvent *event)
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::resizeEvent(event);
    // UpdateGraph lays out as well, but returns early without a record or figures; this call
    // places the panels in that case too.
    LayOut();
    // The figures shown stay valid while a calculation runs: they are of the copy it ran on.
    UpdateGraph();
}

void TMaxMinMeanGraph::LayOut()
{
    QWidget *all = widget();
    // The method can run before the constructor has set the central widget, and then there is
    // nothing to place.
    if (!all)
        return;
    const QSize client = all->size();
    if (actnFullScreen->isChecked()) {
        // In full screen the chart takes the whole area and the two panels lie over it, one pixel
        // in from the edges; raise keeps them on top. Whether they are visible is left to
        // PopPanels and MaximiseUsableArea.
        GraphAndScrollBarPanel->setGeometry(QRect(QPoint(0, 0), client));
        pData->setGeometry(client.width() - DataWidth + 1, 1, DataWidth - 2, client.height() - 2);
        FCommentsPanel->setGeometry(1, client.height() - CommentsHeight + 1, client.width() - 2,
                                    CommentsHeight - 2);
        pData->raise();
        FCommentsPanel->raise();
    } else {
        pData->setVisible(true);
        FCommentsPanel->setVisible(true);
        pData->setGeometry(client.width() - DataWidth, 0, DataWidth, client.height());
        // For an area of 770 by 458 the chart gets 770 - 202 = 568 by 458 - 53 = 405. The
        // statistics run the full height on the right, and the comments lie under the chart alone.
        GraphAndScrollBarPanel->setGeometry(0, 0, client.width() - DataWidth,
                                            client.height() - CommentsHeight);
        FCommentsPanel->setGeometry(0, client.height() - CommentsHeight, client.width() - DataWidth,
                                    CommentsHeight);
    }
    FCommentsMemo->setGeometry(FCommentsPanel->rect());
    mData->setGeometry(pData->rect());
    const QSize graph = GraphAndScrollBarPanel->size();
    const int bar = FScrollBarPanel->height() > 0 ? ScrollBarHeight : 0;
    // With the bar shown, a chart area 405 high leaves 389 for the scroll area and 16 for the bar
    // below it.
    GraphScroll->setGeometry(0, 0, graph.width(), graph.height() - bar);
    FScrollBarPanel->setGeometry(0, graph.height() - bar, graph.width(), bar);
    // The limit keeps the width from going negative when the window is narrower than the 17 pixels
    // left free.
    GraphScrollBar->setGeometry(0, 0, std::max(graph.width() - 17, 0), bar);
    // The width alone follows the window; the height stays what the last drawing made it.
    GraphPanel->resize(GraphScroll->viewport()->width(), GraphPanel->height());
}

void TMaxMinMeanGraph::MaximiseUsableArea(bool maximise)
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::MaximiseUsableArea(maximise);
    actnFullScreen->setChecked(maximise);
    if (maximise) {
        // Both panels start hidden and come out when the pointer nears an edge. This follows
        // setChecked, after which PopPanels is allowed to act.
        pData->setVisible(false);
        FCommentsPanel->setVisible(false);
    }
    // Setting the action to the state it already has emits no toggled signal, so the layout is
    // asked for here as well.
    LayOut();
}

bool TMaxMinMeanGraph::CanCopyPicture() const
{
    return ShownRecordL() && Data();
}

void TMaxMinMeanGraph::CopyGraph()
{
    const TSpirometryRecordReadOnly *record = ShownRecordL();
    if (!record || !Data())
        return;
    // The chart is drawn anew as a metafile instead of being taken from the screen, from the same
    // figures and hiding option, and without the selection frames that PaintGraph adds.
    TDrawMaxMinMeanGraphToMetaFile drawer(*GraphPanel, record, Data(), FSolarData,
                                          TelvoOptions().HideComplexScores(), nullptr, nullptr);
    drawer.DrawGraph();
    const auto picture = drawer.MetaFile();
    // The lambda refers to the local picture, so the copying has to be finished when this call
    // returns.
    CopyPictureToClipboard([&picture](QPainter &painter) { picture->Draw(painter); }, picture->Size());
}

bool TMaxMinMeanGraph::BuildPrinterReport(const QPageLayout &pageSetup)
{
    QPrintDialog *dialog = MainPrintDialog();
    if (!dialog)
        return false;
    // Paper shows the record as it is now.
    FinishRecalculation();
    if (!ShownRecordL())
        return false;
    // The former report is released before FPrintTarget is replaced, so that it does not outlive
    // the target it was built on.
    PrintDocument->FreeReport();
    FPrintTarget = std::make_unique<TPrintTarget>(*dialog->printer());
    PrintDocument->UpdateReport(*FPrintTarget, ShownRecordL(), Data(), GraphWindowSink(), pageSetup,
                                TelvoOptions().HideComplexScores(), FSolarData);
    return true;
}

// What this returns belongs to the report now in PrintDocument, so it is to be asked for after
// BuildPrinterReport has succeeded and not used after FreeReport.
TJarnPrinterReport TMaxMinMeanGraph::PrinterReport() const
{
    return {PrintDocument->Drawer(), PrintDocument->Document(), PrintDocument->Style()};
}

void TMaxMinMeanGraph::DoPrint()
{
    if (!PrintingAvailable() || !RecordL() || !BuildPrinterReport(dPageSetup.Layout()))
        return;
    PrintDocumentReportingErrors(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    // Freed only once printing has returned, since the document being printed is the report's own.
    PrintDocument->FreeReport();
}

void TMaxMinMeanGraph::DoPrintPreview()
{
    // The report is built before the preview opens, so without a printer, a record or a report no
    // preview appears.
    if (!PrintingAvailable() || !RecordL() || !BuildPrinterReport(dPageSetup.Layout()))
        return;
    PreviewDocument(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    PrintDocument->FreeReport();
}

void TMaxMinMeanGraph::RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report)
{
    // Building frees the report the caller had, so the new one is handed back in its place. If
    // there is no record or the build is refused, the argument is left as it was.
    if (RecordL() && BuildPrinterReport(pageSetup))
        report = PrinterReport();
}
