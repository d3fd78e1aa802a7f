// The data sheet's editing: the keys of the cell being edited, the day events, the keyboard selection,
// dragging marks along the day strips, and the editing actions of its menus.

#include "shell/ui/umde.h"

#include "analysis/ucalcobjects.h"
#include "foundation/brackets.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "shell/ui/datetimeindicator.h"
#include "shell/ui/ufchoosedate.h"
#include "shell/ui/ufenterreadingcomments.h"
#include "shell/ui/umde_grid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Times are counted in days, so this is half an hour. The "go to next" searches start this far
// past the focused cell's time.
constexpr TDateTime HalfHour = 1.0 / 48;

// The events that divide a day. CycleCellEvent passes over other types, a discontinuity for one,
// when it looks back for the last of these.
bool IsDayBoundary(TelvoEventType type)
{
    return type == oeWakeUp || type == oeStartWork || type == oeEndWork || type == oeGoToBed;
}

// Deletes from the highest index down, because each deletion shifts the items after it: with {3,
// 5}, deleting 3 first would turn the old 5 into 4. The indexes must therefore be in ascending
// order.
void DeleteFromLast(TSpirometryList &items, const std::vector<int> &indexes)
{
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index)
        items.Delete(*index);
}

const QString BeforeNineteenHundred = QStringLiteral("Dates before 1900 are not allowed.");

} // namespace

// Actions

void TfMDE::CreateEditingActions()
{
    // Gives each editing action the same frame: its work goes through Run under the action's
    // caption, and the text still pending in a cell is committed first, so that the work finds the
    // record with that text in it.
    const auto make = [this](const QString &caption, const QString &hint, std::function<void()> work) {
        auto *action = new QAction(caption, this);
        action->setStatusTip(hint);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        // The connection outlives this call, so it keeps its own copies of the caption and the
        // work.
        connect(action, &QAction::triggered, this, [this, caption, work] {
            Run(caption, [&] {
                CommitPendingCell();
                work();
            });
        });
        return action;
    };
    // Wraps a timeline method that takes a time. The cell is looked up when the action is
    // triggered, not when it is made.
    const auto at = [this](void (TSpirometryList::*operation)(TDateTime)) {
        return [this, operation] { AtFocusedCell(operation); };
    };
    actnInsHour = make(QStringLiteral("Insert Hour"), QString(), at(&TSpirometryList::InsertHour));
    actnDelHour = make(QStringLiteral("Delete Hour"), QString(), at(&TSpirometryList::DeleteHour));
    actnInsDay = make(QStringLiteral("Insert Day"), QStringLiteral("Insert a blafnk day"),
                      at(&TSpirometryList::InsertDay));
    actnDelDay = make(QStringLiteral("Delete Day"), QStringLiteral("Remove current day from the record"),
                      at(&TSpirometryList::DeleteDay));
    actnInsyear = make(QStringLiteral("Insert Year"), QStringLiteral("Insert a blank year"),
                       at(&TSpirometryList::InsertYear));
    actnDelYear = make(QStringLiteral("Delete Year"), QStringLiteral("Delete current year"),
                       at(&TSpirometryList::DeleteYear));
    actnSetStartDate = make(QStringLiteral("Move / Set &Start Date"), QString(), [this] { SetStartDate(); });
    actnDistributeEvents =
        make(QStringLiteral("Distribute Overlapped Readings / Events"),
             QStringLiteral("Space readings and events so that they can be seen properly on the data sheet"),
             [this] { DistributeEvents(); });
    actnTidyEvents = make(QStringLiteral("Correct events at Start / End"),
                          QStringLiteral("Add W/S to start of record and E/B to end of record as required"),
                          [this] { TidyEvents(); });
    actnNextInvalidEvent = make(QStringLiteral("Go To Next Invalid Event"),
                                QStringLiteral("Move to the next invalid event to make corrections"),
                                [this] { GoToNextInvalidEvent(); });
    actnDiscontinuity =
        make(QStringLiteral("Insert Discontinuity"), QString(), [this] { InsertDiscontinuity(); });
    actnNextExtremeValue = make(QStringLiteral("Go To Next Blow Outside Confidence Interval"), QString(),
                                [this] { GoToNextExtremeValue(); });
    actnReadingComment =
        make(QStringLiteral("Exclude / Comment on Blow"), QString(), [this] { CommentOnReading(); });
    // The year actions are put into neither menu below; as actions of the widget itself they can
    // still be reached by a shortcut, if they are given one.
    for (QAction *action : {actnInsyear, actnDelYear})
        addAction(action);

    pmAdditional->addActions({actnNextInvalidEvent, actnTidyEvents, actnDistributeEvents, actnDiscontinuity,
                              actnNextExtremeValue, actnReadingComment});
    pmAdditional->addSeparator();
    pmAdditional->addActions({actnInsDay, actnInsHour, actnDelHour, actnDelDay, actnSetStartDate});
    pmAll->addActions({actnNextInvalidEvent, actnDistributeEvents, actnTidyEvents, actnDiscontinuity,
                       actnNextExtremeValue, actnReadingComment});
    pmAll->addSeparator();
    pmAll->addActions({actnSetStartDate, actnInsHour, actnInsDay, actnDelHour, actnDelDay});
    // The states are worked out again whenever a menu is about to open, so that they fit the cell
    // and the record of that moment.
    for (QMenu *menu : {pmAdditional, pmAll})
        connect(menu, &QMenu::aboutToShow, this, &TfMDE::UpdateEditingActions);
}

