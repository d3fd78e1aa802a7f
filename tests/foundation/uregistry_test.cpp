/*
 * Tests a store of typed values addressed by backslash-separated paths and kept in a QSettings
 * file. Most checks write through one store and read through a second one, or through QSettings
 * directly, so that a value has to reach the file and not just memory. Reading gives the caller's
 * default for a missing value but raises an error for one of another kind, while saving reports
 * failure by its return value. The last tests put the file itself under strain: a blocked folder,
 * a size limit, a full disk, a malformed line and another vendor's file.
 */
#include "foundation/uregistry.h"

#include "support/fulldisk.h"
#include "support/settingsfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using RegistryTest = TSettingsFolderTest;

TEST_F(RegistryTest, ValuesReadBackInTheirKindsAndInANewStore)
{
    {
        // Closed at the end of the block, so the reads below come from a new store on the same
        // settings folder.
        TProgramInformation store;
        EXPECT_TRUE(store.SaveInteger("Options\\Files", "Count", -7));
        EXPECT_TRUE(store.SaveString("Options\\Files", "Prefix", "A"));
        EXPECT_TRUE(store.SaveBoolean("Options", "Flag", true));
        EXPECT_TRUE(store.SaveInteger("Options", "Seven", 7));
        // Texts that look like the stored form of an integer stay texts.
        EXPECT_TRUE(store.SaveString("Options", "LooksLikeNumber", "dword:00000001"));
        // Saved text has to be marked or escaped if it resembles a stored form; without that,
        // "dword:00000001" would come back as the integer 1 and "sz:x" might lose its first
        // letters.
        EXPECT_TRUE(store.SaveString("Options", "LooksLikeEscape", "sz:x"));
    }
    TProgramInformation store;
    EXPECT_EQ(store.LoadInteger("Options\\Files", "Count", 0), -7);
    EXPECT_EQ(store.LoadString("Options\\Files", "Prefix", ""), "A");
    EXPECT_TRUE(store.LoadBoolean("Options", "Flag", false));
    EXPECT_TRUE(store.LoadBoolean("Options", "Seven", false)) << "any non-zero number reads as true";
    EXPECT_EQ(store.LoadString("Options", "LooksLikeNumber", ""), "dword:00000001");
    EXPECT_EQ(store.LoadString("Options", "LooksLikeEscape", ""), "sz:x");

    // Neither a missing path nor a missing name is an error: the default comes back unchanged.
    EXPECT_EQ(store.LoadInteger("Nowhere\\Deep", "Count", 42), 42);
    EXPECT_EQ(store.LoadString("Options", "Missing", "dflt"), "dflt");
    EXPECT_FALSE(store.LoadBoolean("Options", "Missing", false));
}

TEST_F(RegistryTest, AValueOfAnotherKindRaises)
{
    TProgramInformation store;
    store.SaveBoolean("Options", "Flag", true);
    // Looks like a number but was saved as a text. No conversion is tried, so reading it as an
    // integer or a boolean raises an error.
    store.SaveString("Options", "Text", "5");
    try {
        store.LoadString("Options", "Flag", "");
        FAIL() << "no error";
    } catch (const ERegistryException &e) {
        // The message names the value without its path.
        EXPECT_EQ(e.Message(), "Invalid data type for 'Flag'");
    }
    EXPECT_THROW(store.LoadInteger("Options", "Text", 0), ERegistryException);
    EXPECT_THROW(store.LoadBoolean("Options", "Text", false), ERegistryException);
}

TEST_F(RegistryTest, PathsBecomeGroupsOfTheSettingsFile)
{
    {
        TProgramInformation store;
        store.SaveString("Options\\Analysis", "SerialPlotDaysPerScreen", "7");
    }
    // Read with plain QSettings to fix the layout on disk: backslashes in the path become nested
    // groups, so files stay readable without this class.
    QSettings raw(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("Options/Analysis/SerialPlotDaysPerScreen").toString(), "7");
}

