#include "integration/udmepr.h"

#include "foundation/fileio.h"

#include <QRegularExpression>

QString EPRFileStubDigits(const QString &fileStub)
{
    QString digits;
    for (const QChar c : fileStub)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString RepairedEPRPatientID(const QString &id)
{
    QString repaired = id.trimmed();
    repaired.remove(QStringLiteral("qxn"), Qt::CaseInsensitive);
    for (const QChar c : QStringLiteral(" \\/:*?\"<>|"))
        repaired.remove(c);
    return repaired.trimmed();
}

namespace {

// Pieces of two characters, each followed by a backslash: the first from two characters on, the
// second and third only when the text goes beyond the piece before (then as long as it still is).
QString FolderPieces(const QString &text, int secondFrom, int thirdFrom)
{
    QString pieces = text.left(2) + QLatin1Char('\\');
    if (text.size() > secondFrom)
        pieces += text.mid(2, 2) + QLatin1Char('\\');
    if (text.size() > thirdFrom)
        pieces += text.mid(4, 2) + QLatin1Char('\\');
    return pieces;
}

} // namespace

QString HistoricalRelativePath(const QString &pid, const QString &fileStub)
{
    if (pid.size() >= 2)
        return FolderPieces(pid, 2, 4);
    QString path = QStringLiteral("nopatientid\\");
    // The stub's pieces are whole: a stub of three characters gives one piece.
    if (fileStub.size() >= 2)
        path += FolderPieces(fileStub, 3, 5);
    return path;
}

void CheckEPRRelativePath(const QString &relativePath)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    for (const QString &piece : relativePath.split(separators))
        if (piece == QLatin1String(".") || piece == QLatin1String(".."))
            throw EEPR(
                QStringLiteral("The record's folder in the EPR (") + relativePath +
                QStringLiteral(") would lie outside the EPR's folders. Please correct the patient id."));
}

QString EPRLocalPath(const QString &path)
{
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local;
}

QString EPRFolder(const QString &root, const QString &relativePath)
{
    return AddTrailingBackslash(EPRLocalPath(AddTrailingBackslash(EPRLocalPath(root)) + relativePath));
}
