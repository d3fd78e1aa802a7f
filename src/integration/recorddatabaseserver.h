#pragma once
// The external record database, which takes record files through a server of its own. This platform has
// no such server: none is registered, and the actions that hand it a file are never offered.

#include <QString>

#include <functional>
#include <memory>

class IRecordDatabaseServer
{
public:
    virtual ~IRecordDatabaseServer() = default;
    // True when the database took the file; the server may rewrite the name it is handed.
    virtual bool AddTelvoFile(QString &fileName) = 0;
    virtual bool UpdateTelvoFile(QString &fileName) = 0;
};

// Reaches the running server or starts one; nullptr when neither works. Called on a worker thread.
using TRecordDatabaseServerFactory = std::function<std::unique_ptr<IRecordDatabaseServer>()>;

// An empty factory removes the server.
void RegisterRecordDatabaseServer(TRecordDatabaseServerFactory factory);
// Empty when no server is registered.
TRecordDatabaseServerFactory RecordDatabaseServer();
