/*
 * Checks how answers meant for all items reduce to single answers, and how export formats become
 * text and come back.
 */
#include "foundation/constants.h"

#include <gtest/gtest.h>

TEST(Constants, AllChoicesBecomeSingleChoices)
{
    const std::pair<TDialogReturnType, TDialogReturnType> cases[] = {
        {rtYesAll, rtYes}, {rtNoAll, rtNo}, {rtCancelAll, rtCancel},
        {rtYes, rtYes},    {rtNo, rtNo},    {rtCancel, rtCancel}};
    for (const auto &[answer, single] : cases)
        EXPECT_EQ(AllChoiceToSingleChoice(answer), single) << answer;
}

TEST(Constants, ExportFormatTexts)
{
    EXPECT_EQ(ExportFormatToString(efNone), "None");
    EXPECT_EQ(ExportFormatToString(efExcel97), "Excel 97");
    EXPECT_EQ(ExportFormatToString(static_cast<TExportFormat>(2)), "Unknown");
    EXPECT_EQ(ExportFormatToString(static_cast<TExportFormat>(-1)), "Unknown");

    EXPECT_EQ(StringToExportFormat("Excel 97"), efExcel97);
    // Matching is exact, so another letter case or a trailing blank fails. Every miss gives
    // efNone, the same as "None" itself.
    for (const char *text : {"None", "none", "Unknown", "", "excel 97", "Excel 97 "})
        EXPECT_EQ(StringToExportFormat(text), efNone) << text;
}
