/*
 * Turns the mouse and key events of a list into item clicks, drag starts and delete requests, and
 * keeps a list and an edit box in step. A press stores the item and the place, moves compare the
 * distance with the threshold, and the release reports a click only if no drag began. Between list
 * and edit the path runs both ways: a new current row puts its text into the edit, and typed text
 * makes the first matching row current. Each direction silences the other, so a change does not
 * echo back.
 */
#include "foundation/ui/jarnlistbox.h"

#include "foundation/sysutils.h"
#include "foundation/ui/multilineitemdelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

QVariant ObjectOf(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole);
}

} // namespace

// Several-line items take the word-wrapping delegate and are laid out again when the list's width
// changes.
void TJarnListBoxBase::setMultiline(bool multiline)
{
    FMultiline = multiline;
    // A view does not own its delegate, so the replaced one is deleted here, once the new one is
    // in place.
    QAbstractItemDelegate *old = itemDelegate();
    setItemDelegate(multiline ? new TMultiLineItemDelegate(this) : new QStyledItemDelegate(this));
    delete old;
    setUniformItemSizes(false);
    setWordWrap(multiline);
    setResizeMode(multiline ? QListView::Adjust : QListView::Fixed);
    doItemsLayout();
}

int TJarnListBoxBase::IndexOfObjectValue(const std::function<bool(const QVariant &)> &test) const
{
    for (int i = 0; i < count(); ++i)
        if (test(ObjectOf(item(i))))
            return i;
    return -1;
}

void TJarnListBoxBase::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    if (FMultiline)
        doItemsLayout();
}

TJarnListBox::TJarnListBox(QWidget *parent)
    : TJarnListBoxBase(parent), FDragThreshold(QApplication::startDragDistance())
{
    connect(this, &QListWidget::currentRowChanged, this, &TJarnListBox::SyncLinkedEdit);
    // Without tracking, moves arrive only while a button is down, and the hint could not follow
    // the mouse.
    setMouseTracking(true);
}

void TJarnListBox::CopySelected(QStringList &strings) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            strings.append(item(i)->text());
}

void TJarnListBox::CopySelectedWithObjects(QList<TListEntry> &entries) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            entries.append({item(i)->text(), ObjectOf(item(i))});
}

QVariant TJarnListBox::CurrentObject() const
{
    return currentItem() ? ObjectOf(currentItem()) : QVariant();
}

QString TJarnListBox::CurrentItem() const
{
    return currentItem() ? currentItem()->text() : QString();
}

void TJarnListBox::setForceItemIndex(int index)
{
    // Blocks currentRowChanged, which would run SyncLinkedEdit and replace the half-typed text in
    // the edit with the whole text of the item found. An index of -1 leaves no current item.
    const QSignalBlocker quiet(this);
    setCurrentRow(index);
}

bool TJarnListBox::GetTextFits(int index) const
{
    const QListWidgetItem *entry = item(index);
    if (!entry)
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // An item's place may run past the visible part of the list; the text fits when it is all in sight,
    // with the margins the style draws it with.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // With a focus margin of 2 the margins are 2 * (2 + 1) = 6, so in a viewport 100 wide an item
    // starting at 0 fits up to a text width of 94.
    return fontMetrics().horizontalAdvance(entry->text()) + margins <=
           viewport()->width() - visualItemRect(entry).left();
}

int TJarnListBox::FirstSelected() const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            return i;
    return -1;
}

void TJarnListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // Empty space gives -1 here.
    FMouseDownIndex = row(itemAt(at));
    if (event->button() == Qt::LeftButton) {
        FLeftMouseDown = true;
        LMouseLast = at;
    } else if (event->button() == Qt::RightButton) {
        FRightMouseDown = true;
        RMouseLast = at;
    }
}