void TfMDE::UpdateEditingActions()
{
    const bool editing = FEditing == tsYes && RecordL() != nullptr;
    for (QAction *action : {actnSetStartDate, actnDistributeEvents})
        action->setEnabled(editing);
    // Without a cell being edited there is no place to act at: never the record's start unasked.
    for (QAction *action : {actnInsHour, actnDelHour, actnInsDay, actnDelDay, actnInsyear, actnDelYear})
        action->setEnabled(editing && FCellFocused);
    // Both actions deal with events out of order, so there is nothing for them to do while the
    // order is valid.
    actnTidyEvents->setEnabled(editing && !FValidEventOrder);
    actnNextInvalidEvent->setEnabled(editing && !FValidEventOrder);
    // Also disabled in the week's first cell, row 0 of column 0, whatever date it shows.
    actnDiscontinuity->setEnabled(editing && FCellFocused && !(FCurrentCell == TMDECellPlace{0, 0}));
    const TCalculateTelvo2bScore *data = editing ? Data() : nullptr;
    actnNextExtremeValue->setEnabled(data && data->ExtremeValues() && data->ExtremeValues()->Count() > 0);
    TMDECellPlace cell;
    // The order of the tests matters: FocusedCell fills in the cell, and its readings are looked
    // at only once the items are known to be usable.
    actnReadingComment->setEnabled(editing && FocusedCell(cell) && ItemsUsable() &&
                                   !FWeek.Cell(cell.Row, cell.Column).Readings.empty());
    const bool advanced = TelvoOptions().checkUIMode(uimAdvanced);
    for (QAction *action : {actnDistributeEvents, actnTidyEvents, actnNextExtremeValue})
        action->setVisible(advanced);
}

// Whether and where editing may change the record

bool TfMDE::ListIsTimeline() const
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record)
        return false;
    const TSpirometryListReadOnly &timeline = *record->Timeline();
    const TSpirometryItemReferences &list = FWeek.List();
    if (static_cast<int>(list.size()) != timeline.Count())
        return false;
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *shown = list[i];
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        // An interpreted reading stands for a recorded one, so it must lead back to the very same
        // object. Other items are matched by type and exact time.
        if (shown->ItemType() == oeInterpretedReading) {
            if (shown->AsInterpretedReading()->SolarReading() != item)
                return false;
        } else if (shown->ItemType() != item->ItemType() || shown->DateTime() != item->DateTime()) {
            return false;
        }
    }
    return true;
}

