// The Piko-1 export: comma-separated lines, a header naming the columns "Date/Time", "PEF" and "FEV1"
// (possibly spread over several lines), then one reading per line.

#include "shell/umultipletdfs.h"

#include "foundation/brackets.h"
#include "foundation/dates.h"
#include "foundation/fileio.h"
#include "foundation/uiusermessageprocessor.h"

#include <QLocale>

namespace {

// A run of commas counts as one separator.
QStringList SplitPK1(const QString &line)
{
    // Empty fields are dropped before trimming, so a field of blanks keeps its place: "a,,b" gives
    // two fields but "a, ,b" gives three.
    QStringList fields = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &field : fields)
        field = field.trimmed();
    return fields;
}

int ColumnIndex(const QStringList &columns, const QString &name)
{
    // The first column of that name wins. A missing one gives -1, which must be ruled out before
    // the result is used as an index.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// "dd/mm/yyyy hh:nn": the separators are not checked.
bool PK1DateTime(const QString &field, TDateTime &result)
{
    // "03/04/2021 09:15" is exactly 16 characters long: day at 0, month at 3, year at 6, hour at
    // 11 and minute at 14. Whatever follows, such as seconds, is ignored.
    if (field.size() < 16)
        return false;
    bool ok[5];
    const int day = field.mid(0, 2).toInt(&ok[0]);
    const int month = field.mid(3, 2).toInt(&ok[1]);
    const int year = field.mid(6, 4).toInt(&ok[2]);
    const int hour = field.mid(11, 2).toInt(&ok[3]);
    const int minute = field.mid(14, 2).toInt(&ok[4]);
    for (bool good : ok)
        if (!good)
            return false;
    TDateTime date = 0;
    TDateTime time = 0;
    // Numbers alone do not make a date: 31/02/2021 gets this far and is refused here. The result
    // is written only when both date and time are valid.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, 0, 0, time))
        return false;
    result = ComposeDateTime(date, time);
    return true;
}

// Positions count the fields that SplitPK1 returns, so the header and the readings must be split
// in the same way.
struct TPK1Columns
{
    int DateTime = -1;
    int PEF = -1;
    int FEV1 = -1;

    explicit TPK1Columns(const QString &header)
    {
        const QStringList names = SplitPK1(header);
        DateTime = ColumnIndex(names, QStringLiteral("Date/Time"));
        PEF = ColumnIndex(names, QStringLiteral("PEF"));
        FEV1 = ColumnIndex(names, QStringLiteral("FEV1"));
    }
    bool Complete() const { return DateTime >= 0 && PEF >= 0 && FEV1 >= 0; }
    // The line is a reading: its date-time field parses.
    bool DataLine(const QString &line) const
    {
        // Only the date column has to be known, so a reading can be recognised while the other two
        // columns are still missing; the parsed time itself is thrown away.
        const QStringList fields = SplitPK1(line);
        TDateTime dt = 0;
        return DateTime >= 0 && DateTime < fields.size() && PK1DateTime(fields[DateTime], dt);
    }
};

// A number as the file writes it, with "." whatever the user's locale.
bool PK1Number(const QString &text, float &value)
{
    bool ok = false;
    value = QLocale::c().toFloat(text.trimmed(), &ok);
    return ok;
}

bool AddPK1Reading(TSpirometryRecord &record, const TPK1Columns &columns, const QString &line)
{
    const QStringList fields = SplitPK1(line);
    // The columns may come in any order, so the highest position decides how long a line must be:
    // positions 0, 2 and 1 need three fields. The caller must have checked Complete first, as a
    // position of -1 would pass this test.
    const int needed = std::max({columns.DateTime, columns.PEF, columns.FEV1});
    TDateTime dt = 0;
    float pef = 0;
    float fev1 = 0;
    if (needed >= fields.size() || !PK1DateTime(fields[columns.DateTime], dt) ||
        !PK1Number(fields[columns.PEF].left(3), pef) || !PK1Number(fields[columns.FEV1].left(4), fev1))
        return false;
    // A reading that the timeline refuses is treated like a malformed line: the caller reports it
    // and goes on with the next.
    try {
        record.Timeline()->AddReading(dt, {pef, fev1}, 1, {ortPEF, ortFEV1}, {});
    } catch (const Exception &) {
        return false;
    }
    return true;
}

} // namespace

void TPatients::ReadPK1(const QString &fileName, IProcessUserMessage &sink, TReadRecords &records)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    try {
        TTextFile file;
        file.OpenRead(fileName);
        QString header;
        QString firstData;
        bool found = false;
        while (!file.Eof() && !found) {
            const QString line = file.ReadLine();
            // The columns are worked out again for each line, because the header may have grown by
            // the line before.
            if (TPK1Columns(header).DataLine(line)) {
                firstData = line;
                found = true;
            } else {
                // Joined without a separator, so the commas must come from the file: "Date/Time,"
                // and "PEF,FEV1" become "Date/Time,PEF,FEV1".
                header += line.trimmed();
            }
        }
        const TPK1Columns columns(header);
        TSpirometryRecord &editable = *record->Editable();
        if (!columns.Complete()) {
            sink.processUserMessage(
                QString(),
                QStringLiteral("This pk1 file is not formatted in a way that Telvo can handle. It "
                               "is lacking the column \"Date/Time\", \"PEF\" or \"FEV1\"."),
                QString());
            sink.addStatus(QStringLiteral("error"));
        } else if (found) {
            TUpdateBracket updates(editable);
            // Every line is read, the file's last one too; blank lines are no readings and say nothing.
            for (QString line = firstData;; line = file.ReadLine()) {
                // The first turn uses the line that the header search has already taken from the
                // file. An invalid line brings a message but no error status, and the lines after
                // it are still read.
                if (!line.trimmed().isEmpty() && !AddPK1Reading(editable, columns, line))
                    sink.processUserMessage(QString(), QStringLiteral("Invalid blow found in file: ") + line,
                                            QString());
                if (file.Eof())
                    break;
            }
        }
        file.Close();
        {
            TUpdateBracket updates(editable);
            editable.Demographic()->setMeterType(omPiko1);
        }
        // Reached only when nothing above has thrown; after an exception the record is freed and
        // only the message and the status remain.
        records.push_back(std::move(record));
    } catch (const Exception &e) {
        sink.processUserMessage(QString(), QStringLiteral("Error when opening Piko 1 file: ") + e.Message(),
                                QString());
        sink.addStatus(QStringLiteral("error"));
    }
}
