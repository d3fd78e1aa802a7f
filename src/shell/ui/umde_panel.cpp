// The data sheet's window around its grid: the actions, the navigation panel, the blows box, the times
// of the chosen cell, and the window's sizes.

#include "shell/ui/umde.h"

#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnmemo.h"
#include "foundation/ui/jarnpanel.h"
#include "record/uobjects_record.h"
#include "shell/ui/umde_blowsreport.h"
#include "shell/ui/umde_grid.h"
#include "shell/ui/umde_pictures.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The blow graphs of the report, and the room the box leaves around the report's page.
constexpr int BlowGraphSize = 210;
// Counted twice in each dimension of pBlowGraphs, and used again as the gap above, below and to
// the right of the blows box.
constexpr int BlowPageMargin = 10;
// Within this many pixels of the window's bottom edge the hidden navigation panel shows.
constexpr int PanelPeekDistance = 10;

// Starts disabled, so the reading and event arrows stay off until ShowCellTimes finds more than
// one item to step through. It has no parent yet; the panel's layouts give it one.
QToolButton *ArrowButton(Qt::ArrowType arrow, const QString &hint)
{
    auto *button = new QToolButton;
    button->setArrowType(arrow);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFixedSize(16, 12);
    button->setEnabled(false);
    return button;
}

// The button does not take the menu over; the menus used here belong to the window. The menu may
// still be empty now, since the button shows whatever it holds when it drops.
QToolButton *DropDownButton(const QString &caption, QMenu *menu)
{
    auto *button = new QToolButton;
    button->setText(caption);
    button->setMenu(menu);
    // A click anywhere on the button drops its menu.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// Actions

void TfMDE::CreateActions()
{
    // Makes one navigation action from its looks and a move on the week. The move is copied into
    // the connection because the action outlives this call, and each one goes through Navigate
    // rather than touching the week directly.
    const auto navigation = [this](const QString &caption, const QString &hint, const QKeySequence &shortcut,
                                   TMDENavigationPicture picture, std::function<void(TMDEWeek &)> move) {
        auto *action = new QAction(MDENavigationPicture(picture), caption, this);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, move] { Navigate(move); });
        // A shortcut works only for an action that has been added to a widget; being the window's
        // child is not enough. With the context above, the keys act while the focus is in this
        // window or in one of its children.
        addAction(action);
        return action;
    };
    actnGoToStart = navigation(QStringLiteral("Go to start"), QStringLiteral("Show first week of data"),
                               QKeySequence(Qt::CTRL | Qt::Key_H), mdenGoToStart,
                               [](TMDEWeek &week) { week.GoToStart(); });
    actnBackWeek = navigation(QStringLiteral("Go back a week"), QStringLiteral("Show previous week of data"),
                              {}, mdenBackWeek, [](TMDEWeek &week) { week.MoveDays(-MDEDays); });
    actnBackDay = navigation(QStringLiteral("Go back a day"), QStringLiteral("Show previous day of data"),
                             QKeySequence(Qt::CTRL | Qt::Key_J), mdenBackDay,
                             [](TMDEWeek &week) { week.MoveDays(-1); });
    actnForwardDay = navigation(QStringLiteral("Go forward a day"), QStringLiteral("Show next day of data"),
                                QKeySequence(Qt::CTRL | Qt::Key_K), mdenForwardDay,
                                [](TMDEWeek &week) { week.MoveDays(1); });
    actnForwardWeek =
        navigation(QStringLiteral("Go forward a week"), QStringLiteral("Show next week of data"), {},
                   mdenForwardWeek, [](TMDEWeek &week) { week.MoveDays(MDEDays); });
    actnGoToEnd =
        navigation(QStringLiteral("Go to end"), QStringLiteral("Show last week of data"),
                   QKeySequence(Qt::CTRL | Qt::Key_L), mdenGoToEnd, [](TMDEWeek &week) { week.GoToEnd(); });

    actnOverlayDay = new QAction(QStringLiteral("Show Day Interpretation"), this);
    actnOverlayDay->setCheckable(true);
    // Listens to toggled, not triggered, so a change made through the panel's check box or by code
    // runs setOverlayUtilities too.
    connect(actnOverlayDay, &QAction::toggled, this,
            [this](bool on) { Run(QStringLiteral("day interpretation"), [&] { setOverlayUtilities(on); }); });
    actnTogglePanel = new QAction(QStringLiteral("Show Patient && Interpretation"), this);
    actnTogglePanel->setCheckable(true);
    // Checked before the connection below is made. Otherwise TogglePanel would run now and lay out
    // a grid and a panel that BuildWindow has yet to create.
    actnTogglePanel->setChecked(true);
    connect(actnTogglePanel, &QAction::toggled, this, [this](bool on) { TogglePanel(on); });
    addAction(actnTogglePanel);

    pmAll = new QMenu(this);
    pmAll->addActions(
        {actnGoToStart, actnBackWeek, actnBackDay, actnForwardDay, actnForwardWeek, actnGoToEnd});
    pmAll->addSeparator();
    pmAll->addAction(actnOverlayDay);
    // Both menus are created empty, so that the panel's drop-down buttons can be given them;
    // CreateImportActions fills the second.
    pmAdditional = new QMenu(this);
    pmImportReadings = new QMenu(this);
}

