/*
 * Checks the cell store that worksheet readers fill and the conversion between serial days and
 * date-times. A cell is set as a number, a text or a date-time, and can then be asked for as text,
 * as a date-time or as a number, whichever way it was set. The tests fix what each combination
 * gives, which ones raise EConvertError, and which values are refused on the way in.
 */
#include "integration/worksheet.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Serials from 1 up to 60 are one less than the date-time of the same day, because the system
// counts a 29 February 1900: serial 59 is date-time 60, 28 February. From 61 on the two are equal.
// A serial below 1 is a time alone and is not shifted, so 0.5 is noon.
TEST(Worksheet, SerialDaysOfThe1900SystemMeetDateTimesFromTheFirstOfMarch1900)
{
    const struct
    {
        double Serial;
        TDateTime DateTime;
    } cases[] = {
        {1, EncodeDate(1900, 1, 1)},
        {59, EncodeDate(1900, 2, 28)},
        // The 29 February 1900 that the system counts never was.
        {60, EncodeDate(1900, 3, 1)},
        {61, EncodeDate(1900, 3, 1)},
        {45356.25, EncodeDateTime(2024, 3, 5, 6, 0, 0, 0)},
        {0.5, EncodeTime(12, 0, 0, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeFromSerial(c.Serial), c.DateTime) << c.Serial;
        // Serials 60 and 61 both give 1 March 1900, and the way back gives 61, so 60 cannot return
        // to itself.
        if (c.Serial != 60) {
            EXPECT_DOUBLE_EQ(SerialFromDateTime(c.DateTime), c.Serial) << c.Serial;
        }
    }
}

TEST(Worksheet, EachKindOfCellReadsAsTextDateTimeAndNumber)
{
    TWorksheet sheet;
    sheet.setNumber(1, 1, 450);
    sheet.setNumber(1, 2, 7.5);
    // The sum is not exactly 0.3; its text needs 17 digits to read back as the same number.
    sheet.setNumber(1, 3, 0.1 + 0.2);
    sheet.setNumber(1, 4, 1e20);
    sheet.setText(2, 1, QStringLiteral("Timeout"));
    // Day comes before month in a text, so this is 5 March.
    sheet.setText(2, 2, QStringLiteral("5/3/2024 6:40"));
    sheet.setText(2, 3, QStringLiteral("05/03/2024"));
    sheet.setText(2, 4, QStringLiteral("31/2/2024"));
    sheet.setText(2, 5, QStringLiteral("  "));
    sheet.setText(2, 6, QStringLiteral("5/3/2024 6:40:30"));
    sheet.setDateTime(3, 1, EncodeDateTime(2024, 3, 5, 6, 40, 0, 0));
    // A time written as text, as a date cell's text may hold one.
    sheet.setText(5, 1, QStringLiteral("8:05:30"));
    sheet.setText(5, 2, QStringLiteral(" 08:05 "));
    sheet.setText(5, 3, QStringLiteral("25:00"));
    sheet.setText(5, 4, QStringLiteral("8:05:30 5/3/2024"));

    const struct
    {
        int Row, Column;
        const char *Text;
        // When this or HasNumber is false, the value beside it is ignored and the call must raise
        // instead.
        bool HasDateTime;
        TDateTime DateTime;
        bool HasNumber;
        long double Number;
    } cases[] = {
        {1, 1, "450", true, 450, true, 450},
        {1, 2, "7.5", true, 8.5, true, 7.5},
        {1, 3, "0.30000000000000004", true, 0.1 + 0.2, true, 0.1 + 0.2},
        {1, 4, "1e+20", true, 1e20, true, 1e20},
        {2, 1, "Timeout", false, 0, false, 0},
        {2, 2, "5/3/2024 6:40", true, EncodeDateTime(2024, 3, 5, 6, 40, 0, 0), false, 0},
        {2, 3, "05/03/2024", true, EncodeDate(2024, 3, 5), false, 0},
        {2, 4, "31/2/2024", false, 0, false, 0},
        {2, 5, "  ", true, 0, false, 0},
        {2, 6, "5/3/2024 6:40:30", true, EncodeDateTime(2024, 3, 5, 6, 40, 30, 0), false, 0},
        {3, 1, "05/03/2024 06:40:00", true, EncodeDateTime(2024, 3, 5, 6, 40, 0, 0), true,
         EncodeDateTime(2024, 3, 5, 6, 40, 0, 0)},
        // An empty cell.
        {4, 4, "", true, 0, false, 0},
        {5, 1, "8:05:30", true, EncodeTime(8, 5, 30, 0), false, 0},
        {5, 2, " 08:05 ", true, EncodeTime(8, 5, 0, 0), false, 0},
        {5, 3, "25:00", false, 0, false, 0},
        {5, 4, "8:05:30 5/3/2024", false, 0, false, 0},
    };
    // A number read as a date-time goes through the serial conversion, so 7.5 gives 8.5 while 450
    // stays 450. An empty or blank cell is date-time 0 but raises as a number. A time may stand
    // alone or after a date, not before it.
    for (const auto &c : cases) {
        const std::string where = QStringLiteral("row %1 column %2").arg(c.Row).arg(c.Column).toStdString();
        EXPECT_EQ(sheet.getCell(c.Row, c.Column), QString::fromUtf8(c.Text)) << where;
        if (c.HasDateTime)
            EXPECT_DOUBLE_EQ(sheet.getCellDT(c.Row, c.Column), c.DateTime) << where;
        else
            EXPECT_THROW(sheet.getCellDT(c.Row, c.Column), EConvertError) << where;
        if (c.HasNumber)
            EXPECT_EQ(sheet.getCellE(c.Row, c.Column), c.Number) << where;
        else
            EXPECT_THROW(sheet.getCellE(c.Row, c.Column), EConvertError) << where;
    }
}

// Rows and columns count from 1. A refused value leaves no cell behind, which the final check on
// the still empty sheet confirms.
TEST(Worksheet, CellsOutsideTheSheetAndFiguresThatFailedAreRefused)
{
    TWorksheet sheet;
    EXPECT_THROW(sheet.setText(0, 1, QStringLiteral("x")), ERangeError);
    EXPECT_THROW(sheet.setNumber(1, 0, 1), ERangeError);
    EXPECT_THROW(sheet.setNumber(1, 1, NAN), EInvalidOp);
    EXPECT_THROW(sheet.setDateTime(1, 1, INFINITY), EInvalidOp);
    EXPECT_TRUE(sheet.Cells().empty());
}

} // namespace
