/*
 * Checks a sink that accepts messages and remembers only its own status words, in any case. Each
 * request for a child gives another usable processor, even under a title used before, and the sink
 * counts none of them as its children.
 */
#include "foundation/uusermessagesuppress.h"

#include <gtest/gtest.h>

TEST(UserMessageSuppress, DiscardsAndAnswersFreshChildren)
{
    TProcessMessageSupress sink;
    sink.processUserMessage("Caption", "Text", "http://help");
    sink.addStatus("error");
    EXPECT_TRUE(sink.hasStatus("Error"));

    IProcessUserMessageNestable *first = sink.createChildProcessor("one");
    IProcessUserMessageNestable *second = sink.createChildProcessor("one");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, &sink);
    EXPECT_EQ(sink.childProcessorCount(), 0);

    // The children are usable sinks with their own status words, unseen by the parent.
    first->processUserMessage("", "text", "");
    first->addStatus("failed");
    EXPECT_TRUE(first->hasStatus("failed"));
    EXPECT_FALSE(second->hasStatus("failed"));
    EXPECT_FALSE(sink.anyChildHasStatus("failed"));
    EXPECT_NE(first->createChildProcessor("grandchild"), nullptr);
}
