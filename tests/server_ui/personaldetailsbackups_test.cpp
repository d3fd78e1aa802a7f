#include "foundation/strings_text.h"
#include "openrecordstesting.h"
#include "protocol/jarnencryption.h"
#include "record/xmlvalues.h"
#include "server/ui/uencryptdetails.h"
#include "server/ui/ufrestorepersonaldetails.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoserverservicelocator.h"
#include "support/fulldisk.h"
#include "support/recordingsink.h"

#include <QBuffer>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTreeWidget>

#include <pugixml.hpp>

namespace {

const QString BackupPassphrase = QStringLiteral("Kept 2019");

QByteArray DecryptedBackup(QByteArray encrypted, const QString &passphrase)
{
    QBuffer in(&encrypted);
    in.open(QIODevice::ReadOnly);
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    DecryptStream(in, plain, TextToAnsi(passphrase));
    return plain.data();
}

QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The stand-in holds the clinic's backup 19 ("home", 5 March 2019) under "Kept 2019"; the clinic is
// logged on, and the options name a copy of the hand-made patient-details file.
class TBackupsTest : public TOpenRecordsTest
{
protected:
    QStringList ServerArguments() const override
    {
        return {QStringLiteral("--seed"), QStringLiteral(TELVO_TEST_DATA "/server_ui/backupseed")};
    }

    // A file of the user's where the restored copy will go.
    QString OldTarget() const
    {
        const QString target = ConfigFolder() + QStringLiteral("/restored.tpd");
        QFile old(target);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
        return target;
    }

