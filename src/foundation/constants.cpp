/*
 * Converts dialog answers and export formats; the defaults also take values outside the
 * enumerators.
 */
#include "foundation/constants.h"

TDialogReturnType AllChoiceToSingleChoice(TDialogReturnType answer)
{
    switch (answer) {
    case rtYesAll:
        return rtYes;
    case rtNoAll:
        return rtNo;
    case rtCancelAll:
        return rtCancel;
    default:
        return answer;
    }
}

QString ExportFormatToString(TExportFormat format)
{
    switch (format) {
    case efNone:
        return QStringLiteral("None");
    case efExcel97:
        return QStringLiteral("Excel 97");
    default:
        return QStringLiteral("Unknown");
    }
}

// Not a full inverse of ExportFormatToString: a stored 7 becomes "Unknown", which comes back as
// efNone.
TExportFormat StringToExportFormat(const QString &text)
{
    return text == QLatin1String("Excel 97") ? efExcel97 : efNone;
}
