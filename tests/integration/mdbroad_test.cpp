/*
 * Drives the opening of an ".MDB" file from file name to patient list without a real Access
 * database. The fixture registers both conversions, puts a temporary folder in PATH and writes
 * shell scripts there under the names of the mdbtools programs, so the table names and rows come
 * from CSV files. Each test installs its scripts first and then opens the file, comparing the
 * messages stored and the destinations counted. The last test stands outside the fixture and runs
 * the conversions on a database named by the environment.
 */
#include "databasefolder.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "integration/udmniosh.h"
#include "integration/udmspida5.h"
#include "integration/umdbtools.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"

#include "support/qtprinters.h"
#include "support/scopedenvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Opening an ".MDB" file through the open-record set, with both conversions set and mdb-tables and
// mdb-export replaced by scripts that serve a database folder's tables or fail as told.
class MdbRoadTest : public ::testing::Test
{
protected:
    MdbRoadTest()
    {
        // The file stays empty: the scripts never look at it, so only its name and existence
        // matter.
        QFile database(Tools.filePath("clinic.MDB"));
        EXPECT_TRUE(database.open(QIODevice::WriteOnly));
        RecordFileConverters().EasyOneMDB = [](const QString &fileName, IProcessUserMessageNestable &sink,
                                               TReadRecords &records) {
            TdmNIOSH::Convert(fileName, sink, records);
        };
        RecordFileConverters().Spida5MDB = [](const QString &fileName, IProcessUserMessageNestable &sink,
                                              TReadRecords &records) {
            TdmSpida5::Convert(fileName, sink, records);
        };
    }
    // The converters outlive the fixture, so they are cleared here or later tests would still find
    // them set.
    ~MdbRoadTest() override { RecordFileConverters() = {}; }

