#include "serverscriptfolder.h"

#include <QJsonArray>

#include <pugixml.hpp>

namespace {

// Every call a script can name, in an order in which each finds what it needs: the patient's details
// before its record is opened, the record opened before it is saved.
const char *const EveryCall[] = {
    "TCallOpenPatientAnonymousDetails",
    "TCallSavePatientAnonymousDetails",
    "TCallOpenSpirometryRecord",
    "TCallSaveSpirometryRecord",
    "TCallOpenPatientsLatestSpirometryRecord",
    "TCallListPersonalDetailsBackups",
    "TListRecordsByCurrentUser",
    "TListRecordsByUser",
    "TListRecordsByPositiveGoldStandard",
    "TListRecordsByNegativeGoldStandard",
    "TListRecordsByAgent",
    "TCallBackupPersonalDetails",
    "TCallRestorePersonalDetails",
    "TCallGetAuditDetails",
};

QByteArray ServerCallLine(const char *proxy, const char *format, const char *call, const char *expected)
{
    return QByteArray("TESTTELVOSERVERCALL \"") + proxy + "\" \"" + format + "\" \"" + call + "\" \"" +
           expected + "\"\r\n";
}

QByteArray TelvoLine(const char *format, const char *call, const char *expected = "True")
{
    return ServerCallLine("TServiceTelvoProxy", format, call, expected);
}

const QString Notice =
    QStringLiteral("The test script does not log in automatically in released versions of Telvo "
                   "for security reasons. Make sure you are logged in before running the script.");

// The elements of a saved record that name or place the patient.
const char *const IdentifyingElements[] = {"patientid",  "height",      "firstname",
                                           "familyname", "middlenames", "dob"};

} // namespace

// Each call over each format, expected to work: nothing but the passes; the saved record carries nothing
// that identifies the patient, and each audit id goes once in each call.
TEST_F(TServerScriptTest, EveryCallWorksOverBothFormats)
{
    QByteArray script;
    int lines = 0;
    for (const char *format : {"SOAP", "bin"}) {
        script += ServerCallLine("TServiceAuthenticationProxy", format, "TCallCheckServerOnline", "True");
        ++lines;
        for (const char *call : EveryCall) {
            script += TelvoLine(format, call);
            ++lines;
        }
        script += TelvoLine(format, "TCallGetAuditDetails");
        ++lines;
    }
    // The log-on is never made by a script, whatever the proxy and format.
    script += ServerCallLine("anything", "none", "TCallLogin", "1");
    EXPECT_TRUE(Run(script)) << Sink.Messages.join(QLatin1Char('\n')).toStdString();
    QStringList passes(lines, QStringLiteral("Test successful"));
    passes << Notice;
    // Besides the passes only what the calls tell on success: the server's name, and the new file.
    const QString online = QStringLiteral("Telvo stand-in record server 1.0");
    EXPECT_EQ(Sink.Messages.count(online), 2);
    EXPECT_EQ(Sink.Captions.count(QStringLiteral("Telvo Server Online")), 2);
    EXPECT_EQ(Sink.Messages.filter(QStringLiteral("Telvo has now created a new patient details file")).size(),
              1);
    QStringList rest = Sink.Messages;
    rest.removeAll(online);
    rest.removeIf([](const QString &m) { return m.startsWith(QStringLiteral("Telvo has now created")); });
    EXPECT_EQ(rest, passes);

    const QList<QJsonObject> saves = Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    ASSERT_EQ(saves.size(), 2);
    for (const QJsonObject &save : saves) {
        const QByteArray txf = QByteArray::fromBase64(
            save[QStringLiteral("parameters")].toObject()[QStringLiteral("txf")].toString().toLatin1());
        pugi::xml_document record;
        ASSERT_TRUE(record.load_buffer(txf.constData(), txf.size()));
        ASSERT_TRUE(record.first_child().first_child()) << txf.toStdString();
        for (const char *element : IdentifyingElements)
            EXPECT_FALSE(record.find_node([element](const pugi::xml_node &n) {
                return qstrcmp(n.name(), element) == 0;
            })) << element;
    }
    const QList<QJsonObject> audits = Requests(QStringLiteral("getAuditData"));
    ASSERT_EQ(audits.size(), 4);
    for (const QJsonObject &audit : audits) {
        const QJsonObject parameters = audit[QStringLiteral("parameters")].toObject();
        EXPECT_EQ(parameters[QStringLiteral("internetrecordids")].toArray(),
                  QJsonArray({1320, 1321, 1322, 1323, 1324, 1325}));
        EXPECT_EQ(parameters[QStringLiteral("internetpatientids")].toArray(),
                  QJsonArray({906, 907, 908, 909}));
    }
}

