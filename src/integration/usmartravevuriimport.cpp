/*
 * Turns the lines of a Smart Peak Flow export into spirometry readings in a record.
 * ImportSmartRaveVuriFile reads the file and hands its lines to a local importer built on
 * TMeterFileImport, which checks a line's date, value and texts, adds the reading and counts it.
 * Dates go through ReadSmartDateTime, which can also be called on its own. The importer keeps the
 * counters and the earliest date for one import, so the result is asked for after Run.
 */
#include "integration/usmartravevuriimport.h"

#include "foundation/strings_text.h"
#include "foundation/uiusermessageprocessor.h"
#include "integration/meterimport.h"
#include "record/uobjects_record.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The service writes the offset without its colon ("+0100"), which ISO 8601 readers refuse.
QString WithOffsetColon(const QString &text)
{
    // Index 19 is the place right after "2015-03-01T08:30:00", and two colons in all mean that the
    // offset has none. "2015-03-01T08:30:00+0100" becomes its first 22 characters, a colon and
    // "00". A text with fractions of a second passes unchanged; the pattern takes its offset
    // either way.
    if (text.size() >= 21 && (text[19] == QLatin1Char('+') || text[19] == QLatin1Char('-')) &&
        text.count(QLatin1Char(':')) == 2)
        return text.left(22) + QLatin1Char(':') + text.right(2);
    return text;
}

class TSmartRaveVuriImport : public TMeterFileImport
{
public:
    using TMeterFileImport::TMeterFileImport;

    void Run(const QStringList &lines)
    {
        for (qsizetype i = 1; i < lines.size(); ++i)
            ReadReading(lines[i]);
        ShowSummary(FReadingsConverted, FReadingsAttempted);
    }

    int FReadingsConverted = 0;
    int FReadingsAttempted = 0;

private:
    void ReadReading(const QString &line)
    {
        // Counted before the checks, so the number in the messages is the reading's place below
        // the header, skipped ones included.
        ++FReadingsAttempted;
        const QStringList fields = ReadMeterFields(line);
        // A line with too few fields gives empty texts here instead of an index beyond the list.
        const auto field = [&fields](int i) { return i < fields.size() ? fields[i] : QString(); };
        // A failed check only sets this mark, so that one line reports all that is wrong with it.
        bool skip = false;
        TDateTime dt = 0;
        if (!ReadSmartDateTime(field(0), dt)) {
            Line(QStringLiteral("Could not convert value to a date: ") + field(0));
            skip = true;
        }
        double pef = 0;
        if (!ReadMeterValue(field(1), pef)) {
            Line(QStringLiteral("Could not convert value in to a peak flow: ") + field(1));
            skip = true;
        }
        if (!IsMeterText(field(4)) || !IsMeterText(field(5))) {
            Line(QStringLiteral("The comment or location holds characters that are not text, cannot import "
                                "reading"));
            skip = true;
        }
        // The mark is tested first: after a failed date, dt is still 0 and must not be looked up.
        if (skip || AlreadyThere(FReadingsAttempted, dt))
            return;
        QString comment;
        if (!field(5).isEmpty())
            comment = QStringLiteral("Location: ") + field(5);
        if (!field(4).isEmpty()) {
            if (!comment.isEmpty())
                comment += QStringLiteral(", ");
            comment += QStringLiteral("Comments: ") + field(4);
        }
        // An Exception costs this reading alone and the loop goes on. The count and the earliest
        // date change only after the reading and its comment are both in place.
        try {
            TSpirometryReadingContainer *reading = AddReading({static_cast<float>(pef)}, dt, {ortPEF});
            reading->Editable()->SetComment(rcsUnassigned, QStringLiteral("Smart Peak Flow Import"), comment);
            Line(QStringLiteral("Loaded Spirometry Reading: ") + QString::number(FReadingsAttempted));
            ++FReadingsConverted;
            KeepEarliest(dt);
        } catch (const Exception &e) {
            Line(QStringLiteral("Error creating reading ") + QString::number(FReadingsAttempted) +
                 QStringLiteral(": ") + e.Message());
        }
    }
};

} // namespace

bool ReadSmartDateTime(const QString &text, TDateTime &dateTime)
{
    // A date alone leaves groups 4 to 7 empty; they convert to 0, midnight. The offset has no
    // group of its own, so it cannot shift the time.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})\\d*)?)?"
        "(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(WithOffsetColon(text));
    TDateTime date = 0;
    TDateTime time = 0;
    // The pattern checks digits only; the encoders judge the ranges. A fraction is padded on the
    // right to milliseconds: ".5" gives "500", not 5. On failure dateTime is left untouched.
    if (!match.hasMatch() ||
        !TryEncodeDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                       date) ||
        !TryEncodeTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                       match.captured(7).leftJustified(3, QLatin1Char('0')).toInt(), time))
        return false;
    dateTime = date + time;
    return true;
}

TDateTime ImportSmartRaveVuriFile(const QString &fileName, TSpirometryRecord &record,
                                  IProcessUserMessage &lines, IProcessUserMessage &messages)
{
    TSmartRaveVuriImport import(record, lines, messages);
    QStringList fileLines;
    if (!ReadUtf8Lines(fileName, fileLines))
        messages.processUserMessage(QString(), UnableToOpenText(fileName), QString());
    import.Run(fileLines);
    return import.EarliestDT();
}
