// The many-patient header entry from the picker to the change log, and its red dialog.

#include "shell/ui/umanypatientdataentry.h"

#include "foundation/ui/umemo.h"
#include "foundation/ui/uoconfirm.h"
#include "shell/ui/ucontroller_picker.h"
#include "shell/ui/ufallpatientheaderdataentry.h"
#include "shellwindowtesting.h"
#include "support_gui/lookfolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Runs the many-patient entry against three open records and answers its chain of modal dialogs
// from within. EnterData is called last in a test: the work for the picker is handed to WhenModal
// beforehand, and each dialog's handler sets up the handler for the next one before it presses the
// button that leads there. The edit callback passed to PickAllThenEdit works on the header dialog
// just before its OK, and the results are then read back from Records, which SetUp fills.
class ManyPatientEntryTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since Open and Controller belong to the window it prepares.
        // The first two records get different sexes so that the header dialog has no single value
        // to show and falls back to "Various".
        MainWindowTest::SetUp();
        const QStringList names{"Ann", "Bob", "Cy"};
        for (int i = 0; i < names.size(); ++i)
            Open(WeekRecord(names[i], 10 * i));
        Records = Controller->AllRecords();
        Records[0]->Editable()->Demographic()->setSex(tsFemale);
        Records[1]->Editable()->Demographic()->setSex(tsMale);
    }

    // Chooses every open record in the picker, then lets edit work in the dialog before OK.
    void PickAllThenEdit(const std::function<void(TfAllPatientHeaderDataEntry &)> &edit)
    {
        WhenModal([this, edit](QWidget *modal) {
            auto *picker = qobject_cast<TfFileControllerPicker *>(modal);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->windowTitle(), QStringLiteral("Many Patient Data Entry"));
            // Moves all the records across whatever was selected in the picker, so the number of
            // files named in the confirmation is the three opened by SetUp.
            picker->actnAllRight->trigger();
            // Set before btnOK is clicked, because that click leads on to the header dialog.
            WhenModal([edit](QWidget *next) {
                auto *dialog = qobject_cast<TfAllPatientHeaderDataEntry *>(next);
                ASSERT_NE(dialog, nullptr);
                edit(*dialog);
                // OK follows even when an ASSERT inside edit has failed, as that ASSERT returns
                // from edit alone. The dialog is therefore still closed.
                dialog->OKBtn->click();
            });
            picker->btnOK->click();
        });
    }

    std::vector<TSpirometryRecordContainer *> Records;
};

TEST_F(ManyPatientEntryTest, AChangedFirstNameIsConfirmedAppliedToEveryRecordAndLogged)
{
    QString confirmation;
    QString defaultButton;
    QStringList log;
    PickAllThenEdit([&](TfAllPatientHeaderDataEntry &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set All Patient Data"));
        EXPECT_EQ(dialog.cbSex->currentText(), QStringLiteral("Various"));
        EXPECT_EQ(dialog.cbHalfScale->text(), QStringLiteral("Show all graphs at half normal scale"));
        EXPECT_EQ(dialog.edtFirstName->text(), QString());
        QStringList labels;
        // The labels have no members to go by, so their texts are gathered from the whole dialog
        // and looked up by content, not by position.
        for (QLabel *label : dialog.findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("Set First &Name")));
        EXPECT_TRUE(labels.contains(QStringLiteral("SetNegative Gold Standard")));
        dialog.grab().save(LookFolder() + QStringLiteral("set-all-patient-data.png"));
        dialog.edtFirstName->setText(QStringLiteral("Zed"));
        // Set while the header dialog is still open, because its OK brings the confirmation up
        // straight after edit returns.
        WhenModal([&](QWidget *modal) {
            auto *confirm = qobject_cast<TOperationConfirm *>(modal);
            ASSERT_NE(confirm, nullptr);
            confirmation =
                confirm->NumberLabel->text() + QLatin1Char('|') + confirm->DescriptionLabel->text();
            // Read before accept, while the dialog is still set up for this operation; the end of
            // the test compares the default with a fresh use of the same form.
            for (QPushButton *button : confirm->findChildren<QPushButton *>())
                if (button->isDefault())
                    defaultButton = button->text();
            WhenModal([&](QWidget *memo) {
                log = qobject_cast<TFrmMemo *>(memo)->Lines();
                qobject_cast<QDialog *>(memo)->accept();
            });
            confirm->accept();
        });
    });
    TManyPatientDataEntry().EnterData(*Controller);

    EXPECT_EQ(confirmation,
              QStringLiteral("You have chosen to perform this operation on 3 files.|You will be "
                             "applying the following changes\n\nFirst Name"));
    EXPECT_EQ(defaultButton, QStringLiteral("Cancel"));
    for (TSpirometryRecordContainer *record : Records)
        EXPECT_EQ(record->Locked()->Demographic()->FirstName(), QStringLiteral("Zed"));
    // The sex was left at "Various", so the two records must keep their differing values: a field
    // not edited is not written.
    EXPECT_EQ(Records[0]->Locked()->Demographic()->Sex(), tsFemale);
    EXPECT_EQ(Records[1]->Locked()->Demographic()->Sex(), tsMale);
    EXPECT_EQ(log.size(), 12);
    EXPECT_EQ(log.mid(1, 3), (QStringList{"", "First Name", ""}));

    // The confirmation keeps its own default for the next operation.
    const TCachedForm<TOperationConfirm> confirm = TJarnForm::CreateForm<TOperationConfirm>();
    // For the OK button both sides are true and for the others both are false, so one comparison
    // checks that OK is the default and that nothing else is.
    for (QPushButton *button : confirm->findChildren<QPushButton *>())
        EXPECT_EQ(button->isDefault(), button->text() == QStringLiteral("OK"));
}

TEST_F(ManyPatientEntryTest, OkWithoutChangesSaysSoAndChangesNothing)
{
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok;
    // The callback does nothing, so OK is pressed on the dialog exactly as it opened.
    PickAllThenEdit([](TfAllPatientHeaderDataEntry &) {});
    TManyPatientDataEntry().EnterData(*Controller);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("No Changes"));
    EXPECT_EQ(Records[2]->Locked()->Demographic()->FirstName(), QStringLiteral("Cy"));
    // The name alone would also match if the same value had been written back; the flag shows that
    // the record was not touched at all.
    EXPECT_FALSE(Records[2]->Locked()->Modified());
}

} // namespace
