/*
 * Checks how the analysis options and their pick lists travel between a TTelvoOptions object and
 * the settings store. The usual path is to fill an options object or write raw rows, call
 * SaveAnalysisOptions or LoadAnalysisOptions, then compare the getters or the stored rows. Tests
 * on the TelvoOptionsTest fixture share a settings folder with their store, so rows saved early in
 * a test are what a later load in it sees. The last test needs no store and exercises the pick
 * list classes directly.
 */
#include "foundation/telvoconstants_options.h"

#include "foundation/uregistry.h"
#include "support/settingsfolder.h"

#include <QLocale>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using TelvoOptionsTest = TSettingsFolderTest;

// Ownership moves into the options object, so the caller has to go on with the returned reference.
// The removal test relies on this: it deletes a value through that reference and expects the next
// save to notice.
TKeyNameValues &AddPickList(TTelvoOptions &options, const QString &keyName, const QStringList &values,
                            bool restrict)
{
    auto list = std::make_unique<TKeyNameValues>();
    list->setKeyName(keyName);
    list->setValues(values);
    list->setRestrictEntry(restrict);
    return options.KeyNameValues().Add(std::move(list));
}

// Values are gathered in index order, so comparing the result also checks their sequence, not just
// their presence.
QStringList ValuesOf(const TKeyNameValues &list)
{
    QStringList values;
    for (int i = 0; i < list.Count(); ++i)
        values.append(list.getValue(i));
    return values;
}

} // namespace

TEST_F(TelvoOptionsTest, AFreshUserGetsTheDefaultsAndTheStoreGetsEveryRow)
{
    TProgramInformation store;
    TTelvoOptions options;
    // Stale contents are planted before loading. The later 7 days and the empty pick list show
    // that a load from an empty store resets the object instead of leaving missing rows as they
    // were.
    options.setSPDaysPerPage(99);
    AddPickList(options, "Occupation", {"Baker"}, false);
    LoadAnalysisOptions(options, store);
    EXPECT_FALSE(options.HideComplexScores());
    EXPECT_TRUE(options.HideHourlyErrorBars());
    EXPECT_TRUE(options.HideTimepointV195Line());
    EXPECT_TRUE(options.HideTimepointV295Line());
    EXPECT_EQ(options.SPCMsPerDay(), 3.0f);
    EXPECT_EQ(options.SPCMsPerReadingInterval(), 1.0f);
    EXPECT_EQ(options.SPDaysPerPage(), 7);
    EXPECT_EQ(options.SPDaysPerPageWidth(), 14);
    EXPECT_EQ(options.SPGraphsPerPageHeight(), 2);
    EXPECT_TRUE(options.SPUsePageScaling());
    EXPECT_EQ(options.KeyNameValues().Count(), 0);
    EXPECT_EQ(options.UIMode(), uimBasic);

    ASSERT_TRUE(SaveAnalysisOptions(options, store));
    // Mind the crossed names: SPDaysPerPage (7) is stored as SerialPlotDaysPerScreen, while
    // SPDaysPerPageWidth (14) is stored as SerialPlotDaysPerPage. Whole floats are written without
    // decimals, so 3.0f becomes "3".
    ExpectStoredTexts({
        {"Options/Analysis/HideComplexScores", "No"},
        {"Options/Analysis/HideHourlyErrorBars", "Yes"},
        {"Options/Analysis/HideTimepointV195Line", "Yes"},
        {"Options/Analysis/HideTimepointV295Line", "Yes"},
        {"Options/Analysis/SerialPlotCentimetresPerDay", "3"},
        {"Options/Analysis/SerialPlotCentimetresPerReadingInterval", "1"},
        {"Options/Analysis/SerialPlotDaysPerScreen", "7"},
        {"Options/Analysis/SerialPlotDaysPerPage", "14"},
        {"Options/Analysis/SerialPlotGraphsPerPage", "2"},
        {"Options/Analysis/SerialPlotUsePageScaling", "Yes"},
        {"Options/UIMode", "Basic Mode"},
    });
}

