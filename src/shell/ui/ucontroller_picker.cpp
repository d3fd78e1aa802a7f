/*
 * Shows a controller's two lists side by side and lets the user move entries between them or
 * delete them. A move or deletion reads the selected rows, has the controller change its own
 * lists, then refills both boxes from them, so the boxes hold no state of their own beyond the
 * selection. Row numbers serve as indexes into the controller's lists. Changes reach the
 * controller at once, and Cancel does not take them back here. Without a controller, moving,
 * deleting and OK do nothing.
 */
#include "shell/ui/ucontroller_picker.h"

#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rows come out in ascending order, so first() is the topmost selected one, which Move and Delete
// rely on.
QList<int> SelectedRows(const TJarnListBox &box)
{
    QList<int> rows;
    for (int i = 0; i < box.count(); ++i)
        if (box.item(i)->isSelected())
            rows.append(i);
    return rows;
}

} // namespace

TfFileControllerPicker::TfFileControllerPicker(QWidget *parent)
    : TJarnForm(parent), NoLabel(new QLabel(QStringLiteral("Don't use these files:"))),
      YesLabel(new QLabel(QStringLiteral("Use these files:"))), SrcList(new TJarnListBox),
      DstList(new TJarnListBox), btnOK(new QPushButton(QStringLiteral("&OK"))),
      btnCancel(new QPushButton(QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Please select files ..."));
    NoLabel->setToolTip(QStringLiteral(
        "The next operation (eg. Convert To Excel) will not be performed on the files in this listbox"));
    YesLabel->setToolTip(QStringLiteral(
        "The next operation (eg. Convert To Excel) will be performed on all the files in this listbox"));
    SrcList->setObjectName(QStringLiteral("SrcList"));
    DstList->setObjectName(QStringLiteral("DstList"));
    for (TJarnListBox *list : {SrcList, DstList})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto makeAction = [this](const char *caption, QKeySequence shortcut, const char *hint, bool toRight,
                             bool all) {
        auto *action = new QAction(QString::fromLatin1(caption), this);
        action->setShortcut(shortcut);
        action->setToolTip(QString::fromLatin1(hint));
        // Adding the action to the form makes its shortcut work wherever in the form the focus is.
        addAction(action);
        // The flags are captured by value, since they are gone when makeAction returns.
        connect(action, &QAction::triggered, this, [this, toRight, all] { Move(toRight, all); });
        return action;
    };
    actnAllLeft = makeAction("<<", QKeySequence(Qt::CTRL | Qt::Key_H), "Move All Files From Right To Left",
                             false, true);
    actnOneLeft = makeAction("<", QKeySequence(Qt::CTRL | Qt::Key_J),
                             "Move Selected Files From Right To Left", false, false);
    actnOneRight = makeAction(">", QKeySequence(Qt::CTRL | Qt::Key_K),
                              "Move Selected Files From Left To Right", true, false);
    actnAllRight =
        makeAction(">>", QKeySequence(Qt::CTRL | Qt::Key_L), "Move All Files From Left To Right", true, true);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QAction *action : {actnAllLeft, actnOneLeft, actnOneRight, actnAllRight}) {
        auto *button = new QToolButton;
        button->setDefaultAction(action);
        button->setMinimumWidth(40);
        middle->addWidget(button);
    }
    middle->addWidget(CreateHelpButton());
    middle->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(NoLabel);
    left->addWidget(SrcList, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(YesLabel);
    right->addWidget(DstList, 1);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfFileControllerPicker::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfFileControllerPicker::reject);
    // The flag names the side: false deletes from the left list, true from the right.
    connect(SrcList, &TJarnListBox::DeletePressed, this, [this] { Delete(false); });
    connect(DstList, &TJarnListBox::DeletePressed, this, [this] { Delete(true); });
    for (TJarnListBox *list : {SrcList, DstList})
        connect(list, &QListWidget::itemSelectionChanged, this, &TfFileControllerPicker::SetButtons);
    resize(350, 200);
}

