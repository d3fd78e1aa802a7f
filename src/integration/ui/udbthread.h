#pragma once
// The worker threads that hand the current record's file to the external record database. The server
// may take long, so it is called off the main thread; the main window stays disabled meanwhile, so that
// the record cannot be changed or closed under the call. Windows, the controller and the record's file
// name are reached only through the main thread.

#include "foundation/ui/threads.h"
#include "integration/recorddatabaseserver.h"
#include "shell/ui/windowregistry.h"

#include <QPointer>
#include <QWidget>

class TFileController;
class TSpirometryRecordContainer;

class TDatabaseThread : public TJarnThread
{
    Q_OBJECT

public:
    // The record and the controller must outlive the thread; the window may go.
    TDatabaseThread(TSpirometryRecordContainer &patient, TFileController &controller, QWidget *mainWindow,
                    TRecordDatabaseServerFactory server);

    // The record's file name, read on the main thread before the call.
    QString Filename;

protected:
    void run() override;
    // True when the database now holds the file.
    virtual bool CallDatabaseServer(IRecordDatabaseServer &server) = 0;

private:
    // The server's part, with the main window disabled.
    void HandOver();

    bool FPatientModified = false;
    TSpirometryRecordContainer &Patient;
    TFileController &FController;
    QPointer<QWidget> FMainWindow;
    TRecordDatabaseServerFactory FServer;
};

class TAddDatabaseThread : public TDatabaseThread
{
    Q_OBJECT

public:
    using TDatabaseThread::TDatabaseThread;

protected:
    bool CallDatabaseServer(IRecordDatabaseServer &server) override { return server.AddTelvoFile(Filename); }
};

class TUpdateDatabaseThread : public TDatabaseThread
{
    Q_OBJECT

public:
    using TDatabaseThread::TDatabaseThread;

protected:
    bool CallDatabaseServer(IRecordDatabaseServer &server) override
    {
        return server.UpdateTelvoFile(Filename);
    }
};

// The main window's handler of TMainCommand::AddDatabase or UpdateDatabase: a thread on the current
// record that frees itself when done (with no record open the controller's check says so). Empty when
// no record-database server is registered, so that the action stays disabled.
TMainCommandHandler RecordDatabaseCommand(TMainCommand command, TFileController &controller);
