#pragma once
// The text of a printed PDF, page by page, as pdftotext (poppler-utils) reads it back with its layout.

#include <QProcess>
#include <QStringList>

// One entry a page; a single entry saying so when pdftotext fails.
inline QStringList PdfPageTexts(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {QStringLiteral("pdftotext failed")};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The text ends with a form feed after the last page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// One field of what pdfinfo (poppler-utils) tells of a PDF ("Title", "Creator", ...), as it stands after
// the colon; empty when the PDF has none or pdfinfo fails.
inline QString PdfInfoField(const QString &pdf, const QString &field)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QString prefix = field + QLatin1Char(':');
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return {};
}