TEST_F(RegistryTest, NamesIgnoreCaseAndMayHoldSlashes)
{
    TProgramInformation store;
    // Backslash separates levels in a path while a slash is an ordinary character, so "N/A" is a
    // single level. In a value name even a backslash is ordinary, as "a\b" shows on the next line.
    store.SaveString("Options\\KeyNameValues\\N/A\\values", "N/A", "");
    store.SaveString("Options\\KeyNameValues\\N/A\\values", "a\\b", "");
    store.SaveString("Options\\KeyNameValues\\N/A\\values", "100%", "");
    store.SaveBoolean("Options\\KeyNameValues\\N/A", "restrict", true);

    QStringList names;
    store.LoadKeyNames("Options\\KeyNameValues", names);
    EXPECT_EQ(names, QStringList({"N/A"}));
    store.LoadValueNames("options\\keynamevalues\\n/a\\VALUES", names);
    // Sorted without regard to case: "a\b" comes before "N/A", whereas plain character order would
    // put the capital first. "restrict" is absent because it lies one level higher.
    EXPECT_EQ(names, QStringList({"100%", "a\\b", "N/A"}));
    EXPECT_TRUE(store.LoadBoolean("OPTIONS\\KEYNAMEVALUES\\n/a", "RESTRICT", false));
    // "N/A" is one level, not the level "N" with a sub-level "A".
    store.LoadKeyNames("Options\\KeyNameValues\\N", names);
    // The list held three names before the call, so being empty now also shows that loading
    // replaces its contents.
    EXPECT_TRUE(names.isEmpty());

    // Writing in another case replaces the value and keeps the first spelling.
    store.SaveString("Options", "UserName", "first");
    store.SaveString("OPTIONS", "username", "second");
    store.LoadValueNames("Options", names);
    EXPECT_EQ(names, QStringList({"UserName"}));
    EXPECT_EQ(store.LoadString("options", "USERNAME", ""), "second");
    store.LoadKeyNames("", names);
    EXPECT_EQ(names, QStringList({"Options"}));

    // The empty name is a name too (a registry's default value).
    store.SaveString("Options\\Default", "", "unnamed");
    store.LoadValueNames("Options\\Default", names);
    // One entry that is an empty text, which is not the same as an empty list.
    EXPECT_EQ(names, QStringList({""}));
    EXPECT_EQ(store.LoadString("Options\\Default", "", ""), "unnamed");
}

TEST_F(RegistryTest, DeletePathRemovesEverythingBelowIt)
{
    TProgramInformation store;
    store.SaveString("Options\\Analysis", "A", "1");
    store.SaveString("Options\\Analysis\\Deeper", "B", "2");
    store.SaveString("Options", "C", "3");
    store.SaveString("MRU\\Files", "0", "x");

    // The path is matched ignoring case and takes the level "Deeper" with it, while the value "C"
    // in the parent stays.
    EXPECT_TRUE(store.DeletePath("options\\ANALYSIS"));
    QStringList names;
    store.LoadKeyNames("Options", names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(store.LoadString("Options", "C", ""), "3");

    // True the first time and false the second: the result tells whether there was something to
    // delete. The separate "MRU" branch must survive both calls.
    EXPECT_TRUE(store.DeletePath("Options"));
    EXPECT_FALSE(store.DeletePath("Options"));
    EXPECT_FALSE(store.DeletePath("Never\\There"));
    EXPECT_EQ(store.LoadString("MRU\\Files", "0", ""), "x");

    // An empty path would mean the whole store, so it is refused with an exception and not with a
    // false that a caller could overlook.
    try {
        store.DeletePath("");
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "TProgramInformation.DeletePath: Not allowed to delete the root node");
    }
}

TEST_F(RegistryTest, SavesAnswerFalseWhenTheFileCannotBeWritten)
{
    BlockSettingsFolder();
    TProgramInformation store;
    EXPECT_FALSE(store.SaveString("Options", "UserName", "x"));
    EXPECT_FALSE(store.SaveInteger("Options", "Count", 1));
    EXPECT_FALSE(store.SaveBoolean("Options", "Flag", true));

    UnblockSettingsFolder();
    // The same store object is used again: an earlier failure must not stop later saves once the
    // folder is writable. The second store then confirms that the value is in the file.
    EXPECT_TRUE(store.SaveString("Options", "UserName", "y"));
    TProgramInformation reread;
    EXPECT_EQ(reread.LoadString("Options", "UserName", ""), "y");
}

