/*
 * Checks the readers and writers of text files, the path helpers and the saving of several files
 * at once. The reader tests put exact bytes into a file and call readers one after another, so
 * each call starts where the one before it stopped and the calls cannot be reordered. The writer
 * tests go through a helper that writes, closes and returns the bytes on disk, because a written
 * file takes its place at Close. Line ends and code page bytes are spelled out, since the results
 * depend on them.
 */
#include "foundation/fileio.h"

#include "foundation/dates.h"

#include "support/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Every test gets a temporary folder of its own, so file names can repeat between tests.
class FileIOTest : public ::testing::Test
{
protected:
    QString PathOf(const QString &name) const { return Dir.filePath(name); }

    // Opens f on a new file holding exactly the given bytes.
    void OpenOn(TTextFile &f, const QByteArray &content)
    {
        // The name is fixed, so a second call within one test overwrites the input of the first.
        const QString name = PathOf(QStringLiteral("input.txt"));
        QFile file(name);
        // A failing ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the bytes before the reader opens the file.
        file.close();
        OpenTextForRead(f, name);
    }

    // The marker text keeps a missing file apart from an empty one.
    static QByteArray ContentOf(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs a writer on a new file and returns what reached the disk. Close has to come before the
    // reading, as the file is not in place earlier.
    template <typename Write> QByteArray Written(Write write)
    {
        const QString name = PathOf(QStringLiteral("output.txt"));
        TTextFile f;
        OpenTextForWrite(f, name);
        write(f);
        f.Close();
        return ContentOf(name);
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(FileIOTest, TokensStopAtTheLineEnd)
{
    TTextFile f;
    OpenOn(f, "  ab cd\r\nnext");
    EXPECT_EQ(ReadToken(f), QStringLiteral("ab"));
    EXPECT_EQ(ReadToken(f), QStringLiteral("cd"));
    // At a line end the token is empty and the position stays, so repeated calls do not slip into
    // the next line; ReadNextLine has to move on.
    EXPECT_EQ(ReadToken(f), QString());
    EXPECT_TRUE(f.Eoln());
    ReadNextLine(f);
    EXPECT_EQ(ReadToken(f), QStringLiteral("next"));
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(ReadToken(f), QString());
}

TEST_F(FileIOTest, TokensFollowTheDelimitersInForce)
{
    TTextFile f;
    OpenOn(f, "a b\tc\r\n");
    // The delimiters are shared by all files and not held by f. Without the blank among them "a b"
    // is one token.
    ReadDelimiters = QStringLiteral("\t\r\n");
    EXPECT_EQ(ReadToken(f), QStringLiteral("a b"));
    // Also puts the shared setting back for the tests that follow.
    SetDefaultReadDelimiters();
    EXPECT_EQ(ReadToken(f), QStringLiteral("c"));
}

TEST_F(FileIOTest, IntegersSkipBlanksAndConsumeTheSeparator)
{
    TTextFile f;
    // The x after 42 and the tab after 7 are consumed as separators, and the control character
    // before the 9 is skipped like a blank. The line end after the 9 is not consumed.
    OpenOn(f, "  42x7\t\a9\r\nx42\r\n99999999999 ");
    EXPECT_EQ(ReadInteger(f), 42);
    EXPECT_EQ(ReadInteger(f), 7);
    EXPECT_EQ(ReadInteger(f), 9);
    EXPECT_TRUE(f.Eoln());
    ReadNextLine(f);
    try {
        ReadInteger(f);
        ADD_FAILURE() << "x42 read as an integer";
    } catch (const EJarnFileException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid integer format"));
    }
    // The refused x has been taken, so the 4 is next.
    EXPECT_EQ(ReadCharUnlessEoln(f), QLatin1Char('4'));
    ReadNextLine(f);
    // Eleven digits are a well-formed integer that does not fit 32 bits, hence another exception
    // than for a wrong format.
    EXPECT_THROW(ReadInteger(f), EConvertError);
    EXPECT_THROW(ReadInteger(f), EInOutError); // past the end of the file
}

TEST_F(FileIOTest, DatesAndTimesInTheirLayouts)
{
    struct Case
    {
        const char *text;
        TDateTime expected;
    };
    // Days come first, separators may have blanks around them, and 99 is read as 1999. A month of
    // 13, a day of 0 or a year of 10000 gives 0 and does not raise.
    const Case cases[] = {
        {"7/3/99", EncodeDate(1999, 3, 7)},
        {"07\\03\\1999", EncodeDate(1999, 3, 7)},
        {"7 - 3 - 2004", EncodeDate(2004, 3, 7)},
        {"31/13/2001", 0},
        {"0/3/2001", 0},
        {"7 3 10000", 0},
        {"29-02-2000", EncodeDate(2000, 2, 29)},
    };
    for (const Case &c : cases) {
        TTextFile f;
        OpenOn(f, c.text);
        EXPECT_EQ(ReadDate(f), c.expected) << c.text;
    }
    const auto readDate = [this](const char *text) {
        TTextFile f;
        OpenOn(f, text);
        return ReadDate(f);
    };
    // The retry after the leading slash skips the 7.
    EXPECT_THROW(readDate("/7/3/2004"), EJarnFileException);
    // Each part is within its own range, but April has no 31st: this raises where the 13th month
    // above gave 0.
    EXPECT_THROW(readDate("31/4/2001"), EConvertError);
    EXPECT_THROW(readDate("7/3"), EInOutError);

    TTextFile f;
    // The hour 24 is out of range and the time reads as 0, yet the text is used up, so the date
    // after it is read correctly.
    OpenOn(f, "09:30:15 24:00:00 07/03/1999 23:59:59");
    EXPECT_EQ(ReadTime(f), EncodeTime(9, 30, 15, 0));
    EXPECT_EQ(ReadTime(f), 0);
    EXPECT_EQ(ReadDateTime(f), EncodeDateTime(1999, 3, 7, 23, 59, 59, 0));
}

TEST_F(FileIOTest, FieldReadersNeverTakeTheLineBreak)
{
    // Both kinds of line end must stop a field in the same way.
    for (const char *lineEnd : {"\r\n", "\n"}) {
        TTextFile f;
        OpenOn(f, QByteArray("12 ") + lineEnd + "7/3" + lineEnd + "AB" + lineEnd + "next");
        EXPECT_EQ(ReadInteger(f), 12);
        // The blank after 12 was consumed as its separator, so this call stands at the line end
        // and raises without passing it.
        EXPECT_THROW(ReadInteger(f), EJarnFileException);
        ReadNextLine(f);
        // The year is missing; the reader must not look for it in the next line.
        EXPECT_THROW(ReadDate(f), EJarnFileException);
        EXPECT_TRUE(f.Eoln());
        ReadNextLine(f);
        EXPECT_EQ(ReadChars(f, 5), QStringLiteral("A"));
        EXPECT_EQ(ReadChars(f, 5), QString());
        ReadNextLine(f);
        EXPECT_EQ(ReadLine(f), QStringLiteral("next"));
    }
}

TEST_F(FileIOTest, CharactersAndLines)
{
    TTextFile f;
    // Three kinds of line end are mixed here, a lone carriage return among them, and the last line
    // has none.
    OpenOn(f, "ABC\r\nABCDEF\nxyz\rlast");
    EXPECT_EQ(ReadChars(f, 14), QStringLiteral("AB"));
    ReadNextLine(f);
    EXPECT_EQ(ReadChars(f, 2), QStringLiteral("AB"));
    // Skips the C, so the rest of the line is DEF.
    SkipChars(f, 1);
    EXPECT_EQ(ReadLine(f), QStringLiteral("DEF"));
    EXPECT_EQ(ReadLine(f), QStringLiteral("xyz"));
    EXPECT_EQ(ReadLine(f), QStringLiteral("last"));
    EXPECT_TRUE(f.Eof());
    // Past the end the line and character helpers answer with nothing, while the file's own
    // ReadChar raises.
    EXPECT_EQ(ReadLine(f), QString());
    EXPECT_EQ(ReadCharUnlessEoln(f), QChar());
    EXPECT_THROW(f.ReadChar(), EInOutError);
}

TEST_F(FileIOTest, ReadsUpToAStopCharacterAcrossLines)
{
    TTextFile f;
    OpenOn(f, "NAME:John\r\nDOB\r\n:x\r\nno colon");
    // False leaves the colon out of the result, but it is consumed all the same: the next read
    // starts at John.
    EXPECT_EQ(ReadUpToColon(f, false), QStringLiteral("NAME"));
    EXPECT_EQ(ReadLine(f), QStringLiteral("John"));
    // True keeps the colon. The line ends passed on the way are part of the text.
    EXPECT_EQ(ReadUpToColon(f, true), QStringLiteral("DOB\r\n:"));
    // With no further colon the text runs to the end of the file and nothing is raised.
    EXPECT_EQ(ReadUntilChar(f, QLatin1Char(':')), QStringLiteral("x\r\nno colon"));
    EXPECT_TRUE(f.Eof());
}

TEST_F(FileIOTest, TextUntilATerminatorLine)
{
    TTextFile f;
    OpenOn(f, "  first  \r\n\r\nsecond END rest\r\nafter\r\n");
    // Lines are trimmed and the empty one is dropped. What follows the terminator on its line is
    // skipped, so the next read gives "after".
    EXPECT_EQ(ReadTextUntil(f, QStringLiteral("END")), QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(ReadLine(f), QStringLiteral("after"));

    TTextFile g;
    OpenOn(g, "one\r\nEND two\r\nthree");
    EXPECT_EQ(ReadTextUntil(g, QStringLiteral("END")), QStringLiteral("one"));
    EXPECT_EQ(ReadLine(g), QStringLiteral("three"));

    TTextFile h;
    OpenOn(h, "one\r\ntwo");
    // Without a terminator the whole rest of the file is the text.
    EXPECT_EQ(ReadTextUntil(h, QStringLiteral("END")), QStringLiteral("one\r\ntwo"));
}

TEST_F(FileIOTest, BooleanChoices)
{
    TTextFile f;
    OpenOn(f, "yes NO maybe");
    // Letter case does not matter for the choice.
    EXPECT_TRUE(ReadBooleanChoice(f, QStringLiteral("Yes"), QStringLiteral("No")));
    EXPECT_FALSE(ReadBooleanChoice(f, QStringLiteral("Yes"), QStringLiteral("No")));
    try {
        ReadBooleanChoice(f, QStringLiteral("Yes"), QStringLiteral("No"));
        ADD_FAILURE() << "maybe read as a choice";
    } catch (const EJarnFileException &e) {
        // The message quotes the choices as they were passed in and the word found in capitals.
        EXPECT_EQ(e.Message(), QStringLiteral("\"Yes\" or \"No\" expected, \"MAYBE\" found"));
    }
}

TEST_F(FileIOTest, FormattedNumbersOfALine)
{
    TTextFile f;
    // A reader standing right at a line end gives 0 and stays there. One that starts on a blank
    // goes over blanks and line ends to the next number, which is how the line of two blanks leads
    // to the 8.
    OpenOn(f, "  -12 3.5E+0002 +7,  .25\r\n\r\nabc\r\n  \r\n 8");
    EXPECT_EQ(ReadLineInteger(f), -12);
    EXPECT_EQ(ReadLineExtended(f), 350.0L);
    EXPECT_EQ(ReadLineInteger(f), 7);
    // The comma ended the 7 but was not consumed, unlike the separator after ReadInteger.
    EXPECT_EQ(f.ReadChar(), QLatin1Char(','));
    EXPECT_EQ(ReadLineExtended(f), 0.25L);
    EXPECT_EQ(ReadLineInteger(f), 0); // the line has ended
    ReadNextLine(f);
    EXPECT_EQ(ReadLineExtended(f), 0);
    ReadNextLine(f);
    EXPECT_THROW(ReadLineInteger(f), EInOutError);
    ReadNextLine(f);
    EXPECT_EQ(ReadLineInteger(f), 8); // blanks and line ends are skipped
    EXPECT_EQ(ReadLineInteger(f), 0);

    TTextFile g;
    OpenOn(g, "5000000000 1e ");
    // The number does not fit 32 bits; the next one has an exponent without digits.
    EXPECT_THROW(ReadLineInteger(g), EInOutError);
    EXPECT_THROW(ReadLineExtended(g), EInOutError);

    // Nothing but blanks and line ends up to the end of the file reads as 0.
    for (const char *tail : {"12 \r\n  \r\n", "12 \t"}) {
        TTextFile h;
        OpenOn(h, tail);
        EXPECT_EQ(ReadLineInteger(h), 12);
        EXPECT_EQ(ReadLineExtended(h), 0) << tail;
        EXPECT_TRUE(h.Eof());
        EXPECT_EQ(ReadLineInteger(h), 0);
    }
}

// The platform's formatted reads: the whole word up to the next blank must be the number; blanks,
// tabs and line ends of either kind before it are skipped; the end of the file reads as 0.
TEST_F(FileIOTest, TextNumbersTakeTheWholeWord)
{
    TTextFile f;
    OpenOn(f, "  \r\n\t-12\r\n+7\n\n.25 3.5E+0002\t5.\r\n 1e-3");
    EXPECT_EQ(ReadTextInteger(f), -12);
    EXPECT_EQ(ReadTextInteger(f), 7);
    EXPECT_EQ(ReadTextExtended(f), 0.25L);
    EXPECT_EQ(ReadTextExtended(f), 350.0L);
    EXPECT_EQ(ReadTextExtended(f), 5.0L);
    EXPECT_EQ(ReadTextExtended(f), 1e-3L);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(ReadTextInteger(f), 0);
    EXPECT_EQ(ReadTextExtended(f), 0);

    // No number is cut out of a longer word: 12-3 does not give 12. 2147483648 is one above the
    // largest 32-bit integer.
    for (const char *word : {"12-3", "500,5", "1.5", "abc", "2147483648", "--1", "+"}) {
        TTextFile g;
        OpenOn(g, word);
        EXPECT_THROW(ReadTextInteger(g), EInOutError) << word;
    }
    // The C library's own conversion accepts inf, nan and hexadecimal reals, so their refusal has
    // to be checked apart.
    for (const char *word : {"12-3", "500,5", "1e", "e5", ".", "inf", "nan", "1.2.3", "0x1p3"}) {
        TTextFile g;
        OpenOn(g, word);
        EXPECT_THROW(ReadTextExtended(g), EInOutError) << word;
    }

    // At most 32 characters make an integer, 64 a real: the rest is the next number.
    TTextFile h;
    // The first 32 characters are 31 zeros and the 1, which leaves the 2 as a number of its own.
    // In the same way 63 zeros and the 4 fill 64 characters and leave the 5.
    OpenOn(h, QByteArray(31, '0') + "12 " + QByteArray(63, '0') + "45");
    EXPECT_EQ(ReadTextInteger(h), 1);
    EXPECT_EQ(ReadTextInteger(h), 2);
    EXPECT_EQ(ReadTextExtended(h), 4.0L);
    EXPECT_EQ(ReadTextExtended(h), 5.0L);
}

TEST_F(FileIOTest, WritersProduceTheFileTexts)
{
    struct Case
    {
        std::function<void(TTextFile &)> write;
        const char *expected;
    };
    const TDateTime t = EncodeDateTime(1999, 3, 7, 9, 5, 3, 0); // a Sunday
    // The sign counts towards the width: -7 in 4 places is -007. A number too long for its width
    // is written whole, while a text is cut. Reals have a sign or blank, 15 significant digits and
    // a four-digit exponent, which makes room for values such as 1E+0600 that a double cannot
    // hold.
    const Case cases[] = {
        {[](TTextFile &f) { WriteZeroPaddedInteger(f, 7, 3); }, "007"},
        {[](TTextFile &f) { WriteZeroPaddedInteger(f, -7, 4); }, "-007"},
        {[](TTextFile &f) { WriteZeroPaddedInteger(f, 1234, 2); }, "1234"},
        {[](TTextFile &f) { WriteZeroPaddedInteger(f, -7, 1); }, "-7"},
        {[](TTextFile &f) { WriteRightAlignedInteger(f, 1234, 2); }, "1234"},
        {[](TTextFile &f) { WriteRightAlignedInteger(f, -12, 5); }, "  -12"},
        {[](TTextFile &f) { WriteInteger(f, -2147483648LL); }, "-2147483648"},
        {[](TTextFile &f) { WriteFixedWidthText(f, QStringLiteral("abcdefg"), 5); }, "abcde"},
        {[](TTextFile &f) { WriteFixedWidthText(f, QStringLiteral("ab"), 5); }, "ab   "},
        {[t](TTextFile &f) { WriteDate(f, t); }, "07\\03\\1999"},
        {[t](TTextFile &f) { WriteDateSpaced(f, t); }, "07 03 1999"},
        {[t](TTextFile &f) { WriteDateWithSeparator(f, QStringLiteral("d"), t); }, "07d03d1999"},
        {[t](TTextFile &f) { WriteTime(f, t); }, "09:05:03"},
        {[t](TTextFile &f) { WriteTimeWithSeparator(f, QStringLiteral("."), t); }, "09.05.03"},
        {[t](TTextFile &f) { WriteShortDayName(f, t); }, "Sun"},
        {[t](TTextFile &f) { WriteFormattedDateTime(f, QStringLiteral("ddd dd/mm/yyyy hh:nn"), t); },
         "Sun 07/03/1999 09:05"},
        {[](TTextFile &f) { WriteExtended(f, 125); }, " 1.25000000000000E+0002"},
        {[](TTextFile &f) { WriteExtended(f, -0.001L); }, "-1.00000000000000E-0003"},
        {[](TTextFile &f) { WriteExtended(f, 0); }, " 0.00000000000000E+0000"},
        {[](TTextFile &f) { WriteExtended(f, 1e300L * 1e300L); }, " 1.00000000000000E+0600"},
        {[](TTextFile &f) { WriteBooleanText(f, false, QStringLiteral("Yes"), QStringLiteral("No")); }, "No"},
        {[](TTextFile &f) {
             WriteText(f, QStringLiteral("a"));
             WriteComma(f);
             WriteSpace(f);
             WriteLineBreak(f);
         },
         "a, \r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Written(c.write), QByteArray(c.expected)) << c.expected;
}

TEST_F(FileIOTest, ExtendedValuesRoundTrip)
{
    const long double values[] = {3.25L, -1234.5678L, 1e-300L, 0.1L, 2.0L / 3.0L};
    const QByteArray text = Written([&values](TTextFile &f) {
        for (const long double x : values)
            WriteExtended(f, x);
    });
    // Each value takes 23 characters, and no separator is written. The leading blank or minus sign
    // is what ends the number before it.
    EXPECT_EQ(text.size(), 23 * 5);
    TTextFile f;
    OpenOn(f, text);
    // The quotient is compared and not the difference, as the values run from 1e-300 to above a
    // thousand. With 15 digits written, 1e-14 is the precision to expect.
    for (const long double x : values)
        EXPECT_NEAR(static_cast<double>(ReadLineExtended(f) / x), 1.0, 1e-14);
}

TEST_F(FileIOTest, WritingReplacesTheFileOnlyWhenClosed)
{
    const QString name = PathOf(QStringLiteral("record.txf"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old content");
    }
    {
        TTextFile f;
        OpenTextForWrite(f, name);
        WriteText(f, QStringLiteral("new"));
        EXPECT_EQ(ContentOf(name), QByteArray("old content"));
        // Abandoned without Close, as when a writer raises half-way.
    }
    EXPECT_EQ(ContentOf(name), QByteArray("old content"));
    // The abandoned text leaves no temporary file behind either.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({"record.txf"}));

    TTextFile f;
    OpenTextForWrite(f, name);
    WriteText(f, QStringLiteral("new \u00e9"));
    f.Close();
    // The accented letter is one byte in the file, not the two of UTF-8.
    EXPECT_EQ(ContentOf(name), QByteArray("new \xe9"));
    OpenTextForRead(f, name);
    EXPECT_EQ(ReadLine(f), QStringLiteral("new \u00e9"));
}

// A write that fails part-way (the disk full, the file too large) raises with the system's reason when
// the file is closed, and the old file stays as it was: Qt's own commit would answer success and put
// the short file in its place.
TEST_F(FileIOTest, AFailedWriteRaisesWithTheReasonAndKeepsTheOldFile)
{
    // Writes 24 bytes for each line: 22 characters and the line break.
    const auto writeAndClose = [](const QString &name, int lines) {
        TTextFile f;
        OpenTextForWrite(f, name);
        for (int i = 0; i < lines; ++i) {
            WriteText(f, QStringLiteral("a line of the day file"));
            WriteLineBreak(f);
        }
        f.Close();
    };
    const auto expectRefused = [&](const QString &name, int lines, const char *reason) {
        // Read before the attempt, so the old bytes can be compared afterwards.
        const QByteArray old = ContentOf(name);
        try {
            writeAndClose(name, lines);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot write file \"%1\".").arg(name)) &&
                        e.Message().endsWith(QLatin1String(reason)))
                << e.Message().toStdString();
        }
        EXPECT_EQ(ContentOf(name), old);
        // The pattern would also show a leftover temporary file whose name begins like the
        // target's.
        EXPECT_EQ(QDir(QFileInfo(name).path()).entryList({QStringLiteral("day*")}, QDir::Files),
                  QStringList({QStringLiteral("day.dif")}));
    };

    const QString name = PathOf(QStringLiteral("day.dif"));
    // There has to be an old file first, or nothing could be shown to survive.
    writeAndClose(name, 2);
    {
        // Holds until the end of this block, so the later writes are not limited.
        const TFileSizeLimit limit(4096);
        SCOPED_TRACE("file size limit");
        // 2000 lines are 48000 bytes, well above the limit of 4096.
        expectRefused(name, 2000, "File too large");
    }

    TSmallDisk disk(PathOf(QStringLiteral("disk")), 64);
    // By now the part with the size limit has run; just the full disk is left out where no small
    // disk can be mounted.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const QString onDisk = disk.Folder() + QStringLiteral("/day.dif");
    writeAndClose(onDisk, 2);
    // Filled after the old file was written, so that file is complete and the next write finds no
    // room.
    disk.FillLeaving(0);
    SCOPED_TRACE("full disk, a file Qt would hold in its buffer until the commit");
    expectRefused(onDisk, 2, "No space left on device");
}

TEST_F(FileIOTest, InputOutputFailuresRaise)
{
    TTextFile f;
    EXPECT_THROW(OpenTextForRead(f, PathOf(QStringLiteral("missing.txt"))), EInOutError);
    EXPECT_THROW(OpenTextForWrite(f, PathOf(QStringLiteral("no/such/folder.txt"))), EInOutError);
    // A folder cannot be replaced by a file, and this must show on opening.
    EXPECT_THROW(OpenTextForWrite(f, Dir.path()), EInOutError);
    // None of the opens above succeeded, so f has no file to work on.
    EXPECT_THROW(WriteText(f, QStringLiteral("x")), EInOutError);
    EXPECT_THROW(f.Eof(), EInOutError);

    if (geteuid() != 0) { // the superuser may write any file
        const QString name = PathOf(QStringLiteral("readonly.txt"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions(QFileDevice::ReadOwner);
        EXPECT_THROW(OpenTextForWrite(f, name), EInOutError);
    }
}

TEST(FileIOPaths, NamesAndFolders)
{
    struct Case
    {
        QString actual;
        const char *expected;
    };
    // Trailing blanks are cut before the slash is looked at, and an empty path stays empty, as a
    // lone slash would name the root folder. An extension is looked for in the file name alone:
    // the dot in the folder a.b does not count, and rec.v2.txf loses just its last part.
    const Case cases[] = {
        {AddTrailingBackslash(QStringLiteral("/data  ")), "/data/"},
        {AddTrailingBackslash(QStringLiteral("/data/")), "/data/"},
        {AddTrailingBackslash(QString()), ""},
        {RemoveTrailingBackslash(QStringLiteral("/data/")), "/data"},
        {RemoveTrailingBackslash(QStringLiteral("/data/ ")), "/data"},
        {RemoveTrailingBackslash(QStringLiteral("/data")), "/data"},
        {EnsureLeadingDot(QStringLiteral("txf")), ".txf"},
        {EnsureLeadingDot(QStringLiteral(".txf")), ".txf"},
        {ChangeExtension(QStringLiteral("/a.b/rec.txf"), QStringLiteral(".xml")), "/a.b/rec.xml"},
        {ChangeExtension(QStringLiteral("/a.b/rec"), QStringLiteral(".xml")), "/a.b/rec.xml"},
        {ReplaceFolder(QStringLiteral("/a/rec.txf"), QStringLiteral("/b")), "/b/rec.txf"},
        {ChangeExtensionAndFolder(QStringLiteral("/a/rec.txf"), QStringLiteral("/b/"),
                                  QStringLiteral(".day")),
         "/b/rec.day"},
        {FileNameWithoutExtension(QStringLiteral("/a.b/rec.v2.txf")), "rec.v2"},
        {FileNameWithoutExtension(QStringLiteral("rec")), "rec"},
        {FileExtension(QStringLiteral("/a/rec.TXF")), ".TXF"},
        {FileExtension(QStringLiteral("/a.b/rec")), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
    EXPECT_TRUE(GetApplicationFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(IsDirectory(GetApplicationFolder()));
}

TEST_F(FileIOTest, ListsDeletesAndTestsFiles)
{
    // These names try the other letter case, another extension, and the extension in the middle of
    // a name.
    for (const char *name : {"b.txf", "A.TXF", "c.xml", "d.txf.bak"}) {
        QFile file(PathOf(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder with a matching name must not be listed, while the link to a file made next must
    // be.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("e.txf")));
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("b.txf")), PathOf(QStringLiteral("link.txf"))));

    // The entry shows that found files are added and the list is not cleared.
    QStringList list{"kept"};
    ListFilesWithExtension(list, Dir.path(), QStringLiteral("txf"));
    const QString folder = AddTrailingBackslash(Dir.path());
    // The extension is given without its dot here and with it, in capitals, further down; both
    // forms match in any letter case.
    EXPECT_EQ(list, QStringList({"kept", folder + "A.TXF", folder + "b.txf", folder + "link.txf"}));
    list.clear();
    ListFilesMatching(list, Dir.path(), QStringLiteral("b*"), QStringLiteral(".TXF"));
    EXPECT_EQ(list, QStringList({folder + "b.txf"}));

    EXPECT_TRUE(FileExistsFollowingLinks(PathOf(QStringLiteral("link.txf"))));
    EXPECT_FALSE(FileExistsFollowingLinks(PathOf(QStringLiteral("e.txf"))));
    EXPECT_TRUE(IsDirectory(PathOf(QStringLiteral("e.txf"))));
    EXPECT_TRUE(FolderExists(Dir.path()));
    EXPECT_FALSE(FolderExists(PathOf(QStringLiteral("c.xml"))));

    const QString readOnly = PathOf(QStringLiteral("c.xml"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFileForced(readOnly));
    EXPECT_FALSE(QFile::exists(readOnly));
    // The file is gone by now, so there is nothing to delete and the answer is false.
    EXPECT_FALSE(DeleteFileForced(readOnly));
}

// Numbers of one field never reach into the next line, and take a decimal comma as a point.
TEST_F(FileIOTest, NumberFieldsKeepToTheirLine)
{
    TTextFile f;
    OpenOn(f, "12 \t3,25 \r\n7 1.5E2 +4 \r\nx1 1,234.5\r\n");
    EXPECT_EQ(ReadFieldInteger(f), 12);
    EXPECT_EQ(ReadFieldExtended(f), 3.25L);
    // An absent value means that the line has no further field, which keeps it apart from a field
    // holding 0.
    EXPECT_EQ(ReadFieldExtended(f), std::nullopt);
    EXPECT_EQ(ReadFieldInteger(f), std::nullopt);
    ReadNextLine(f);
    EXPECT_EQ(ReadFieldInteger(f), 7);
    EXPECT_EQ(ReadFieldExtended(f), 150.0L);
    EXPECT_EQ(ReadFieldInteger(f), 4);
    ReadNextLine(f);
    EXPECT_THROW(ReadFieldInteger(f), EInOutError);
    // The refused x1 was passed over, so this call meets 1,234.5, where comma and point together
    // make no number. It is passed over too, which leaves the file at the line end.
    EXPECT_THROW(ReadFieldExtended(f), EInOutError);
    EXPECT_TRUE(f.Eoln());
    EXPECT_EQ(WithDecimalPoint(QStringLiteral("-0,5")), QStringLiteral("-0.5"));
    // With two commas neither can be the decimal one, so the text stays as it is.
    EXPECT_EQ(WithDecimalPoint(QStringLiteral("1,234,5")), QStringLiteral("1,234,5"));
}

// A date and a time of six parts, refused rather than made another moment when a part is out of range.
TEST_F(FileIOTest, DateTimesOutOfRangeAreRefused)
{
    const struct
    {
        const char *text;
        bool read;
        TDateTime value;
    } cases[] = {{"01 02 2003 08 30 15", true, EncodeDateTime(2003, 2, 1, 8, 30, 15, 0)},
                 {"1/2/99 23:59:59", true, EncodeDateTime(1999, 2, 1, 23, 59, 59, 0)},
                 {"31 02 2003 08 30 00", false, 0},
                 {"01 13 2003 08 30 00", false, 0},
                 {"00 00 0000 08 30 00", false, 0},
                 {"01 02 2003 24 00 00", false, 0},
                 {"01 02 2003 08 60 00", false, 0},
                 {"01 02 2003 08", false, 0},
                 {"no date", false, 0}};
    for (const auto &c : cases) {
        TTextFile f;
        // The 05 on the next line is bait: the case that ends after the hour must fail and not
        // borrow it as minutes.
        OpenOn(f, QByteArray(c.text) + "\r\n05");
        TDateTime value = -1;
        EXPECT_EQ(TryReadDateTime(f, value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Before 30/12/1899 a date-time is negative and its fraction still counts from midnight: a date and a
// time read together give the moment the writer wrote, on both sides of that day.
TEST_F(FileIOTest, DateTimesOnBothSidesOfTheEpochRoundTrip)
{
    // Midnight of day 0 itself, the days next to it, and moments far away on both sides.
    const TDateTime moments[] = {
        EncodeDateTime(1899, 2, 1, 7, 0, 0, 0),      EncodeDateTime(1899, 12, 29, 0, 0, 1, 0),
        EncodeDateTime(1899, 12, 29, 23, 59, 59, 0), EncodeDateTime(1899, 12, 30, 0, 0, 0, 0),
        EncodeDateTime(1899, 12, 30, 17, 0, 0, 0),   EncodeDateTime(1899, 12, 31, 6, 30, 0, 0),
        EncodeDateTime(1800, 6, 15, 12, 0, 0, 0),    EncodeDateTime(100, 1, 1, 23, 0, 0, 0),
        EncodeDateTime(2024, 2, 29, 8, 15, 30, 0)};
    for (const TDateTime moment : moments) {
        SCOPED_TRACE(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), moment).toStdString());
        const QByteArray text = Written([moment](TTextFile &f) {
            WriteDate(f, moment);
            WriteSpace(f);
            WriteTime(f, moment);
            WriteLineBreak(f);
        });
        TTextFile f;
        // The same line twice, so that the raising and the trying reader each get it.
        OpenOn(f, text + text);
        EXPECT_EQ(ReadDateTime(f), moment);
        ReadNextLine(f);
        TDateTime value = 0;
        ASSERT_TRUE(TryReadDateTime(f, value));
        EXPECT_EQ(value, moment);
        // Splitting a moment into date and time and joining them again must also give it back.
        EXPECT_EQ(ComposeDateTime(DateOf(moment), TimeOf(moment)), moment);
    }
    // 1/2/1899 is day -332, so 7:00 on it is -332 - 7/24. Adding 7/24 would give about -331.71,
    // which reads as 17:00 on the following day.
    EXPECT_EQ(EncodeDateTime(1899, 2, 1, 7, 0, 0, 0), EncodeDate(1899, 2, 1) - 7.0 / 24);
}

// Text files are in the Windows ANSI code page; a character it lacks is refused and nothing is written.
TEST_F(FileIOTest, TextsAreInTheWindowsCodePage)
{
    TTextFile f;
    OpenOn(f, "\x80 caf\xe9 \x93quoted\x94\r\n");
    EXPECT_EQ(ReadLine(f), QStringLiteral("€ café “quoted”"));
    EXPECT_EQ(Written([](TTextFile &out) { WriteText(out, QStringLiteral("€ café")); }),
              QByteArray("\x80 caf\xe9"));

    const QString name = PathOf(QStringLiteral("output.txt"));
    // The file left by the Written call above serves as the old content here.
    const QByteArray old = ContentOf(name);
    TTextFile out;
    OpenTextForWrite(out, name);
    WriteText(out, QStringLiteral("first line"));
    try {
        WriteText(out, QStringLiteral("Łukasz 😀"));
        ADD_FAILURE() << "no error";
    } catch (const EInOutError &e) {
        // The message quotes the whole text but names the first character that has no byte,
        // although the last one has none either.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Cannot write \"Łukasz 😀\" to \"%1\": the character \"Ł\" cannot be "
                                 "kept in this kind of file. Please change the text.")
                      .arg(name));
    }
    // Once a write has been refused, even a regular Close does not put the file in place, and the
    // line written before is dropped with it.
    out.Close();
    EXPECT_EQ(ContentOf(name), old);

    // In memory the same encoding and the same refusal apply, and the bytes can be read without
    // closing.
    out.OpenWriteToMemory(name);
    WriteText(out, QStringLiteral("in memory €"));
    EXPECT_EQ(out.WrittenBytes(), QByteArray("in memory \x80"));
    EXPECT_THROW(WriteText(out, QStringLiteral("😀")), EInOutError);
}

// Files saved together replace their old selves only when every one of them is whole.
TEST_F(FileIOTest, FilesSavedTogether)
{
    const QString a = PathOf(QStringLiteral("a.tdf")), b = PathOf(QStringLiteral("a.dif"));
    // Names and contents are paired by their position in the two lists.
    SaveFilesTogether({a, b}, {"old readings", "old day"});
    EXPECT_EQ(ContentOf(a), QByteArray("old readings"));
    EXPECT_EQ(ContentOf(b), QByteArray("old day"));
    {
        const TFileSizeLimit limit(4096);
        // The first content fits the limit and the second, with 8192 bytes, does not. The first
        // file must keep its old text all the same.
        EXPECT_THROW(SaveFilesTogether({a, b}, {"new readings", QByteArray(8192, 'x')}), EInOutError);
    }
    EXPECT_EQ(ContentOf(a), QByteArray("old readings"));
    EXPECT_EQ(ContentOf(b), QByteArray("old day"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("a.dif"), QStringLiteral("a.tdf")}));
    // A folder as the second target makes the saving fail in another way, with the same result for
    // the first file.
    EXPECT_THROW(SaveFilesTogether({a, Dir.path()}, {"new readings", "x"}), EInOutError);
    EXPECT_EQ(ContentOf(a), QByteArray("old readings"));
}

// A file named in another letter case is found, the name of that exact case first.
TEST_F(FileIOTest, FilesFoundIgnoringLetterCase)
{
    // Two of these names differ in letter case alone, which needs a file system that tells them
    // apart.
    for (const char *name : {"Ann.DIF", "ann.dif", "bob.Dif"}) {
        QFile file(PathOf(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkdir(PathOf(QStringLiteral("cat.dif")));
    EXPECT_EQ(FindFileIgnoringCase(PathOf(QStringLiteral("ann.dif"))), PathOf(QStringLiteral("ann.dif")));
    // Two files match and neither exactly; Ann.DIF is the one taken.
    EXPECT_EQ(FindFileIgnoringCase(PathOf(QStringLiteral("ANN.DIF"))), PathOf(QStringLiteral("Ann.DIF")));
    EXPECT_EQ(FindFileIgnoringCase(PathOf(QStringLiteral("BOB.DIF"))), PathOf(QStringLiteral("bob.Dif")));
    // A folder of that name does not count as a file, and the answer is empty as for a name that
    // is not there.
    EXPECT_EQ(FindFileIgnoringCase(PathOf(QStringLiteral("cat.dif"))), QString());
    EXPECT_EQ(FindFileIgnoringCase(PathOf(QStringLiteral("none.dif"))), QString());
}
