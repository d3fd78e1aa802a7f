#pragma once
// Reads a written .xlsx workbook back as a spreadsheet program would see it: the parts come out of the
// zip through `unzip -p`, the XML through pugixml.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <map>

struct TReadBackCell
{
    // "s" a text, "n" a number (a date-time is a number with a style of its own).
    QString Type;
    // The text itself, or the number as written.
    QString Value;
    bool Styled = false;
};

inline QByteArray UnzipPart(const QString &workbook, const QString &part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, part});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

inline pugi::xml_document ParsePart(const QString &workbook, const QString &part)
{
    const QByteArray bytes = UnzipPart(workbook, part);
    pugi::xml_document document;
    document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    return document;
}

inline QStringList SheetNames(const QString &workbook)
{
    QStringList names;
    const pugi::xml_document document = ParsePart(workbook, QStringLiteral("xl/workbook.xml"));
    for (const pugi::xml_node sheet : document.child("workbook").child("sheets").children("sheet"))
        names << QString::fromUtf8(sheet.attribute("name").value());
    return names;
}

// The cells of the nth sheet (from 1) by their references ("A1").
inline std::map<QString, TReadBackCell> ReadBackSheet(const QString &workbook, int n)
{
    QStringList shared;
    const pugi::xml_document strings = ParsePart(workbook, QStringLiteral("xl/sharedStrings.xml"));
    for (const pugi::xml_node item : strings.child("sst").children("si"))
        shared << QString::fromUtf8(item.child("t").text().get());
    std::map<QString, TReadBackCell> cells;
    const pugi::xml_document sheet = ParsePart(workbook, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
    for (const pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row"))
        for (const pugi::xml_node cell : row.children("c")) {
            TReadBackCell read;
            const QString type = QString::fromUtf8(cell.attribute("t").value());
            read.Type = type.isEmpty() ? QStringLiteral("n") : type;
            read.Value = QString::fromUtf8(cell.child("v").text().get());
            if (read.Type == QStringLiteral("s"))
                read.Value = shared.value(read.Value.toInt());
            read.Styled = !cell.attribute("s").empty();
            cells[QString::fromUtf8(cell.attribute("r").value())] = read;
        }
    return cells;
}
