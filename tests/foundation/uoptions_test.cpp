/*
 * Exercises the program options against a real settings store: constructing the options loads them
 * from the store, and destroying them or calling Save writes them back. The tests therefore seed
 * the store before building the options, and read it again once a scope has closed. The store is
 * handed in by reference and has to outlive the options. Later tests cover what is derived from
 * the options: free record file names, the spreadsheet object and the connection to the EPR
 * database. Spreadsheet maker, database and main window are registered globally, so the tests that
 * set them also clear them.
 */
#include "foundation/uoptions.h"

#include "foundation/mainformservices.h"
#include "foundation/telvoconstants.h"
#include "foundation/uregistry.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "support/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ProgramOptionsTest = TSettingsFolderTest;

// Creates an empty file, or empties one that exists, since the naming tests look at names and not
// at contents. A failed ASSERT leaves just this helper; the calling test runs on.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Flattens the stored messages to their texts in store order, so that a whole list can be compared
// at once and an unexpected extra message fails the test too.
QStringList Texts(const TProcessUserMessagesStoreInMemory &store)
{
    QStringList texts;
    for (const TStoreUserMessage &message : store.UserMessages())
        texts.append(message.MessageText());
    return texts;
}

} // namespace

TEST_F(ProgramOptionsTest, AFreshUserGetsTheDefaults)
{
    // Nothing has been saved in the test's settings folder yet, so what the options hold here
    // comes from their built-in defaults.
    TProgramInformation store;
    TProgramOptions options(store);
    EXPECT_EQ(options.ExcelVersion, efNone) << "no stored spreadsheet program means none";
    EXPECT_FALSE(options.PrintCompatibility);
    EXPECT_FALSE(options.ReversePrinting);
    EXPECT_EQ(options.FilePrefix, "A");
    // Qt returns the folder without a trailing slash, while the options keep directories with one;
    // the slash also lets the file name below be appended directly.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/";
    EXPECT_EQ(options.DefaultDirectory, documents);
    EXPECT_EQ(options.InternetPersonalDetailsFilename(), documents + "telvopatientdetails.tpd");
    EXPECT_EQ(options.InternetWebServiceURL(), "http://127.0.0.1:8421/bin");
    EXPECT_EQ(options.InternetTestSiteURL(), "https://www.example.com/");
    EXPECT_EQ(options.TelvoWebSiteURL(), "http://127.0.0.1:8421/");
    EXPECT_TRUE(options.HelpSiteURL().isEmpty()) << "no help site unless the installation sets one";
    EXPECT_FALSE(options.DatabasePresent);
    EXPECT_FALSE(options.UseEPR());
    EXPECT_FALSE(options.UsingEPR());
    // Caught by hand instead of with EXPECT_THROW because the wording matters: it tells the user
    // where to choose a version.
    try {
        options.CreateExcelComObject();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  "Unknown Excel Version, use \"Tools - Options\" to choose the correct version");
    }
}

// Earlier versions wrote their placeholder address into every user's settings: it reads as the built-in
// address; any other stored address, an empty one included, stays.
TEST_F(ProgramOptionsTest, TheFormerPlaceholderAddressReadsAsTheBuiltInOne)
{
    // The match is exact, case included: the placeholder ending in "BIN" is replaced, while the
    // same address ending in "bin" is kept as a user's own. The empty row shows that a stored
    // empty text differs from a missing value, which would give the built-in address.
    const struct
    {
        const char *stored;
        const char *read;
    } rows[] = {{"https://www.telvo.example/cgi-bin/telvoserver.exe/BIN", "http://127.0.0.1:8421/bin"},
                {"https://www.telvo.example/cgi-bin/telvoserver.exe/bin",
                 "https://www.telvo.example/cgi-bin/telvoserver.exe/bin"},
                {"http://records.example/bin", "http://records.example/bin"},
                {"", ""}};
    for (const auto &row : rows) {
        TProgramInformation store;
        // The address has to be in the store before the options are constructed, because that is
        // when they read it. Each pass overwrites what the previous pass left behind.
        ASSERT_TRUE(store.SaveString("Options\\Internet", "webserviceurl", QString::fromLatin1(row.stored)));
        TProgramOptions options(store);
        EXPECT_EQ(options.InternetWebServiceURL(), QString::fromLatin1(row.read)) << row.stored;
    }
}