// The gate that the edits below pass before they touch the record. It refuses without a record,
// with a read-only one, during an update or with editing off. FEditing is tested again after the
// refresh, since the earlier answer may no longer hold. Indexes and cell times must be read from
// FWeek after this call, not before it.
bool TfMDE::ReadyToEdit()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record || record->IsReadOnly() || record->Updating() || FEditing != tsYes)
        return false;
    // Positions are taken from a week filled after the record's last change.
    RefreshItems();
    return FEditing == tsYes && FSolarInterpretation && FWeek.DisplayMode() == mdedByDateTimeSolar &&
           ItemsUsable();
}

// Cells

void TfMDE::ShowRecordedValue(int row, int column)
{
    TMDECellPlace focused;
    if (FocusedCell(focused) && focused == TMDECellPlace{row, column}) {
        FEnteredText = FWeek.Cell(row, column).Text;
        pnlMain->Editor()->setText(FEnteredText);
        pnlMain->Editor()->selectAll();
    }
}

// Moves the cell on to its next event: it takes the cell's present event and the last day boundary
// before it, asks NextCellEvent what follows, then deletes the old event and adds the new one. A
// cell with two or more events is only emptied, so the next press starts from an empty cell.
void TfMDE::CycleCellEvent(int row, int column)
{
    if (!ReadyToEdit())
        return;
    // A copy, so that the indexes last through the changes below even if the week is refilled
    // meanwhile.
    const std::vector<int> events = FWeek.Cell(row, column).Events;
    const TDateTime at = FWeek.CellDateTime(row, column);
    TSpirometryRecord &record = *RecordE();
    TSpirometryList &items = *record.Timeline();
    // Lasts to the end of the function, so that the deletion and the addition fall within one
    // bracket.
    const TUpdateBracket updates(record);
    if (events.size() >= 2) {
        DeleteFromLast(items, events);
        return;
    }
    const TSpirometryItemReferences &list = FWeek.List();
    const TelvoEventType current = events.empty() ? oeNothing : list.at(events.front())->ItemType();
    // The place to look back from: the event's own index, or the index after the cell's time when
    // it has none. The loop starts one before it, which keeps the cell's own event out of the
    // search.
    const int position = events.empty() ? FWeek.IndexAfterDateTime(at) : events.front();
    TelvoEventType last = oeNothing;
    for (int i = position - 1; i >= 0; --i)
        if (IsDayBoundary(list[i]->ItemType())) {
            last = list[i]->ItemType();
            break;
        }
    const TelvoEventType next = NextCellEvent(current, last);
    // Deleting shifts the positions after it, so everything that needs an index is worked out
    // before this point; the additions below go by time.
    if (!events.empty())
        items.Delete(events.front());
    if (next == oeStartWork)
        items.AddStartWorkEvent(0, at + CellEventOffset(next));
    else if (next != oeNothing)
        items.AddEvent(next, at + CellEventOffset(next));
}

// Keys

bool TfMDE::IsWindowShortcut(const QKeyEvent *key) const
{
    const QKeySequence pressed(key->keyCombination());
    const QWidget *top = window();
    for (const QAction *action : top->findChildren<QAction *>())
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    return false;
}