// The window's parts

void TfMDE::BuildWindow()
{
    // The grid, the blows box and the navigation panel are siblings in this widget with no layout
    // between them; LayOutContent places them by hand, which lets the panel lie over the grid. The
    // actions and menus must exist before this runs, because the panel is built from them.
    FContent = new QWidget;
    FContent->setObjectName(QStringLiteral("content"));
    pnlMain = new TMDEGrid(FWeek, FContent);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->OnHint = [this](const QPoint &point) { return HintAt(point); };
    connect(pnlMain, &TMDEGrid::cellPressed, this, &TfMDE::CellPressed);
    connect(pnlMain, &TMDEGrid::picturePressed, this, &TfMDE::PicturePressed);
    connect(pnlMain, &TMDEGrid::pointerDragged, this, &TfMDE::DragSelection);
    connect(pnlMain, &TMDEGrid::pointerReleased, this, &TfMDE::EndMouseSelection);
    FSelectionTimer = new QTimer(this);
    FSelectionTimer->setSingleShot(true);
    connect(FSelectionTimer, &QTimer::timeout, this, &TfMDE::AutoScrollSelection);
    // The scroll area answers its viewport's context-menu events, giving viewport positions; the cell
    // being edited offers the grid's menu too, not the text field's.
    pnlMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmAll->popup(pnlMain->viewport()->mapToGlobal(at)); });
    pnlMain->Editor()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlMain->Editor(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmAll->popup(pnlMain->Editor()->mapToGlobal(at)); });
    // Typing back the text the cell was entered with (Ctrl+Z, or the same digits again) is no change.
    connect(pnlMain->Editor(), &QLineEdit::textEdited, this,
            [this](const QString &text) { SetEditModified(text.trimmed() != FEnteredText); });
    // Scrolling in either direction puts a peeking panel away. PeekPanel ignores the call while
    // the panel is switched on for good.
    for (QScrollBar *bar : {pnlMain->horizontalScrollBar(), pnlMain->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { PeekPanel(false); });

    sbBlowGraphs = new QScrollArea(FContent);
    sbBlowGraphs->setObjectName(QStringLiteral("sbBlowGraphs"));
    sbBlowGraphs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbBlowGraphs->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pBlowGraphs = new TJarnPanel;
    pBlowGraphs->OnPaint = [this](QPainter &painter) { PaintBlows(painter); };
    sbBlowGraphs->setWidget(pBlowGraphs);
    sbBlowGraphs->hide();
    // The graph and four margins make 210 + 4 * 10 = 250 pixels, to which the vertical bar and
    // both frame edges are added. The bar is counted although it shows only as needed, so the box
    // keeps one width whether or not the page has to scroll.
    FBlowsBoxWidth = BlowGraphSize + 4 * BlowPageMargin +
                     sbBlowGraphs->verticalScrollBar()->sizeHint().width() + 2 * sbBlowGraphs->frameWidth();

    BuildNavigationPanel();
    // A first measure, taken while every part of the panel is counted; showEvent measures again
    // after hiding two of them.
    FNavigationDesignHeight = pnlNavigation->sizeHint().height();
    setWidget(FContent);
    pnlMain->Editor()->installEventFilter(this);
    // Installed last, because eventFilter uses the grid, its editor and the panel. The viewports
    // are watched rather than their scroll areas since they are what receives the mouse. Without
    // tracking, moves would arrive only while a button is held, and the hidden panel could not
    // appear on a mere approach.
    for (QWidget *watched : {FContent, pnlMain->viewport(), sbBlowGraphs->viewport(), pnlNavigation}) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }
}

