// telvo-record-server --help and --version answer on standard output and end without serving; its numbers
// are read within their bounds; a start that cannot reach its database ends saying why.

#include "recordserver/recordserverhttp.h"
#include "recordserver/recordserveroptions.h"
#include "support/programanswer.h"
#include "support/recordserverprocess.h"
#include "support/scopedenvironment.h"

#include <QTcpServer>

#include <gtest/gtest.h>

TEST(TRecordServerCommandLine, HelpAndVersionAnswerOnStandardOutputAndEnd)
{
    const struct
    {
        QStringList Arguments;
        QString Expected;
    } cases[] = {
        {{QStringLiteral("--help")}, QStringLiteral("--register-on-logon")},
        {{QStringLiteral("--version")}, QStringLiteral("telvo-record-server 1.0\n")},
        {{QStringLiteral("-v")}, QStringLiteral("telvo-record-server 1.0\n")},
        {{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--version")},
         QStringLiteral("telvo-record-server 1.0\n")},
    };
    for (const auto &c : cases) {
        const QString name = c.Arguments.join(QLatin1Char(' '));
        const TProgramAnswer answer = RunProgramToItsEnd(TRecordServerProcess::Executable(), c.Arguments);
        ASSERT_TRUE(answer.Ended) << name.toStdString();
        EXPECT_EQ(answer.ExitCode, 0) << name.toStdString();
        EXPECT_TRUE(answer.Out.contains(c.Expected))
            << name.toStdString() << ": " << answer.Out.toStdString();
        EXPECT_EQ(answer.Err, QString()) << name.toStdString();
    }
}

TEST(TRecordServerCommandLine, ConnectionsPerAddressAreANumberFromOne)
{
    const auto parsed = [](const QStringList &arguments, int &perAddress) {
        TRecordServerOptions options;
        QString message;
        const TRecordServerCommandLine result = ParseRecordServerOptions(
            QStringList{QStringLiteral("telvo-record-server")} + arguments, options, message);
        perAddress = options.ConnectionsPerAddress;
        return result;
    };
    int perAddress = 0;
    EXPECT_EQ(parsed({}, perAddress), TRecordServerCommandLine::Run);
    EXPECT_EQ(perAddress, 128);
    EXPECT_EQ(parsed({QStringLiteral("--connections-per-address"), QStringLiteral("1")}, perAddress),
              TRecordServerCommandLine::Run);
    EXPECT_EQ(perAddress, 1);
    for (const char *bad : {"0", "-3", "many", "1000001"})
        EXPECT_EQ(parsed({QStringLiteral("--connections-per-address"), QLatin1String(bad)}, perAddress),
                  TRecordServerCommandLine::Error)
            << bad;
    // Half the bound at most, so that other addresses always find a place.
    EXPECT_EQ(ConnectionsPerAddress(128, 1000), 128);
    EXPECT_EQ(ConnectionsPerAddress(128, 65), 32);
    EXPECT_EQ(ConnectionsPerAddress(128, 1), 1);
}

// A PostgreSQL host that takes the connection and never answers (a stopped process behind a port still
// open, a firewall that swallows the reply) fails the start after the attempt's time-out, saying so,
// instead of holding the server, and every request after it, for as long as the socket stays open.
TEST(TRecordServerCommandLine, APostgreSQLHostThatNeverAnswersFailsTheStartSayingSo)
{
    if (qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT"))
        GTEST_SKIP() << "PGCONNECT_TIMEOUT is set: the site's own time-out decides";
    // Listening is enough: the system takes the connection, and nothing here ever reads or answers it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const TScopedEnvironmentVariable host("PGHOST", "127.0.0.1");
    const TScopedEnvironmentVariable port("PGPORT", QByteArray::number(silent.serverPort()));
    const TProgramAnswer answer = RunProgramToItsEnd(
        TRecordServerProcess::Executable(),
        {QStringLiteral("--postgresql"), QStringLiteral("--port"), QStringLiteral("0")}, 90000);
    ASSERT_TRUE(answer.Ended) << "still waiting for the database";
    EXPECT_NE(answer.ExitCode, 0);
    EXPECT_TRUE(answer.Err.contains(QStringLiteral("timeout expired"))) << answer.Err.toStdString();
}
