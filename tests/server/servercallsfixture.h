#pragma once
// The fixture of the record and patient-data calls: a stand-in record server with its request log and
// switches, a logged-on client, the user's application data (where local backups go) and a
// patient-details file in a folder of the test's own, and canned answers for what the stand-in never
// sends.

#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "protocol/serverfixtures.h"
#include "protocol/telvo_intf.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/scopedenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

// The core's event-loop wait, keeping the errors that would be shown in a plain message box.
class TErrorKeepingWait : public ITelvoServerWait
{
public:
    TErrorKeepingWait() { TelvoServerWaitPoint.Plug(this); }
    ~TErrorKeepingWait() override { TelvoServerWaitPoint.Plug(nullptr); }
    TErrorKeepingWait(const TErrorKeepingWait &) = delete;
    TErrorKeepingWait &operator=(const TErrorKeepingWait &) = delete;

    bool WaitForAnswer(IROAsyncInterface &proxy, QObject *parentform) override
    {
        return FLoop.WaitForAnswer(proxy, parentform);
    }
    void ShowError(const QString &message) override { Errors << message; }

    QStringList Errors;

private:
    TEventLoopServerWait FLoop;
};

class TServerCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        ASSERT_TRUE(Server.Start({QStringLiteral("--register-on-logon")})) << Server.Error().toStdString();
        Channel->setTargetURL(Server.SOAPAddress());
        Format->setClientID(QUuid::createUuid());
        LogOn();
    }
    void TearDown() override
    {
        ClearLoginInfo();
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
    }

    void LogOn() { ASSERT_EQ(LogOnMessages(), QString()); }
    // Logs on; the messages of a failure, or nothing.
    QString LogOnMessages()
    {
        TRecordingSink sink;
        TTelvoServerAsyncCall runner(sink, Format, Channel,
                                     std::make_shared<TCallLogin>(QStringLiteral("clinic@example.org"),
                                                                  QStringLiteral("Secret 1"),
                                                                  TelvoClientVersion, nullptr),
                                     std::make_shared<TServiceAuthenticationProxy>());
        runner.callMessage(nullptr);
        return runner.WasCallSuccessfull() ? QString() : sink.Messages.join(QLatin1Char('|'));
    }

    // Runs the call against the stand-in; its messages go to the sink.
    bool Run(std::shared_ptr<ITelvoServerProcessMessage> call, IProcessUserMessage &sink)
    {
        TTelvoServerAsyncCall runner(sink, Format, Channel, std::move(call),
                                     std::make_shared<TServiceTelvoProxy>());
        runner.callMessage(nullptr);
        return runner.WasCallSuccessfull();
    }

    // Runs the call against a channel that answers the operation with Result true and the values given.
    bool RunCanned(std::shared_ptr<ITelvoServerProcessMessage> call, IProcessUserMessage &sink,
                   const QString &operation, const std::vector<TROValue> &values, bool result = true)
    {
        auto canned = std::make_shared<TRecordingChannel>();
        TROMessageContent answer =
            ROAnswer(RORequest(Format->ClientID(), QStringLiteral("servicetelvo"), operation));
        answer.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), result));
        for (const TROValue &value : values)
            answer.Parameters.Add(value);
        canned->AnswerWith(Format->Encode(answer));
        TTelvoServerAsyncCall runner(sink, Format, canned, std::move(call),
                                     std::make_shared<TServiceTelvoProxy>());
        QTimer::singleShot(0, [&] { canned->Deliver(); });
        runner.callMessage(nullptr);
        return runner.WasCallSuccessfull();
    }

    static TROValue ServerSays(const QString &text)
    {
        ttelvosays says;
        says.text = text;
        return says.ToValue(QStringLiteral("messageforuser"));
    }

    // The logged requests of the operation, in order.
    QList<QJsonObject> Requests(const QString &operation) const { return Server.Requests(operation); }
    static QJsonObject Parameters(const QJsonObject &request)
    {
        return request[QStringLiteral("parameters")].toObject();
    }
    static QByteArray BinaryParameter(const QJsonObject &request, const char *name)
    {
        return QByteArray::fromBase64(Parameters(request)[QLatin1String(name)].toString().toLatin1());
    }
    static QByteArray Body(const QJsonObject &request)
    {
        return QByteArray::fromBase64(request[QStringLiteral("body")].toString().toLatin1());
    }

    QString PersonalDetailsFile() const
    {
        return FFolder.path() + QStringLiteral("/telvopatientdetails.tpd");
    }
    QString DataFolder() const { return FFolder.path(); }

    TRecordServerProcess Server;
    std::shared_ptr<TROHTTPChannel> Channel = std::make_shared<TROHTTPChannel>();
    std::shared_ptr<TROSOAPMessage> Format = std::make_shared<TROSOAPMessage>();
    TErrorKeepingWait Wait;

private:
    QTemporaryDir FFolder;
    TScopedEnvironmentVariable FDataHome{"XDG_DATA_HOME", QFile::encodeName(FFolder.path())};
};
