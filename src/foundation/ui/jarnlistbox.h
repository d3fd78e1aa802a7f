#pragma once
// The lists of records, patients and files: a list that reports item clicks, the start of left and
// right drags and the Delete key, hints the full text of a cut-off item and can draw items on several
// lines; a check list with several-line items and a list of its ticked items; and an edit box that
// finds and selects the first item of its list that begins with the typed text.
//
// An item carries its text and, under Qt::UserRole, the object it stands for.

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <functional>

class TEditForList;

// An item's text and the object it stands for.
struct TListEntry
{
    QString Text;
    QVariant Object;
};

// What both lists share: several-line items and the objects of the items.
class TJarnListBoxBase : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

    // Items wrap over several lines.
    bool Multiline() const { return FMultiline; }
    void setMultiline(bool multiline);

    // The first index whose object passes the test; -1 when none does.
    int IndexOfObjectValue(const std::function<bool(const QVariant &)> &test) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool FMultiline = false;
};

class TJarnListBox : public TJarnListBoxBase
{
    Q_OBJECT

public:
    explicit TJarnListBox(QWidget *parent = nullptr);

    // How far (horizontal plus vertical distance) the mouse moves with a button down before a drag
    // starts.
    int DragThreshold() const { return FDragThreshold; }
    void setDragThreshold(int threshold) { FDragThreshold = threshold; }
    // The hint shows the full text of an item that is cut off.
    bool AutoChangeHint() const { return FAutoChangeHint; }
    void setAutoChangeHint(bool change) { FAutoChangeHint = change; }
    // The edit box that follows the current item; the edit box's own link is set separately.
    TEditForList *EditForList() const { return FEditForList; }
    void setEditForList(TEditForList *edit) { FEditForList = edit; }

    void CopySelected(QStringList &strings) const;
    void CopySelectedWithObjects(QList<TListEntry> &entries) const;
    // The object and text of the current item; none and empty without one.
    QVariant CurrentObject() const;
    QString CurrentItem() const;
    // The current item, set without telling anyone.
    int ForceItemIndex() const { return currentRow(); }
    void setForceItemIndex(int index);
    // The item's text is no wider than its place.
    bool GetTextFits(int index) const;
    // -1 when nothing is selected.
    int FirstSelected() const;

signals:
    void DeletePressed();
    void StartLeftDrag();
    void StartRightDrag();
    void LeftItemMouseClick();
    void RightItemMouseClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void SyncLinkedEdit();

    int FDragThreshold;
    QPoint LMouseLast;
    QPoint RMouseLast;
    bool FLeftMouseDown = false;
    bool FRightMouseDown = false;
    int FMouseDownIndex = -1;
    bool FAutoChangeHint = false;
    QPointer<TEditForList> FEditForList;
};

class TJarnCheckListBox : public TJarnListBoxBase
{
    Q_OBJECT

public:
    explicit TJarnCheckListBox(QWidget *parent = nullptr);

    // Adds a ticked or unticked item standing for the object.
    QListWidgetItem *AddItem(const QString &text, const QVariant &object = QVariant(),
                             Qt::CheckState state = Qt::Unchecked);

    // The ticked items, in order; the same list, refilled at every call.
    const QList<TListEntry> &CheckedItems();
    // Some item is selected (highlighted).
    bool AnySelected() const;
    // Unticks every item.
    void DeSelectAll();

private:
    QList<TListEntry> FCheckedItems;
};

class TEditForList : public QLineEdit
{
    Q_OBJECT

public:
    explicit TEditForList(QWidget *parent = nullptr);

    TJarnListBox *ListBox() const { return FListBox; }
    void setListBox(TJarnListBox *list) { FListBox = list; }

    // The first item whose text begins with the text (letter case ignored); -1 when none does. Raises
    // Exception "ListBox has not been assigned" without a list, as do the others below.
    int FindInList(const QString &text) const;
    // Makes the first item that begins with the edit's text current, or none.
    void SelectMatchingInList();
    // Some item's text is the edit's text (letter case ignored).
    bool IsTextInList() const;
    // Takes the text of the list's current item, without searching.
    void SyncWithListBox();

private:
    void CheckListBox() const;
    void TextChange();

    QPointer<TJarnListBox> FListBox;
    bool FNoUpdates = false;
};