// Returns true when the key has been dealt with here and false when it is left to the caller. The
// order of the tests counts: Enter acts before a selection can be ended, Escape comes before a new
// selection can be started, and keys with Ctrl return before MoveByKey is asked.
bool TfMDE::EditorKeyPress(QKeyEvent *key)
{
    TMDECellPlace cell;
    if (!FocusedCell(cell))
        return false;
    const int code = key->key();
    // A modifier pressed on its own is the start of a shortcut (Ctrl+C over the selection, say).
    if (code == Qt::Key_Control || code == Qt::Key_Shift || code == Qt::Key_Alt || code == Qt::Key_Meta)
        return false;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    // Only the keypad's plus works like Enter; a plus from the main keys goes on to the tests
    // below.
    if ((code == Qt::Key_Return || code == Qt::Key_Enter) ||
        (code == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier))) {
        Run(QStringLiteral("cell"), [&] {
            CommitPendingCell();
            CycleCellEvent(cell.Row, cell.Column);
        });
        return true;
    }
    const bool moving = code == Qt::Key_Up || code == Qt::Key_Down || code == Qt::Key_PageUp ||
                        code == Qt::Key_PageDown || code == Qt::Key_Left || code == Qt::Key_Right;
    // Taken before ClearSelection resets both flags, because Escape must still know whether there
    // was a selection to end.
    const bool selecting = FHasSelection || FKeyboardSelecting;
    // Escape steps back whatever the Shift key: Shift+Escape ends a selection as Escape does.
    if (selecting && (!shift || code == Qt::Key_Escape))
        ClearSelection();
    if (code == Qt::Key_Escape) {
        // A step back at a time: what was typed, else the selection (which any key ends), else the cell.
        if (FEditModified || !selecting)
            Run(QStringLiteral("cell"), [this] { EscapeInCell(); });
        return true;
    }
    // The first move with Shift fixes the pivot at the cell being left, before the focus moves.
    // Later moves find the flag set and shift only the other end.
    if (shift && moving && !FKeyboardSelecting) {
        FKeyboardSelecting = true;
        FSelPivotDT = FocusedCellDateTime();
    }
    if (ctrl) {
        if (code == Qt::Key_Up || code == Qt::Key_Down) {
            Run(QStringLiteral("exposure"),
                [&] { code == Qt::Key_Up ? PreviousExposure() : NextExposure(); });
            return true;
        }
        // The digit keys have consecutive codes, so the difference is the digit itself: Ctrl+7
        // passes 7 to MoveToHour.
        if (code >= Qt::Key_0 && code <= Qt::Key_9) {
            MoveFocus(MoveToHour(cell, code - Qt::Key_0));
            return true;
        }
        return false;
    }
    TMDEKeyMove move;
    if (!MoveByKey(cell, code, shift, move))
        return false;
    MoveFocus(move);
    return true;
}

// The order matters. The typed text is committed while the focus and the week still belong to the
// cell it was typed in; then the week scrolls, and only then is the new cell focused, as its row
// and column count in the scrolled week. The selection comes last, because it ends at the time
// which that cell now stands for.
void TfMDE::MoveFocus(const TMDEKeyMove &move)
{
    Run(QStringLiteral("cell"), [&] {
        CommitPendingCell();
        if (move.ScrollDays != 0) {
            FWeek.MoveDays(move.ScrollDays);
            ClampFirstDay();
        }
        FocusCell(move.Cell.Row, move.Cell.Column);
        if (FKeyboardSelecting)
            ExtendSelection(FWeek.CellDateTime(move.Cell.Row, move.Cell.Column));
    });
}

// The selection

void TfMDE::ExtendSelection(TDateTime cellDateTime)
{
    SelectionRange(FSelPivotDT, cellDateTime, FSelStartDT, FSelEndDT);
    FHasSelection = SelectionStands(FSelStartDT, FSelEndDT);
    ColourCells();
    pnlMain->UpdateChanged();
}

// Leaves FMouseSelecting alone: a drag in progress is ended by EndMouseSelection.
void TfMDE::ClearSelection()
{
    FSelStartDT = FSelEndDT = FSelPivotDT = 0;
    FKeyboardSelecting = false;
    FHasSelection = false;
    ColourCells();
    pnlMain->UpdateChanged();
}

bool TfMDE::MouseSelectionAllowed() const
{
    return RecordL() && FSolarInterpretation && FWeek.DisplayMode() == mdedByDateTimeSolar;
}

// Starts a range of one cell, with the pivot and both ends at its time. FHasSelection stays false
// during the drag; EndMouseSelection settles it when the drag ends.
void TfMDE::StartMouseSelection(const TMDECellPlace &cell)
{
    if (!MouseSelectionAllowed())
        return;
    FKeyboardSelecting = false;
    FHasSelection = false;
    FMouseSelecting = true;
    FSelectionOverrun = 0;
    FSelPivotDT = FSelStartDT = FSelEndDT = FWeek.CellDateTime(cell.Row, cell.Column);
    ColourCells();
    pnlMain->UpdateChanged();
}

