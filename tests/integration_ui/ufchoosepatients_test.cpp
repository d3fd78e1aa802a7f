/*
 * Drives the patient-choosing dialog through its real widgets and checks what the call hands back.
 * Each round first gives WhenModal the work to do on the open dialog, then makes the blocking
 * call, whose answer is compared once that work has pressed a button. One chooser serves all the
 * rounds, so the check that rows start ticked also covers a dialog asked again after rows were
 * unticked.
 */
#include "integration/ui/ufchoosepatients.h"

#include "support_ui/windowtesting.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Unticks the named rows, then presses the button.
void Answer(QWidget *modal, const QStringList &untick, bool ok)
{
    auto *dialog = qobject_cast<TfChoosePatients *>(modal);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < dialog->clbPatientNames->count(); ++i) {
        QListWidgetItem *item = dialog->clbPatientNames->item(i);
        EXPECT_EQ(item->checkState(), Qt::Checked) << item->text().toStdString();
        // Rows are matched by their text, so two equal names would both be unticked.
        if (untick.contains(item->text()))
            item->setCheckState(Qt::Unchecked);
    }
    (ok ? dialog->btnOK : dialog->btnCancel)->click();
}

} // namespace

// Every name ticked at first, with the caption and the title; OK answers the ticked names in list order,
// also none; Cancel answers nothing.
TEST(ChoosePatientsDialog, TickedNamesOrCancel)
{
    TChoosePatientsDialog chooser;
    const QStringList names{"Smith, Ann", "Jones, Bob", "Brown, Cy"};

    WhenModal([](QWidget *modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Convert from Mini Wright Digital"));
        EXPECT_EQ(modal->findChild<QLabel *>()->text(),
                  QStringLiteral("Please choose the patients to open from this File"));
        Answer(modal, {"Jones, Bob"}, true);
    });
    EXPECT_EQ(chooser.ChoosePatients("Convert from Mini Wright Digital",
                                     "Please choose the patients to open from this File", names),
              (QStringList{"Smith, Ann", "Brown, Cy"}));

    WhenModal([&names](QWidget *modal) { Answer(modal, names, true); });
    EXPECT_EQ(chooser.ChoosePatients("c", "t", names), QStringList());

    WhenModal([](QWidget *modal) { Answer(modal, {}, false); });
    // Tested as false and not compared with an empty list, which is what OK with nothing ticked
    // answers.
    EXPECT_FALSE(chooser.ChoosePatients("c", "t", names));
}
