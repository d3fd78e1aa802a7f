#pragma once
// The answer type of the question dialogs and the spreadsheet export format.

#include <QString>

enum TDialogReturnType : int
{
    rtYes,
    rtNo,
    rtCancel,
    rtYesAll,
    rtNoAll,
    rtCancelAll
};

// The single form of an "all" answer; other answers are unchanged.
TDialogReturnType AllChoiceToSingleChoice(TDialogReturnType answer);

// Stored as a plain integer in the options, so any value may arrive; only these two have names.
enum TExportFormat : int
{
    efNone = 0,
    efExcel97 = 1
};

// "None", "Excel 97", or "Unknown" for any other value.
QString ExportFormatToString(TExportFormat format);
// efExcel97 for exactly "Excel 97"; every other text, the empty one included, gives efNone.
TExportFormat StringToExportFormat(const QString &text);
