// Keys typed into the data sheet after a save to the record server, Save All and a failed save: the program
// wired as it runs, against the stand-in server.

#include "app/startup.h"

#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "server/ui/ufnewinternetrecord.h"
#include "server/ui/ufperformmultipleasyncmessage.h"
#include "server/ui/uinternetdatabaselogin.h"
#include "server/utelvoservercallasync.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/ui/umde.h"
#include "shell/ui/umde_grid.h"
#include "shell/ui/windowregistry.h"
#include "support/eventdeadline.h"
#include "support/recordserverprocess.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include "foundation/ui/integeredit.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Keys go where a user's keys go: to the control that has the focus, else to the active window.
QWidget *KeyTarget()
{
    QWidget *target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    EXPECT_NE(target, nullptr) << "the keys reach no window";
    static QWidget nowhere;
    return target ? target : &nowhere;
}

// Answers every window the program puts up, as a user would: the log-on with the password, the
// new-record wizard with its defaults, messages and batches with OK. The clicks are queued, so that the
// windows they open are answered too.
class TAnswerEverything
{
public:
    TAnswerEverything()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
        FTimer.start();
    }
    QStringList Messages;

private:
    void ClickLater(QAbstractButton *button)
    {
        FClickPending = true;
        QTimer::singleShot(0, button, [this, button] {
            FClickPending = false;
            button->click();
        });
    }
    void Answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (FClickPending || !modal)
            return;
        if (auto *message = qobject_cast<Tfshowmessageandurl *>(modal)) {
            Messages << message->windowTitle() + QStringLiteral(": ") + message->lmessage->text();
            ClickLater(message->OK);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            Messages << box->text();
            ClickLater(box->defaultButton() ? box->defaultButton() : box->buttons().constFirst());
        } else if (auto *logOn = qobject_cast<Tfinternetdatabaselogin *>(modal); logOn && !FLoggingOn) {
            FLoggingOn = true;
            logOn->edtpassword->setText(QStringLiteral("Secret 1"));
            ClickLater(logOn->Login);
        } else if (auto *wizard = qobject_cast<TfNewInternetRecord *>(modal); wizard && !FWizardDone) {
            // Its OK saves to the server in event loops of its own, while it is still the modal window.
            FWizardDone = true;
            for (int step = 0; step < 4; ++step)
                wizard->bnext->click();
            QCoreApplication::processEvents();
            ClickLater(wizard->OKBtn);
        } else if (auto *batch = qobject_cast<Tfperformmultipleasyncmessages *>(modal);
                   batch && batch->Finished()) {
            ClickLater(batch->bok);
        }
    }

    QTimer FTimer;
    bool FClickPending = false;
    bool FLoggingOn = false;
    bool FWizardDone = false;
};

class KeysAfterSaveTest : public TSettingsFolderTest
{
};

} // namespace

TEST_F(KeysAfterSaveTest, AfterAServerSaveSaveAllOrAFailedSaveTheNextDigitLandsInTheCellBelow)
{
    QTemporaryDir folder;
    TRecordServerProcess server;
    ASSERT_TRUE(server.Start({QStringLiteral("--register-on-logon")})) << server.Error().toStdString();
    {
        TProgramInformation store;
        ASSERT_TRUE(store.SaveString(QStringLiteral("Options\\Internet"), QStringLiteral("webserviceurl"),
                                     server.BinaryAddress()));
    }
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        TMainForm &window = process->MainWindow();
        process->ProgramOptions().UserEmail = QStringLiteral("ann@example.org");
        process->ProgramOptions().setInternetPersonalDetailsFilename(
            folder.filePath(QStringLiteral("p.tpd")));
        TAnswerEverything answers;
        // The log-on dialog comes up over it at once.
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([] { return LoginInfo() != nullptr; }, EventDeadlineMs));
        window.UpdateActions();
        window.actnNewInternetRecord->trigger();
        ASSERT_EQ(process->FileController().TotalCount(), 1) << answers.Messages.join('|').toStdString();
        // As after an open from the server: the report first, the data sheet in front of it.
        window.ShowRecordWindow(TRecordWindowCommand::Report);
        for (QMdiSubWindow *child : window.MDIArea()->subWindowList())
            if (qobject_cast<TfMDE *>(child))
                child->close();
        QApplication::processEvents();
        auto *sheet = qobject_cast<TfMDE *>(window.ShowDataSheet());
        ASSERT_TRUE(sheet);
        sheet->setReadOnly(false);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        const struct
        {
            const char *Name;
            std::function<void()> Save;
        } saves[] = {
            {"a save", [] { QTest::keyClick(KeyTarget(), Qt::Key_S, Qt::ControlModifier); }},
            // From the File menu, whose opening judges the actions afresh.
            {"Save All",
             [&window] {
                 window.UpdateActions();
                 window.actnSaveAll->trigger();
             }},
            {"a failed save",
             [&server] {
                 EXPECT_EQ(0, server.Stop()) << server.ErrorOutput().toStdString();
                 QTest::keyClick(KeyTarget(), Qt::Key_S, Qt::ControlModifier);
             }},
        };
        int row = 11;
        for (const auto &save : saves) {
            SCOPED_TRACE(save.Name);
            const QRect cell = sheet->pnlMain->CellRect(row, 0);
            QTest::mouseClick(sheet->pnlMain->viewport(), Qt::LeftButton, {},
                              sheet->pnlMain->ToViewport(cell.center()));
            QTest::keyClicks(KeyTarget(), QStringLiteral("447"));
            QTest::keyClick(KeyTarget(), Qt::Key_Down);
            const qsizetype messages = answers.Messages.size();
            save.Save();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; },
                                        EventDeadlineMs));
            // The offscreen platform activates no window once a dialog has gone; a desktop gives the
            // main window back.
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QTest::keyClicks(KeyTarget(), QStringLiteral("4"));
            EXPECT_EQ(window.ActiveChild(), sheet) << "the data sheet stays in front of the report";
            EXPECT_EQ(QApplication::focusWidget(), sheet->pnlMain->Editor());
            TMDECellPlace focused;
            ASSERT_TRUE(sheet->FocusedCell(focused));
            EXPECT_EQ(focused.Row, row + 1);
            EXPECT_EQ(sheet->pnlMain->Editor()->text(), "4");
            EXPECT_EQ(sheet->Week().Cell(row, 0).Text, "447");
            EXPECT_EQ(answers.Messages.mid(messages).isEmpty(), save.Name == std::string("a save"))
                << answers.Messages.mid(messages).join('|').toStdString();
            row += 2;
        }
        // Closing would ask to save the changes the failed save kept.
        for (TSpirometryRecordContainer *record : process->FileController().AllRecords())
            record->Editable()->setModified(false);
        // It still asks for the digit typed last, which closing takes; with the server away that save
        // leaves it in the backup, and the program stays open until it is closed again.
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.close());
    }
    ClearLoginInfo();
}
