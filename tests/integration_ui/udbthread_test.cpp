#include "integration/ui/udbthread.h"

#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support_ui/windowtesting.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Answers as scripted and keeps what it was asked, with whether the main window was enabled meanwhile.
struct TFakeRecordDatabase
{
    QStringList Calls;
    bool Answer = true;
    bool Raise = false;
    bool WindowEnabledDuringCall = true;
};

class TFakeServer : public IRecordDatabaseServer
{
public:
    TFakeServer(TFakeRecordDatabase &database, QWidget &window) : FDatabase(database), FWindow(window) {}
    bool AddTelvoFile(QString &fileName) override { return Call("Add " + fileName); }
    bool UpdateTelvoFile(QString &fileName) override { return Call("Update " + fileName); }

private:
    bool Call(const QString &call)
    {
        RunOnMainThread([this] { FDatabase.WindowEnabledDuringCall = FWindow.isEnabled(); });
        FDatabase.Calls << call;
        if (FDatabase.Raise)
            throw std::runtime_error("server went away");
        return FDatabase.Answer;
    }

    TFakeRecordDatabase &FDatabase;
    QWidget &FWindow;
};

class RecordDatabaseThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Controller.AddRecord(TRecordBuilder().File("/records/ann.txf").Days(2).Build(), {}));
        Record = Controller.AllRecords().at(0);
    }

    TRecordDatabaseServerFactory Server(bool present = true)
    {
        if (!present)
            return [] { return std::unique_ptr<IRecordDatabaseServer>(); };
        return [this] { return std::make_unique<TFakeServer>(Database, Window); };
    }

    // Runs the thread to its end, answering its messages with OK; the messages shown.
    QStringList Run(TDatabaseThread &thread)
    {
        TScriptedMessageBoxes boxes;
        for (int i = 0; i < 3; ++i)
            boxes.Answers << QMessageBox::Ok;
        thread.start();
        WaitForFinished(thread);
        QStringList shown;
        for (const TMessageBoxRequest &request : boxes.Asked)
            shown << request.Text;
        boxes.Answers.clear();
        return shown;
    }

    TPatients Patients;
    TFileController Controller{Patients};
    TSpirometryRecordContainer *Record = nullptr;
    QWidget Window;
    TFakeRecordDatabase Database;
};

} // namespace

// Each thread makes its own call with the record's file name, with the window disabled meanwhile; a true
// answer closes the record, a false one leaves it open; the window is enabled again either way.
TEST_F(RecordDatabaseThread, CallsTheServerAndClosesTheRecordItTook)
{
    TAddDatabaseThread add(*Record, Controller, &Window, Server());
    EXPECT_TRUE(Run(add).isEmpty());
    EXPECT_EQ(Database.Calls, QStringList{"Add /records/ann.txf"});
    EXPECT_FALSE(Database.WindowEnabledDuringCall);
    EXPECT_TRUE(Window.isEnabled());
    EXPECT_EQ(Controller.TotalCount(), 0);

    ASSERT_TRUE(Controller.AddRecord(TRecordBuilder().File("/records/bob.txf").Days(2).Build(), {}));
    Database.Answer = false;
    TUpdateDatabaseThread update(*Controller.AllRecords().at(0), Controller, &Window, Server());
    EXPECT_TRUE(Run(update).isEmpty());
    EXPECT_EQ(Database.Calls, (QStringList{"Add /records/ann.txf", "Update /records/bob.txf"}));
    EXPECT_TRUE(Window.isEnabled());
    EXPECT_EQ(Controller.TotalCount(), 1);
}

// A modified record is not handed over; a server that cannot be reached or that fails is reported, and
// the record stays open with the window enabled.
TEST_F(RecordDatabaseThread, FailuresAreReportedAndLeaveTheRecordOpen)
{
    Record->Editable()->Demographic()->setWorkplace("Bakery");
    TUpdateDatabaseThread modified(*Record, Controller, &Window, Server());
    EXPECT_EQ(Run(modified), QStringList{"You must save this file before you can add it to the database."});
    EXPECT_TRUE(Database.Calls.isEmpty());
    Record->Editable()->setModified(false);

    TAddDatabaseThread absent(*Record, Controller, &Window, Server(false));
    EXPECT_EQ(Run(absent), QStringList{"Database is not registered, unable to update database"});

    Database.Raise = true;
    TAddDatabaseThread failing(*Record, Controller, &Window, Server());
    EXPECT_EQ(Run(failing), QStringList{"server went away"});
    EXPECT_EQ(Database.Calls, QStringList{"Add /records/ann.txf"});
    EXPECT_TRUE(Window.isEnabled());
    EXPECT_EQ(Controller.TotalCount(), 1);
}

// The actions exist only while a server is registered; this platform registers none.
TEST_F(RecordDatabaseThread, CommandsNeedARegisteredServer)
{
    EXPECT_FALSE(RecordDatabaseServer());
    EXPECT_FALSE(RecordDatabaseCommand(TMainCommand::AddDatabase, Controller));
    RegisterRecordDatabaseServer(Server());
    EXPECT_TRUE(RecordDatabaseCommand(TMainCommand::UpdateDatabase, Controller));
    RegisterRecordDatabaseServer({});
}