TEST_F(TelvoOptionsTest, EveryOptionIsSavedAndLoadedBack)
{
    TProgramInformation store;
    TTelvoOptions saved;
    // Each value set here differs from its default, so a row that was lost in saving or loading
    // would show up as a default below.
    saved.setHideComplexScores(true);
    saved.setHideHourlyErrorBars(false);
    saved.setHideTimepointV195Line(false);
    saved.setHideTimepointV295Line(false);
    saved.setSPCMsPerDay(2.54f);
    saved.setSPCMsPerReadingInterval(0.1f);
    saved.setSPDaysPerPage(10);
    saved.setSPDaysPerPageWidth(28);
    saved.setSPGraphsPerPageHeight(3);
    saved.setSPUsePageScaling(false);
    AddPickList(saved, "Occupation", {"Baker", "Nurse"}, true);
    AddPickList(saved, "N/A", {"N/A", "a\\b"}, false);
    ASSERT_TRUE(SaveAnalysisOptions(saved, store));

    TTelvoOptions loaded;
    LoadAnalysisOptions(loaded, store);
    EXPECT_TRUE(loaded.HideComplexScores());
    EXPECT_FALSE(loaded.HideHourlyErrorBars());
    EXPECT_FALSE(loaded.HideTimepointV195Line());
    EXPECT_FALSE(loaded.HideTimepointV295Line());
    // Exact comparison is intended: 2.54 has no exact binary form, so the stored text must carry
    // enough digits to give the same float again.
    EXPECT_EQ(loaded.SPCMsPerDay(), 2.54f);
    EXPECT_EQ(loaded.SPCMsPerReadingInterval(), 0.1f);
    EXPECT_EQ(loaded.SPDaysPerPage(), 10);
    EXPECT_EQ(loaded.SPDaysPerPageWidth(), 28);
    EXPECT_EQ(loaded.SPGraphsPerPageHeight(), 3);
    EXPECT_FALSE(loaded.SPUsePageScaling());
    ASSERT_EQ(loaded.KeyNameValues().Count(), 2);
    // Lists and values come back sorted, not in the order they were added: "N/A" precedes
    // "Occupation". The values are ordered without regard to case, since "a\b" comes before "N/A".
    // Slashes in list names and both slashes and backslashes in values must survive the store.
    const TKeyNameValues &na = loaded.KeyNameValues().getByIndex(0);
    EXPECT_EQ(na.KeyName(), "N/A");
    EXPECT_FALSE(na.RestrictEntry());
    EXPECT_EQ(ValuesOf(na), QStringList({"a\\b", "N/A"}));
    const TKeyNameValues &occupation = loaded.KeyNameValues().getByIndex(1);
    EXPECT_EQ(occupation.KeyName(), "Occupation");
    EXPECT_TRUE(occupation.RestrictEntry());
    EXPECT_EQ(ValuesOf(occupation), QStringList({"Baker", "Nurse"}));
}

TEST_F(TelvoOptionsTest, PickListsAreStoredAsKeysAndRemovalsLast)
{
    TProgramInformation store;
    TTelvoOptions options;
    TKeyNameValues &occupation = AddPickList(options, "Occupation", {"Baker", "Nurse"}, true);
    AddPickList(options, "Smoker", {"Never"}, false);
    ASSERT_TRUE(SaveAnalysisOptions(options, store));
    // The flag is stored as an integer beside the list's values subkey, so it cannot collide with
    // a pick list entry called "restrict".
    EXPECT_EQ(store.LoadInteger("Options\\KeyNameValues\\Occupation", "restrict", 0), 1);
    QStringList names;
    store.LoadValueNames("Options\\KeyNameValues\\Occupation\\values", names);
    EXPECT_EQ(names, QStringList({"Baker", "Nurse"}));
    // Entries are stored as value names. The fallback "absent" would come back if the row for
    // "Baker" did not exist.
    EXPECT_EQ(store.LoadString("Options\\KeyNameValues\\Occupation\\values", "Baker", "absent"), "");

    // Index 1 is "Nurse" in the first list and the whole "Smoker" list in the second call. Saving
    // must therefore also delete old rows; if it merely added, the reload would find two lists and
    // both occupations.
    occupation.DeleteValue(1);
    options.KeyNameValues().Delete(1);
    ASSERT_TRUE(SaveAnalysisOptions(options, store));
    TTelvoOptions loaded;
    LoadAnalysisOptions(loaded, store);
    ASSERT_EQ(loaded.KeyNameValues().Count(), 1);
    EXPECT_EQ(ValuesOf(loaded.KeyNameValues().getByIndex(0)), QStringList({"Baker"}));
}