void TfMDE::BuildNavigationPanel()
{
    pnlNavigation = new QWidget(FContent);
    pnlNavigation->setObjectName(QStringLiteral("pnlNavigation"));
    // While peeking, the panel covers the foot of the grid, which would show through an unfilled
    // background.
    pnlNavigation->setAutoFillBackground(true);

    ToolButton1 = DropDownButton(QStringLiteral("Import Readings"), pmImportReadings);
    bhelp = new QToolButton;
    bhelp->setText(QStringLiteral("?"));
    bhelp->setToolTip(QStringLiteral("Help"));
    connect(bhelp, &QToolButton::clicked, this, [this] { HelpClick(); });

    mWorkExposure = new TJarnMemo;
    mWorkExposure->setReadOnly(true);
    mWorkExposure->setAllowFocus(false);
    mWorkExposure->setPlainText(QStringLiteral("Normal Exposure"));
    mWorkExposure->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mWorkExposure->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mWorkExposure->setFixedSize(
        mWorkExposure->fontMetrics().horizontalAdvance(QStringLiteral("Normal Exposure")) + 24,
        2 * mWorkExposure->fontMetrics().lineSpacing() + 10);
    mWorkExposure->setToolTip(QStringLiteral("Work exposure of the shift"));
    sbWEUP = ArrowButton(Qt::UpArrow, QStringLiteral("Next work exposure"));
    sbWEDOWN = ArrowButton(Qt::DownArrow, QStringLiteral("Previous work exposure"));
    connect(sbWEUP, &QToolButton::clicked, this,
            [this] { Run(QStringLiteral("exposure"), [this] { NextExposure(); }); });
    connect(sbWEDOWN, &QToolButton::clicked, this,
            [this] { Run(QStringLiteral("exposure"), [this] { PreviousExposure(); }); });

    lreading = new QLabel(QStringLiteral("Reading"));
    lblReadingTime = new QLabel;
    lblEvent = new QLabel(QStringLiteral("Event"));
    lblEventTime = new QLabel;
    // Wide enough for any time, so the arrows beside the labels do not shift when a cell without
    // items empties the text.
    for (QLabel *time : {lblReadingTime, lblEventTime})
        time->setMinimumWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 4);
    sbrtup = ArrowButton(Qt::UpArrow, QStringLiteral("Next reading in this hour"));
    sbrtdown = ArrowButton(Qt::DownArrow, QStringLiteral("Previous reading in this hour"));
    sbetup = ArrowButton(Qt::UpArrow, QStringLiteral("Previous event in this hour"));
    sbetdown = ArrowButton(Qt::DownArrow, QStringLiteral("Next event in this hour"));
    connect(sbrtup, &QToolButton::clicked, this, [this] { StepReadingTime(1); });
    connect(sbrtdown, &QToolButton::clicked, this, [this] { StepReadingTime(-1); });
    // Up goes back through the events but forward through the readings, as the hints of the
    // buttons say.
    connect(sbetup, &QToolButton::clicked, this, [this] { StepEventTime(-1); });
    connect(sbetdown, &QToolButton::clicked, this, [this] { StepEventTime(1); });

    cbDayInterp = new QCheckBox(actnOverlayDay->text());
    connect(cbDayInterp, &QCheckBox::toggled, actnOverlayDay, &QAction::setChecked);
    // The box and the action follow each other. A click on the box sets the action, whose toggled
    // signal comes back here; a change that starts at the action only ticks the box. The blocker
    // keeps the box from reporting that tick to the action again.
    connect(actnOverlayDay, &QAction::toggled, cbDayInterp, [this](bool on) {
        const QSignalBlocker blocker(cbDayInterp);
        cbDayInterp->setChecked(on);
    });
    // The changed signal also covers enabling, which toggled does not report, so the box is greyed
    // together with the action.
    connect(actnOverlayDay, &QAction::changed, cbDayInterp,
            [this] { cbDayInterp->setEnabled(actnOverlayDay->isEnabled()); });

    ActionToolBar1 = new QToolBar;
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setIconSize(QSize(MDEPictureSize, MDEPictureSize));
    ActionToolBar1->addActions(
        {actnGoToStart, actnBackWeek, actnBackDay, actnForwardDay, actnForwardWeek, actnGoToEnd});
    tbAdditional = DropDownButton(QStringLiteral("Additional"), pmAdditional);

    chkx10 = new QCheckBox(QStringLiteral("x 10"));
    chkx10->setChecked(true);
    chkx10->setToolTip(QStringLiteral("Multiply low flow readings by 10 as they are typed"));
    rblt60 = new QRadioButton(QStringLiteral("< 60"));
    rblt90 = new QRadioButton(QStringLiteral("< 90"));
    // No button group is needed: once the layouts have made both radio buttons children of the
    // panel, Qt lets only one of them be checked.
    rblt90->setChecked(true);
    lblYear = new QLabel;
    QFont bold = lblYear->font();
    bold.setBold(true);
    lblYear->setFont(bold);
    lblEditing = new QLabel;
    sbReadOnly = new QToolButton;
    sbReadOnly->setText(QStringLiteral("Allow / Disallow editing"));
    sbReadOnly->setCheckable(true);
    // Uses clicked, which setChecked does not emit, so code can set the button's state without
    // starting or stopping the editing. The choice rests on FEditing, not on whether the button is
    // down; any state but tsYes starts editing.
    connect(sbReadOnly, &QToolButton::clicked, this, [this] {
        Run(QStringLiteral("editing"), [this] {
            if (FEditing == tsYes)
                StopEditing();
            else
                StartEditing();
        });
    });

    auto *exposure = new QVBoxLayout;
    exposure->setSpacing(0);
    exposure->addWidget(sbWEUP);
    exposure->addWidget(sbWEDOWN);
    exposure->addStretch();
    auto *times = new QGridLayout;
    times->setHorizontalSpacing(4);
    times->setVerticalSpacing(2);
    times->addWidget(lreading, 0, 0);
    times->addWidget(lblReadingTime, 0, 1);
    times->addWidget(sbrtup, 0, 2);
    times->addWidget(sbrtdown, 0, 3);
    times->addWidget(lblEvent, 1, 0);
    times->addWidget(lblEventTime, 1, 1);
    times->addWidget(sbetup, 1, 2);
    times->addWidget(sbetdown, 1, 3);

    auto *top = new QHBoxLayout;
    top->addWidget(ToolButton1);
    top->addWidget(bhelp);
    top->addSpacing(8);
    top->addWidget(ActionToolBar1);
    top->addWidget(tbAdditional);
    top->addSpacing(8);
    top->addWidget(cbDayInterp);
    top->addStretch();
    top->addWidget(lblYear);
    top->addSpacing(6);
    top->addWidget(lblEditing);
    top->addWidget(sbReadOnly);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(mWorkExposure);
    bottom->addLayout(exposure);
    bottom->addSpacing(10);
    bottom->addLayout(times);
    bottom->addSpacing(10);
    bottom->addStretch();
    bottom->addWidget(chkx10);
    bottom->addWidget(rblt60);
    bottom->addWidget(rblt90);
    // The widgets above were made without a parent. Adding the two rows to this layout makes the
    // panel the parent of everything in them, and so the owner that deletes them.
    auto *panel = new QVBoxLayout(pnlNavigation);
    panel->setContentsMargins(5, 4, 5, 4);
    panel->setSpacing(4);
    panel->addLayout(top);
    panel->addLayout(bottom);
}