    // Writing again under the same name replaces the earlier script, which lets one test change
    // the tools between opens. A failed assertion leaves only this helper, not the calling test.
    void Tool(const char *name, const QByteArray &body)
    {
        QFile file(Tools.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        // A newly written file is not executable, and without this bit the script could not be
        // started.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // The tools list and export the folder's tables.
    void Serve(const TDatabaseFolder &database)
    {
        const QByteArray folder = database.Path().toUtf8();
        // The two expansions strip the folder and the ending: "/tmp/x/Orders.csv" is listed as
        // "Orders".
        Tool("mdb-tables", "for f in '" + folder + "'/*.csv; do f=${f##*/}; echo \"${f%.csv}\"; done\n");
        // The fifth argument is taken as the table name. PATH holds only the scripts' folder, so
        // cat needs its full path.
        Tool("mdb-export", "exec /bin/cat '" + folder + "'/\"$5\".csv\n");
    }
    // Returns the messages of this one open, followed by "(error)" if the store has that status.
    // The store is new each time, while Patients and Controller carry over between calls.
    QStringList Open()
    {
        TProcessUserMessagesStoreInMemory store(QStringLiteral("test"));
        Patients.AddFromFilename(Tools.filePath("clinic.MDB"), store, -1, {}, Controller.DstList());
        QStringList messages;
        for (const TStoreUserMessage &message : store.UserMessages())
            messages << message.MessageText();
        if (store.hasStatus(QStringLiteral("error")))
            messages << QStringLiteral("(error)");
        return messages;
    }

    // The order of these members matters: Path is initialised from Tools, and Controller from
    // Patients.
    QTemporaryDir Tools;
    TScopedEnvironmentVariable Path{"PATH", Tools.path().toUtf8()};
    TAnsweringChooser Chooser;
    TPatients Patients;
    TFileController Controller{Patients};
};

} // namespace

// A Spida 5 database opens after the EasyOne conversion found it of another kind.
TEST_F(MdbRoadTest, ASpida5DatabaseOpensThroughTheTools)
{
    TDatabaseFolder database;
    database.Table("patient_details",
                   {"id,first_name,last_name,dob,medication,height,sex,weight,race,smoker,occupation",
                    "1,\"Ann\",\"Smith\",\"1960-05-01 00:00:00\",,172,1,8050,0,0,"});
    QString exams = QStringLiteral("ID,DATE");
    for (int n = 1; n <= 30; ++n)
        exams += QStringLiteral(",TEST%1").arg(n);
    // The 7 is TEST1 and the 29 commas leave TEST2 to TEST30 empty, giving 32 fields to match the
    // header. It points to the row with INDEX 7 below.
    database.Table("EXAM_RESULTS", {exams, "1,\"2024-03-04 08:00:00\",7" + QString(29, ',')});
    database.Table("TEST_RESULTS",
                   {"INDEX,FEV1,FEV3,FEV6,FVC,PEF,FEF25,FEF50,FEF75,FEF25-75,PIF,FVL_COUNT,FVL,"
                    "VTL_COUNT,VTL",
                    "7,345,0,0,0,750,0,0,0,0,0,0,,0,"});
    Serve(database);
    EXPECT_EQ(Open(), QStringList{});
    ASSERT_EQ(Controller.DestCount(), 1);
    EXPECT_EQ(Chooser.Caption, "Spida 5 database conversion");
}

// When neither conversion reads the file the user learns why, unless the database is of neither kind.
TEST_F(MdbRoadTest, FailuresSayWhyBeforeTelvoCannotConvert)
{
    const QString cannotConvert = QStringLiteral("Telvo can't convert this file");
    // No script has been written yet, so PATH offers no mdb-tables to start.
    EXPECT_EQ(Open(), (QStringList{"mdb-tables cannot be started: the package mdbtools, which reads Access "
                                   "databases, is not installed",
                                   cannotConvert, "(error)"}));

    // What the tool writes to standard error must reappear at the end of the message.
    Tool("mdb-tables", "echo \"Couldn't open database.\" >&2\nexit 1\n");
    EXPECT_EQ(Open(),
              (QStringList{"mdb-tables cannot read this file as an Access database: Couldn't open database.",
                           cannotConvert, "(error)"}));

    // The tables can be read but fit neither conversion, so only the general message is expected.
    TDatabaseFolder orders;
    orders.Table("Orders", {"id", "1"});
    Serve(orders);
    EXPECT_EQ(Open(), (QStringList{cannotConvert, "(error)"}));

    // A TestDescr table is enough for the file to be taken as a known kind, so the missing field
    // is reported as a failure.
    TDatabaseFolder broken;
    broken.Table("TestDescr", {"Name,Date", "\"Ann\",\"2024-03-04 08:00:00\""});
    Serve(broken);
    EXPECT_EQ(Open(), (QStringList{"Field 'birthdate' not found", cannotConvert, "(error)"}));
    // The controller is shared by all four opens above, so none of them may have added a
    // destination.
    EXPECT_EQ(Controller.DestCount(), 0);
}

// A real database, when TELVO_TEST_MDB names one: both conversions are tried through mdbtools and the
// records of every patient are made or the reason is told.
TEST(RealMdbDatabase, ConvertsWhenOneIsNamed)
{
    const QString fileName = qEnvironmentVariable("TELVO_TEST_MDB");
    if (fileName.isEmpty())
        GTEST_SKIP() << "TELVO_TEST_MDB names no Access database to convert";
    TAnsweringChooser chooser;
    TMdbToolsTableSource tables(fileName);
    std::cout << "Tables: " << tables.TableNames().join(", ").toStdString() << "\n";
    TProcessUserMessagesStoreInMemory sink(fileName);
    TReadRecords records;
    // Only a database of another kind leads to the second conversion; any other exception fails
    // the test with its reason.
    try {
        TdmNIOSH::Convert(tables, sink, records);
    } catch (const EFileOfAnotherKind &) {
        TdmSpida5::Convert(tables, fileName, sink, records);
    }
    EXPECT_FALSE(records.empty());
    for (const auto &record : records)
        std::cout << record->Description().toStdString() << ": "
                  << record->Locked()->Timeline()->ReadingsOnlyCount() << " readings\n";
}