TEST_F(TelvoOptionsTest, APickListWithoutAStorableNameIsNotWritten)
{
    TProgramInformation store;
    TTelvoOptions options;
    AddPickList(options, "", {"x"}, false);
    AddPickList(options, "Ward\\Bed", {"x"}, false);
    AddPickList(options, "Kept", {"x"}, false);
    // One list that cannot be stored makes the result false but does not stop the save: "Kept"
    // comes last and is still written. A backslash separates keys in a store path, so "Ward\Bed"
    // would otherwise become a key within a key.
    EXPECT_FALSE(SaveAnalysisOptions(options, store));
    QStringList names;
    store.LoadKeyNames("Options\\KeyNameValues", names);
    EXPECT_EQ(names, QStringList({"Kept"}));
}

TEST_F(TelvoOptionsTest, SavingAnswersFalseWhenNothingCanBeWritten)
{
    // The folder is blocked before the store is created, so the save has nowhere to put its rows
    // and must report that.
    BlockSettingsFolder();
    TProgramInformation store;
    TTelvoOptions options;
    AddPickList(options, "Occupation", {"Baker"}, true);
    EXPECT_FALSE(SaveAnalysisOptions(options, store));
}

TEST_F(TelvoOptionsTest, NumbersAreWrittenWithAPointAndReadWithEither)
{
    // The default locale belongs to the whole process, so it is remembered here and put back
    // straight after the save. German writes a decimal comma, which must not reach the stored
    // text.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TProgramInformation store;
    TTelvoOptions options;
    options.setSPCMsPerDay(2.5f);
    SaveAnalysisOptions(options, store);
    QLocale::setDefault(previous);
    EXPECT_EQ(store.LoadString("Options\\Analysis", "SerialPlotCentimetresPerDay", ""), "2.5");

    // Loading is more lenient than saving: a comma counts as the decimal point and blanks around
    // the number are ignored.
    store.SaveString("Options\\Analysis", "SerialPlotCentimetresPerDay", "1,5");
    store.SaveString("Options\\Analysis", "SerialPlotCentimetresPerReadingInterval", " 0.75 ");
    LoadAnalysisOptions(options, store);
    EXPECT_EQ(options.SPCMsPerDay(), 1.5f);
    EXPECT_EQ(options.SPCMsPerReadingInterval(), 0.75f);

    // Every float comes back as itself, also one that needs more than seven digits.
    for (const float cms : {0.1f, 2.54f, std::nextafter(1.0f, 2.0f), 123456792.0f, 1e-4f}) {
        // At seven digits the neighbour of 1, about 1.00000012, would be stored as 1, and
        // 123456792 would come back as 123456800, which is a different float.
        options.setSPCMsPerDay(cms);
        SaveAnalysisOptions(options, store);
        LoadAnalysisOptions(options, store);
        EXPECT_EQ(options.SPCMsPerDay(), cms) << cms;
    }
}

