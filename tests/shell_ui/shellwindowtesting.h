#pragma once
// The main window with its controller and open-record set, on a temporary settings folder, with the
// shell's questions and the message-and-link dialog answered by scripts.

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "foundation/ushowmessageandurl.h"
#include "shell/serverroads.h"
#include "shell/sharedcalculations.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/umultipletdfs.h"
#include "support/eventdeadline.h"
#include "support/recordbuilder.h"
#include "support/scriptedshellquestions.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Keeps what the message-and-link dialog was asked to show; answers OK.
class TRecordingMessageAndUrl : public IMessageAndUrlDialog
{
public:
    TRecordingMessageAndUrl() { MessageAndUrlDialogPoint.Plug(this); }
    ~TRecordingMessageAndUrl() override { MessageAndUrlDialogPoint.Plug(nullptr); }
    bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url, bool) override
    {
        Captions << caption;
        Texts << text;
        Urls << url;
        return true;
    }
    QStringList Captions, Texts, Urls;
};

// A record of the patient for a week from its first day: waking at 06:00, readings at 06:10 (the waking
// reading) and 20:00, bed at 23:00.
inline std::unique_ptr<TSpirometryRecordContainer> WeekRecord(const QString &first, int firstDay = 0,
                                                              const QString &file = QString())
{
    TRecordBuilder builder;
    builder.Patient(first, QStringLiteral("Lee"), first.left(1) + QStringLiteral("1"));
    builder.Diary(7, [firstDay](TRecordBuilder &b, int day) {
        b.Event(oeWakeUp, At(firstDay + day, 6))
            .Reading(At(firstDay + day, 6, 10), 450)
            .Reading(At(firstDay + day, 20), 480)
            .Event(oeGoToBed, At(firstDay + day, 23));
    });
    if (!file.isEmpty())
        builder.File(file);
    return builder.Build();
}

// The record server's log-on answers that the user is logged on, for its lifetime.
class TLoggedOn : public ITelvoServerLogOn
{
public:
    TLoggedOn() { TelvoServerLogOnPoint.Plug(this); }
    ~TLoggedOn() override { TelvoServerLogOnPoint.Plug(nullptr); }
    bool LoggedOn() const override { return true; }
    void LogOn() override {}
};

class MainWindowTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->DefaultDirectory = Folder.path() + QStringLiteral("/");
        ProgramOptionsPoint.Plug(Options.get());
        Controller = std::make_unique<TFileController>(Patients);
        Window = std::make_unique<TMainForm>(*Controller, Patients, *Store);
        MainFormPoint.Plug(Window.get());
        Window->RegisterWithFileController();
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    void TearDown() override
    {
        MainFormPoint.Plug(nullptr);
        Controller->CloseAllNoCloseQuery();
        Window.reset();
        Controller.reset();
        ProgramOptionsPoint.Plug(nullptr);
        Options.reset();
        Store.reset();
        TSettingsFolderTest::TearDown();
    }

    // Admits the record into the records in use and tells the clients.
    TSpirometryRecordContainer *Open(std::unique_ptr<TSpirometryRecordContainer> record)
    {
        TSpirometryRecordContainer *opened = record.get();
        Controller->AddToDst(std::move(record));
        Controller->NotifyClientsOpenRecordsChanged();
        return opened;
    }
    QString Path(const QString &name) const { return Folder.filePath(name); }
    // Lets the zero timers of the windows run, their background calculations arrive, and closed windows
    // go.
    static void Settle()
    {
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 5; ++i) {
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_TRUE(QTest::qWaitFor([] { return BackgroundCalculations().Idle(); }, EventDeadlineMs));
        }
    }

    QTemporaryDir Folder;
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
    TScriptedShellQuestions Questions;
    TRecordingMessageAndUrl Messages;
    TPatients Patients;
    std::unique_ptr<TFileController> Controller;
    std::unique_ptr<TMainForm> Window;
};