// A settings file that cannot be written whole stays as it was and the save answers false: QSettings'
// own writer would put a short or empty file in its place.
TEST_F(RegistryTest, AFailedWriteLeavesTheSettingsFileAsItWas)
{
    // Far larger than the 4096 used as the file size limit below, so the save cannot fit.
    const QString big(20000, u'x');
    // Compares the file byte for byte around a save that must fail, then lists the folder to make
    // sure no temporary file was left beside it. A failed ASSERT ends only the lambda, not the
    // test.
    const auto expectRefused = [&](TProgramInformation &store) {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        EXPECT_FALSE(store.SaveString("Options", "Big", big));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved);
        EXPECT_EQ(QDir(ConfigFolder() + "/TELVO").entryList({"Telvo*"}, QDir::Files),
                  QStringList({"Telvo.conf"}));
    };
    {
        TProgramInformation store;
        // The small value has to be saved before the limit applies, so that there is a good file
        // to protect.
        ASSERT_TRUE(store.SaveString("Options", "UserName", "kept"));
        const TFileSizeLimit limit(4096);
        SCOPED_TRACE("file size limit");
        expectRefused(store);
    }
    EXPECT_EQ(TProgramInformation().LoadString("Options", "UserName", ""), "kept");

    const TSmallDisk disk(ConfigFolder() + "/TELVO", 64);
    // Where the small disk cannot be mounted, the test is reported as skipped, but the size limit
    // part has already run by then.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    {
        TProgramInformation store;
        ASSERT_TRUE(store.SaveString("Options", "UserName", "on the small disk"));
    }
    // Opened while there is still room, so that the save is the step that meets the full disk.
    TProgramInformation store;
    QFile::remove(ConfigFolder() + "/TELVO/fill");
    disk.FillLeaving(0);
    SCOPED_TRACE("full disk");
    expectRefused(store);
    QFile::remove(ConfigFolder() + "/TELVO/fill");
    EXPECT_EQ(TProgramInformation().LoadString("Options", "UserName", ""), "on the small disk");
}

TEST_F(RegistryTest, AFileEditedByHandIsWrittenAnewAndTheSaveSucceeds)
{
    // QFile does not create missing folders, so the open below would fail without this.
    ASSERT_TRUE(QDir().mkpath(ConfigFolder() + "/TELVO"));
    {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The last line has no equals sign, which QSettings reports as a format error. The
        // readable lines still have to load, and that error must not be taken for a failed save.
        file.write("[Options]\nUserName=kept\na line without a value\n");
    }
    TProgramInformation store;
    EXPECT_EQ(store.LoadString("Options", "UserName", ""), "kept");
    EXPECT_TRUE(store.SaveString("Options", "UserEmail", "a@b.example"));
    // A second save, now on top of the file that the first one has rewritten.
    EXPECT_TRUE(store.SaveInteger("Options", "Count", 2));

    TProgramInformation reread;
    EXPECT_EQ(reread.LoadString("Options", "UserName", ""), "kept");
    EXPECT_EQ(reread.LoadString("Options", "UserEmail", ""), "a@b.example");
    EXPECT_EQ(reread.LoadInteger("Options", "Count", 0), 2);
}

TEST_F(RegistryTest, AnotherVendorsStoreIsItsOwnFile)
{
    {
        // With an organisation and no application name, QSettings puts the file directly in the
        // configuration folder as "ROZOROD.conf"; the program's own file is "Telvo.conf" inside
        // "TELVO".
        QSettings other(QSettings::NativeFormat, QSettings::UserScope, "ROZOROD");
        other.setValue("dbpath", "/srv/rozorod");
    }
    TProgramInformation rozorod("ROZOROD", "");
    EXPECT_EQ(rozorod.LoadString("", "dbpath", ""), "/srv/rozorod");
    TProgramInformation program;
    // The same name at the root of the program's own store gives the default, so values do not
    // leak from one vendor's store to the other.
    EXPECT_EQ(program.LoadString("", "dbpath", "none"), "none");
    EXPECT_TRUE(QFile::exists(ConfigFolder() + "/ROZOROD.conf"));
}
