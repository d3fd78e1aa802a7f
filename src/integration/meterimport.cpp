/*
 * Turns meter files into lines, fields, dates and numbers, and gives an import its record, message
 * sinks and duplicate test. Text passes through ReadBytes and SplitLines, then line by line
 * through ReadMeterFields, and the fields go to readers that answer false on bad text. AddReading
 * does not look for duplicates itself, so AlreadyThere has to be called before it. The set of
 * date-times behind that test is filled from the timeline once, and AddReading keeps it up to date
 * afterwards.
 */
#include "integration/meterimport.h"

#include "foundation/fileio.h"
#include "foundation/strings_text.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_record.h"
#include "record/uobjects_timelineitems.h"
#include "record/xmlvalues.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

#include <pugixml.hpp>

namespace {

// Date-times count in days, so this is two seconds as a part of a day. It is wider than the
// one-second limit so that rounding in the sums cannot leave out a candidate.
constexpr TDateTime TwoSeconds = 2.0 / 86400.0;

int64_t MillisecondsApart(TDateTime a, TDateTime b)
{
    // Rounding to whole milliseconds keeps floating-point noise out of the test: readings one
    // second apart give 1000 and are not duplicates, 999 ms apart they are.
    return std::llround(std::fabs(static_cast<long double>(a) - b) * MSecsPerDay);
}

QStringList SplitLines(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CR LF has to go first; otherwise the second step would make two line ends of each pair and
    // add an empty line after every line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // An empty text splits into one empty string, which is removed below, so an empty file has no
    // lines. Only one empty entry is dropped: "a\n\n" keeps "a" and an empty line.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line break ends the last line rather than starting an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool ReadBytes(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a short read
    // from a short file.
    return file.error() == QFileDevice::NoError;
}

} // namespace

TTimelineDateTimes::TTimelineDateTimes(const TSpirometryRecord &record)
{
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i)
        FDateTimes.insert(timeline.getSpirometryReadOnly(i)->DateTime());
}

// Only the date-times near dt are looked at, so that a long import into a long record does not scan the
// whole timeline per reading.
bool TTimelineDateTimes::HoldsNear(TDateTime dt) const
{
    for (auto other = FDateTimes.lower_bound(dt - TwoSeconds);
         other != FDateTimes.end() && *other <= dt + TwoSeconds; ++other)
        if (MillisecondsApart(dt, *other) < 1000)
            return true;
    return false;
}

TMeterFileImport::TMeterFileImport(TSpirometryRecord &record, IProcessUserMessage &lines,
                                   IProcessUserMessage &messages)
    : FPatient(record), FLines(lines), FMessages(messages), FDateTimes(record)
{
}

void TMeterFileImport::Line(const QString &text)
{
    FLines.processUserMessage(QString(), text, QString());
}

void TMeterFileImport::Show(const QString &text)
{
    FMessages.processUserMessage(QString(), text, QString());
}

bool TMeterFileImport::AlreadyThere(int number, TDateTime dt)
{
    if (!FDateTimes.HoldsNear(dt))
        return false;
    Line(AlreadyExistsText(number, dt));
    return true;
}

TSpirometryReadingContainer *TMeterFileImport::AddReading(const std::vector<float> &values, TDateTime dt,
                                                          const std::vector<TDFReadingType> &types)
{
    TSpirometryReadingContainer *added = FPatient.AddReading(values, dt, types);
    // Without this, a second reading at the same time in the same import would pass the duplicate
    // test.
    FDateTimes.Add(dt);
    return added;
}

void TMeterFileImport::KeepEarliest(TDateTime dt)
{
    // 0 stands for none yet, so the first date-time is taken whatever it is.
    if (FEarliestDT == 0 || FEarliestDT > dt)
        FEarliestDT = dt;
}

void TMeterFileImport::ShowSummary(int converted, int attempted)
{
    Show(QString::number(converted) + QStringLiteral(" records converted out of ") +
         QString::number(attempted));
}

QString AlreadyExistsText(int number, TDateTime dt)
{
    return QStringLiteral("Reading ") + QString::number(number) + QStringLiteral(" already exists at ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt) +
           QStringLiteral(", skipping this reading.");
}

QString UnableToOpenText(const QString &fileName)
{
    return QStringLiteral("Unable to open file \"") + fileName + QLatin1Char('"');
}

bool ReadTextLines(const QString &fileName, QStringList &lines)
{
    lines.clear();
    QByteArray bytes;
    if (!ReadBytes(fileName, bytes))
        return false;
    if (bytes.contains('\0'))
        return true;
    // The mark is removed as bytes because one-byte decoding would turn it into three characters
    // that SplitLines does not recognise.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    lines = SplitLines(Windows1252ToString(bytes));
    return true;
}

bool ReadUtf8Lines(const QString &fileName, QStringList &lines)
{
    lines.clear();
    QByteArray bytes;
    if (!ReadBytes(fileName, bytes))
        return false;
    if (bytes.contains('\0'))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The bytes are converted as the result becomes a QString, so hasError can be asked only after
    // this.
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        lines = SplitLines(text);
    return true;
}

bool LoadMeterXML(const QString &fileName, pugi::xml_document &document)
{
    QByteArray bytes;
    // load_buffer copies the bytes, so the document stays valid when the array is gone.
    return ReadBytes(fileName, bytes) && document.load_buffer(bytes.constData(), size_t(bytes.size())) &&
           document.document_element();
}

QString MiniWrightDigitalUnreadableText(const QString &fileName)
{
    return QStringLiteral("Cannot communiate with Mini Wright Digital: Unable to read file \"") + fileName +
           QLatin1Char('"');
}

QStringList ReadMeterFields(const QString &line)
{
    QStringList fields;
    ParseCSVLine(line, fields);
    for (QString &field : fields)
        field = field.trimmed();
    return fields;
}

bool ReadMeterDate(const QString &text, TDateTime &date)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // The pattern checks only digits and separators: "31/2/2015" matches and is turned down by
    // TryEncodeDate, which takes the year first.
    return match.hasMatch() && TryEncodeDate(match.captured(3).toInt(), match.captured(2).toInt(),
                                             match.captured(1).toInt(), date);
}

bool ReadMeterTime(const QString &text, TDateTime &time)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // Without seconds the third capture is empty and toInt gives 0, so "8:05" reads as 8:05:00.
    return match.hasMatch() && TryEncodeTime(match.captured(1).toInt(), match.captured(2).toInt(),
                                             match.captured(3).toInt(), 0, time);
}

bool ReadMeterDateTime(const QString &text, TDateTime &dateTime)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    TDateTime date = 0;
    TDateTime time = 0;
    // The text is cut at the first blank only, so a second blank makes the time fail. The 1900
    // test comes last because it needs both parts, and dateTime is left alone on failure.
    if (blank < 0 || !ReadMeterDate(text.left(blank), date) || !ReadMeterTime(text.mid(blank + 1), time) ||
        IsDateBefore1900(date + time))
        return false;
    dateTime = date + time;
    return true;
}

bool IsMeterText(const QString &text)
{
    return FirstNonXMLCharacter(text) < 0;
}

bool ReadMeterNumber(const QString &text, double &value)
{
    if (!IsDecimalNumberText(text, true))
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    // AddReading takes floats: 1e39 is finite as a double but too large for a float.
    return ok && std::isfinite(value) && std::isfinite(static_cast<float>(value));
}

bool ReadMeterValue(const QString &text, double &value)
{
    // A refused 0 or negative number has already been stored in value, so callers must go by the
    // answer.
    return ReadMeterNumber(text, value) && value > 0;
}
