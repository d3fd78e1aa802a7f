#pragma once
// The data sheet: the record window in which a record's readings and day events are seen, and typed, as
// a week-by-hour grid. Seven day columns of twenty-four hour rows, each cell holding the reading taken in
// that hour with the picture of the event beside it, the strips that mark the exact times, the blows of
// the chosen cell's readings in a box at the right, and a navigation panel below.
//
// The window keeps interpretation settings of its own, starting on the record's solar settings: only
// with those is the list it shows the record's timeline item for item, so only then may it edit the
// record, addressing the timeline by the positions its cells hold. With the day or 2-5-2 interpretation
// switched on the cells show each pseudo-day's items in order instead, read only.
//
// The grid, its cells and its strips are made once; moving through the record fills one week again and
// never recalculates. The week refers to the items of the window's calculation: a change to the record
// makes those unusable at once (hints, times and blows then show nothing) until the recalculation that
// follows in the next turn of the event loop fills the week again.

#include "foundation/jarntypes.h"
#include "shell/ui/standardedit.h"
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"
#include "shell/umde_editing.h"
#include "shell/umde_week.h"

#include <QPrinter>

#include <memory>
#include <optional>
#include <utility>

class IReadingBlowsReport;
class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QRadioButton;
class QScrollArea;
class QToolBar;
class QTimer;
class QToolButton;
class TJarnMemo;
class TJarnPanel;
class TMDEGrid;
class TPagePrinter;
class TRecordBridge;
class TSpirometryList;

class TfMDE : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI, public IStandardEditTarget
{
    Q_OBJECT

public:
    explicit TfMDE(QWidget *parent = nullptr);
    ~TfMDE() override;

    // Shows the week of the date-time's day first (within the record while read only).
    void ScrollTo(TDateTime when);
    // True leaves editing, false enters it (with a message when the record or the settings forbid it).
    void setReadOnly(bool readOnly);
    T3S Editing() const { return FEditing; }
    void StartEditing();
    void StopEditing();

    // Takes the value typed into the focused cell into the record, when it changed.
    bool CommitPendingEdit() override;
    const TSpirometryRecordContainer *PendingEditRecord() const override;
    void CommitPendingCell();
    void CommitCell(int row, int column);
    // The focused cell (the one being edited); false when none has the focus.
    bool FocusedCell(TMDECellPlace &cell) const;
    // 0 when no cell has the focus.
    TDateTime FocusedCellDateTime() const;
    // While editing, moves the editor to the cell and gives it the focus.
    void FocusCell(int row, int column);
    // Shows the week of the date-time and focuses its cell.
    void GoToDateTime(TDateTime dt);

    const TMDEWeek &Week() const { return FWeek; }
    TMDEDisplayMode DisplayMode() const { return FWeek.DisplayMode(); }
    TDateTime FirstDayDate() const { return FWeek.FirstDayDate(); }
    bool SolarInterpretation() const { return FSolarInterpretation; }
    // The user asked for the colours of the day interpretation; they show only while read only, on the
    // solar settings and a record whose events are in order.
    bool OverlayUtilities() const { return FOverlayUtilities; }
    void setOverlayUtilities(bool value);
    bool ShowingOverlayUtilities() const { return FShowOverlayUtilities; }

    // The cell whose times and blows show below and beside the grid.
    TMDECellPlace CurrentCell() const { return FCurrentCell; }
    // The grid's width: the window's client width without blows.
    int GridWidth() const;
    // The blows box shows; false also when no blows report is registered.
    bool BlowsShowing() const;
    // The navigation panel's height now, and its height when shown.
    int NavigationHeight() const;
    int NavigationDesignHeight() const { return FNavigationDesignHeight; }

    // Printing the paper data sheet of the record, and its preview, on the window's printer.
    QPrinter &Printer() { return FPrinter; }
    void DoPrint() override;
    void DoPrintPreview() override;
    void DoCustomPrint(TPagePrinter &printer);

    // "Data Sheet" and the record's patient and dates, whatever the title says of a read-only record.
    QString PrintTitle() const override;
    void MaximiseUsableArea(bool maximise) override;
    bool HighlightInterpretation() const override;
    // "Current Day (...)" while a cell is edited, "Current Week (...)", then the whole record.
    void SuggestDateRanges(TJarnDateRangeList &ranges) const override;
    bool AllowUserChangeOfInterpretation() const override;

