#include "app/startup.h"

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "record/uobjects_record.h"
#include "server/ui/uencryptdetails.h"
#include "server/ui/ufdeleteinternetpatientsandrecords.h"
#include "server/ui/ufexportpatientdetails.h"
#include "server/ui/ufimportpatientdetails.h"
#include "server/ui/ufrestorepersonaldetails.h"
#include "server/ui/uinternetdatabaselogin.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservercallasync.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "support/eventdeadline.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QAction>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The program as started, over the stand-in server with the user logged on, a patient-details file of one
// patient and a local record current.
class PatientDetailsRoadsTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        ASSERT_TRUE(Server.Start()) << Server.Error().toStdString();
        // The server is started without an option to register users on log-on, so the account must
        // exist first, with the address and password the test uses later.
        ASSERT_TRUE(Server.AddUser(QStringLiteral("ann@example.org"), QStringLiteral("Secret 1")));
        TProgramInformation store;
        ASSERT_TRUE(store.SaveString(QStringLiteral("Options\\Internet"), QStringLiteral("webserviceurl"),
                                     Server.BinaryAddress()));
    }
    // The process object is a local of the test body and is already gone here. The log-on is held
    // outside it, so it is cleared before the next test can see it.
    void TearDown() override
    {
        ClearLoginInfo();
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
        TSettingsFolderTest::TearDown();
    }

    void WriteDetailsFile(const QString &fileName)
    {
        TInternetPersonalDetailsList list;
        auto entry = std::make_unique<TInternetPersonalDetails>();
        entry->InternetPatientId = 1;
        entry->InternetRecordId = 10;
        entry->FirstName = QStringLiteral("Anna");
        entry->FamilyName = QStringLiteral("Lee");
        list.Add(std::move(entry));
        TRecordingSink sink;
        ASSERT_TRUE(
            SavePersonalDetailsListToFile(list, fileName, sink, QString(), QString(), QString(), QString()));
    }

    TRecordServerProcess Server;
    QTemporaryDir Folder;
};

} // namespace

// Each patient-details action of the Tools menu reaches its window through the server's roads; cancelled,
// none of them sends anything but the restore dialog's list of backups.
TEST_F(PatientDetailsRoadsTest, TheToolsMenuOpensThePatientDetailsWindows)
{
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    TMainForm &window = process->MainWindow();
    process->ProgramOptions().UserEmail = QStringLiteral("ann@example.org");
    const QString details = Folder.filePath(QStringLiteral("mine.tpd"));
    WriteDetailsFile(details);
    process->ProgramOptions().setInternetPersonalDetailsFilename(details);

    // The log-on is answered; each tool's window, once open (the restore dialog once it has asked for
    // the backups), is written down and cancelled.
    QStringList opened;
    // The log-on dialog can stay modal over several 5 ms ticks while the server answers; this flag
    // keeps the timer from typing the password and clicking Login again.
    bool loggingOn = false;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *logOn = qobject_cast<Tfinternetdatabaselogin *>(modal); logOn && !loggingOn) {
            loggingOn = true;
            logOn->edtpassword->setText(QStringLiteral("Secret 1"));
            QTimer::singleShot(0, logOn->Login, &QPushButton::click);
            return;
        }
        // Cancelling the restore dialog before its request has reached the server would leave the
        // list of sent operations empty, so the dialog stays open until the request is logged.
        const bool listed =
            !Server.Requests(QStringLiteral("listPersonalDetailsFileBackupsForUser")).isEmpty();
        if (qobject_cast<Tfencryptdetails *>(modal) || qobject_cast<Tfimportpatientdetails *>(modal) ||
            qobject_cast<Tfexportpatientdetails *>(modal) ||
            qobject_cast<Tfdeleteinternetpatientsandrecords *>(modal) ||
            (qobject_cast<Tfrestorepersonaldetails *>(modal) && listed)) {
            // A later tick may find the same dialog still up, so a name equal to the last one is
            // not added twice.
            if (opened.isEmpty() || opened.constLast() != QLatin1String(modal->metaObject()->className()))
                opened << QLatin1String(modal->metaObject()->className());
            // The dialog is the context object of the queued call, so the call is dropped if the
            // dialog is destroyed first.
            QTimer::singleShot(0, modal, [modal] { qobject_cast<QDialog *>(modal)->reject(); });
        }
    });
    answer.start();
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return LoginInfo() != nullptr; }, EventDeadlineMs));
    TSpirometryRecordContainer *record = nullptr;
    {
        const QString file = Folder.filePath(QStringLiteral("Ann.TXF"));
        TRecordBuilder()
            .Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"))
            .Days(3)
            .File(file)
            .Build()
            ->Saveable()
            ->SaveToXMLNoOverwriteCheck();
        window.DstOpenFiles({file});
        record = window.GetCurrentRecord();
    }
    ASSERT_NE(record, nullptr);
    // The log-on has already sent requests. With 2 logged by now and 3 at the end, the loop below
    // would read index 2 alone.
    const qsizetype requestsBefore = Server.Requests().size();

    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    // Brings the enabled states up to date with the log-on and the record just opened, which the
    // loop checks before each trigger.
    window.UpdateActions();
    for (QAction *action :
         {window.actnBackupPersonalDetails, window.actnRestorePersonalDetailsFile,
          window.actnImportPatientDetails, window.actnExportPatientDetails,
          window.actnExportPatientDetailsOpenRecords, window.actnRemovePatientsAndRecords}) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        QApplication::processEvents();
    }
    answer.stop();
    // Six actions give five names, because the export of open records ends in a message box
    // instead of a dialog.
    EXPECT_EQ(opened, (QStringList{"Tfencryptdetails", "Tfrestorepersonaldetails", "Tfimportpatientdetails",
                                   "Tfexportpatientdetails", "Tfdeleteinternetpatientsandrecords"}));
    // The open-records export finds no record of the server's among the open ones.
    EXPECT_EQ(
        boxes.Texts(),
        QStringList{"There are no open records that are on the Telvo Server so there is nothing to export"});
    QStringList sent;
    const QList<QJsonObject> requests = Server.Requests();
    for (qsizetype i = requestsBefore; i < requests.size(); ++i)
        sent << requests[i][QStringLiteral("operation")].toString();
    EXPECT_EQ(sent, QStringList{"listPersonalDetailsFileBackupsForUser"});
    // The records go without a question about saving, as the timer that answered dialogs has
    // stopped and nobody would answer one.
    process->FileController().CloseAllNoCloseQuery();
    window.close();
}
