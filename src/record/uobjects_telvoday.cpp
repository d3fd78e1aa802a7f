/*
 * Reads one day's tagged section into the day and exclusion fields, and can write those two back.
 * ReadFromDIF fetches each tag and UpdateValues takes its value; the comment passes through a
 * local string into the record and is not kept here.
 */
#include "record/uobjects_telvoday.h"

#include "foundation/fileio.h"
#include "record/uobjects_record.h"

bool TReadOnlyTelvoDay::ReadFromDIF(TTextFile &f, TSpirometryRecord &record)
{
    QString comment;
    while (!f.Eof()) {
        const QString tag = ReadUpToColon(f, true).trimmed();
        UpdateValues(f, tag, comment);
        // Tested after UpdateValues, which has by then moved past the end tag's line.
        if (tag == QLatin1String("ENDRECORD:"))
            break;
    }
    // Added only after the loop, so a COMMENTS: tag ahead of DATE: still gets the right day; day
    // 36526 gives the span 36526 to 36527.
    if (!comment.isEmpty())
        record.AddComment(QString(), comment, FDay, FDay + 1, false);
    return true;
}

void TReadOnlyTelvoDay::UpdateValues(TTextFile &f, const QString &tag, QString &comment)
{
    if (tag == QLatin1String("DATE:")) {
        FDay = ReadDate(f);
    } else if (tag == QLatin1String("EXCLUDED:")) {
        FExclude = ReadBooleanChoice(f, QStringLiteral("Yes"), QStringLiteral("No"));
    } else if (tag == QLatin1String("COMMENTS:")) {
        // The text runs to the next colon, that of ":ENDCOMMENTS:", whose word is then passed over.
        comment = ReadUpToColon(f, false).trimmed();
        ReadUpToColon(f, true);
    }
    // Runs for unknown tags too, which skips their lines.
    ReadNextLine(f);
}

void TTelvoDay::setDay(TDateTime value)
{
    if (FDay != value)
        FDay = value;
}

void TTelvoDay::setExclude(bool value)
{
    if (FExclude != value)
        FExclude = value;
}

void TTelvoDay::Copy(const TReadOnlyTelvoDay &other)
{
    setDay(other.Day());
    setExclude(other.Exclude());
}

void TTelvoDay::SaveToTDF(TTextFile &f) const
{
    WriteText(f, QStringLiteral("RECORD:"));
    WriteLineBreak(f);
    WriteText(f, QStringLiteral("DATE:"));
    WriteDate(f, FDay);
    WriteLineBreak(f);
    WriteText(f, QStringLiteral("EXCLUDED:") + (FExclude ? QStringLiteral("Yes") : QStringLiteral("No")));
    WriteLineBreak(f);
    WriteText(f, QStringLiteral("ENDRECORD:"));
    WriteLineBreak(f);
}
