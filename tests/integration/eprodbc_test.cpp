// Smoke tests of the ODBC road through unixODBC: each is skipped, saying why, where a driver is missing.
#include "integration/eprconnection.h"
#include "integration/eprstandin.h"
#include "integration/udmepr.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The ODBC drivers unixODBC has registered.
QStringList RegisteredODBCDrivers()
{
    // The tool gets at most ten seconds. If it cannot be started, or is still running by then, the
    // list is empty, which the tests below take as no driver registered.
    QProcess odbcinst;
    odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    if (!odbcinst.waitForFinished(10000))
        return {};
    QStringList drivers;
    // A line "[SQLite3]" gives "SQLite3": mid(1) drops the opening bracket and chopped(1) the
    // closing one, once trimmed() has removed any trailing white space.
    for (const QString &line :
         QString::fromLocal8Bit(odbcinst.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('[')) && line.trimmed().endsWith(QLatin1Char(']')))
            drivers << line.trimmed().mid(1).chopped(1);
    return drivers;
}

} // namespace

TEST(EPRODBCTest, BoundStatementsRunThroughTheSQLiteODBCDriver)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt's ODBC driver (libqt6sql6-odbc) is not installed";
    if (!RegisteredODBCDrivers().contains(QStringLiteral("SQLite3")))
        GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not registered with unixODBC";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("epr.db"));
    CreateEPRStandIn(file);
    TEPRConnection connection;
    connection.Open(QStringLiteral("Driver=SQLite3;Database=") + file);
    // The dialect is SQLServer although SQLite is behind the driver, so the statements below have
    // to be ones that SQLite understands too.
    EXPECT_EQ(connection.Dialect(), TEPRDialect::SQLServer);
    // Pasted into the statement's text, the quotes would break out of the literal and the rest
    // would be read as SQL. Bound, it must be stored and later matched unchanged.
    const QString hostile = QStringLiteral("O'Neil'); delete from tblMain; -- 5%");
    connection.Execute({QStringLiteral("insert into tblMain (pid, filename, height) values (?, ?, ?)"),
                        {QStringLiteral("P1"), hostile, 1.75}});
    connection.Execute({QStringLiteral("insert into tblMain (pid, filename) values (?, ?)"),
                        {QStringLiteral("P2"), QStringLiteral("other")}});
    const TDataRows rows =
        connection.Query({QStringLiteral("select pid, height from tblMain where filename = ?"), {hostile}});
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(FieldAsString(rows.Value(0, QStringLiteral("pid"))), QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(FieldAsFloat(rows.Value(0, QStringLiteral("height"))), 1.75);
    // Both rows are still there, so the delete inside the value was not run.
    EXPECT_EQ(connection.Query({QStringLiteral("select count(*) from tblMain"), {}}).Value(0, 0).toInt(), 2);
}

TEST(EPRODBCTest, AnUnreachableServerFailsWithTheDriversText)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt's ODBC driver (libqt6sql6-odbc) is not installed";
    // Stays empty when FreeTDS is registered, so the connection string names no driver. Otherwise
    // it gives the library by its path, which needs no registration.
    QString driver;
    const QString library = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    if (!RegisteredODBCDrivers().contains(QStringLiteral("FreeTDS"))) {
        if (!QFileInfo::exists(library))
            GTEST_SKIP() << "FreeTDS (tdsodbc) is not installed";
        driver = QStringLiteral("Driver=") + library + QLatin1Char(';');
    }
    TdmEPR module;
    try {
        module.OpenAllEPR(driver + QStringLiteral("Data Source=127.0.0.1,1;Initial Catalog=ravevuri"));
        // Reached only if the opening succeeds. FAIL leaves the test at once, so the last check is
        // then not run.
        FAIL() << "a server on port 1";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_NE(e.Message(), QStringLiteral("The database gave no reason"));
        // The driver's name in the message shows that its own text came through.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FreeTDS"))) << e.Message().toStdString();
    }
    // A failed opening must not leave the module counted as connected.
    EXPECT_FALSE(module.cEPR().Connected());
}
