/*
 * Drives the load test form against a real record server process, started and stopped around each
 * test. A test opens records in the controller, tells the server how to treat the coming saves,
 * and clicks start; the form then saves every open record on threads of its own. What happened is
 * read from two sides: the lines in the form's memo and the requests the server noted. The memo is
 * read only after the threads have ended and pending events were handled, or after the form's exec
 * has returned.
 */
#include "selfcheck/ui/uftestloadtest.h"

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/settingsfolder.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TLoadTestTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        ASSERT_TRUE(Server.Start({QStringLiteral("--register-on-logon")})) << Server.Error().toStdString();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        // The saves go to the binary address, while LogOn below uses the SOAP one; the tests later
        // expect "BIN" as the format of each save.
        Options->setInternetWebServiceURL(Server.BinaryAddress());
        ProgramOptionsPoint.Plug(Options.get());
        // Comes last in SetUp: a failed assertion inside LogOn returns only from LogOn, but Google
        // Test then skips the test body and still runs TearDown.
        LogOn();
    }

    // The session the load test saves under: the process's client identity, logged on.
    void LogOn()
    {
        auto channel = std::make_shared<TROHTTPChannel>();
        channel->setTargetURL(Server.SOAPAddress());
        TRecordingSink quiet;
        TTelvoServerAsyncCall runner(quiet, std::make_shared<TROSOAPMessage>(), channel,
                                     std::make_shared<TCallLogin>(QStringLiteral("clinic@example.org"),
                                                                  QStringLiteral("Secret 1"),
                                                                  TelvoClientVersion, nullptr),
                                     std::make_shared<TServiceAuthenticationProxy>());
        // The result is read on the next line, so the call has to be finished when this returns.
        runner.callMessage(nullptr);
        ASSERT_TRUE(runner.WasCallSuccessfull()) << quiet.Messages.join('|').toStdString();
    }
    void TearDown() override
    {
        ClearLoginInfo();
        // Unplugged before Options is destroyed, since the point was given a bare pointer. Options
        // goes before Store, on which it was built.
        ProgramOptionsPoint.Plug(nullptr);
        Options.reset();
        Store.reset();
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
        TSettingsFolderTest::TearDown();
    }

    // Opens a record of a week named by the patient.
    void Open(const QString &name)
    {
        // Only the family name differs between records, so it is what tells the memo's lines
        // apart.
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), name, QStringLiteral("H1"))
            .Diary(7, [](TRecordBuilder &record, int day) {
                record.Event(oeWakeUp, At(day, 7));
                record.Reading(At(day, 8), 500);
            });
        Controller.AddToDst(builder.Build());
    }

    QStringList Lines(const Tftestloadtest &form) const
    {
        // Splitting an empty text would give one empty string, and an empty memo would count as
        // one line.
        const QString text = form.Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    QList<QJsonObject> Saves() const
    {
        // Leaves out the log-on that SetUp sends, so the size is the number of saves alone.
        QList<QJsonObject> saves;
        for (const QJsonObject &request : Server.Requests())
            if (request[QStringLiteral("operation")].toString() ==
                QLatin1String("saveserialspirometryrecord"))
                saves << request;
        return saves;
    }

    TRecordServerProcess Server;
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
    TPatients Patients;
    // Declared after Patients, which it is constructed with: members are initialized in order of
    // declaration.
    TFileController Controller{Patients};
    const QUuid ClientID = ROProcessClientID();
};

} // namespace

// Three open records: three lines, the saves at the same time, each under the session's identity, each
// anonymous.
TEST_F(TLoadTestTest, SavesEveryOpenRecordAtOnce)
{
    for (const char *name : {"Adams", "Brown", "Clark"})
        Open(QString::fromLatin1(name));
    // The server holds every save a while, so that all three are under way together.
    ASSERT_EQ(Server.Command(QStringLiteral("3 saveserialspirometryrecord delay 300")).left(2),
              QStringLiteral("ok"));
    Tftestloadtest form(Controller, ClientID);
    // Must be gone after the click; were it kept, the count of three lines below would fail.
    form.Memo1->setPlainText(QStringLiteral("old line"));
    form.start->click();
    form.WaitForThreads();
    // Handles what the threads may have queued for the window before the memo is read.
    QCoreApplication::processEvents();
    const QStringList lines = Lines(form);
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    // Saves under way together may end in any order, so each line may name any of the three
    // patients.
    const QRegularExpression saved(QStringLiteral("^Saved in .+ - Ann (Adams|Brown|Clark), H1"));
    for (const QString &line : lines)
        EXPECT_TRUE(saved.match(line).hasMatch()) << line.toStdString();

    const QList<QJsonObject> saves = Saves();
    ASSERT_EQ(saves.size(), 3);
    for (const QJsonObject &save : saves) {
        EXPECT_EQ(save[QStringLiteral("format")].toString(), QStringLiteral("BIN"));
        EXPECT_EQ(save[QStringLiteral("client")].toString(), ClientID.toString(QUuid::WithBraces));
        // The server notes the body in base64, in which a plain search for a name would find
        // nothing, so it is decoded first. Each body is searched for all three names, not just its
        // own.
        const QByteArray body = QByteArray::fromBase64(save[QStringLiteral("body")].toString().toLatin1());
        for (const char *name : {"Adams", "Brown", "Clark"})
            EXPECT_FALSE(body.contains(name));
    }
}

// A refusal and an unreachable server are told as such; without open records the memo only empties.
TEST_F(TLoadTestTest, RefusalsAndNoRecords)
{
    Tftestloadtest form(Controller, ClientID);
    form.Memo1->setPlainText(QStringLiteral("old line"));
    form.start->click();
    form.WaitForThreads();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Lines(form).isEmpty());
    EXPECT_TRUE(Saves().isEmpty());

    // Opened after the form was built and had run once, so the second click has to look at the
    // controller's records anew.
    Open(QStringLiteral("Adams"));
    // Given after SetUp's log-on, so that the refusal meets the save.
    ASSERT_EQ(Server.Command(QStringLiteral("resultfalse \"Not saved today\"")).left(2),
              QStringLiteral("ok"));
    form.start->click();
    form.WaitForThreads();
    QCoreApplication::processEvents();
    const QStringList lines = Lines(form);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Server refused saving Ann Adams")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": Not saved today"))) << lines[0].toStdString();
}

// Closing while the saves are delayed waits for them; the lines still reach the memo, nothing after.
TEST_F(TLoadTestTest, ClosingWaitsForItsThreads)
{
    Open(QStringLiteral("Adams"));
    Open(QStringLiteral("Brown"));
    ASSERT_EQ(Server.Command(QStringLiteral("2 saveserialspirometryrecord delay 500")).left(2),
              QStringLiteral("ok"));
    QStringList lines;
    {
        Tftestloadtest form(Controller, ClientID);
        // Fires once exec runs its event loop. The form is rejected straight after the click,
        // while the server holds each save for 500 ms, so both are still under way when it closes.
        QTimer::singleShot(0, &form, [&form] {
            form.start->click();
            form.reject();
        });
        form.exec();
        // Read with no wait or event handling in between, so both lines must be in the memo by the
        // time exec returns, and while the form still exists.
        lines = Lines(form);
    }
    EXPECT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(Saves().size(), 2);
}
