/*
 * Builds two dialogs out of radio buttons and turns the checked buttons into answers for the
 * caller. Both constructors use the same helpers to group the buttons and to wire OK and Cancel.
 * FormCreate sets the starting choice, and the getters read the buttons live, so they answer for
 * what is checked at the moment of the call.
 */
#include "shell/ui/umde_clipboarddialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The layout makes the group box the parent of its buttons, so Qt deletes them with it and keeps
// only one button per box checked.
QGroupBox *Group(const QString &title, std::initializer_list<QRadioButton *> buttons)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    for (QRadioButton *button : buttons)
        layout->addWidget(button);
    return group;
}

void LayOut(QDialog &dialog, const QString &caption, QGroupBox *move, QGroupBox *kinds)
{
    dialog.setWindowTitle(caption);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *groups = new QHBoxLayout;
    groups->addWidget(move);
    groups->addWidget(kinds);
    // A layout installed on the dialog makes it the parent of both groups and the button box.
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

// Each kind is taken unless the other's "only" button is checked: Readings Only gives {false,
// true}, Events Only {true, false}, and neither {true, true}.
TMDEItemKinds KindsOf(const QRadioButton *readings, const QRadioButton *events)
{
    return {!readings->isChecked(), !events->isChecked()};
}

// The choices of the last paste, for the next one.
struct TInsertChoices
{
    bool Forward = true;
    // 1 is readings only, 2 is events only; FormCreate takes any other value as both.
    int Kinds = 0;
};
// One set for the whole program, made at first use and lost when the program ends.
TInsertChoices &LastInsert()
{
    static TInsertChoices choices;
    return choices;
}

} // namespace

TfInsertPasteSpace::TfInsertPasteSpace()
    : rbForward(new QRadioButton(QStringLiteral("Move cells forward"))),
      rbNoMove(new QRadioButton(QStringLiteral("Do not move Cells"))),
      rbeventsandreadings(new QRadioButton(QStringLiteral("Events and Readings"))),
      rbreadings(new QRadioButton(QStringLiteral("Readings Only"))),
      rbevents(new QRadioButton(QStringLiteral("Events Only (W, S, E, B)")))
{
    LayOut(*this, QStringLiteral("Insert"), Group(QStringLiteral("Insert"), {rbForward, rbNoMove}),
           Group(QStringLiteral("Paste"), {rbeventsandreadings, rbreadings, rbevents}));
}

void TfInsertPasteSpace::FormCreate()
{
    const TInsertChoices &last = LastInsert();
    (last.Forward ? rbForward : rbNoMove)->setChecked(true);
    (last.Kinds == 1 ? rbreadings : last.Kinds == 2 ? rbevents : rbeventsandreadings)->setChecked(true);
}

// Accepting and rejecting both end here, but only OK stores the choices: a cancelled dialog leaves
// the earlier ones in place.
void TfInsertPasteSpace::done(int result)
{
    if (result == Accepted)
        LastInsert() = {rbForward->isChecked(), rbreadings->isChecked() ? 1 : rbevents->isChecked() ? 2 : 0};
    TJarnForm::done(result);
}

bool TfInsertPasteSpace::MoveForward() const
{
    return rbForward->isChecked();
}

TMDEItemKinds TfInsertPasteSpace::Kinds() const
{
    return KindsOf(rbreadings, rbevents);
}

TfCutRemoveSpace::TfCutRemoveSpace()
    : rbNoMove(new QRadioButton(QStringLiteral("Do not move Cells"))),
      rbBackward(new QRadioButton(QStringLiteral("Move cells backward"))),
      rbeventsandreadings(new QRadioButton(QStringLiteral("Events and Readings"))),
      rbreadings(new QRadioButton(QStringLiteral("Readings Only"))),
      rbevents(new QRadioButton(QStringLiteral("Events Only (W, S, E, B)")))
{
    LayOut(*this, QStringLiteral("Remove"), Group(QStringLiteral("Remove"), {rbNoMove, rbBackward}),
           Group(QStringLiteral("Delete"), {rbeventsandreadings, rbreadings, rbevents}));
}

void TfCutRemoveSpace::FormCreate()
{
    rbNoMove->setChecked(true);
    rbeventsandreadings->setChecked(true);
}

bool TfCutRemoveSpace::MoveBackward() const
{
    return rbBackward->isChecked();
}

TMDEItemKinds TfCutRemoveSpace::Kinds() const
{
    return KindsOf(rbreadings, rbevents);
}
