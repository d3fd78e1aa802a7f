#include "protocol/htmlanswerguard.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

QString GuardMessage(const QByteArray &answer)
{
    try {
        TelvoServerPreProcessMessage(answer);
    } catch (const ETelvoServerCallReturnsHTML &e) {
        return e.Message();
    }
    return QStringLiteral("(passed)");
}

} // namespace

TEST(TelvoServerHTMLGuard, RaisesWithTheLowerCasedPageWheneverAnAnswerHoldsAClosingTag)
{
    struct Case
    {
        QByteArray Answer;
        QString Message;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><a>fine</a>", QStringLiteral("(passed)")},
        {"<HTML><body>no closing tag", QStringLiteral("(passed)")},
        {QByteArray(), QStringLiteral("(passed)")},
        // Cut short, or only like the tag.
        {"<a>fine</a></HTM", QStringLiteral("(passed)")},
        {"<a>fine</a></html", QStringLiteral("(passed)")},
        {"< /html><\\html></h\xcc\x81tml>", QStringLiteral("(passed)")},
        // Mixed case, after other tags that begin alike.
        {"<</</h</hTmL>", QStringLiteral("<</</h</html>")},
        // From the opening tag through the closing one, lower-cased.
        {"HTTP junk <HTML><BODY>Log In</BODY></HTML>\r\ntrailer",
         QStringLiteral("<html><body>log in</body></html>")},
        // Inside an otherwise valid answer as well.
        {"<Envelope><x>a</html>b</x></Envelope>", QStringLiteral("<envelope><x>a</html>b")},
        // Without an opening tag: from the start, and the one character after the closing tag.
        {"Denied</HTML>!rest", QStringLiteral("denied</html>!")},
        {"Denied</html>", QStringLiteral("denied</html>")},
        // An opening tag after the first closing one counts as absent, so the page is never empty.
        {"a</html><html>b</html>", QStringLiteral("a</html><")},
        // Text beyond ASCII is read as UTF-8 and lower-cased too.
        {"<html>\xc3\x89T\xc3\x89</html>", QStringLiteral("<html>\u00e9t\u00e9</html>")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuardMessage(c.Answer), c.Message) << c.Answer.toStdString();
}
