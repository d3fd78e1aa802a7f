#include "foundation/ansicodepage.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, MapsWindows1252AndMarksWhatItLacks)
{
    struct Case
    {
        QString Text;
        QByteArray Bytes;
        bool Lossless;
    };
    const Case cases[] = {
        {QString(), QByteArray(), true},
        {QStringLiteral("abc 123"), QByteArray("abc 123"), true},
        // Latin-1 letters keep their byte; the 0x80 block holds the typographic characters.
        {QStringLiteral("caf\u00e9 \u00ff"), QByteArray("caf\xe9 \xff"), true},
        {QStringLiteral("\u20ac\u201c\u201d\u2026\u0178"), QByteArray("\x80\x93\x94\x85\x9f"), true},
        // Bytes the code page leaves undefined stand for the control characters of the same number.
        {QStringLiteral("\u0081\u009d"), QByteArray("\x81\x9d"), true},
        // A control character of that block that has a printable byte is not itself representable.
        {QStringLiteral("\u0080"), QByteArray("?"), false},
        {QStringLiteral("\u0101x"), QByteArray("?x"), false},
        // A character beyond the basic plane is one character, so one "?".
        {QStringLiteral("a\U0001F600b"), QByteArray("a?b"), false},
        // A lone surrogate has no byte either.
        {QString(QChar(0xD800)), QByteArray("?"), false},
    };
    for (const Case &c : cases) {
        bool lossless = !c.Lossless;
        EXPECT_EQ(TextToAnsi(c.Text, &lossless), c.Bytes) << c.Text.toStdString();
        EXPECT_EQ(lossless, c.Lossless) << c.Text.toStdString();
    }
    EXPECT_EQ(TextToAnsi(QStringLiteral("ok")), QByteArray("ok"));
}