TEST_F(ProgramOptionsTest, EveryOptionIsSavedAndLoadedBack)
{
    // Declared outside the block so that it is still alive when the options are destroyed at the
    // closing brace. That destruction does the saving; Save is not called here.
    TProgramInformation store;
    {
        TProgramOptions options(store);
        options.ExcelVersion = efExcel97;
        options.DefaultDirectory = "/data/records/";
        options.FilePrefix = "LAB";
        options.ReversePrinting = true;
        options.PrintCompatibility = true;
        options.UserName = "Dr N/A";
        options.UserEmail = "a@b.example";
        options.setEPRConnectionString("Data Source=x");
        options.setDemographicConnectionString("Data Source=y");
        options.setUseEPR(true);
        options.setInternetPersonalDetailsFilename("/data/details.tpd");
        options.setInternetWebServiceURL("https://server.example/BIN");
        options.setInternetTestSiteURL("https://public.example/");
        options.setTelvoWebSiteURL("https://telvo.example/");
        options.setHelpSiteURL("https://help.clinic.example/page/");
        options.setZozovaNotificationRegion("North");
    }
    // Read straight from the store to pin the stored forms: the version is a name, a printing flag
    // is "Yes" and the EPR switch is the integer 1. A load and save that were wrong in the same
    // way would pass the round trip below but fail here.
    EXPECT_EQ(store.LoadString("Options\\Versions", "Excel", ""), "Excel 97");
    EXPECT_EQ(store.LoadString("Options\\Printing", "ReversePrinting", ""), "Yes");
    EXPECT_EQ(store.LoadInteger("Options\\EPR", "Use", 0), 1);
    EXPECT_EQ(store.LoadString("Options\\Internet", "notificationregion", ""), "North");

    TProgramOptions options(store);
    EXPECT_EQ(options.ExcelVersion, efExcel97);
    EXPECT_EQ(options.DefaultDirectory, "/data/records/");
    EXPECT_EQ(options.FilePrefix, "LAB");
    EXPECT_TRUE(options.ReversePrinting);
    EXPECT_TRUE(options.PrintCompatibility);
    EXPECT_EQ(options.UserName, "Dr N/A");
    EXPECT_EQ(options.UserEmail, "a@b.example");
    EXPECT_EQ(options.EPRConnectionString(), "Data Source=x");
    EXPECT_EQ(options.DemographicConnectionString(), "Data Source=y");
    EXPECT_TRUE(options.UseEPR());
    // The loaded switch alone does not turn this on: UseEPR is the saved wish, and UsingEPR stays
    // false after loading.
    EXPECT_FALSE(options.UsingEPR());
    EXPECT_EQ(options.InternetPersonalDetailsFilename(), "/data/details.tpd");
    EXPECT_EQ(options.InternetWebServiceURL(), "https://server.example/BIN");
    EXPECT_EQ(options.InternetTestSiteURL(), "https://public.example/");
    EXPECT_EQ(options.TelvoWebSiteURL(), "https://telvo.example/");
    EXPECT_EQ(options.HelpSiteURL(), "https://help.clinic.example/page/");
    EXPECT_EQ(options.ZozovaNotificationRegion(), "North");
    // The version is a supported one this time, so the error comes from there being no registered
    // maker. The test relies on other tests clearing their registration.
    EXPECT_THROW(options.CreateExcelComObject(), Exception) << "no spreadsheet program on this system";
}

