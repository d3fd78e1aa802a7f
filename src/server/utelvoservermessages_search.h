#pragma once
// The record server's searches: the records of the logged-on user, of a given user, the positive and the
// negative gold-standard records, and the records that name an agent. Each runs through
// TTelvoServerAsyncCall with the proxy factory TServiceTelvoProxy and hands the records found to a
// receiver.

#include "foundation/helppages.h"
#include "server/utelvoservercallasync.h"

#include <QString>

#include <cstdint>
#include <memory>

class IProcessUserMessage;

// Receives the records a search found.
class ITransferTTelvoOpenFiles
{
public:
    virtual ~ITransferTTelvoOpenFiles() = default;
    // The list stays the call's and is freed after the call: a receiver that keeps anything copies it.
    // Its messages, if any, go to the call's sink.
    virtual void TransferRecords(const ttelvoopenfiles &records,
                                 IProcessUserMessage &UserMessageProcessor) = 0;
};

// A receiver for searches run only to see whether they work.
class TTransferTTelvoOpenFilesDoNothing : public ITransferTTelvoOpenFiles
{
public:
    void TransferRecords(const ttelvoopenfiles &, IProcessUserMessage &) override {}
};

// The base of the searches: after a successful answer the receiver gets the records, once, before the
// server's message is reported; after a refusal it gets nothing.
class TCallSearchRecords : public TTelvoServerProcessMessage
{
public:
    explicit TCallSearchRecords(std::shared_ptr<ITransferTTelvoOpenFiles> transferrer);

    // An answer without "records" hands the receiver an empty list.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4470); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4467); }
    QString failureCaption() override { return QStringLiteral("Could not search for records"); }
    QString successCaption() override { return QStringLiteral("Records searched successfully"); }

protected:
    // The answer "records", from the retrieve until freeRequestVariables.
    std::unique_ptr<ttelvoopenfiles> FRecords;
    std::shared_ptr<ITransferTTelvoOpenFiles> ftransferrer;
};

// "searchbycurrentuser"
class TCallListRecordsByCurrentUser : public TCallSearchRecords
{
public:
    using TCallSearchRecords::TCallSearchRecords;
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
};

// "searchbyuser"
class TCallListRecordsByUser : public TCallSearchRecords
{
public:
    TCallListRecordsByUser(std::shared_ptr<ITransferTTelvoOpenFiles> transferrer, int32_t userid);
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;

private:
    int32_t FUserId;
};

// "searchbypositivegoldstandard"
class TCallListRecordsByPositiveGoldStandard : public TCallSearchRecords
{
public:
    using TCallSearchRecords::TCallSearchRecords;
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
};

// "searchbynegativegoldstandard"
class TCallListRecordsByNegativeGoldStandard : public TCallSearchRecords
{
public:
    TCallListRecordsByNegativeGoldStandard(std::shared_ptr<ITransferTTelvoOpenFiles> transferrer,
                                           int32_t RestDaysRequired);
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;

private:
    int32_t FRestDaysRequired;
};

// "searchbyagent"; the agent's name is sent as it is, an empty one included.
class TCallListRecordsByAgent : public TCallSearchRecords
{
public:
    TCallListRecordsByAgent(std::shared_ptr<ITransferTTelvoOpenFiles> transferrer, const QString &agent);
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;

private:
    QString FAgent;
};