// Drops the controller and rows of an earlier use, so setController has to run before the form can
// be accepted.
void TfFileControllerPicker::FormCreate()
{
    FController = nullptr;
    SrcList->clear();
    DstList->clear();
}

void TfFileControllerPicker::setController(TFileController *controller, const QString &title,
                                           const QString &yesCaption, const QString &noCaption)
{
    FController = controller;
    setWindowTitle(title);
    YesLabel->setText(yesCaption);
    NoLabel->setText(noCaption);
    ShowLists();
}

// One row per entry, in the list's order: this is what lets a row number stand for an entry's
// index. Clearing the box also loses the selection.
void TfFileControllerPicker::ShowList(TJarnListBox &box, const TOpenRecordList &list)
{
    box.clear();
    for (int i = 0; i < list.Count(); ++i)
        box.addItem(list.Text(i));
}

void TfFileControllerPicker::ShowLists()
{
    if (!FController)
        return;
    ShowList(*SrcList, FController->SrcList());
    ShowList(*DstList, FController->DstList());
    // Filling a box need not signal a selection change, so the buttons are set here as well.
    SetButtons();
}

// Only the counts matter: the single-arrow buttons stay enabled with nothing selected, and Move
// then passes on an empty selection.
void TfFileControllerPicker::SetButtons()
{
    actnAllLeft->setEnabled(DstList->count() > 0);
    actnOneLeft->setEnabled(DstList->count() > 0);
    actnOneRight->setEnabled(SrcList->count() > 0);
    actnAllRight->setEnabled(SrcList->count() > 0);
}

void TfFileControllerPicker::Move(bool toRight, bool all)
{
    if (!FController)
        return;
    TJarnListBox &fromBox = toRight ? *SrcList : *DstList;
    TOpenRecordList &from = toRight ? FController->SrcList() : FController->DstList();
    TOpenRecordList &to = toRight ? FController->DstList() : FController->SrcList();
    // Taken before the move, because ShowLists clears the boxes and the selection with them.
    const QList<int> selected = SelectedRows(fromBox);
    if (all)
        FController->MoveAll(from, to);
    else
        FController->MoveEntries(from, selected, to);
    ShowLists();
    // Rows 3 and 4 of five moved away leave three, so min(3, 2) selects row 2. An emptied box
    // gives -1 or 0, and the test below skips it.
    const int first = selected.isEmpty() ? 0 : std::min(selected.first(), fromBox.count() - 1);
    if (first >= 0 && fromBox.count() > 0)
        fromBox.setCurrentRow(first);
    if (isVisible())
        fromBox.setFocus();
}

void TfFileControllerPicker::Delete(bool right)
{
    if (!FController)
        return;
    TJarnListBox &box = right ? *DstList : *SrcList;
    const QList<int> selected = SelectedRows(box);
    // An empty selection ends here, as first() below needs at least one row.
    if (selected.isEmpty())
        return;
    FController->DeleteFromList(right ? FController->DstList() : FController->SrcList(), selected);
    ShowLists();
    // Deleting row 2 of rows 0 to 2 leaves two, so min(2, 1) selects the new last row.
    if (box.count() > 0)
        box.setCurrentRow(std::min(selected.first(), box.count() - 1));
}

void TfFileControllerPicker::accept()
{
    TProcessMessageInPopup popup;
    // A false answer from CheckNoDest keeps the dialog open for another choice.
    if (!FController || !FController->CheckNoDest(popup))
        return;
    TJarnForm::accept();
}

// The controller is passed on by address and must live until exec returns. Any result but
// Accepted, closing the window included, counts as not picked.
bool TRecordPickerDialog::PickRecords(TFileController &controller, const QString &title,
                                      const QString &yesCaption, const QString &noCaption)
{
    TCachedForm<TfFileControllerPicker> form = TJarnForm::CreateForm<TfFileControllerPicker>();
    form->setController(&controller, title, yesCaption, noCaption);
    return form->exec() == QDialog::Accepted;
}