void TfMDE::DragSelection(const QPoint &viewportPoint)
{
    if (!FMouseSelecting)
        return;
    // Kept in viewport coordinates, so that AutoScrollSelection can extend the selection again
    // while the mouse stands still and the week moves under it.
    FSelectionPointer = viewportPoint;
    ExtendMouseSelection();
    // When the focus is nowhere, or not on a child of this form, it is brought back: to the editor
    // if a cell is being edited, otherwise to the grid.
    if (!isAncestorOf(QApplication::focusWidget()))
        (FCellFocused && FEditing == tsYes ? static_cast<QWidget *>(pnlMain->Editor()) : pnlMain)->setFocus();
    const QPoint at = pnlMain->ToContent(viewportPoint);
    const int overrun =
        PointerOverrun(at.x(), pnlMain->CellRect(0, 0).left(), pnlMain->CellRect(0, MDEDays - 1).right());
    // True only on the step from inside the columns to outside. That step scrolls at once; further
    // moves outside only update the overrun, as AutoScrollSelection restarts the timer itself.
    // Without this test each small movement of the mouse out there would scroll another day.
    const bool beyond = FSelectionOverrun == 0 && overrun != 0;
    FSelectionOverrun = overrun;
    if (overrun == 0)
        FSelectionTimer->stop();
    else if (beyond)
        AutoScrollSelection();
}

void TfMDE::ExtendMouseSelection()
{
    const QPoint at = pnlMain->ToContent(FSelectionPointer);
    const QRect first = pnlMain->CellRect(0, 0);
    const int row = PointerCellIndex(at.y(), first.top(), pnlMain->CellRect(MDEHours - 1, 0).top(),
                                     pnlMain->CellHeight(), MDEHours - 1);
    const int column = PointerCellIndex(at.x(), first.left(), pnlMain->CellRect(0, MDEDays - 1).left(),
                                        pnlMain->CellWidth(), MDEDays - 1);
    SelectionRange(FSelPivotDT, FWeek.CellDateTime(row, column), FSelStartDT, FSelEndDT);
    // Once the range stands, the text selected inside the cell's editor is let go, so that two
    // selections do not show at once.
    if (SelectionStands(FSelStartDT, FSelEndDT))
        pnlMain->Editor()->deselect();
    ColourCells();
    pnlMain->UpdateChanged();
}

// One step of scrolling while the pointer is held beyond the columns: the week moves by a day, the
// selection is extended to the cell now nearest the stored pointer, and the timer is started for
// the next step. At the end of the record the week stays put, but the selection is still extended
// and the timer still started.
void TfMDE::AutoScrollSelection()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!FMouseSelecting || FSelectionOverrun == 0 || !record)
        return;
    Run(QStringLiteral("selection"), [&] {
        const int direction = FSelectionOverrun > 0 ? 1 : -1;
        // The week stays within the record's days.
        const TSpirometryListReadOnly &timeline = *record->Timeline();
        const TDateTime first = FWeek.FirstDayDate() + direction;
        // Going back, the new first day may not come before the timeline's start; going forward,
        // the new last day may not pass its end. If MDEDays were 7, a new first day of 11 would
        // need an end date of 17 or later.
        const bool within =
            timeline.Count() > 0 &&
            (direction < 0 ? first >= timeline.StartDate() : first + (MDEDays - 1) <= timeline.EndDate());
        if (within) {
            CommitPendingCell();
            FWeek.MoveDays(direction);
            ClampFirstDay();
        }
        ExtendMouseSelection();
    });
    FSelectionTimer->start(AutoScrollInterval(FSelectionOverrun));
}

// May be called with no drag in progress, and then only stops the timer. After a drag, the range
// either becomes the selection or, if it does not stand, is cleared together with its pivot.
void TfMDE::EndMouseSelection()
{
    FSelectionTimer->stop();
    if (!FMouseSelecting)
        return;
    FMouseSelecting = false;
    FSelectionOverrun = 0;
    if (SelectionStands(FSelStartDT, FSelEndDT)) {
        FHasSelection = true;
        UpdateEditingActions();
    } else {
        ClearSelection();
    }
}