TEST_F(ProgramOptionsTest, EveryRowIsStoredUnderItsOwnName)
{
    TProgramInformation store;
    {
        TProgramOptions options(store);
        // A number with no version name of its own; it is stored as "Unknown" in the table below.
        options.ExcelVersion = 7;
        options.DefaultDirectory = "/data/records/";
        options.FilePrefix = "LAB";
        options.LastOpenDirectory = "/data/opened/";
        options.PrintCompatibility = true;
        options.UserName = "Dr Who";
        options.UserEmail = "a@b.example";
        options.setEPRConnectionString("Data Source=x");
        options.setDemographicConnectionString("Data Source=y");
        options.setInternetPersonalDetailsFilename("/data/details.tpd");
        options.setInternetWebServiceURL("https://server.example/BIN");
        options.setInternetTestSiteURL("https://public.example/");
        options.setTelvoWebSiteURL("https://telvo.example/");
        options.setHelpSiteURL("https://help.clinic.example/page/");
        options.setZozovaNotificationRegion("North");
    }
    // The table lists 16 texts, including "No" for ReversePrinting, which was not set above:
    // untouched defaults are written as well. The returned count covers the stored keys and not
    // just the rows given, so the integer "Use" makes it 17 and a stray or misspelt key would show
    // up.
    const qsizetype keys = ExpectStoredTexts({
        {"Options/Versions/Excel", "Unknown"},
        {"Options/Files/DefaultDirectory", "/data/records/"},
        {"Options/Files/FilePrefix", "LAB"},
        {"Options/Files/LastOpenDirectory", "/data/opened/"},
        {"Options/Printing/ReversePrinting", "No"},
        {"Options/Printing/PrintCompatibility", "Yes"},
        {"Options/UserName", "Dr Who"},
        {"Options/UserEmail", "a@b.example"},
        {"Options/EPR/EPRConnectionString", "Data Source=x"},
        {"Options/EPR/DemographicConnectionString", "Data Source=y"},
        {"Options/Internet/personaldetailsfilename", "/data/details.tpd"},
        {"Options/Internet/webserviceurl", "https://server.example/BIN"},
        {"Options/Internet/internettestsiteurl", "https://public.example/"},
        {"Options/Internet/websiteurl", "https://telvo.example/"},
        {"Options/Internet/helpsiteurl", "https://help.clinic.example/page/"},
        {"Options/Internet/notificationregion", "North"},
    });
    // The fallback is -1 so that a stored 0 can be told from a missing value.
    EXPECT_EQ(store.LoadInteger("Options\\EPR", "Use", -1), 0) << "a number, not a text";
    EXPECT_EQ(keys, 17) << "every row but the database folder, which is never written";

    TProgramOptions none(store);
    EXPECT_EQ(none.ExcelVersion, efNone) << "an unknown version reads as none";
    none.ExcelVersion = efNone;
    EXPECT_TRUE(none.Save());
    EXPECT_EQ(store.LoadString("Options\\Versions", "Excel", ""), "None");
}

TEST_F(ProgramOptionsTest, SavingAnswersFalseWhenNothingCanBeWritten)
{
    // Blocked before the store is opened, so that the store never gets a writable folder to work
    // with.
    BlockSettingsFolder();
    TProgramInformation store;
    TProgramOptions options(store);
    EXPECT_FALSE(options.Save());
}

TEST_F(ProgramOptionsTest, MalformedValuesKeepTheirDefaults)
{
    TProgramInformation store;
    // The stored words are case-sensitive: "Yes" is what saving writes, and "yes" does not count
    // as true.
    store.SaveString("Options\\Printing", "ReversePrinting", "yes");
    // An integer where a text is expected. The flag ends up true, unlike the false a fresh user
    // gets when nothing is stored, so an unreadable value and a missing one take different paths.
    store.SaveInteger("Options\\Printing", "PrintCompatibility", 1);
    // The reverse mismatch: the switch is kept as an integer, so the text "1" is not converted and
    // the EPR stays off.
    store.SaveString("Options\\EPR", "Use", "1");
    store.SaveString("Options\\Versions", "Excel", "Unknown");
    // Stored without the final slash; loading adds it, giving "/data/", because file names are
    // appended to this directory.
    store.SaveString("Options\\Files", "DefaultDirectory", "/data");
    store.SaveInteger("Options", "UserName", 3);
    store.SaveString("Options", "UserEmail", "kept@b.example");

    TProgramOptions options(store);
    EXPECT_FALSE(options.ReversePrinting);
    EXPECT_TRUE(options.PrintCompatibility) << "an unreadable value keeps the field as it was";
    EXPECT_FALSE(options.UseEPR());
    EXPECT_EQ(options.ExcelVersion, efNone);
    EXPECT_EQ(options.DefaultDirectory, "/data/");
    EXPECT_EQ(options.UserName, "");
    EXPECT_EQ(options.UserEmail, "kept@b.example") << "loading goes on after a bad value";
}

