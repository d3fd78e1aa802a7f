/*
 * Tests the shared base of the message sinks through a minimal subclass. A sink holds a set of
 * status words and an ordered list of child sinks, which together form a tree. Words stay with the
 * sink they were added to; questions about children either search downwards through the tree or
 * count the immediate children alone.
 */
#include "foundation/uusermessagebase.h"

#include "foundation/sysutils.h"

#include <gtest/gtest.h>

namespace {

// The smallest nestable sink: its children are sinks of its own kind.
class TTestSink : public TProcessUserMessageNestable
{
public:
    void processUserMessage(const QString &, const QString &, const QString &) override {}
    // The base class takes ownership of the new sink and returns a plain pointer to it, so the
    // pointers used in the tests are valid only while the parent lives.
    IProcessUserMessageNestable *createChildProcessor(const QString &) override
    {
        return AddChildProcessor(std::make_unique<TTestSink>());
    }
};

QStringList StatusWords(const IProcessUserMessage &sink)
{
    QStringList words;
    for (int i = 0; i < sink.getStatusCount(); ++i)
        words.append(sink.getStatus(i));
    return words;
}

} // namespace

TEST(UserMessageStatus, WordsFormASetIgnoringCase)
{
    TTestSink sink;
    EXPECT_EQ(sink.getStatusCount(), 0);
    EXPECT_FALSE(sink.hasStatus("error"));

    sink.addStatus("error");
    sink.addStatus("Error");
    sink.addStatus("warning");
    sink.addStatus("Aborted");
    sink.addStatus("WARNING");
    // Five additions leave three words: a repeat in another case is dropped and the first spelling
    // stays. The order is alphabetical ignoring case, not the order of adding.
    EXPECT_EQ(StatusWords(sink), QStringList({"Aborted", "error", "warning"}));
    EXPECT_TRUE(sink.hasStatus("ERROR"));
    EXPECT_TRUE(sink.hasStatus("aborted"));
    EXPECT_FALSE(sink.hasStatus("err"));
    EXPECT_THROW(sink.getStatus(3), ERangeError);
    EXPECT_THROW(sink.getStatus(-1), ERangeError);
}

TEST(UserMessageNestable, ChildrenInCreationOrder)
{
    TTestSink sink;
    IProcessUserMessageNestable *first = sink.createChildProcessor("one");
    IProcessUserMessageNestable *second = sink.createChildProcessor("two");
    ASSERT_EQ(sink.childProcessorCount(), 2);
    EXPECT_EQ(sink.getChildProcessorNestable(0), first);
    EXPECT_EQ(sink.getChildProcessorNestable(1), second);
    // Two children have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(sink.getChildProcessorNestable(2), ERangeError);
    // A child's status words are its own.
    first->addStatus("done");
    EXPECT_FALSE(sink.hasStatus("done"));
    EXPECT_FALSE(second->hasStatus("done"));
}

TEST(UserMessageNestable, AnyChildHasStatusSearchesTheWholeTree)
{
    TTestSink sink;
    sink.createChildProcessor("a");
    IProcessUserMessageNestable *b = sink.createChildProcessor("b");
    IProcessUserMessageNestable *grandchild = b->createChildProcessor("b1");
    EXPECT_FALSE(sink.anyChildHasStatus("failed"));

    grandchild->addStatus("Failed");
    EXPECT_TRUE(sink.anyChildHasStatus("failed"));
    EXPECT_TRUE(b->anyChildHasStatus("FAILED"));
    EXPECT_FALSE(sink.hasStatus("failed"));

    sink.addStatus("own");
    // Despite the name, the search starts with the sink's own words. It goes downwards only, so
    // the child does not see its parent's word.
    EXPECT_TRUE(sink.anyChildHasStatus("own"));
    EXPECT_FALSE(b->anyChildHasStatus("own"));
}

TEST(UserMessageNestable, ImmediateChildStatusCounts)
{
    TTestSink sink;
    IProcessUserMessageNestable *a = sink.createChildProcessor("a");
    IProcessUserMessageNestable *b = sink.createChildProcessor("b");
    IProcessUserMessageNestable *c = sink.createChildProcessor("c");
    a->addStatus("saved");
    a->addStatus("warning");
    b->addStatus("failed");
    c->addStatus("Saved");
    // Neither the sink's own words nor a grandchild's are counted.
    sink.addStatus("failed");
    a->createChildProcessor("a1")->addStatus("failed");

    // Starts with an entry from elsewhere to show that counts are added to the list. "saved" from
    // a and "Saved" from c merge into 2 under the first spelling, and new words are appended in
    // the order met.
    TStatusCounts counts{{"earlier", 5}};
    sink.populateImmediateChildStatusis(counts);
    ASSERT_EQ(counts.size(), 4);
    const std::pair<const char *, int> expected[] = {
        {"earlier", 5}, {"saved", 2}, {"warning", 1}, {"failed", 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(counts[i].Status, expected[i].first);
        EXPECT_EQ(counts[i].Count, expected[i].second) << expected[i].first;
    }

    // Adding to the same list counts again: the caller clears it.
    sink.populateImmediateChildStatusis(counts);
    // The second call adds the same two children again: 2 + 2 = 4.
    EXPECT_EQ(counts[1].Count, 4);
}
