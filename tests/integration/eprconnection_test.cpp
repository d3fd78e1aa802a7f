#include "integration/eprconnection.h"
#include "integration/eprstandin.h"

#include "support/eprstandindatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(EPRConnectionStringTest, TheOptionsADOStringsBecomeODBCStrings)
{
    // Option names match in any case and with blanks around the equals sign, and Provider and
    // Persist Security Info drop out. The output order is fixed whatever the input's: driver,
    // server, port, database, user, password. A comma in the data source splits off the port, and
    // a Driver option replaces FreeTDS.
    const std::pair<const char *, const char *> cases[] = {
        {"Persist Security Info=True;Initial Catalog=ravevuri;Data Source=eprserver",
         "DRIVER={FreeTDS};SERVER=eprserver;DATABASE=ravevuri;"},
        {"Provider=SQLOLEDB.1;Data Source=10.1.2.3,1433;Initial Catalog=ravevuri;User "
         "ID=telvo;Password=s3cret",
         "DRIVER={FreeTDS};SERVER=10.1.2.3;PORT=1433;DATABASE=ravevuri;UID=telvo;PWD=s3cret;"},
        {"Data Source = host ; initial catalog = Demographics ; user id = a b",
         "DRIVER={FreeTDS};SERVER=host;"
         "DATABASE=Demographics;UID=a b;"},
        // A quoted value keeps its semicolon; ODBC gets it in braces, a closing brace doubled.
        {"Data Source=h;Password=\"a;b}c\"", "DRIVER={FreeTDS};SERVER=h;PWD={a;b}}c};"},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Data Source=127.0.0.1,1",
         "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};SERVER=127.0.0.1;PORT=1;"},
        {"Driver=SQLite3;Database=/tmp/epr.db", "DRIVER={SQLite3};DATABASE=/tmp/epr.db;"},
        {"", "DRIVER={FreeTDS};"},
    };
    for (const auto &[ado, odbc] : cases)
        EXPECT_EQ(ODBCConnectionString(QString::fromUtf8(ado)), QString::fromUtf8(odbc)) << ado;
}

// The driver has to be exactly "SQLite", in any case. "SQLite3" names an ODBC driver and stays
// with ODBC, and "sqlite" as a data source says nothing about the driver.
TEST(EPRConnectionStringTest, OnlyTheSQLiteDriverChoosesTheStandIn)
{
    QString file;
    EXPECT_TRUE(IsSQLiteConnectionString("Driver=SQLite;Database=/tmp/a b.db", file));
    EXPECT_EQ(file, "/tmp/a b.db");
    EXPECT_TRUE(IsSQLiteConnectionString("database=/x.db; driver=sqlite", file));
    EXPECT_EQ(file, "/x.db");
    EXPECT_FALSE(IsSQLiteConnectionString("Driver=SQLite3;Database=/x.db", file));
    EXPECT_FALSE(IsSQLiteConnectionString("Data Source=sqlite;Initial Catalog=x", file));
}

TEST(EPRConnectionTest, StringsThatReachNoDatabaseRaiseWithAReason)
{
    // One connection takes all the strings in turn, so a failed Open must leave it unconnected and
    // able to try again.
    TEPRConnection connection;
    for (const QString &text :
         {QStringLiteral("Persist Security Info=True"),
          QStringLiteral("Driver=SQLite;Database=/nonexistent/epr.db"), QStringLiteral("Driver=SQLite")}) {
        try {
            connection.Open(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_FALSE(connection.Connected());
    }
    EXPECT_FALSE(QFileInfo::exists("/nonexistent/epr.db"));
}

TEST(EPRConnectionTest, ValuesAreBoundNeverExecuted)
{
    TEPRStandInDatabase epr;
    TEPRConnection connection;
    connection.Open(epr.ConnectionString());
    EXPECT_EQ(connection.Dialect(), TEPRDialect::SQLite);
    // Pasted into the statement, the quote would end the literal and the rest would drop the
    // table. Bound, the text comes back character for character, and the query that finds it shows
    // that the table is still there.
    const QString hostile = QStringLiteral("x'; drop table tblMain; -- 100%");
    connection.Execute({"insert into tblMain (filename, startdate) values (?, ?)",
                        {hostile, EPRDateValue(EncodeDateTime(2020, 3, 29, 1, 30, 0, 0))}});
    const TDataRows rows =
        connection.Query({"select filename, startdate from tblMain where filename = ?", {hostile}});
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(FieldAsString(rows.Value(0, "filename")), hostile);
    // A date in a summer-time gap of many zones keeps its hour.
    EXPECT_EQ(FieldAsDateTime(rows.Value(0, "startdate")), EncodeDateTime(2020, 3, 29, 1, 30, 0, 0));
    EXPECT_THROW(connection.Query({"select nothing from tblNowhere", {}}), EDatabaseError);
}

TEST(EPRConnectionTest, StandInProceduresLogTheirCallsAndAnswerTheirRows)
{
    TEPRStandInDatabase epr;
    epr.HospitalPatient("12345", "Ann", "Smith");
    TEPRConnection connection;
    connection.Open(epr.ConnectionString());
    // Kept in a variable so that the log entry can be compared with the whole call, parameters
    // included.
    TEPRCall check{"pf_GetPidCheck", {{"@pid", "12345"}}};
    const TDataRows rows = connection.Call(check);
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(FieldAsString(rows.Value(0, "forename1")), "Ann");
    TEPRCall unknown{"pf_nothing", {}};
    EXPECT_THROW(connection.Call(unknown), EDatabaseError);
    // The unknown procedure is logged as well, so the log holds the calls that were made and not
    // just those that succeeded.
    ASSERT_EQ(connection.CallLog().size(), 2u);
    EXPECT_EQ(connection.CallLog()[0], check);
    EXPECT_EQ(connection.CallLog()[1].Procedure, "pf_nothing");
}

TEST(EPRConnectionTest, ATransactionRolledBackLeavesNothing)
{
    TEPRStandInDatabase epr;
    TEPRConnection connection;
    connection.Open(epr.ConnectionString());
    connection.BeginTrans();
    connection.Execute({"insert into tblRace (name) values (?)", {"Caucasian"}});
    connection.RollbackTrans();
    // A second transaction on the same connection also shows that the rollback ended the first.
    // Only "Asian" may remain.
    connection.BeginTrans();
    connection.Execute({"insert into tblRace (name) values (?)", {"Asian"}});
    connection.CommitTrans();
    EXPECT_EQ(epr.Column("select name from tblRace"), QStringList({"Asian"}));
}

TEST(EPRConnectionTest, TheStandInIsMadeOnlyWhereNoFileIs)
{
    TEPRStandInDatabase epr;
    EXPECT_THROW(CreateEPRStandIn(epr.FileName()), EDatabaseError);
}
