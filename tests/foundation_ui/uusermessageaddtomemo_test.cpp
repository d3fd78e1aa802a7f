#include "foundation/ui/uusermessageaddtomemo.h"

#include "support/qtprinters.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

// Each part that is not empty is a line of its own after the lines already there, in the order caption,
// text, link, after the prefix; the caret ends at the end of the memo with nothing selected, also when
// the message added nothing.
TEST(ProcessMessageInMemo, LinesOfAMessage)
{
    struct Case
    {
        const char *prepend;
        const char *caption, *text, *url;
        QStringList lines;
    };
    const Case cases[] = {
        {"", "Caption", "Text", "https://help/1", {"Caption", "Text", "https://help/1"}},
        {"", "", "Only text", "", {"Only text"}},
        {"", "", "", "", {}},
        {"  ", "Caption", "Text", "Link", {"  Caption", "  Text", "  Link"}},
        {"  ", "", "two\r\nlines\rand\nmore", "", {"  two", "lines", "and", "more"}},
        {"", "", " ", "", {" "}},
    };
    for (const Case &c : cases) {
        QPlainTextEdit memo;
        memo.setPlainText(QStringLiteral("old line"));
        QTextCursor start(memo.document());
        start.movePosition(QTextCursor::Start);
        start.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        memo.setTextCursor(start);
        TProcessMessageInMemo sink(&memo, QString::fromLatin1(c.prepend));
        sink.processUserMessage(QString::fromLatin1(c.caption), QString::fromLatin1(c.text),
                                QString::fromLatin1(c.url));
        EXPECT_EQ(memo.toPlainText().split(QLatin1Char('\n')), QStringList{"old line"} + c.lines) << c.text;
        EXPECT_FALSE(memo.textCursor().hasSelection()) << c.text;
        EXPECT_EQ(memo.textCursor().position(), memo.document()->characterCount() - 1) << c.text;
    }
}

// Messages keep their order across calls; a memo that went first takes nothing and nothing fails.
TEST(ProcessMessageInMemo, MessagesInTurnAndAMemoThatWent)
{
    auto memo = std::make_unique<QPlainTextEdit>();
    TProcessMessageInMemo sink(memo.get(), QString());
    sink.processUserMessage(QString(), QStringLiteral("first"), QString());
    sink.processUserMessage(QString(), QStringLiteral("second"), QString());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("first\nsecond"));
    memo.reset();
    sink.processUserMessage(QString(), QStringLiteral("third"), QString());
    sink.addStatus(QStringLiteral("error"));
    EXPECT_TRUE(sink.hasStatus(QStringLiteral("Error")));
}