namespace {

// Does nothing in each of its overrides; it exists so that there is a concrete object to create.
// The test just asks whether an object came back.
class TNoSpreadsheet : public ISpreadsheetProgram
{
public:
    void Open() override {}
    void setVisible(bool) override {}
    void Close() override {}
    void NewWorkbook(const QStringList &) override {}
    void setCell(int, int, const QString &) override {}
    void setCellDT(int, int, TDateTime) override {}
    void setCellE(int, int, long double) override {}
};

// A plain function, so that it can be registered by address. Each call makes a new object and
// hands its ownership to the caller.
std::unique_ptr<ISpreadsheetProgram> MakeSpreadsheet()
{
    return std::make_unique<TNoSpreadsheet>();
}

} // namespace

TEST_F(ProgramOptionsTest, ARegisteredSpreadsheetProgramIsMadeOnlyForExcel97)
{
    TProgramInformation store;
    TProgramOptions options(store);
    RegisterExcel97Program(MakeSpreadsheet);
    options.ExcelVersion = efExcel97;
    EXPECT_NE(options.CreateExcelComObject(), nullptr);
    // A maker is still registered at this point, so the refusal depends on the version number
    // alone.
    options.ExcelVersion = 2;
    EXPECT_THROW(options.CreateExcelComObject(), Exception);
    // The registration is global and would outlast this test; left in place, it would break the
    // test that expects an error when no spreadsheet program is registered.
    RegisterExcel97Program(nullptr);
}

TEST_F(ProgramOptionsTest, TheDatabaseFolderComesFromItsOwnStore)
{
    {
        // A separate store for another vendor, with the value at its root. It is written and
        // closed before the options are constructed, since they look up the folder while loading.
        TProgramInformation database("ROZOROD", "");
        database.SaveString("", "dbpath", "/srv/db");
    }
    TProgramInformation store;
    TProgramOptions options(store);
    EXPECT_EQ(options.DatabaseDirectory, "/srv/db");
    EXPECT_TRUE(options.DatabasePresent);
    // Changed in memory and then saved explicitly, to show that even a successful Save leaves the
    // other store's value alone.
    options.DatabaseDirectory = "/elsewhere";
    EXPECT_TRUE(options.Save());
    TProgramInformation database("ROZOROD", "");
    EXPECT_EQ(database.LoadString("", "dbpath", ""), "/srv/db") << "never written back";
    QStringList names;
    store.LoadValueNames("Options\\Files", names);
    // The options' own store must not receive a copy either. Names in the store ignore case, so
    // the search does too.
    EXPECT_FALSE(names.contains("dbpath", Qt::CaseInsensitive));
}

TEST_F(ProgramOptionsTest, AutomaticNamesSkipEveryRecordFileThatExists)
{
    QTemporaryDir folders;
    const QString defaultFolder = folders.filePath("records");
    const QString databaseFolder = folders.filePath("db");
    ASSERT_TRUE(QDir().mkpath(defaultFolder));
    ASSERT_TRUE(QDir().mkpath(databaseFolder + "/Telvo Files"));
    TProgramInformation store;
    TProgramOptions options(store);
    options.DefaultDirectory = defaultFolder + "/";

    // With both folders empty, numbering starts at 1 directly after the prefix "A".
    EXPECT_EQ(options.AutoGenereateFilename(".TXF"), defaultFolder + "/A1.TXF");
    // A different extension from the one asked for, yet it uses up number 1: record files of the
    // various extensions share one numbering.
    Touch(defaultFolder + "/A1.TDF");
    EXPECT_EQ(options.AutoGenereateFilename(".TXF"), defaultFolder + "/A2.TXF");

    Touch(databaseFolder + "/Telvo Files/A2.TD1");
    EXPECT_EQ(options.AutoGenereateFilename(".TXF"), defaultFolder + "/A2.TXF") << "no database configured";
    // The folder and the flag are both set here. Number 1 is now taken in the default folder and
    // number 2 in the database's "Telvo Files", so the first number free in both is 3. Combining
    // each folder's own first free number (2 and 1) would wrongly give 2.
    options.DatabaseDirectory = databaseFolder;
    options.DatabasePresent = true;
    EXPECT_EQ(options.AutoGenereateFilename(".TXF"), defaultFolder + "/A3.TXF");
    // This folder holds just A2, and the answer is 1: the function returns the lowest free number,
    // not the one after the highest.
    EXPECT_EQ(TProgramOptions::GenAutoTDFTD1TXFFilenameIndex(databaseFolder + "/Telvo Files", "A"), 1);
}