TEST_F(TelvoOptionsTest, MalformedValuesKeepTheirDefaults)
{
    TProgramInformation store;
    // Case matters here: a reader that ignored it would turn this option on, against its default
    // of No.
    store.SaveString("Options\\Analysis", "HideComplexScores", "yes");
    store.SaveString("Options\\Analysis", "HideHourlyErrorBars", "");
    // Many number parsers accept "nan", and 1e39 is a valid double but exceeds the float maximum
    // of about 3.4e38. Both must be refused.
    store.SaveString("Options\\Analysis", "SerialPlotCentimetresPerDay", "nan");
    store.SaveString("Options\\Analysis", "SerialPlotCentimetresPerReadingInterval", "1e39");
    store.SaveString("Options\\Analysis", "SerialPlotDaysPerScreen", "seven");
    // The kind of the stored value counts as well as its content: the integer 21 is ignored, while
    // "4" stored as text is taken.
    store.SaveInteger("Options\\Analysis", "SerialPlotDaysPerPage", 21);
    store.SaveString("Options\\Analysis", "SerialPlotGraphsPerPage", "4");
    // Occupation has a flag but no values key and still loads as an empty list. Ward shows the
    // opposite type mismatch: a text where the flag should be an integer leaves the restriction
    // off.
    store.SaveBoolean("Options\\KeyNameValues\\Occupation", "restrict", true);
    store.SaveString("Options\\KeyNameValues\\Ward", "restrict", "Yes");
    store.SaveString("Options", "UIMode", "Expert Mode");

    TTelvoOptions options;
    LoadAnalysisOptions(options, store);
    EXPECT_FALSE(options.HideComplexScores());
    EXPECT_TRUE(options.HideHourlyErrorBars());
    EXPECT_EQ(options.SPCMsPerDay(), 3.0f);
    EXPECT_EQ(options.SPCMsPerReadingInterval(), 1.0f);
    EXPECT_EQ(options.SPDaysPerPage(), 7);
    EXPECT_EQ(options.SPDaysPerPageWidth(), 14) << "a number where a text belongs";
    EXPECT_EQ(options.SPGraphsPerPageHeight(), 4) << "loading goes on after bad values";
    EXPECT_EQ(options.StoredUIMode(), uimBasic);
    ASSERT_EQ(options.KeyNameValues().Count(), 2);
    EXPECT_EQ(options.KeyNameValues().getByIndex(0).Count(), 0);
    EXPECT_FALSE(options.KeyNameValues().getByIndex(1).RestrictEntry()) << "restrict stored as a text";
}

TEST_F(TelvoOptionsTest, BasicModeIsAlwaysInForce)
{
    TProgramInformation store;
    store.SaveString("Options", "UIMode", "Research Mode");
    TTelvoOptions options;
    LoadAnalysisOptions(options, store);
    // The stored mode is read and kept, but UIMode and the checks answer from basic mode. As the
    // lowest mode it passes the "at most" check for all three.
    EXPECT_EQ(options.StoredUIMode(), uimResearch);
    EXPECT_EQ(options.UIMode(), uimBasic);
    EXPECT_TRUE(options.checkUIMode(uimBasic));
    EXPECT_FALSE(options.checkUIMode(uimAdvanced));
    EXPECT_FALSE(options.checkUIMode(uimResearch));
    for (TTelvoUIMode mode : {uimBasic, uimAdvanced, uimResearch})
        EXPECT_TRUE(options.checkUIModeAtMost(mode));
    // Saving writes the mode in force, so the stored "Research Mode" is replaced.
    SaveAnalysisOptions(options, store);
    EXPECT_EQ(store.LoadString("Options", "UIMode", ""), "Basic Mode");
}

TEST(KeyNameValues, ValuesAndCopies)
{
    TKeyNameValues list;
    list.setKeyName("Occupation");
    list.AddValue("Baker");
    list.AddValue("Nurse");
    list.setValue(0, "Cook");
    EXPECT_EQ(ValuesOf(list), QStringList({"Cook", "Nurse"}));
    // With two values the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(list.getValue(2), ERangeError);
    EXPECT_THROW(list.setValue(-1, "x"), ERangeError);
    EXPECT_THROW(list.DeleteValue(2), ERangeError);

    TTelvoOptions source;
    AddPickList(source, "Occupation", {"Baker"}, true);
    TKeyNameValuesList copy;
    copy.Copy(source.KeyNameValues());
    // Changing the source after the copy shows that the lists are duplicated, not shared.
    source.KeyNameValues().getByIndex(0).AddValue("Nurse");
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.getByIndex(0).KeyName(), "Occupation");
    EXPECT_TRUE(copy.getByIndex(0).RestrictEntry());
    EXPECT_EQ(ValuesOf(copy.getByIndex(0)), QStringList({"Baker"})) << "the copy is its own";
    // A bad list index raises EJarnListException, unlike a bad value index within a list, which
    // raises ERangeError.
    EXPECT_THROW(copy.getByIndex(1), EJarnListException);
}