    // Parts of the window, by the names the system gives them.
    TMDEGrid *pnlMain;
    QScrollArea *sbBlowGraphs;
    TJarnPanel *pBlowGraphs;
    QWidget *pnlNavigation;
    QToolButton *ToolButton1;
    QToolButton *bhelp;
    TJarnMemo *mWorkExposure;
    QToolButton *sbWEUP;
    QToolButton *sbWEDOWN;
    QLabel *lreading;
    QLabel *lblReadingTime;
    QToolButton *sbrtup;
    QToolButton *sbrtdown;
    QLabel *lblEvent;
    QLabel *lblEventTime;
    QToolButton *sbetup;
    QToolButton *sbetdown;
    QCheckBox *cbDayInterp;
    QToolBar *ActionToolBar1;
    QToolButton *tbAdditional;
    QCheckBox *chkx10;
    QRadioButton *rblt60;
    QRadioButton *rblt90;
    QLabel *lblYear;
    QLabel *lblEditing;
    QToolButton *sbReadOnly;
    QMenu *pmAll;
    QMenu *pmAdditional;
    QMenu *pmImportReadings;

    // The navigation: "Go to start" (Ctrl+H), "Go back a week", "Go back a day" (Ctrl+J), "Go forward a
    // day" (Ctrl+K), "Go forward a week", "Go to end" (Ctrl+L).
    QAction *actnGoToStart;
    QAction *actnBackWeek;
    QAction *actnBackDay;
    QAction *actnForwardDay;
    QAction *actnForwardWeek;
    QAction *actnGoToEnd;
    QAction *actnOverlayDay;
    QAction *actnTogglePanel;
    // The editing actions of the menus.
    QAction *actnInsHour;
    QAction *actnDelHour;
    QAction *actnInsDay;
    QAction *actnDelDay;
    QAction *actnInsyear;
    QAction *actnDelYear;
    QAction *actnSetStartDate;
    QAction *actnDistributeEvents;
    QAction *actnTidyEvents;
    QAction *actnNextInvalidEvent;
    QAction *actnDiscontinuity;
    QAction *actnNextExtremeValue;
    QAction *actnReadingComment;

    // Steps the cell's day event: the events that may follow the day's last one, then none.
    void CycleCellEvent(int row, int column);
    // A mark of a day strip dropped at a new date-time: its item moves there, unless the move is refused.
    void MarkDropped(TDateTime dt, TObject *item);
    // The selected time range; both 0 without one.
    TDateTime SelStartDT() const { return FSelStartDT; }
    TDateTime SelEndDT() const { return FSelEndDT; }
    bool HasSelection() const { return FHasSelection; }
    void ClearSelection();

    // Cut, copy, paste and delete over the selection and at the focused cell, through the main window's
    // edit actions. The sheet decides first: what it declines goes to the focused control's own text.
    bool EditCommandEnabled(TStandardEdit command) const;
    // False when the sheet declines the command; a cancelled dialog or a clipboard failure is handled.
    bool ExecuteEditCommand(TStandardEdit command);
    bool StandardEditEnabled(TStandardEdit edit) const override;
    void StandardEdit(TStandardEdit edit) override;
    // The meter imports of "Import Readings".
    QAction *actnImportEMW1;
    QAction *actnImportMWD;
    QAction *actnImportAsma1;
    QAction *actnImportSmartRaveVuri;
    // "From PEF Logger": on no menu or button.
    QAction *actnImportMobilePhone;

protected:
    // Binding: the record's solar settings, its timeline, its first day, editing undecided.
    void RequestShowMessage() override;
    void Recalculate() override;
    // The week's items and the outlying readings: the sheet shows no score.
    TCalculationExtent CalculationExtent() const override;
    void RecordChangedRecheck() override;

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Typing that reaches no cell of a read-only record hears why.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateEditingActions();
    void CreateImportActions();
    void UpdateImportActions();
    // Deletes the chosen kinds of the selection, and closes the gap when asked, in the open bracket.
    void RemoveSelection(bool events, bool readings, bool moveBack);
    void UpdateEditingActions();
    // The keys of the cell being edited; true when the window took the key.
    bool EditorKeyPress(QKeyEvent *key);
    // A shortcut of the window or the main window goes to its action, not to the cell's text.
    bool IsWindowShortcut(const QKeyEvent *key) const;
    void MoveFocus(const TMDEKeyMove &move);
    void ExtendSelection(TDateTime cellDateTime);
    // Selecting with the mouse: a press on a cell begins, dragging extends and, past the grid's left or
    // right edge, scrolls the view a day at a time; the release keeps a selection of two cells or more.
    bool MouseSelectionAllowed() const;
    void StartMouseSelection(const TMDECellPlace &cell);
    void DragSelection(const QPoint &viewportPoint);
    void ExtendMouseSelection();
    void AutoScrollSelection();
    void EndMouseSelection();
    // Editing may change the record now: positions are refreshed when the record changed since.
    bool ReadyToEdit();
    // The shown list is the record's timeline item for item, so that positions in it address the timeline.
    bool ListIsTimeline() const;
    void AtFocusedCell(void (TSpirometryList::*operation)(TDateTime));
    void InsertDiscontinuity();
    // Moves the record to start on a chosen day; an empty record's view goes there instead.
    void SetStartDate();
    void CommentOnReading();
    void GoToNextInvalidEvent();
    void GoToNextExtremeValue();
    void DistributeEvents();
    void TidyEvents();
    // The title says when the record is read only; the hint line says why and what to do, when asked.
    void ShowWhyReadOnly(bool inHintLine);
    // Puts the record's value of the cell back in the editor.
    void ShowRecordedValue(int row, int column);
    // Whether the cell's text differs from what it showed when entered; the main window hears of each
    // change, so that Save is offered exactly while something was typed.
    void SetEditModified(bool modified);
    // Escape in the cell: what was typed goes back to the text the cell was entered with; a cell not
    // typed in is left, as a click on the grid beside the cells leaves it.
    void EscapeInCell();
    void BuildWindow();
    void BuildNavigationPanel();
    // Runs a handler of the window's own: nothing it raises leaves the event loop.
    void Run(const QString &what, const std::function<void()> &work);

