/*
 * Each search is a call object that holds its own arguments and answer. invokeRequest sends the
 * question, retrieveRequest fetches the answer into FRecords and FUserMessage, and processRequest
 * lends FRecords to the receiver. freeRequestVariables ends the cycle by dropping the list. The
 * searches differ just in the service method they name and the argument they carry.
 */
#include "server/utelvoservermessages_search.h"

#include "server/utelvoservermessages_telvo.h"

TCallSearchRecords::TCallSearchRecords(std::shared_ptr<ITransferTTelvoOpenFiles> transferrer)
    : ftransferrer(std::move(transferrer))
{
}

bool TCallSearchRecords::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    // FRecords can still be null after the retrieve, and the receiver takes a reference, so an
    // empty list has to exist before the next line dereferences the pointer.
    if (!FRecords)
        FRecords = std::make_unique<ttelvoopenfiles>();
    // ftransferrer is used without a test, so a search must be built with a receiver. Where the
    // records do not matter, TTransferTTelvoOpenFilesDoNothing fills the place.
    ftransferrer->TransferRecords(*FRecords, UserMessageProcessor);
    return true;
}

void TCallSearchRecords::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    // From here on, references into the list that a receiver kept are dangling.
    FRecords.reset();
}

bool TCallListRecordsByCurrentUser::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_searchbycurrentuser();
    return true;
}

bool TCallListRecordsByCurrentUser::retrieveRequest(IROAsyncInterface &proxy)
{
    // The result is the proxy's own answer, passed on unchanged, unlike invokeRequest, which
    // reports true whenever sending raises nothing.
    return TelvoService(proxy).Retrieve_searchbycurrentuser(FRecords, FUserMessage);
}

TCallListRecordsByUser::TCallListRecordsByUser(std::shared_ptr<ITransferTTelvoOpenFiles> transferrer,
                                               int32_t userid)
    : TCallSearchRecords(std::move(transferrer)), FUserId(userid)
{
}

bool TCallListRecordsByUser::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    // The argument comes from the object because invokeRequest is handed nothing but the message
    // sink and the proxy.
    TelvoService(proxy).Invoke_searchbyuser(FUserId);
    return true;
}

bool TCallListRecordsByUser::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_searchbyuser(FRecords, FUserMessage);
}

bool TCallListRecordsByPositiveGoldStandard::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_searchbypositivegoldstandard();
    return true;
}

bool TCallListRecordsByPositiveGoldStandard::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_searchbypositivegoldstandard(FRecords, FUserMessage);
}

TCallListRecordsByNegativeGoldStandard::TCallListRecordsByNegativeGoldStandard(
    std::shared_ptr<ITransferTTelvoOpenFiles> transferrer, int32_t RestDaysRequired)
    : TCallSearchRecords(std::move(transferrer)), FRestDaysRequired(RestDaysRequired)
{
}

bool TCallListRecordsByNegativeGoldStandard::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_searchbynegativegoldstandard(FRestDaysRequired);
    return true;
}

bool TCallListRecordsByNegativeGoldStandard::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_searchbynegativegoldstandard(FRecords, FUserMessage);
}

TCallListRecordsByAgent::TCallListRecordsByAgent(std::shared_ptr<ITransferTTelvoOpenFiles> transferrer,
                                                 const QString &agent)
    : TCallSearchRecords(std::move(transferrer)), FAgent(agent)
{
}

bool TCallListRecordsByAgent::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_searchbyagent(FAgent);
    return true;
}

bool TCallListRecordsByAgent::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_searchbyagent(FRecords, FUserMessage);
}
