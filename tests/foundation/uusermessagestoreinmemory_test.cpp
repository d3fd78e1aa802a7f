/*
 * Checks an in-memory store of messages that grows into a tree: every child processor made from a
 * store is itself a store, with its own title, messages, status words and children. Messages are
 * written through the processing interface and read back through the storing one. Questions about
 * children look downwards only, and a parent's own messages and status words stay apart from
 * theirs.
 */
#include "foundation/uusermessagestoreinmemory.h"

#include "foundation/sysutils.h"

#include <gtest/gtest.h>

TEST(UserMessageStoreInMemory, KeepsMessagesInATreeOfSubReports)
{
    TProcessUserMessagesStoreInMemory batch("Results of Loading");
    batch.processUserMessage("", "Two files could not be read", "");
    IProcessUserMessageNestable *first = batch.createChildProcessor("first.xml");
    IProcessUserMessageNestable *second = batch.createChildProcessor("second.xml");
    first->processUserMessage("Reading", "Bad date", "http://help/dates");
    first->processUserMessage("", "Reading skipped", "");
    second->processUserMessage("", "Unknown tag", "");

    EXPECT_EQ(batch.GetTitle(), "Results of Loading");
    ASSERT_EQ(batch.UserMessages().size(), 1);
    ASSERT_EQ(batch.childProcessorCount(), 2);

    IStoreUserMessages *firstStore = batch.getChildProcessor(0);
    // The cast brings both pointers to one type, so the comparison tells whether child 0 is the
    // very object that was created first.
    EXPECT_EQ(static_cast<IProcessUserMessageNestable *>(firstStore), first);
    EXPECT_EQ(firstStore->GetTitle(), "first.xml");
    ASSERT_EQ(firstStore->UserMessages().size(), 2);
    EXPECT_EQ(firstStore->UserMessages()[0].Caption(), "Reading");
    EXPECT_EQ(firstStore->UserMessages()[0].MessageText(), "Bad date");
    EXPECT_EQ(firstStore->UserMessages()[0].Url(), "http://help/dates");
    EXPECT_EQ(firstStore->UserMessages()[1].MessageText(), "Reading skipped");

    IStoreUserMessages *secondStore = batch.getChildProcessor(1);
    EXPECT_EQ(secondStore->GetTitle(), "second.xml");
    ASSERT_EQ(secondStore->UserMessages().size(), 1);
    EXPECT_EQ(secondStore->UserMessages()[0].MessageText(), "Unknown tag");
    // Two children have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(batch.getChildProcessor(2), ERangeError);
}

TEST(UserMessageStoreInMemory, AnyChildHasMessagesLooksDeep)
{
    TProcessUserMessagesStoreInMemory store("batch");
    EXPECT_FALSE(store.anyChildHasMessages());
    IProcessUserMessageNestable *child = store.createChildProcessor("record");
    store.createChildProcessor("empty");
    IProcessUserMessageNestable *grandchild = child->createChildProcessor("part");
    // Three processors now hang below the store, but none holds a message: a child's existence
    // alone does not count.
    EXPECT_FALSE(store.anyChildHasMessages());

    grandchild->processUserMessage("", "found", "");
    EXPECT_TRUE(store.anyChildHasMessages());
    EXPECT_TRUE(store.getChildProcessor(0)->anyChildHasMessages());
    EXPECT_FALSE(store.getChildProcessor(1)->anyChildHasMessages());
}

TEST(UserMessageStoreInMemory, StatusWordsOfABatch)
{
    TProcessUserMessagesStoreInMemory batch("batch");
    const char *outcomes[] = {"Saved", "failed", "saved"};
    for (const char *outcome : outcomes)
        batch.createChildProcessor(QStringLiteral("record"))->addStatus(outcome);

    EXPECT_TRUE(batch.anyChildHasStatus("FAILED"));
    // The children's words do not climb into the batch's own status.
    EXPECT_FALSE(batch.hasStatus("failed"));
    TStatusCounts counts;
    batch.populateImmediateChildStatusis(counts);
    ASSERT_EQ(counts.size(), 2);
    // "Saved" and "saved" count as one word under the spelling met first, so three outcomes give
    // two entries.
    EXPECT_EQ(counts[0].Status, "Saved");
    EXPECT_EQ(counts[0].Count, 2);
    EXPECT_EQ(counts[1].Status, "failed");
    EXPECT_EQ(counts[1].Count, 1);
}
