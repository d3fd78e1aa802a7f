/*
 * Keeps one factory for the whole process, replaced on registration and handed out as a copy.
 */
#include "integration/recorddatabaseserver.h"

namespace {

TRecordDatabaseServerFactory &RegisteredServer()
{
    // Constructed at first use, so it exists however early a registration comes.
    static TRecordDatabaseServerFactory factory;
    return factory;
}

} // namespace

void RegisterRecordDatabaseServer(TRecordDatabaseServerFactory factory)
{
    RegisteredServer() = std::move(factory);
}

TRecordDatabaseServerFactory RecordDatabaseServer()
{
    return RegisteredServer();
}