// Sizes

int TfMDE::GridWidth() const
{
    // The wider of the panel and the grid, so neither is cut off: a panel of 700 pixels over a
    // grid of 640 gives 700. The blows box starts at this position.
    return std::max(pnlNavigation->sizeHint().width(), pnlMain->ContentSize().width());
}

// Asks isHidden, not isVisible: a panel that was not hidden on purpose counts even when the window
// around it is not on the screen.
int TfMDE::NavigationHeight() const
{
    return pnlNavigation->isHidden() ? 0 : pnlNavigation->height();
}

bool TfMDE::BlowsShowing() const
{
    return !sbBlowGraphs->isHidden();
}

// Looks at the whole timeline rather than the chosen cell, so the window does not change its width
// as the user moves between cells. The report is created at the first show, so the answer is false
// until then.
bool TfMDE::AnyBlowData() const
{
    return FReadingReport && RecordL() && RecordL()->Timeline()->anyBlowData();
}

// Places the three parts from the current size of FContent and the state of the panel. With a
// height of 600 and a panel of 80, a panel switched on leaves the grid 520 pixels. A peeking panel
// takes nothing from the grid, which keeps 600 and is covered from 520 down.
void TfMDE::LayOutContent()
{
    const int width = FContent->width();
    const int height = FContent->height();
    const int gridWidth = GridWidth();
    const bool panelOn = actnTogglePanel->isChecked();
    const int panelHeight = panelOn ? FNavigationDesignHeight : 0;
    pnlMain->setGeometry(0, 0, std::min(width, gridWidth), std::max(0, height - panelHeight));
    if (panelOn || FPanelPeeking) {
        // Peeking, the panel lies over the grid's foot.
        pnlNavigation->setGeometry(0, height - FNavigationDesignHeight, gridWidth, FNavigationDesignHeight);
        pnlNavigation->show();
        pnlNavigation->raise();
    } else {
        pnlNavigation->hide();
    }
    // Placed even while hidden, so ShowCellBlows has only to show it and can measure the page
    // against its viewport.
    sbBlowGraphs->setGeometry(gridWidth, BlowPageMargin, FBlowsBoxWidth,
                              std::max(0, height - 2 * BlowPageMargin));
}

