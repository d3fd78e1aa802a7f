/*
 * Checks that a stream travels through the clipboard under a private format with its bytes
 * unchanged, and that a clipboard without that format leaves the receiving stream untouched.
 */
#include "foundation/gui/windowsapi_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

const QString RecordFormat = QStringLiteral("application/x-daveda-rudu-divo-record");

} // namespace

TEST(Clipboard, AStreamComesBackWithTheSameBytesAtItsStart)
{
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    const QByteArray bytes("<serialspirometryrecordsnippet>\0\xff</serialspirometryrecordsnippet>", 66);
    QBuffer out;
    out.setData(bytes);
    out.open(QIODevice::ReadWrite);
    // Starting in the middle shows that the copy takes the whole stream, not just the rest after
    // the position.
    out.seek(10);
    CopyStreamToClipboard(RecordFormat, out);
    EXPECT_EQ(out.pos(), 0);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText()) << "our format, never plain text";

    QBuffer in;
    in.open(QIODevice::ReadWrite);
    // These bytes must be gone after the copy, not stand before or behind the new ones.
    in.write("old");
    ASSERT_TRUE(CopyStreamFromClipboard(RecordFormat, in));
    EXPECT_EQ(in.pos(), 0);
    EXPECT_EQ(in.readAll(), bytes);
}

TEST(Clipboard, AStreamIsLeftAloneWhenTheClipboardHoldsNothingOfTheFormat)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("some text"));
    QBuffer in;
    in.open(QIODevice::ReadWrite);
    in.write("kept");
    EXPECT_FALSE(CopyStreamFromClipboard(RecordFormat, in));
    EXPECT_EQ(in.data(), "kept");
    EXPECT_EQ(in.pos(), 4);
}
