/*
 * Checks the recently used file list and its storage through TProgramInformation. Closing a file
 * puts it at the front, the store count trims the tail, and a later list on the same store reads
 * the files back in order. The fixture supplies the settings folder, and several tests write to or
 * inspect the store directly to pin its layout and the handling of bad content.
 */
#include "foundation/mrufilelist.h"

#include "foundation/uregistry.h"
#include "support/settingsfolder.h"

#include <gtest/gtest.h>

using MRUFileListTest = TSettingsFolderTest;

TEST_F(MRUFileListTest, AFreshUserHasTheDefaultCountsAndNoFiles)
{
    TProgramInformation store;
    TMRUFileList list(store);
    EXPECT_EQ(list.MaxMRUDisplayCount(), 4);
    EXPECT_EQ(list.MaxMRUStoreCount(), 10);
    EXPECT_TRUE(list.Files().isEmpty());
}

TEST_F(MRUFileListTest, AClosedFileMovesToTheFrontWithoutDuplicates)
{
    TProgramInformation store;
    TMRUFileList list(store);
    list.FileClosed("A");
    list.FileClosed("B");
    list.FileClosed("A");
    EXPECT_EQ(list.Files(), QStringList({"A", "B"}));
    // Names are compared without regard to case, and the newest spelling wins: "b" replaces "B"
    // instead of joining it.
    list.FileClosed("b");
    EXPECT_EQ(list.Files(), QStringList({"b", "A"}));
    list.FileClosed("");
    EXPECT_EQ(list.Files(), QStringList({"b", "A"}));
}

TEST_F(MRUFileListTest, TheListKeepsOnlyTheStoreCount)
{
    TProgramInformation store;
    TMRUFileList list(store);
    for (int i = 1; i <= 12; ++i)
        list.FileClosed(QString("f%1").arg(i));
    // Twelve files are closed and ten are kept, so the two oldest, f1 and f2, fall off the end.
    ASSERT_EQ(list.Files().size(), 10);
    EXPECT_EQ(list.Files().first(), "f12");
    EXPECT_EQ(list.Files().last(), "f3");

    // Lowering the store count trims the files at once and pulls the display count down from 4 to
    // 3, as no more can be shown than are kept.
    list.setMaxMRUStoreCount(3);
    EXPECT_EQ(list.Files(), QStringList({"f12", "f11", "f10"}));
    EXPECT_EQ(list.MaxMRUDisplayCount(), 3);

    // Update blocks nest. The three files and two new ones make five, and trimming back to three
    // waits for the outer EndUpdates.
    list.BeginUpdates();
    list.BeginUpdates();
    list.FileClosed("g1");
    list.FileClosed("g2");
    list.EndUpdates();
    EXPECT_EQ(list.Files().size(), 5) << "not trimmed while updates are open";
    list.EndUpdates();
    EXPECT_EQ(list.Files(), QStringList({"g2", "g1", "f12"}));

    list.setMaxMRUStoreCount(0);
    EXPECT_TRUE(list.Files().isEmpty());
}

TEST_F(MRUFileListTest, TheListIsWrittenBackAndReadInOrder)
{
    TProgramInformation store;
    {
        // There is no call to Save: the inner block ends the list's life, and by then its files
        // must be in the store for the next list to read.
        TMRUFileList list(store);
        for (const char *name : {"a", "b", "c", "d", "e"})
            list.FileClosed(name);
    }
    {
        TMRUFileList list(store);
        EXPECT_EQ(list.Files(), QStringList({"e", "d", "c", "b", "a"}));
        // Five entries are already stored, so saving two must also remove the values named 2 to 4,
        // or they would come back on the next load.
        list.setMaxMRUStoreCount(2);
        list.setMaxMRUDisplayCount(1);
    }
    QStringList names;
    store.LoadValueNames("MRU\\Files", names);
    EXPECT_EQ(names, QStringList({"0", "1"})) << "files dropped from the list are gone from the store";
    EXPECT_EQ(store.LoadString("MRU\\Files", "0", ""), "e");
    EXPECT_EQ(store.LoadInteger("MRU", "Number of files to display", 0), 1);
    EXPECT_EQ(store.LoadInteger("MRU", "Number of files to store", 0), 2);
    // Two files and two counts make the four stored values.
    EXPECT_EQ(ExpectStoredTexts({{"MRU/Files/0", "e"}, {"MRU/Files/1", "d"}}), 4)
        << "the two counts are stored beside the files";

    TMRUFileList list(store);
    EXPECT_EQ(list.Files(), QStringList({"e", "d"}));
    EXPECT_EQ(list.MaxMRUDisplayCount(), 1);
    EXPECT_EQ(list.MaxMRUStoreCount(), 2);
}

TEST_F(MRUFileListTest, SavingAnswersFalseWhenNothingCanBeWritten)
{
    // Blocked before the store is made, so that no write can succeed. Save reports this by its
    // result and does not throw.
    BlockSettingsFolder();
    TProgramInformation store;
    TMRUFileList list(store);
    list.FileClosed("a");
    EXPECT_FALSE(list.Save());
}

TEST_F(MRUFileListTest, LoadingStopsAtAGapAndBadCountsKeepTheirDefaults)
{
    TProgramInformation store;
    // The display count is stored as text and the store count is negative, so neither is accepted
    // and the defaults 4 and 10 stand.
    store.SaveString("MRU", "Number of files to display", "7");
    store.SaveInteger("MRU", "Number of files to store", -3);
    store.SaveString("MRU\\Files", "0", "first");
    store.SaveString("MRU\\Files", "1", "");
    store.SaveString("MRU\\Files", "2", "after the gap");

    TMRUFileList list(store);
    EXPECT_EQ(list.MaxMRUDisplayCount(), 4);
    EXPECT_EQ(list.MaxMRUStoreCount(), 10);
    // Reading goes up from 0 and ends at position 1, so the text at position 2 is not picked up
    // although it is there.
    EXPECT_EQ(list.Files(), QStringList({"first"}));

    // Position 0 now holds an integer where text is expected, so loading ends at once with no
    // files and without raising.
    store.SaveInteger("MRU\\Files", "0", 5);
    TMRUFileList unreadable(store);
    EXPECT_TRUE(unreadable.Files().isEmpty());
}
