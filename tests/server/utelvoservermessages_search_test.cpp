/*
 * Runs record searches through the calls under test and checks the request each one sends, the
 * records its receiver gets and the order in which receiver and user hear of the result. The
 * receiver and the sink append to one shared log, so comparing that log as a whole also proves
 * that nothing else was reported. A test that runs several searches empties the log between them.
 * Searches run either through the fixture's server or against an answer composed in the test.
 */
#include "server/utelvoservermessages_search.h"

#include "record/uobjects_record.h"
#include "server/utelvoservermessages_records.h"
#include "servercallsfixture.h"
#include "support/recordbuilder.h"

#include <functional>

namespace {

// A sink and a receiver that write into one list, so that the order of the two shows.
struct TEventLog
{
    QStringList Events;
    QList<int32_t> RecordIds;
};

class TLoggingReceiver : public ITransferTTelvoOpenFiles
{
public:
    explicit TLoggingReceiver(TEventLog &log) : FLog(log) {}
    void TransferRecords(const ttelvoopenfiles &records, IProcessUserMessage &) override
    {
        // Written for an empty list too, so "transfer 0" tells an empty handover from no handover
        // at all.
        FLog.Events << QStringLiteral("transfer %1").arg(records.Count());
        for (int i = 0; i < records.Count(); ++i)
            FLog.RecordIds << records.Items(i)->recordid;
    }

private:
    // A reference, so the log must outlive this object; assigning an empty log to it keeps the
    // reference valid.
    TEventLog &FLog;
};

class TLoggingSink : public TRecordingSink
{
public:
    explicit TLoggingSink(TEventLog &log) : FLog(log) {}
    void processUserMessage(const QString &caption, const QString &text, const QString &url) override
    {
        // The base class keeps the texts in Messages, which emptying the log does not clear; the
        // log takes the caption only.
        TRecordingSink::processUserMessage(caption, text, url);
        FLog.Events << caption;
    }

private:
    TEventLog &FLog;
};

class TSearchCallsTest : public TServerCallsTest
{
protected:
    int32_t SaveRecord(int days)
    {
        TRecordBuilder builder;
        builder.Days(days);
        auto record = builder.Build();
        TRecordingSink sink;
        // Saving reports to a sink of its own, which keeps its captions out of the log. A failed
        // save marks the test as failed but still returns an ID, since ASSERT_TRUE cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(*record, PersonalDetailsFile()), sink));
        return record->InternetRecordID();
    }

    // Declared before the receiver and the sink because both are constructed with a reference to
    // it.
    TEventLog Log;
    std::shared_ptr<TLoggingReceiver> Receiver = std::make_shared<TLoggingReceiver>(Log);
    TLoggingSink Sink{Log};
};

} // namespace

// Each search sends its operation with its criterion as given, an empty agent name included.
TEST_F(TSearchCallsTest, EachSearchSendsItsCriterion)
{
    const int32_t userId = LoginInfo()->userid.toInt();
    struct Row
    {
        std::shared_ptr<TCallSearchRecords> call;
        const char *operation;
        // A null pointer means that the request must carry no parameters.
        const char *parameter;
        QJsonValue value;
    };
    const Row rows[] = {
        {std::make_shared<TCallListRecordsByCurrentUser>(Receiver), "searchbycurrentuser", nullptr, {}},
        {std::make_shared<TCallListRecordsByUser>(Receiver, userId), "searchbyuser", "userid", userId},
        {std::make_shared<TCallListRecordsByPositiveGoldStandard>(Receiver),
         "searchbypositivegoldstandard",
         nullptr,
         {}},
        {std::make_shared<TCallListRecordsByNegativeGoldStandard>(Receiver, 4),
         "searchbynegativegoldstandard", "restdaysrequired", 4},
        {std::make_shared<TCallListRecordsByAgent>(Receiver, QString()), "searchbyagent", "agent", QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.operation);
        // Without this the second search would find two entries, "transfer 0" twice, and fail.
        Log = {};
        EXPECT_TRUE(Run(row.call, Sink));
        const QList<QJsonObject> sent = Requests(QLatin1String(row.operation));
        // Stops here on a wrong count, as sent[0] is read next.
        ASSERT_EQ(sent.size(), 1);
        if (row.parameter)
            EXPECT_EQ(Parameters(sent[0])[QLatin1String(row.parameter)], row.value);
        else
            EXPECT_TRUE(Parameters(sent[0]).isEmpty());
        // Nothing found is an empty list, handed over once.
        EXPECT_EQ(Log.Events, QStringList{"transfer 0"});
    }
}

// The receiver gets the records found, once; a search refused by the server hands over nothing.
TEST_F(TSearchCallsTest, TheReceiverGetsTheRecordsFoundOnce)
{
    const int32_t first = SaveRecord(2);
    const int32_t second = SaveRecord(3);
    ASSERT_TRUE(Run(std::make_shared<TCallListRecordsByCurrentUser>(Receiver), Sink));
    EXPECT_EQ(Log.Events, QStringList{"transfer 2"});
    // The order counts as well: the record saved first comes first.
    EXPECT_EQ(Log.RecordIds, (QList<int32_t>{first, second}));

    Log = {};
    // One more than the user's own ID stands for another user, whom the server refuses. The
    // caption as sole entry shows that no transfer took place.
    EXPECT_FALSE(
        Run(std::make_shared<TCallListRecordsByUser>(Receiver, LoginInfo()->userid.toInt() + 1), Sink));
    EXPECT_EQ(Log.Events, QStringList{"Could not search for records"});
    EXPECT_EQ(Sink.Messages.constLast(), QStringLiteral("You can list your own records only."));
}

// The receiver hears before the server's message is shown; an answer without "records" hands over an
// empty list, never nothing.
TEST_F(TSearchCallsTest, TheReceiverHearsBeforeTheSuccessMessage)
{
    ttelvoopenfiles found;
    found.Add()->recordid = 31;
    ASSERT_TRUE(
        RunCanned(std::make_shared<TCallListRecordsByAgent>(Receiver, QStringLiteral("flour")), Sink,
                  QStringLiteral("searchbyagent"),
                  {found.ToValue(QStringLiteral("records")), ServerSays(QStringLiteral("1 record"))}));
    EXPECT_EQ(Log.Events, (QStringList{"transfer 1", "Records searched successfully"}));
    EXPECT_EQ(Log.RecordIds, QList<int32_t>{31});

    Log = {};
    // The server's text is empty here, so no success caption follows the transfer.
    ASSERT_TRUE(RunCanned(std::make_shared<TCallListRecordsByCurrentUser>(Receiver), Sink,
                          QStringLiteral("searchbycurrentuser"), {ServerSays({})}));
    EXPECT_EQ(Log.Events, QStringList{"transfer 0"});
}