    // Selects backup 19 in the open restore dialog once it is listed, and runs Restore.
    static void RestoreBackup19()
    {
        WhenModalForm<Tfrestorepersonaldetails>(
            [](Tfrestorepersonaldetails *dialog) {
                dialog->lvbackups->topLevelItem(0)->setSelected(true);
                dialog->bRestore->click();
            },
            [](Tfrestorepersonaldetails *dialog) { return dialog->lvbackups->topLevelItemCount() == 1; });
    }
    // Answers the pass-phrase box with the text; it must not show what is typed.
    void AnswerPassphrase(const QString &passphrase)
    {
        WhenModalForm<QInputDialog>([this, passphrase](QInputDialog *box) {
            PassphraseMasked = box->textEchoMode() == QLineEdit::Password;
            box->setTextValue(passphrase);
            box->accept();
        });
    }
    // Answers the save dialog with the file and writes down where it started.
    void AnswerSaveDialog(const QString &fileName)
    {
        WhenModalForm<QFileDialog>([this, fileName](QFileDialog *dialog) {
            SaveDialogStart = dialog->selectedFiles().value(0);
            dialog->selectFile(fileName);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    bool PassphraseMasked = false;
    QString SaveDialogStart;
};

} // namespace

// The rules in their order, and the thresholds of similarity: a fifth of the longer text, rounded up
// (2 at 10 characters, 3 at 11 and at 14).
TEST(PassphraseRulesTest, TheFirstBrokenRuleIsTold)
{
    struct Case
    {
        const char *description;
        QString passphrase;
        const char *confirmation; // nullptr: the pass phrase again
        QString broken;
    };
    const QString similar = QStringLiteral(
        "The passphrase and the description are too similar, please provide a more cryptic passphrase.");
    const Case cases[] = {
        {"home", QString(), nullptr, QStringLiteral("Please enter a passphrase")},
        {"Brown Fox1", QStringLiteral("Brown Fox1"), nullptr, similar},
        {"Brown Fox1", QStringLiteral("Brown Foz2"), nullptr, QString()},
        {"Brown Fox12", QStringLiteral("Brown Foz13"), nullptr, similar},
        {"Brown Fox12345", QStringLiteral("Brown Fox1234Z"), nullptr, similar},
        {"Brown Fox1", QStringLiteral("Brown Fox1ABCD"), nullptr, QString()},
        {"", QStringLiteral("Abc123"), nullptr, QString()},
        {"home", QStringLiteral("Ab1c5"), nullptr,
         QStringLiteral("The passphrase must be at least 6 characters long.")},
        {"home", QStringLiteral("secret123"), nullptr,
         QStringLiteral("The passphrase must contain at least one capital letter.")},
        {"home", QStringLiteral("Secretword"), nullptr,
         QStringLiteral("The passphrase must contain at least one number.")},
        {"home", QStringLiteral("A123456789012"), nullptr, QString()},
        {"home", QStringLiteral("Secret123"), "Secret124",
         QStringLiteral("The confirmation passphrase does not match, please check")},
        {"home", QStringLiteral("Secret123\u03a9"), nullptr,
         QStringLiteral("The passphrase contains a character that cannot be used in a passphrase, please "
                        "choose another.")},
    };
    for (const Case &c : cases) {
        const QString confirmation = c.confirmation ? QString::fromUtf8(c.confirmation) : c.passphrase;
        EXPECT_EQ(
            BrokenPassphraseRule(QString::fromUtf8(c.description), c.passphrase, confirmation, 6, true, true),
            c.broken)
            << c.description << " / " << c.passphrase.toStdString();
    }
}

// A broken rule keeps the dialog open with its message; showing it again keeps the description and
// empties both pass-phrase boxes.
TEST(PassphraseRulesTest, TheDialogStaysOpenUntilTheRulesAreMet)
{
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    const TCachedForm<Tfencryptdetails> dialog = TJarnForm::CreateForm<Tfencryptdetails>();
    WhenModal([&](QWidget *) {
        dialog->edtDescription->setText(QStringLiteral("home"));
        dialog->edtPassphrase->setText(QStringLiteral("Secret123"));
        dialog->edtConfirmPassphrase->setText(QStringLiteral("Secret12"));
        dialog->bOK->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->edtConfirmPassphrase->setText(QStringLiteral("Secret123"));
        dialog->bOK->click();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text,
              QStringLiteral("The confirmation passphrase does not match, please check"));
    EXPECT_EQ(dialog->Passphrase(), QStringLiteral("Secret123"));
    WhenModal([&](QWidget *) {
        EXPECT_EQ(dialog->edtDescription->text(), QStringLiteral("home"));
        EXPECT_TRUE(dialog->edtPassphrase->text().isEmpty());
        EXPECT_TRUE(dialog->edtConfirmPassphrase->text().isEmpty());
        dialog->bCancel->click();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
}

// The server gets the description and the encrypted file: no name, identifier or pass phrase in plain,
// and the phrase decrypts it to the file's document. The user is told that the backup is there.
TEST_F(TBackupsTest, ABackupSendsNothingThatIdentifiesThePatient)
{
    const TAnswerEveryMessage popups;
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    const QString passphrase = QStringLiteral("Tuesday Blue 7");
    WhenModalForm<Tfencryptdetails>([&](Tfencryptdetails *dialog) {
        dialog->edtDescription->setText(QStringLiteral("Monday"));
        dialog->edtPassphrase->setText(passphrase);
        dialog->edtConfirmPassphrase->setText(passphrase);
        dialog->bOK->click();
    });
    BackupPersonalDetails(*Options);
    EXPECT_EQ(boxes.Texts(), QStringList{"Patient details backed up successfully"});
    const QList<QJsonObject> sent = Server.Requests(QStringLiteral("backupPersonalDetailsFile"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject parameters = sent[0][QStringLiteral("parameters")].toObject();
    EXPECT_EQ(parameters[QStringLiteral("description")].toString(), QStringLiteral("Monday"));
    const QByteArray whole = QJsonDocument(sent[0]).toJson();
    const QByteArray encrypted =
        QByteArray::fromBase64(parameters[QStringLiteral("mangledfile")].toString().toLatin1());
    for (const char *plain : {"Smithers", "Smith", "P-0012", "9434765919", "Tuesday Blue"}) {
        EXPECT_FALSE(whole.contains(plain)) << plain;
        EXPECT_FALSE(encrypted.contains(plain)) << plain;
    }
    TRecordingSink sink;
    const auto document = OpenPersonalDetailsFile(Options->InternetPersonalDetailsFilename(), sink);
    ASSERT_TRUE(document);
    EXPECT_EQ(DecryptedBackup(encrypted, passphrase), XMLDocumentToBytes(*document, false));
}

// A wrong phrase is told and nothing is saved; the right one offers "dd-mm-yyyy - description.tpd" in
// the folder of the patient-details file and writes the copy as it was backed up, digests and all,
// replacing the chosen file only after the question.
TEST_F(TBackupsTest, RestoringAskedForTheRightPhraseWritesTheCopyAsItWas)
{
    EXPECT_EQ(
        Tfrestorepersonaldetails::SuggestedFileName(QStringLiteral("05/03/2019"), QStringLiteral("home")),
        QStringLiteral("05-03-2019 - home.tpd"));
    const QString target = OldTarget();
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    QStringList listed;
    WhenModalForm<Tfrestorepersonaldetails>(
        [&](Tfrestorepersonaldetails *dialog) {
            const QTreeWidgetItem *row = dialog->lvbackups->topLevelItem(0);
            listed << row->text(0) << row->text(1) << row->text(2);
            EXPECT_TRUE(dialog->lvbackups->isColumnHidden(0));
            EXPECT_FALSE(dialog->bRestore->isEnabled());
            dialog->lvbackups->topLevelItem(0)->setSelected(true);
            dialog->bRestore->click();
        },
        [](Tfrestorepersonaldetails *dialog) { return dialog->lvbackups->topLevelItemCount() == 1; });
    AnswerPassphrase(QStringLiteral("Kept 2018"));
    // Only once the wrong phrase was told does the user try again.
    WhenModalForm<Tfshowmessageandurl>([&](Tfshowmessageandurl *message) {
        Shown << message->windowTitle() + QStringLiteral(": ") + message->lmessage->text();
        message->OK->click();
        RestoreBackup19();
        AnswerPassphrase(BackupPassphrase);
        AnswerSaveDialog(target);
    });
    ShowRestorePersonalDetails(*Options);

    EXPECT_EQ(listed, (QStringList{"19", "05/03/2019", "home"}));
    EXPECT_TRUE(PassphraseMasked);
    EXPECT_EQ(Shown,
              QStringList{"Could not retrieve the backup: Could not decrypt the file with this passphrase."});
    EXPECT_EQ(SaveDialogStart, ConfigFolder() + QStringLiteral("/05-03-2019 - home.tpd"));
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text,
              QLatin1Char('"') + target + QStringLiteral("\" already exists, do you want to overwrite it?"));
    const QByteArray restored = FileBytes(target);
    EXPECT_TRUE(restored.contains("DOCUMENT-DIGEST-AS-BACKED-UP"));
    EXPECT_TRUE(restored.contains("PATIENT-DIGEST-AS-BACKED-UP"));
    EXPECT_TRUE(restored.contains("Kelly"));
    EXPECT_EQ(QFile(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A restored copy that cannot be written is told, and the file chosen stays as it was.
TEST_F(TBackupsTest, ACopyThatCannotBeWrittenLeavesTheChosenFile)
{
    const QString target = OldTarget();
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    RestoreBackup19();
    AnswerPassphrase(BackupPassphrase);
    AnswerSaveDialog(target);
    AnswerNextMessage();
    {
        const TFileSizeLimit limit(64);
        ShowRestorePersonalDetails(*Options);
    }
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Cannot restore the patient details: Cannot restore the "
                                                   "patient details as the patient details file you "
                                                   "chose could not be opened, message returned: ")))
        << Shown[0].toStdString();
    EXPECT_EQ(FileBytes(target), QByteArray("old content"));
}
