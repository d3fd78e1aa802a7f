/*
 * Checks a filter that stands before another message processor and holds back each message whose
 * caption, text or url matches an entry of its lists. The constructor takes the three lists in
 * that order. Entries are compared whole and without regard to case. What gets through lands in an
 * in-memory store, and the helper reads its texts back in order, so one comparison shows both what
 * was dropped and what was kept.
 */
#include "foundation/uusermessagefilter.h"

#include "foundation/uusermessagestoreinmemory.h"

#include <gtest/gtest.h>

namespace {

QStringList PassedTexts(const TProcessUserMessagesStoreInMemory &next)
{
    QStringList texts;
    for (const TStoreUserMessage &message : next.UserMessages())
        texts.append(message.MessageText());
    return texts;
}

} // namespace

TEST(UserMessageFilter, DropsAQuotedSentenceInAnyCase)
{
    TProcessUserMessagesStoreInMemory next("next");
    TTelvoServerFilterUserMessages filter("", "\"This patient has no records.\"", "", &next);
    filter.processUserMessage("Server", "This patient has no records.", "http://help");
    filter.processUserMessage("Server", "THIS PATIENT HAS NO RECORDS.", "");
    filter.processUserMessage("Server", "This patient has no records.!", "");
    filter.processUserMessage("Server", "This patient", "");
    // Empty lists drop nothing, not even an empty caption or url.
    filter.processUserMessage("", "Connection failed", "");
    EXPECT_EQ(PassedTexts(next),
              QStringList({"This patient has no records.!", "This patient", "Connection failed"}));
}

TEST(UserMessageFilter, DropsByCaptionOrUrl)
{
    TProcessUserMessagesStoreInMemory next("next");
    // Commas and blanks both part the entries, so the quotes are needed to hold "Log on" together;
    // the caption "Log" alone then matches nothing and "three" passes.
    TTelvoServerFilterUserMessages filter("Warning,\"Log on\"", "", "http://a http://b", &next);
    filter.processUserMessage("warning", "one", "");
    filter.processUserMessage("LOG ON", "two", "");
    filter.processUserMessage("Log", "three", "");
    filter.processUserMessage("Other", "four", "http://B");
    filter.processUserMessage("Other", "five", "http://c");
    EXPECT_EQ(PassedTexts(next), QStringList({"three", "five"}));
}