void TJarnListBox::mouseMoveEvent(QMouseEvent *event)
{
    // A button held down moves the selection in a plain list, not here: the list starts drags instead.
    if (!(FLeftMouseDown || FRightMouseDown))
        QListWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    if (FAutoChangeHint) {
        // Over empty space the row is -1, which GetTextFits would answer with an exception, so it
        // is tested first. The empty tip removes the hint left by another item.
        const int under = row(itemAt(at));
        setToolTip(under >= 0 && !GetTextFits(under) ? item(under)->text() : QString());
    }
    // With a threshold of 10, a move of 6 across and 5 down counts as 11 and starts the drag. The
    // flag is cleared before the signal, so one press starts one drag and its release is no click.
    if (FLeftMouseDown && (at - LMouseLast).manhattanLength() > FDragThreshold) {
        FLeftMouseDown = false;
        FMouseDownIndex = -1;
        emit StartLeftDrag();
    }
    if (FRightMouseDown && (at - RMouseLast).manhattanLength() > FDragThreshold) {
        FRightMouseDown = false;
        FMouseDownIndex = -1;
        emit StartRightDrag();
    }
}

void TJarnListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    const int under = row(itemAt(event->position().toPoint()));
    // Both rows are -1 when press and release hit empty space, so equality alone would report a
    // click on nothing.
    const bool onPressedItem = under >= 0 && under == FMouseDownIndex;
    if (event->button() == Qt::LeftButton && FLeftMouseDown) {
        FLeftMouseDown = false;
        if (onPressedItem)
            emit LeftItemMouseClick();
    } else if (event->button() == Qt::RightButton && FRightMouseDown) {
        FRightMouseDown = false;
        if (onPressedItem)
            emit RightItemMouseClick();
    }
}

void TJarnListBox::keyReleaseEvent(QKeyEvent *event)
{
    QListWidget::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Delete)
        emit DeletePressed();
}

void TJarnListBox::SyncLinkedEdit()
{
    if (FEditForList)
        FEditForList->SyncWithListBox();
}

TJarnCheckListBox::TJarnCheckListBox(QWidget *parent) : TJarnListBoxBase(parent) {}

QListWidgetItem *TJarnCheckListBox::AddItem(const QString &text, const QVariant &object, Qt::CheckState state)
{
    auto *item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(state);
    item->setData(Qt::UserRole, object);
    return item;
}

const QList<TListEntry> &TJarnCheckListBox::CheckedItems()
{
    FCheckedItems.clear();
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            FCheckedItems.append({item(i)->text(), ObjectOf(item(i))});
    return FCheckedItems;
}

bool TJarnCheckListBox::AnySelected() const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            return true;
    return false;
}

void TJarnCheckListBox::DeSelectAll()
{
    // Clears the ticks only; the highlight that AnySelected looks at stays.
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(Qt::Unchecked);
}

TEditForList::TEditForList(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TEditForList::TextChange);
}

void TEditForList::CheckListBox() const
{
    if (!FListBox)
        throw Exception(QStringLiteral("ListBox has not been assigned"));
}

int TEditForList::FindInList(const QString &text) const
{
    CheckListBox();
    // With "Alpha", "Beta" and "Berlin" listed, "be" gives 1. An empty text begins every item, so
    // it gives 0 unless the list is empty.
    for (int i = 0; i < FListBox->count(); ++i)
        if (FListBox->item(i)->text().startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

void TEditForList::SelectMatchingInList()
{
    CheckListBox();
    FListBox->setForceItemIndex(FindInList(text()));
}

bool TEditForList::IsTextInList() const
{
    CheckListBox();
    for (int i = 0; i < FListBox->count(); ++i)
        if (FListBox->item(i)->text().compare(text(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TEditForList::SyncWithListBox()
{
    CheckListBox();
    // Keeps TextChange from searching for the new text. With "Beta 2" listed above "Beta",
    // choosing "Beta" would otherwise jump to "Beta 2", the first item that begins with it.
    FNoUpdates = true;
    setText(FListBox->CurrentItem());
    FNoUpdates = false;
}

void TEditForList::TextChange()
{
    // The list is tested here because SelectMatchingInList throws without one, and typing must
    // not.
    if (!FNoUpdates && FListBox)
        SelectMatchingInList();
}