// Fits the window's width to what it shows, and its height too when asked; otherwise the present
// height is kept. The space for the blows box is added only if the record has blow data. A
// minimised or maximised window is left alone.
void TfMDE::SizeToContent(bool height)
{
    if (FSizing || isMinimized() || isMaximized())
        return;
    const int gridWidth = GridWidth();
    const int width = AnyBlowData() ? gridWidth + FBlowsBoxWidth + BlowPageMargin : gridWidth;
    const int contentHeight =
        height ? pnlMain->ContentSize().height() + NavigationHeight() : FContent->height();
    // The frame and the title bar are the sub-window's contents margins.
    const QMargins frame = contentsMargins();
    // The resize below calls resizeEvent, which would compare widths and ask for another sizing;
    // the flag makes it return instead.
    FSizing = true;
    resize(width + frame.left() + frame.right(), contentHeight + frame.top() + frame.bottom());
    FSizing = false;
    // Called outright because a resize to the size the window already has sends no event, while
    // the panel may still have changed.
    LayOutContent();
}

// Does its work at the first show only, since showing the window again would otherwise undo the
// size the user gave it. The order counts: the report must exist before SizeToContent asks for
// blow data and before ShowCell fills it.
void TfMDE::showEvent(QShowEvent *event)
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    FReadingReport = CreateReadingBlowsReport(BlowGraphSize, BlowGraphSize);
    sbReadOnly->hide();
    lblEditing->hide();
    // Hidden widgets drop out of the layout, so the height is taken again now. The panel gets it
    // at once because SizeToContent reads the panel's actual height through NavigationHeight.
    FNavigationDesignHeight = pnlNavigation->sizeHint().height();
    pnlNavigation->resize(pnlNavigation->width(), FNavigationDesignHeight);
    pnlNavigation->show();
    SizeToContent(true);
    ShowCell(FCurrentCell);
}

void TfMDE::resizeEvent(QResizeEvent *event)
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::resizeEvent(event);
    if (FSizing || !FShown || !RecordL() || isMinimized() || isMaximized())
        return;
    // The window is as wide as what it shows; the height is the user's.
    const int wanted = AnyBlowData() ? GridWidth() + FBlowsBoxWidth + BlowPageMargin : GridWidth();
    // Put off until the event loop runs again, so the window is not resized from inside its own
    // resize event. It settles after one round, because the content then has the wanted width. The
    // timer is tied to the window and dies with it.
    if (FContent->width() != wanted)
        QTimer::singleShot(0, this, [this] { SizeToContent(false); });
}

