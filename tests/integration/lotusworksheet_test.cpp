#include "integration/lotusworksheet.h"

#include "support/lotusworksheetwriter.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// tests/data/integration/micromedical_tiny.wk1, assembled by hand (213 bytes). Each record is a type and
// a length (16-bit little-endian), then for a cell a format byte FF, the column and the row from 0:
//   0x00 00 02 00 06 04               beginning, version 0x0406 (.WK1)
//   0x06 0F 00 14 00 ..               label A1 "'Unit ID: 4471" + NUL (prefix ' for left)
//   0x1E 0F 00 0E 00 ..               label A3 "^Ann Lee" + NUL (prefix ^ for centred)
//   0x30 0E 00 0D 00 .. 00 80 25 E6 40  number A6 45356.0 (5 March 2024)
//   0x41 10 00 19 00 ..               formula B6: last value 8/24 (08:00), then its 10-byte compiled form
//   0x5E 0E 00 0D 00 ..               number D6 0.05
//   0x6F 0D 00 07 00 .. 04 00         integer E6 4
//   0x7A 0E 00 0D 00 ..               number F6 7.5
//   0x8B 0C 00 05 00 ..               blank A7
//   0x94 10 00 0F 00 .. 00 00 .. F8 7F 00 00  formula D7 with no number (NaN), formula size 0
//   0xA7 33 00 0D 00 .. "Timeout" 00  the text result of the formula in D7
//   0xB8 07 00 04 00 01 02 03 04      a record of a type the reader skips
//   0xC0 0E 00 0D 00 ..               number F8 7.2
//   0xD1 01 00 00 00                  end
QByteArray Fixture()
{
    QFile file(QStringLiteral(TELVO_TEST_DATA "/integration/micromedical_tiny.wk1"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(LotusWorksheet, TheHandAssembledFileReadsEveryKindOfRecord)
{
    const QByteArray bytes = Fixture();
    ASSERT_EQ(bytes.size(), 213);
    const TWorksheet sheet = ReadLotusWorksheet(bytes, QStringLiteral("/data/micromedical_tiny.wk1"));
    EXPECT_EQ(sheet.Name(), QStringLiteral("micromedical_tiny"));
    EXPECT_EQ(sheet.getCell(1, 1), QStringLiteral("Unit ID: 4471"));
    EXPECT_EQ(sheet.getCell(3, 1), QStringLiteral("Ann Lee"));
    EXPECT_EQ(sheet.getCellE(6, 1), 45356.0L);
    EXPECT_DOUBLE_EQ(sheet.getCellDT(6, 1) + sheet.getCellDT(6, 2), EncodeDateTime(2024, 3, 5, 8, 0, 0, 0));
    EXPECT_DOUBLE_EQ(double(sheet.getCellE(6, 4)), 0.05);
    EXPECT_EQ(sheet.getCell(6, 5), QStringLiteral("4"));
    EXPECT_EQ(sheet.getCellE(6, 6), 7.5L);
    EXPECT_EQ(sheet.getCell(7, 1), QString());
    EXPECT_EQ(sheet.getCell(7, 4), QStringLiteral("Timeout"));
    EXPECT_THROW(sheet.getCellE(7, 4), EConvertError);
    EXPECT_DOUBLE_EQ(double(sheet.getCellE(8, 6)), 7.2);
    EXPECT_EQ(sheet.Cells().size(), 9u);
}

TEST(LotusWorksheet, WrittenCellsReadBackAsTheSpreadsheetShowsThem)
{
    TLotusWorksheetWriter writer(0x0404);
    int column = 0;
    for (const char prefix : {'\'', '"', '^', '\\', '|'})
        writer.Label(1, ++column, QStringLiteral("x"), prefix);
    writer.Label(2, 1, QString(), '\'')
        .Record(0x0F, QByteArray("\xFF\x01\x00\x01\x00'no end", 12))
        .Label(2, 3, QStringLiteral("Zoë"))
        .Integer(3, 1, -5)
        .Number(3, 2, 1.25)
        .Blank(3, 2)
        .Formula(3, 3, 400)
        .Formula(3, 4, std::numeric_limits<double>::infinity())
        .FormulaText(3, 5, QStringLiteral("PEF"))
        .Number(65536, 256, 1);
    const QByteArray bytes = writer.Bytes() + TLotusWorksheetWriter().Number(9, 9, 9).Bytes();
    const TWorksheet sheet = ReadLotusWorksheet(bytes, QStringLiteral("sheet.wks"));
    const struct
    {
        int Row, Column;
        const char *Text;
    } cases[] = {
        {1, 1, "x"},   {1, 2, "x"},      {1, 3, "x"},   {1, 4, "x"},       {1, 5, "x"},
        {2, 1, ""},    {2, 2, "no end"}, {2, 3, "Zoë"}, {3, 1, "-5"},      {3, 2, ""},
        {3, 3, "400"}, {3, 4, ""},       {3, 5, "PEF"}, {65536, 256, "1"}, {9, 9, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sheet.getCell(c.Row, c.Column), QString::fromUtf8(c.Text)) << c.Row << "," << c.Column;
    EXPECT_THROW(sheet.getCellE(3, 4), EConvertError) << "a formula's error is no number";
}

TEST(LotusWorksheet, WhatIsNotAWholeWorksheetIsRefusedWithItsPlace)
{
    const QByteArray begin = TLotusWorksheetWriter().Unended();
    const QByteArray end = TLotusWorksheetWriter::Word(1) + TLotusWorksheetWriter::Word(0);
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Reason;
    } cases[] = {
        {"empty", QByteArray(), "it does not begin as a Lotus worksheet at byte 0"},
        {"a zip", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8), "at byte 0"},
        {"another version", TLotusWorksheetWriter(0x0405).Bytes(),
         "it does not begin as a Lotus worksheet at byte 0"},
        {"a short beginning", QByteArray("\x00\x00\x01\x00\x06", 5) + end, "at byte 0"},
        {"no end", begin, "the file ends without an end record at byte 6"},
        {"a cut header", begin + QByteArray("\x0E\x00", 2), "a record is cut short at byte 6"},
        {"a length past the end", begin + QByteArray("\x0E\x00\x0D\x00\xFF\x00", 6) + end,
         "a record runs past the end of the file at byte 6"},
        {"a short number",
         begin + TLotusWorksheetWriter::Word(0x0E) + TLotusWorksheetWriter::Word(5) + QByteArray(5, '\0') +
             end,
         "a record is too short for its type at byte 6"},
        {"a password",
         begin + TLotusWorksheetWriter::Word(0x4B) + TLotusWorksheetWriter::Word(4) + QByteArray(4, 'p') +
             end,
         "it is protected by a password at byte 6"},
    };
    for (const auto &c : cases) {
        try {
            ReadLotusWorksheet(c.Bytes, QStringLiteral("/data/bad.wk1"));
            ADD_FAILURE() << c.Name;
        } catch (const EInvalidWorksheet &e) {
            EXPECT_TRUE(
                e.Message().startsWith(QStringLiteral("/data/bad.wk1 is not a valid worksheet file: ")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QString::fromUtf8(c.Reason)))
                << c.Name << ": " << e.Message().toStdString();
        }
    }
}

// Under the address sanitizer: every cut and many flipped bytes of a real file either read or raise the
// reader's own error, and no read leaves the bytes.
TEST(LotusWorksheet, CutAndFlippedFilesNeverReadPastTheirBytes)
{
    const QByteArray whole = Fixture();
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_THROW(ReadLotusWorksheet(whole.left(size), QStringLiteral("cut.wk1")), EInvalidWorksheet)
            << size;
    for (qsizetype at = 0; at < whole.size(); ++at)
        for (const char flip : {'\x01', '\x80', '\xFF'}) {
            QByteArray bytes = whole;
            bytes[at] = char(bytes[at] ^ flip);
            try {
                ReadLotusWorksheet(bytes, QStringLiteral("flipped.wk1"));
            } catch (const EInvalidWorksheet &) {
            }
        }
}

TEST(LotusWorksheet, TheReaderOpensOnlyFilesItCanRead)
{
    const QTemporaryDir folder;
    TLotusWorksheetReader reader;
    EXPECT_THROW(reader.getCell(1, 1), EConvertError) << "nothing open";
    EXPECT_FALSE(reader.StandardOpen(folder.filePath(QStringLiteral("missing.WK1"))));

    QFile huge(folder.filePath(QStringLiteral("huge.WK1")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.write(TLotusWorksheetWriter().Bytes()));
    ASSERT_TRUE(huge.resize(MaxWorksheetFileSize + 1));
    huge.close();
    EXPECT_THROW(reader.StandardOpen(huge.fileName()), EInvalidWorksheet);

    ASSERT_TRUE(reader.StandardOpen(QStringLiteral(TELVO_TEST_DATA "/integration/micromedical_tiny.wk1")));
    EXPECT_EQ(reader.getCell(3, 1), QStringLiteral("Ann Lee"));
    EXPECT_EQ(reader.getCellE(6, 6), 7.5L);
    EXPECT_DOUBLE_EQ(reader.getCellDT(6, 1), 45356.0);
}

} // namespace