// Dragging marks

void TfMDE::MarkDropped(TDateTime dt, TObject *item)
{
    if (!item || !ReadyToEdit())
        return;
    // Day 0 of a TDateTime is 30 December 1899, so 2.0 is 1 January 1900; 1.5, noon on 31 December
    // 1899, is refused.
    if (dt < 2.0) {
        ShowMessage(BeforeNineteenHundred);
        return;
    }
    // The mark's item, when it is still in the record.
    TSpirometryRecord &record = *RecordE();
    TSpirometryList &items = *record.Timeline();
    TSpirometryContainer *moved = nullptr;
    for (int i = 0; i < items.Count() && !moved; ++i)
        if (items.getSpirometry(i) == item)
            moved = items.getSpirometry(i);
    if (!moved)
        return;
    // The timeline keeps a wake-up before the reading of its hour and a bedtime after it, and may move
    // other items doing so: a refused move puts the whole timeline back as it was.
    TSpirometryListContainer before;
    before.Editable()->Copy(*RecordL()->Timeline());
    moved->setDateTime(dt);
    // An exact comparison on purpose: the time reads back as dt only if the timeline took the move
    // unaltered.
    if (moved->DateTime() == dt)
        return;
    items.Copy(*before.Locked());
    ShowMessage(
        QStringLiteral("Telvo enforces Bed events to go after bed readings and Wake events to go before "
                       "waking readings. Your change was about to break this so Telvo hasn't allowed it"));
}

// The actions

void TfMDE::AtFocusedCell(void (TSpirometryList::*operation)(TDateTime))
{
    TMDECellPlace cell;
    if (!FocusedCell(cell) || !ReadyToEdit())
        return;
    TSpirometryRecord &record = *RecordE();
    const TUpdateBracket updates(record);
    (record.Timeline()->*operation)(FWeek.CellDateTime(cell.Row, cell.Column));
}

void TfMDE::InsertDiscontinuity()
{
    TMDECellPlace cell;
    if (!FocusedCell(cell)) {
        ShowMessage(QStringLiteral(
            "Please click in the box for the date and time that you wish to add the continuity"));
        return;
    }
    if (!ReadyToEdit())
        return;
    const std::vector<int> events = FWeek.Cell(cell.Row, cell.Column).Events;
    TSpirometryRecord &record = *RecordE();
    const TUpdateBracket updates(record);
    // A cell with two or more events is emptied, as in CycleCellEvent; with fewer, the
    // discontinuity is added and an event already there stays.
    if (events.size() >= 2)
        DeleteFromLast(*record.Timeline(), events);
    else
        record.Timeline()->AddEvent(oeDiscontinuity, FWeek.CellDateTime(cell.Row, cell.Column));
}

// Handles two cases. With items in the record, the whole timeline is moved to begin on the chosen
// date. An empty record has nothing to move, so the date is only stored with it, and the sheet
// scrolls there even if the record cannot be edited. ReadyToEdit is asked after the dialog closes,
// since the state may change while it is open.
void TfMDE::SetStartDate()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record)
        return;
    const bool empty = record->Timeline()->Count() == 0;
    TCachedForm<TfChooseDate> dialog = TJarnForm::CreateForm<TfChooseDate>();
    dialog->setDate(empty ? FWeek.FirstDayDate() : record->Timeline()->StartDate());
    if (dialog->exec() != QDialog::Accepted)
        return;
    const TDateTime date = dialog->Date();
    dialog.reset();
    if (empty) {
        // Readings can be typed from there; the record keeps the day to open there again.
        if (ReadyToEdit()) {
            TSpirometryRecord &editable = *RecordE();
            const TUpdateBracket updates(editable);
            editable.Demographic()->setChosenStartDate(date);
        }
        ScrollTo(date);
        return;
    }
    if (date < 2.0) {
        ShowMessage(BeforeNineteenHundred);
        return;
    }
    if (!ReadyToEdit())
        return;
    {
        // The inner scope closes the bracket before ScrollTo runs, so that the sheet scrolls by
        // the moved dates.
        TSpirometryRecord &editable = *RecordE();
        const TUpdateBracket updates(editable);
        editable.Timeline()->MoveStartDate(date);
    }
    // The record's first day is now the chosen one; the week's list is refilled on the way.
    ScrollTo(date);
}

