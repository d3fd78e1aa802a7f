#include "integration/udmepr.h"

#include "foundation/uregistry.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "support/eprstandindatabase.h"
#include "support/settingsfolder.h"

#include <gtest/gtest.h>

namespace {

// A stand-in with the configuration a site has and a few names in the lookup tables.
class TdmEPRTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Epr.Config("RootPath", Epr.Root());
        Epr.Config("minversion", "2");
        Epr.Names("tblCompanies", {"zinc works", "Acme", "bakery"});
        // Inserted out of order and in mixed case: a case-sensitive sort would put "Set B" before
        // "set a", so the expected list proves that case is ignored.
        Epr.Names("tblSetsConstrain", {"Set B", "set a"});
    }

    // Declared before the module so that it is destroyed after it, and the database outlives its
    // user.
    TEPRStandInDatabase Epr;
    TdmEPR Module;
};

} // namespace

TEST_F(TdmEPRTest, OpensTheStandInAndReadsItsConfiguration)
{
    Module.OpenAllEPR(Epr.ConnectionString());
    EXPECT_EQ(Module.Dialect(), TEPRDialect::SQLite);
    EXPECT_EQ(Module.getConfigVar("rootpath"), Epr.Root()) << "names compare ignoring case";
    EXPECT_EQ(Module.getConfigVar("MINVERSION"), "2");
    EXPECT_EQ(Module.getConfigVar("nosuchvariable"), "");
    EXPECT_EQ(Module.TableValues(eltWorkplaces, "name"), QStringList({"Acme", "bakery", "zinc works"}));
    // The jobs table exists but has no rows, which gives an empty list and no exception.
    EXPECT_EQ(Module.TableValues(eltJobs, "name"), QStringList());
    QStringList sets;
    Module.listDevSets(sets);
    EXPECT_EQ(sets, QStringList({"set a", "Set B"}));
    // An empty string opens the same database again.
    Module.OpenAllEPR(QString());
    Module.Reconnect();
    EXPECT_EQ(Module.getConfigVar("minversion"), "2");
}

TEST_F(TdmEPRTest, ADatabaseMissingATableFailsToOpen)
{
    Epr.Run("drop table tblJobsConstrain");
    try {
        Module.OpenAllEPR(Epr.ConnectionString());
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("tblJobsConstrain")) << e.Message().toStdString();
    }
    // A failed open leaves the module disconnected, and later reads then return empty results
    // instead of raising.
    EXPECT_FALSE(Module.cEPR().Connected());
    EXPECT_EQ(Module.getConfigVar("minversion"), "");
    EXPECT_EQ(Module.TableValues(eltWorkplaces, "name"), QStringList());
}

TEST_F(TdmEPRTest, AModuleGivenNoStringRaises)
{
    // No earlier open has left a string to fall back on, unlike the reopening with an empty string
    // above.
    EXPECT_THROW(Module.OpenAllEPR(QString()), EDatabaseError);
    EXPECT_THROW(Module.OpenAllDemographic(QString()), EDatabaseError);
}

TEST_F(TdmEPRTest, HospitalAndFileChecksBindTheirValues)
{
    Epr.HospitalPatient("12345", "Ann", "Smith");
    Epr.Run("insert into tblMain (pid, filename) values ('12345', ?)", {"O'Brien 1"});
    Module.OpenAllEPR(Epr.ConnectionString());
    EXPECT_TRUE(Module.HospitalPidCheck("12345"));
    // Pasted into the SQL text, this value would make the condition true for every row; bound, it
    // is just a pid that no patient has.
    EXPECT_FALSE(Module.HospitalPidCheck("12345' or '1'='1"));
    EXPECT_TRUE(Module.fileInDatabase("O'Brien 1"));
    EXPECT_TRUE(Module.fileInDatabase("o'brien 1")) << "the stand-in compares as SQL Server does";
    EXPECT_FALSE(Module.fileInDatabase("x' or 'a'='a"));
}

namespace {

class EPRStartUpTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        Epr.Config("rootpath", Epr.Root());
        EPRDatabasePoint.Plug(&Module);
        EPRLookupsPoint.Plug(&Module);
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->setUseEPR(true);
        Options->setEPRConnectionString(Epr.ConnectionString());
        Options->setDemographicConnectionString(Epr.ConnectionString());
    }
    // The options hold a reference to the store, so they go first. The points are global and must
    // be cleared before the fixture's module is destroyed, or they would keep a dangling pointer.
    void TearDown() override
    {
        Options.reset();
        Store.reset();
        EPRLookupsPoint.Plug(nullptr);
        EPRDatabasePoint.Plug(nullptr);
        TSettingsFolderTest::TearDown();
    }
    // Reads the options anew into a fresh store, so each call returns the messages of that read
    // alone.
    QStringList Told()
    {
        TProcessUserMessagesStoreInMemory messages("EPR");
        Options->getEPROptionsFromDatabase(messages);
        QStringList texts;
        for (const TStoreUserMessage &message : messages.UserMessages())
            texts << message.MessageText();
        return texts;
    }

    TEPRStandInDatabase Epr;
    TdmEPR Module;
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
};

} // namespace

TEST_F(EPRStartUpTest, TheOptionsReadTheStandInAndRefuseVersionsTheyCannotUse)
{
    Epr.Config("minversion", "2");
    EXPECT_EQ(Told(), QStringList());
    EXPECT_TRUE(Options->EPRAvailable());
    EXPECT_EQ(Options->EPRRootPath(), Epr.Root());
    EXPECT_FALSE(EPRLookupsShown()) << "the program is never in EPR mode";

    // The same options object was available with version 2, so each refusal must also withdraw the
    // earlier availability: 3 asks for an upgrade, while 2.5 is not a valid version at all.
    Epr.Run("update tblConfiguration set varvalue = '3' where varname = 'minversion'");
    EXPECT_EQ(Told(),
              QStringList({"The database has been changed. Please upgrade to the latest version of Telvo "
                           "to access the EPR."}));
    EXPECT_FALSE(Options->EPRAvailable());
    Epr.Run("update tblConfiguration set varvalue = '2.5' where varname = 'minversion'");
    EXPECT_EQ(Told(),
              QStringList({"The database does not contain a valid version. Please get Jarn to sort it "
                           "out."}));
    EXPECT_FALSE(Options->EPRAvailable());
}

TEST_F(EPRStartUpTest, AnUnreachableDatabaseIsToldWithTheDriversReason)
{
    Options->setEPRConnectionString("Driver=SQLite;Database=" + Epr.Root() + "missing.db");
    const QStringList told = Told();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told[0].startsWith("Cannot connect to the EPR, please check the connection string. The database "
                           "file"))
        << told[0].toStdString();
    EXPECT_FALSE(Options->EPRAvailable());
}