void TfMDE::MaximiseUsableArea(bool maximise)
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::MaximiseUsableArea(maximise);
    // Goes through the action, so its check mark stays right and its toggled signal does the new
    // layout. Nothing happens if the panel is already in that state.
    actnTogglePanel->setChecked(!maximise);
}

// The navigation panel

void TfMDE::TogglePanel(bool)
{
    // The new state needs no parameter, as LayOutContent reads it from the action. Peeking must be
    // cleared first, or a panel just switched off would stay up as a peeking one.
    FPanelPeeking = false;
    LayOutContent();
}

void TfMDE::PeekPanel(bool show)
{
    // Called on every mouse move while the panel is switched off, so an unchanged state returns
    // before any layout is done.
    if (show == FPanelPeeking || actnTogglePanel->isChecked())
        return;
    FPanelPeeking = show;
    LayOutContent();
}

// Handles the editor's keys, focus and mouse, the resizing of the content, and the pointer's
// approach to the bottom edge. Returning true keeps an event from its widget, which happens only
// for keys; all else goes on to the inherited filter.
bool TfMDE::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlMain->Editor() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The cell's text editing claims keys that the window's and the main window's actions need.
        if (event->type() == QEvent::ShortcutOverride && IsWindowShortcut(key)) {
            // Qt tries a key as a shortcut if nobody accepts this event. Returning true keeps the
            // text field from seeing it and accepting it as its own.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && EditorKeyPress(key))
            return true;
    }
    // The cell being edited takes the focus back (from a button of the panel, a dialog, another window):
    // a text not typed in is wholly selected again, as entering the cell left it, so that the first digit
    // still replaces the reading.
    if (watched == pnlMain->Editor() && event->type() == QEvent::FocusIn && FCellFocused && !FEditModified)
        pnlMain->Editor()->selectAll();
    // A selection may begin in the cell being edited; the cell keeps its own text selection as well.
    if (watched == pnlMain->Editor() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A move event names no single button, so the drag tests the set of buttons held. The
        // editor reports positions in its own coordinates, and they are mapped to the viewport's,
        // which the grid's own drag signal uses as well.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            StartMouseSelection(FCurrentCell);
        else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            DragSelection(pnlMain->Editor()->mapTo(pnlMain->viewport(), mouse->position().toPoint()));
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            EndMouseSelection();
    }
    if (watched == FContent && event->type() == QEvent::Resize)
        LayOutContent();
    if (event->type() == QEvent::MouseMove && !actnTogglePanel->isChecked()) {
        const auto *move = static_cast<QMouseEvent *>(event);
        const QPoint at = static_cast<QWidget *>(watched)->mapTo(FContent, move->position().toPoint());
        // The strip that opens the panel is narrower than the area that keeps it open. In a
        // content 600 high the panel comes up from y = 590, and then stays while the pointer is
        // anywhere over it, so its buttons can be reached.
        const bool nearBottom = at.y() >= FContent->height() - PanelPeekDistance;
        PeekPanel(nearBottom || (FPanelPeeking && pnlNavigation->geometry().contains(at)));
    }
    return TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::eventFilter(watched, event);
}

// The chosen cell: its blows and its times

void TfMDE::ShowCell(const TMDECellPlace &cell)
{
    // The indexes go back to 0 before the times are shown, since the new cell may hold fewer items
    // than the old index allows.
    FCurrentCell = cell;
    FCurrentHourReadingIndex = 0;
    FCurrentHourEventIndex = 0;
    ShowCellBlows(cell);
    ShowCellTimes(cell);
}