    // The week's items: the calculation's, or the record's timeline while there is none. False when they
    // cannot be read now (the record changed and has not been recalculated, or is inside a bracket).
    bool ItemsUsable() const;
    void TakeList();
    // After a change that moved the record's first day, a week that showed the record's days before and
    // shows none of them now (another save's copy of the record, read into the window, that starts
    // elsewhere) goes to the record's first week, as on opening.
    void FollowRecordDays();
    // Recalculates at once when the record changed since the week's items were taken.
    void RefreshItems();
    void RecordItemsChanging();

    void RedrawGrid();
    void FillStrips();
    void ColourCells();
    bool OverlayAvailable() const;
    const std::vector<TMDEDaySpan> &OverlayDays();
    void ShowWorkExposure();
    // The arrows beside the work exposure: the focused shift takes the next or the previous exposure.
    void NextExposure();
    void PreviousExposure();
    void ChangeWorkExposure(int index);
    void ApplyModeToControls();
    void UpdateNavigationActions();
    void Navigate(const std::function<void(TMDEWeek &)> &move);
    void ClampFirstDay();
    // Where the sheet of a record without readings opens: the day chosen for the record, else today.
    TDateTime EmptyRecordFirstDay() const;
    TDFReadingType WindowReadingType() const;

    void CellPressed(int row, int column, Qt::MouseButton button);
    void PicturePressed(int row, int column, Qt::MouseButton button);
    void EditorFocusLeft(QWidget *now);
    QString HintAt(const QPoint &contentPoint) const;

    // The blows box and the times of the current cell.
    void ShowCell(const TMDECellPlace &cell);
    void ShowCellBlows(const TMDECellPlace &cell);
    void ShowCellTimes(const TMDECellPlace &cell);
    void StepReadingTime(int step);
    void StepEventTime(int step);
    void PaintBlows(QPainter &painter);

    // Sizes and the navigation panel.
    void LayOutContent();
    bool AnyBlowData() const;
    void SizeToContent(bool height);
    void TogglePanel(bool on);
    void PeekPanel(bool show);

    TMDEWeek FWeek;
    // The first and last days of the last list with items the week took; none since binding.
    std::optional<std::pair<int, int>> FListDays;
    bool FItemsValid = false;
    TRecordBridge *FItemsBridge = nullptr;
    std::vector<TMDEDaySpan> FOverlayDays;
    bool FOverlayDaysValid = false;
    bool FSolarInterpretation = false;
    bool FOverlayUtilities = false;
    bool FShowOverlayUtilities = false;
    T3S FEditing = tsNotSure;
    bool FEditModified = false;
    // The text the focused cell showed when entered: left with that text, the cell changes nothing (a
    // reading put back as it was is never taken ten times).
    QString FEnteredText;
    TDateTime FSelStartDT = 0;
    TDateTime FSelEndDT = 0;
    TDateTime FSelPivotDT = 0;
    bool FKeyboardSelecting = false;
    bool FMouseSelecting = false;
    // The pointer's last place in the viewport, and how far it lies past the grid's left or right edge.
    QPoint FSelectionPointer;
    int FSelectionOverrun = 0;
    QTimer *FSelectionTimer = nullptr;
    bool FHasSelection = false;
    bool FValidEventOrder = true;
    TMDECellPlace FCurrentCell;
    bool FCellFocused = false;
    int FCurrentHourReadingIndex = 0;
    int FCurrentHourEventIndex = 0;
    std::unique_ptr<IReadingBlowsReport> FReadingReport;
    int FNavigationDesignHeight = 0;
    bool FPanelPeeking = false;
    int FBlowsBoxWidth = 0;
    bool FShown = false;
    bool FSizing = false;
    QWidget *FContent = nullptr;
    QPrinter FPrinter{QPrinter::HighResolution};
};