TEST_F(ProgramOptionsTest, AutomaticNamesCompareTheExtensionIgnoringCaseAndTheStemExactly)
{
    // A record file is saved with ".txf" on this system: its number is taken all the same.
    QTemporaryDir folder;
    TProgramInformation store;
    TProgramOptions options(store);
    options.DefaultDirectory = folder.path() + "/";
    options.FilePrefix = "Rec";
    // Numbers 1 and 2 are taken whatever the case of the extension. The next three files leave 3
    // free: "rec3" differs from the prefix "Rec" in case, ".xml" is no record extension, and
    // "Rec3.txf.bak" ends in something else.
    Touch(folder.filePath("Rec1.txf"));
    Touch(folder.filePath("Rec2.Td1"));
    Touch(folder.filePath("rec3.TXF"));
    Touch(folder.filePath("Rec3.xml"));
    Touch(folder.filePath("Rec3.txf.bak"));
    EXPECT_EQ(options.AutoGenereateFilename(".TXF"), folder.filePath("Rec3.TXF"));
}

namespace {

// Stands in for the EPR database: it notes the connection strings it is given and fails on demand
// when an error text is set. The string is noted before the throw, so even a failed attempt leaves
// a trace.
class TFakeEPRDatabase : public IEPRDatabase
{
public:
    void OpenAllEPR(const QString &connectionString) override
    {
        EPRConnection = connectionString;
        if (!EPRError.isEmpty())
            throw Exception(EPRError);
    }
    // The keys of Config are in lower case, so lowering the requested name makes the lookup ignore
    // case. An unknown name gives an empty text.
    QString getConfigVar(const QString &name) override { return Config.value(name.toLower()); }
    void OpenAllDemographic(const QString &connectionString) override
    {
        DemographicConnection = connectionString;
        if (!DemographicError.isEmpty())
            throw Exception(DemographicError);
    }

    QMap<QString, QString> Config{{"rootpath", "/epr/root"}, {"minversion", "2"}};
    QString EPRError;
    QString DemographicError;
    // An empty text would not do as the starting value, because the options may really pass an
    // empty connection string; "not opened" keeps the two apart.
    QString EPRConnection = "not opened";
    QString DemographicConnection = "not opened";
};

class TOptionsMainForm : public IMainForm
{
public:
    void SetHint(const QString &) override {}
    IWaitBar *getSingleWaitBar() override { return nullptr; }
    // Keeps the sequence of calls and not just the last state, so a test can see that the window
    // was disabled and then enabled again.
    void SetEnabled(bool enabled) override { Enabled.append(enabled); }
    QList<bool> Enabled;
};

// Prepares a switched-on EPR with a fake database and window. Both are registered by address and
// belong to the fixture, so TearDown has to withdraw them before the fixture is destroyed.
class EPROptionsTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        RegisterEPRDatabase(&Database);
        RegisterMainForm(&Window);
        // Made only now that the settings point at the test's folder.
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->setUseEPR(true);
    }
    void TearDown() override
    {
        // The options go first because their destruction writes to the store, and the store goes
        // before the base class takes its settings folder down.
        Options.reset();
        Store.reset();
        RegisterEPRDatabase(nullptr);
        RegisterMainForm(nullptr);
        // A global switch that one test turns off. Setting it here restores it even if that test
        // ends early.
        EPRUserInterface = true;
        TSettingsFolderTest::TearDown();
    }

    TFakeEPRDatabase Database;
    TOptionsMainForm Window;
    TProcessUserMessagesStoreInMemory Messages{"EPR"};
    // Declared before Options: members are destroyed in reverse order, so the store would outlive
    // the options even without TearDown.
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
};

} // namespace