void TfMDE::CommentOnReading()
{
    TMDECellPlace cell;
    if (!FocusedCell(cell) || !ReadyToEdit())
        return;
    const std::vector<int> &readings = FWeek.Cell(cell.Row, cell.Column).Readings;
    if (readings.empty()) {
        ShowMessage(QStringLiteral("No reading found to comment on, please try again."));
        return;
    }
    // Only the cell's first reading is commented on. Its index is copied out here because the
    // cell's own list may be refilled while the dialog is open.
    const int index = readings.front();
    TSpirometryRecord &record = *RecordE();
    // Checks the index and the item's type in the read-only timeline before asking the editable
    // one for the reading; null means that no reading is at that place now.
    const auto readingAt = [this, &record](int i) -> TSpirometryReading * {
        const TSpirometryListReadOnly &timeline = *RecordL()->Timeline();
        return i < timeline.Count() && timeline.getSpirometryReadOnly(i)->IsReading()
                   ? record.Timeline()->getReading(i)
                   : nullptr;
    };
    TSpirometryReading *reading = readingAt(index);
    if (!reading)
        return;
    const TProgramOptions *options = RegisteredProgramOptions();
    TCachedForm<TfEnterReadingComments> dialog = TJarnForm::CreateForm<TfEnterReadingComments>();
    dialog->setpatient(SerialSpirometryRecord());
    dialog->setTitles(QStringLiteral("Enter comment for reading"), QStringLiteral("Comment"),
                      options ? options->UserName : QString());
    dialog->setExisting(reading);
    if (dialog->ShowModal() != QDialog::Accepted)
        return;
    // The record may have changed while the dialog was open (a server refresh, say).
    if (!ReadyToEdit() || readingAt(index) != reading)
        return;
    const TUpdateBracket updates(record);
    reading->SetComment(dialog->Status(), dialog->UserName(), dialog->Comments());
}

// InValidEventDT answers 0 when it finds nothing. The search starts past the focused cell and then
// once more from the beginning, so repeated use goes round the record, and a single invalid event
// is found again each time.
void TfMDE::GoToNextInvalidEvent()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record)
        return;
    TDateTime next = record->Timeline()->InValidEventDT(FocusedCellDateTime() + HalfHour);
    // From the beginning again.
    if (next == 0)
        next = record->Timeline()->InValidEventDT(0);
    if (next > 0)
        GoToDateTime(next);
}

// Does not go round as the search for invalid events does: past the last extreme reading the index
// is negative and the focus stays where it is.
void TfMDE::GoToNextExtremeValue()
{
    const TCalculateTelvo2bScore *data = Data();
    if (!data || !data->ExtremeValues())
        return;
    const TTelvoExtremeReadings &extremes = *data->ExtremeValues();
    const int next = extremes.NextReading(FocusedCellDateTime() + HalfHour);
    if (next >= 0)
        GoToDateTime(extremes.getByIndex(next)->DateTime());
}

// The action was enabled or disabled when UpdateEditingActions last ran, so the record's state is
// tested again here, as it is in TidyEvents.
void TfMDE::DistributeEvents()
{
    if (!ReadyToEdit())
        return;
    TSpirometryRecord &record = *RecordE();
    const TUpdateBracket updates(record);
    record.Timeline()->DistributeRecords();
}

void TfMDE::TidyEvents()
{
    if (!ReadyToEdit())
        return;
    TSpirometryRecord &record = *RecordE();
    const TUpdateBracket updates(record);
    record.TidyMarkersAtStartAndEnd();
}
