/*
 * Hands a saved record's file to the record database on a worker thread, going back to the main
 * thread for the record, the window and the controller. RecordDatabaseCommand supplies the handler
 * that starts an add or an update thread. The thread refuses a modified record, disables the
 * window, runs HandOver and enables the window again. HandOver closes the record only when the
 * server call returns true.
 */
#include "integration/ui/udbthread.h"

#include "foundation/sysutils.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"

TDatabaseThread::TDatabaseThread(TSpirometryRecordContainer &patient, TFileController &controller,
                                 QWidget *mainWindow, TRecordDatabaseServerFactory server)
    : Patient(patient), FController(controller), FMainWindow(mainWindow), FServer(std::move(server))
{
}

void TDatabaseThread::run()
{
    // The flag is read right after this call, so the code depends on the call returning only once
    // the main thread has run it.
    RunOnMainThread([this] { FPatientModified = Patient.Locked()->Modified(); });
    if (FPatientModified) {
        // The window has not been disabled yet, so this early return has nothing to undo.
        ShowMessageSynchronized(
            QStringLiteral("You must save this file before you can add it to the database."));
        return;
    }
    const auto enableWindow = [this](bool enabled) {
        RunOnMainThread([this, enabled] {
            if (FMainWindow)
                FMainWindow->setEnabled(enabled);
        });
    };
    enableWindow(false);
    // The server's own errors end the call; nothing may leave the thread.
    try {
        HandOver();
    } catch (const std::exception &error) {
        ShowMessageSynchronized(ExceptionMessage(error));
    } catch (...) {
        ShowMessageSynchronized(QStringLiteral("The record database failed"));
    }
    // Both handlers above fall through to here, so the window is enabled again after a failure as
    // well.
    enableWindow(true);
}

void TDatabaseThread::HandOver()
{
    RunOnMainThread([this] { Filename = Patient.Locked()->Filename(); });
    // An empty factory and a factory that returns null end in the same message.
    const std::unique_ptr<IRecordDatabaseServer> server = FServer ? FServer() : nullptr;
    if (!server) {
        ShowMessageSynchronized(QStringLiteral("Database is not registered, unable to update database"));
        return;
    }
    // The database holds the file now, and the record is no longer this program's to change.
    if (CallDatabaseServer(*server))
        RunOnMainThread([this] { FController.CloseRecord(&Patient); });
}

TMainCommandHandler RecordDatabaseCommand(TMainCommand command, TFileController &controller)
{
    // The factory is captured by value, so the handler keeps the one registered at this moment.
    const TRecordDatabaseServerFactory server = RecordDatabaseServer();
    if (!server)
        return {};
    return [command, &controller, server](TMainForm &window) {
        TProcessMessageInPopup sink;
        TSpirometryRecordContainer *record = window.GetCurrentRecord();
        // The controller's check runs first, so it can report through the sink even when there is
        // no record.
        if (!controller.CheckNoTotal(sink) || !record)
            return;
        TDatabaseThread *thread = nullptr;
        if (command == TMainCommand::UpdateDatabase)
            thread = new TUpdateDatabaseThread(*record, controller, &window, server);
        else
            thread = new TAddDatabaseThread(*record, controller, &window, server);
        // The thread has no parent and deletes itself; connecting before the start means a short
        // run cannot finish unnoticed.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
    };
}
