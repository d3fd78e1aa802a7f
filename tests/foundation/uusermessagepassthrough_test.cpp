/*
 * Checks that a pass-through processor hands the caption, text and url of its messages on to the
 * next processor in order, while a status word stays behind: the pass-through answers for it and
 * the next processor counts none.
 */
#include "foundation/uusermessagepassthrough.h"

#include "foundation/uusermessagestoreinmemory.h"

#include <gtest/gtest.h>

TEST(UserMessagePassThrough, PassesMessagesButKeepsItsStatus)
{
    TProcessUserMessagesStoreInMemory next("next");
    TProcessUserMessagePassThrough sink(&next);
    sink.processUserMessage("Caption", "Text", "http://help/page");
    sink.processUserMessage("", "Second", "");
    sink.addStatus("failed");

    ASSERT_EQ(next.UserMessages().size(), 2);
    EXPECT_EQ(next.UserMessages()[0].Caption(), "Caption");
    EXPECT_EQ(next.UserMessages()[0].MessageText(), "Text");
    EXPECT_EQ(next.UserMessages()[0].Url(), "http://help/page");
    EXPECT_EQ(next.UserMessages()[1].MessageText(), "Second");
    EXPECT_TRUE(sink.hasStatus("failed"));
    EXPECT_EQ(next.getStatusCount(), 0);
}