// A call expected to fail passes when the server refuses, answers a page, forgets the log-on or drops
// the line, after the call's own messages; expected to work, it fails.
TEST_F(TServerScriptTest, FailingCallsPassWhenExpectedToFail)
{
    const char *const switches[] = {"resultfalse \"Not today\"", "html 200", "expired", "drop"};
    for (const char *testSwitch : switches) {
        for (const char *expected : {"False", "0"}) {
            ASSERT_EQ(Server.Command(QString::fromLatin1(testSwitch)).left(2), QStringLiteral("ok"));
            EXPECT_TRUE(Run(TelvoLine("SOAP", "TListRecordsByCurrentUser", expected))) << testSwitch;
            ASSERT_GE(Sink.Messages.size(), 2) << testSwitch;
            EXPECT_EQ(Sink.Messages.last(), QStringLiteral("Test successful")) << testSwitch;
            EXPECT_EQ(Sink.Captions.first(), QStringLiteral("Could not search for records")) << testSwitch;
            LogOn();
        }
        ASSERT_EQ(Server.Command(QString::fromLatin1(testSwitch)).left(2), QStringLiteral("ok"));
        EXPECT_FALSE(Run(TelvoLine("BIN", "TListRecordsByCurrentUser", "true"))) << testSwitch;
        EXPECT_EQ(Sink.Messages.last(), QStringLiteral("Test failed")) << testSwitch;
        LogOn();
    }
    // A server that answers is no failure.
    EXPECT_FALSE(
        Run(ServerCallLine("TServiceAuthenticationProxy", "SOAP", "TCallCheckServerOnline", "False")));
    EXPECT_EQ(Sink.Messages, QStringList({QStringLiteral("Telvo stand-in record server 1.0"),
                                          QStringLiteral("Test failed")}));
}

// Lines the runner cannot run give their error and fail; the next line runs.
TEST_F(TServerScriptTest, BadLinesGiveTheirErrors)
{
    struct Case
    {
        QByteArray line;
        QString error;
    };
    const Case cases[] = {
        {TelvoLine("SOAP", "TListRecordsByCurrentUser", "maybe"), "'maybe' is not a valid boolean value"},
        {TelvoLine("XML", "TListRecordsByCurrentUser"),
         "XML is not a valid message format, use \"BIN\" or \"SOAP\""},
        {ServerCallLine("TServiceAuthenticationProxy", "SOAP", "TCallCheckServerONline", "True"),
         "\"TCallCheckServerONline\" is not a valid value for the servercall."},
        {ServerCallLine("TServiceProxy", "SOAP", "TCallCheckServerOnline", "True"),
         "\"TServiceProxy\" is not a valid value for the serviceproxy, use TServiceTelvoProxy or "
         "TServiceAuthenticationProxy"},
        // The call is looked at before the proxy.
        {ServerCallLine("TServiceProxy", "SOAP", "TCallNothing", "True"),
         "\"TCallNothing\" is not a valid value for the servercall."},
        {"TESTTELVOSERVERCALL \"TServiceTelvoProxy\" \"SOAP\" \"TListRecordsByAgent\" \"True\r\n",
         "Argument 4 is not enclosed in double quotes"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(Run(c.line + "ECHO next\r\n")) << c.line.toStdString();
        const QString line = QString::fromLatin1(c.line.trimmed());
        EXPECT_EQ(Sink.Messages, QStringList({QStringLiteral("Error performing test \"") + line +
                                                  QStringLiteral("\": ") + c.error,
                                              QStringLiteral("next")}));
    }
    EXPECT_TRUE(Server.Requests().size() == 1) << "only the log-on reached the server";
}

// Saving before any record was opened sends nothing and writes no patient-details entry; the record an
// earlier line opened is the one a later line saves.
TEST_F(TServerScriptTest, SaveNeedsARecordOpenedEarlier)
{
    TRunTestScript runner;
    Write(QStringLiteral("save.tts"), TelvoLine("SOAP", "TCallSaveSpirometryRecord"));
    EXPECT_FALSE(runner.RunTestScript(Path(QStringLiteral("save.tts")), Sink));
    EXPECT_EQ(Sink.Messages, QStringList({QStringLiteral("No record has been opened by an earlier line."),
                                          QStringLiteral("Test failed")}));
    EXPECT_TRUE(Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")).isEmpty());
    EXPECT_FALSE(QFile::exists(PersonalDetailsFile()));

    // A failed open leaves nothing to save either.
    Server.Command(QStringLiteral("resultfalse \"No such record\""));
    Write(QStringLiteral("open.tts"), TelvoLine("BIN", "TCallOpenSpirometryRecord", "False"));
    EXPECT_TRUE(runner.RunTestScript(Path(QStringLiteral("open.tts")), Sink));
    Sink = TRecordingSink();
    EXPECT_FALSE(runner.RunTestScript(Path(QStringLiteral("save.tts")), Sink));
    EXPECT_EQ(Sink.Messages.first(), QStringLiteral("No record has been opened by an earlier line."));

    Write(QStringLiteral("open.tts"), TelvoLine("BIN", "TCallOpenSpirometryRecord"));
    EXPECT_TRUE(runner.RunTestScript(Path(QStringLiteral("open.tts")), Sink));
    Sink = TRecordingSink();
    EXPECT_TRUE(runner.RunTestScript(Path(QStringLiteral("save.tts")), Sink))
        << Sink.Messages.join('|').toStdString();
    const QList<QJsonObject> saves = Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    ASSERT_EQ(saves.size(), 1);
    const QByteArray txf = QByteArray::fromBase64(
        saves[0][QStringLiteral("parameters")].toObject()[QStringLiteral("txf")].toString().toLatin1());
    EXPECT_TRUE(txf.contains("498")) << txf.toStdString();
    EXPECT_TRUE(QFile::exists(PersonalDetailsFile()));
}