void TfMDE::ShowCellBlows(const TMDECellPlace &cell)
{
    if (!FReadingReport) {
        sbBlowGraphs->hide();
        return;
    }
    // The report is built anew for each cell: cleared, filled with every reading that has blows,
    // then drawn, and only then asked for its page size.
    FReadingReport->clearReport();
    bool any = false;
    if (ItemsUsable())
        for (const TSpirometryItemReadOnly *item : FWeek.CellReadings(cell.Row, cell.Column)) {
            // An interpreted reading keeps its blows in the reading it wraps, so that one is
            // fetched; it may be null, which the test below allows for.
            const TSpirometryReadingReadOnly *reading = item->ItemType() == oeInterpretedReading
                                                            ? item->AsInterpretedReading()->SolarReading()
                                                            : item->AsReading();
            if (reading && reading->Blows()->Count() > 0) {
                FReadingReport->addBlows(*reading);
                any = true;
            }
        }
    if (any) {
        FReadingReport->Draw(logicalDpiY());
        const QSize page = FReadingReport->FirstPageSize();
        // A margin on each side of the page, matching the offset at which PaintBlows draws it.
        pBlowGraphs->resize(page + QSize(2 * BlowPageMargin, 2 * BlowPageMargin));
        sbBlowGraphs->setHorizontalScrollBarPolicy(pBlowGraphs->width() > sbBlowGraphs->viewport()->width()
                                                       ? Qt::ScrollBarAsNeeded
                                                       : Qt::ScrollBarAlwaysOff);
        sbBlowGraphs->show();
    } else {
        sbBlowGraphs->hide();
    }
    // Two cells can give pages of equal size, in which case the resize alone would not bring a
    // repaint.
    pBlowGraphs->update();
}

void TfMDE::PaintBlows(QPainter &painter)
{
    painter.fillRect(pBlowGraphs->rect(), pBlowGraphs->palette().color(QPalette::Base));
    if (FReadingReport)
        FReadingReport->PaintFirstPage(painter, QPoint(BlowPageMargin, BlowPageMargin));
}

void TfMDE::ShowCellTimes(const TMDECellPlace &cell)
{
    // Serves readings and events alike. An empty list clears the label and never reaches the
    // index. Otherwise the index must lie within the list, which ShowCell ensures by resetting it
    // and the step methods by wrapping it.
    const auto show = [](const std::vector<const TSpirometryItemReadOnly *> &items, int index, QLabel *label,
                         QToolButton *up, QToolButton *down) {
        label->setText(items.empty() ? QString()
                                     : FormatDateTime(QStringLiteral("hh:nn"), items.at(index)->DateTime()));
        up->setEnabled(items.size() > 1);
        down->setEnabled(items.size() > 1);
    };
    // When the items cannot be used the week is not asked for them; empty lists stand in, which
    // clears both times and disables the four arrows.
    const bool usable = ItemsUsable();
    show(usable ? FWeek.CellReadings(cell.Row, cell.Column) : std::vector<const TSpirometryItemReadOnly *>(),
         FCurrentHourReadingIndex, lblReadingTime, sbrtup, sbrtdown);
    show(usable ? FWeek.CellEvents(cell.Row, cell.Column) : std::vector<const TSpirometryItemReadOnly *>(),
         FCurrentHourEventIndex, lblEventTime, sbetup, sbetdown);
}

void TfMDE::StepReadingTime(int step)
{
    if (!ItemsUsable())
        return;
    const int count = static_cast<int>(FWeek.CellReadings(FCurrentCell.Row, FCurrentCell.Column).size());
    if (count == 0)
        return;
    // Wraps round at both ends. With three readings, a step of -1 from index 0 gives (0 - 1 + 3) %
    // 3 = 2, and a step of 1 from index 2 gives 0. The count is added because the remainder of a
    // negative number is negative in C++.
    FCurrentHourReadingIndex = (FCurrentHourReadingIndex + step + count) % count;
    ShowCellTimes(FCurrentCell);
}

void TfMDE::StepEventTime(int step)
{
    if (!ItemsUsable())
        return;
    const int count = static_cast<int>(FWeek.CellEvents(FCurrentCell.Row, FCurrentCell.Column).size());
    if (count == 0)
        return;
    FCurrentHourEventIndex = (FCurrentHourEventIndex + step + count) % count;
    // Only the times are shown again; the blows box does not depend on which item of the hour is
    // chosen.
    ShowCellTimes(FCurrentCell);
}