TEST_F(EPROptionsTest, AReachableEPROfAKnownVersionIsAvailable)
{
    Options->setEPRConnectionString("Data Source=site");
    Options->getEPROptionsFromDatabase(Messages);
    EXPECT_TRUE(Options->EPRAvailable());
    // Reaching the database makes the EPR available; it does not by itself start its use.
    EXPECT_FALSE(Options->UsingEPR());
    EXPECT_EQ(Options->EPRRootPath(), "/epr/root");
    EXPECT_EQ(Database.EPRConnection, "Data Source=site");
    EXPECT_TRUE(Texts(Messages).isEmpty());
    // Exactly one disable followed by one enable, so the window is blocked while the connection is
    // made and usable afterwards.
    EXPECT_EQ(Window.Enabled, QList<bool>({false, true}));
}

TEST_F(EPROptionsTest, EmptyConnectionStringsBecomeTheDefaultsWithoutCredentials)
{
    Options->getEPROptionsFromDatabase(Messages);
    EXPECT_EQ(Database.EPRConnection, "") << "the database keeps its own string";
    EXPECT_EQ(Database.DemographicConnection, "");
    for (const QString &text : {Options->EPRConnectionString(), Options->DemographicConnectionString()}) {
        EXPECT_TRUE(text.contains("Persist Security Info=True")) << text.toStdString();
        EXPECT_FALSE(text.contains("Password", Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains("User ID", Qt::CaseInsensitive)) << text.toStdString();
    }
    EXPECT_TRUE(Options->EPRConnectionString().contains("Initial Catalog=ravevuri"));
    EXPECT_TRUE(Options->DemographicConnectionString().contains("Initial Catalog=Demographics"));
    // Copied before the options are destroyed. The reset then saves them, which shows that the
    // filled-in default is stored like a string the user typed.
    const QString saved = Options->EPRConnectionString();
    Options.reset();
    EXPECT_EQ(Store->LoadString("Options\\EPR", "EPRConnectionString", ""), saved);
}

TEST_F(EPROptionsTest, ProblemsLeaveTheEPRUnavailableAndAreTold)
{
    struct Case
    {
        QString minVersion, eprError, demographicError, message;
    };
    // Each row departs from the working setup (version "2", no errors) in one respect: a version
    // too high, a version that is no number, and a failure of either connection. For the
    // connection failures the database's own text follows the fixed sentence.
    const Case cases[] = {
        {"3", "", "",
         "The database has been changed. Please upgrade to the latest version of Telvo to access the EPR."},
        {"two", "", "", "The database does not contain a valid version. Please get Jarn to sort it out."},
        {"2", "refused", "", "Cannot connect to the EPR, please check the connection string. refused"},
        {"2", "", "gone",
         "Cannot connect to the Demographic database, please check the connection string. gone"},
    };
    for (const Case &c : cases) {
        Database.Config["minversion"] = c.minVersion;
        Database.EPRError = c.eprError;
        Database.DemographicError = c.demographicError;
        // A new message store for each case, so the list compared below holds that case's message
        // alone. The options object is shared by the cases.
        TProcessUserMessagesStoreInMemory messages("EPR");
        Options->getEPROptionsFromDatabase(messages);
        EXPECT_FALSE(Options->EPRAvailable()) << c.message.toStdString();
        EXPECT_EQ(Texts(messages), QStringList({c.message}));
        // The window must be enabled again after a failure too, including when opening a database
        // threw; otherwise the user would be locked out.
        EXPECT_EQ(Window.Enabled.last(), true);
    }
}

TEST_F(EPROptionsTest, NothingIsReadUnlessTheEPRIsSwitchedOnAndPresent)
{
    // Three conditions are tested one at a time: the option, the global switch and a registered
    // database. Each of the first two is restored before the next is removed, so a single missing
    // condition has to be enough to stop the call.
    Options->setUseEPR(false);
    Options->getEPROptionsFromDatabase(Messages);
    Options->setUseEPR(true);
    EPRUserInterface = false;
    Options->getEPROptionsFromDatabase(Messages);
    EPRUserInterface = true;
    RegisterEPRDatabase(nullptr);
    Options->getEPROptionsFromDatabase(Messages);
    // Still the starting value, so no connection was even tried; the empty list below shows that
    // the window was not touched either.
    EXPECT_EQ(Database.EPRConnection, "not opened");
    EXPECT_FALSE(Options->EPRAvailable());
    EXPECT_TRUE(Window.Enabled.isEmpty());
}
