/*
 * Finds database tables by name and reads them from comma-separated text into rows. For the folder
 * source, ReadTable loads a whole file and gives it to ParseExportedTable, which runs a character
 * reader over it. The reader's methods share one position and one line counter; a field method
 * stops at a comma, a line break or the end, and ReadRecord relies on that. Values stay texts or
 * nulls, and a failure raises EDatabaseError, so no partly read table is returned.
 */
#include "integration/utablesource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

QString FindTable(ITableSource &source, const QString &name)
{
    // Of two names that differ only in case, the first one listed wins.
    for (const QString &table : source.TableNames())
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    return QString();
}

TDataRows ReadTableIgnoringCase(ITableSource &source, const QString &name)
{
    const QString table = FindTable(source, name);
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("The database has no table ") + name);
    // The listed spelling is passed on, not the caller's: file names may be case-sensitive.
    return source.ReadTable(table);
}

namespace {

// Reads the records of mdb-export's text one at a time, counting lines for the messages.
class TExportedTextReader
{
public:
    explicit TExportedTextReader(const QByteArray &bytes) : FText(QString::fromUtf8(bytes)) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    int Line() const { return FLine; }

    // Reads one field more than there are commas, so "a,b," gives three fields, the last one null,
    // and a blank line gives a single null field.
    std::vector<QVariant> ReadRecord()
    {
        // Kept apart from FLine, which moves on inside a quoted field with line breaks: messages
        // name the line where the record starts.
        FRecordLine = FLine;
        std::vector<QVariant> fields;
        for (;;) {
            fields.push_back(AtEnd() || FText[FPos] != QLatin1Char('"') ? ReadPlainField()
                                                                        : ReadQuotedField());
            if (AtEnd())
                return fields;
            if (FText[FPos] == QLatin1Char(',')) {
                ++FPos;
                continue;
            }
            // Both field readers stop only at a comma, a line break or the end, so a line break is
            // certain here.
            SkipLineBreak();
            return fields;
        }
    }

    [[noreturn]] void Fail(const QString &what) const
    {
        throw EDatabaseError(
            QStringLiteral("Malformed table text at line %1: %2").arg(FRecordLine).arg(what));
    }

private:
    // Must not be called at the end of the text, as it reads the current character. A CR without
    // LF after it is ordinary data.
    bool AtLineBreak() const
    {
        return FText[FPos] == QLatin1Char('\n') ||
               (FText[FPos] == QLatin1Char('\r') && FPos + 1 < FText.size() &&
                FText[FPos + 1] == QLatin1Char('\n'));
    }

    void SkipLineBreak()
    {
        FPos += FText[FPos] == QLatin1Char('\r') ? 2 : 1;
        ++FLine;
    }

    QVariant ReadPlainField()
    {
        const qsizetype start = FPos;
        while (!AtEnd() && FText[FPos] != QLatin1Char(',') && !AtLineBreak()) {
            if (FText[FPos] == QLatin1Char('"'))
                Fail(QStringLiteral("a quote inside a field without quotes"));
            ++FPos;
        }
        // Nothing between two commas is null, whereas "" in quotes is an empty text.
        if (FPos == start)
            return QVariant();
        return FText.mid(start, FPos - start);
    }

    QVariant ReadQuotedField()
    {
        // Built this way the string is empty but not null, which keeps a quoted empty field apart
        // from a missing value.
        QString value(0, QChar());
        ++FPos;
        for (;;) {
            if (AtEnd())
                Fail(QStringLiteral("a quoted field without its closing quote"));
            const QChar c = FText[FPos++];
            if (c != QLatin1Char('"')) {
                // Line breaks inside quotes are data, yet they count, or the line numbers of later
                // messages would be too low.
                if (c == QLatin1Char('\n'))
                    ++FLine;
                // In "a""b" the first inner quote is followed by another, so one quote is added
                // and both are passed over, giving a"b.
                value += c;
            } else if (!AtEnd() && FText[FPos] == QLatin1Char('"')) {
                value += c;
                ++FPos;
            } else {
                break;
            }
        }
        if (!AtEnd() && FText[FPos] != QLatin1Char(',') && !AtLineBreak())
            Fail(QStringLiteral("text after a closing quote"));
        return value;
    }

    QString FText;
    qsizetype FPos = 0;
    int FLine = 1;
    int FRecordLine = 1;
};

} // namespace

TDataRows ParseExportedTable(const QByteArray &text)
{
    TExportedTextReader reader(text);
    if (reader.AtEnd())
        reader.Fail(QStringLiteral("no heading line"));
    QStringList columns;
    for (const QVariant &name : reader.ReadRecord())
        columns << name.toString();
    TDataRows rows(columns);
    // A line break after the last row leaves the reader at the end, so it adds no empty row. A
    // heading alone gives a table without rows.
    while (!reader.AtEnd()) {
        std::vector<QVariant> fields = reader.ReadRecord();
        if (static_cast<int>(fields.size()) != rows.ColumnCount())
            reader.Fail(
                QStringLiteral("%1 fields under a heading of %2").arg(fields.size()).arg(rows.ColumnCount()));
        rows.AddRow(std::move(fields));
    }
    return rows;
}

QStringList TCSVFolderTableSource::TableNames()
{
    const QDir folder(FFolder);
    // Listing a missing folder would give no names and look like a database without tables.
    if (!folder.exists())
        throw EDatabaseError(QStringLiteral("The folder %1 does not exist").arg(FFolder));
    QStringList names;
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        names << file.completeBaseName();
    return names;
}

TDataRows TCSVFolderTableSource::ReadTable(const QString &name)
{
    QFile file(QDir(FFolder).filePath(name + QStringLiteral(".csv")));
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("The table %1 cannot be read: %2").arg(name, file.errorString()));
    return ParseExportedTable(file.readAll());
}
