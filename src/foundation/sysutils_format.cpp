// Texts from values and values from texts: date-time patterns, integers, comma texts and fixed-point
// numbers, none of them depending on the user's locale.

#include "foundation/sysutils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

const char *const ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const LongMonthNames[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
const char *const ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

QString Padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// One letter gives the bare number, two give it with a leading zero.
QString TwoDigits(int value, int run)
{
    return run == 1 ? QString::number(value) : Padded(value, 2);
}

// Length of the run of the same letter (either case) starting at i.
int RunLength(const QString &format, qsizetype i)
{
    const QChar letter = format.at(i).toLower();
    qsizetype j = i;
    while (j < format.size() && format.at(j).toLower() == letter)
        ++j;
    return static_cast<int>(j - i);
}

bool StartsWithAt(const QString &format, qsizetype i, QLatin1StringView word)
{
    return format.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The am/pm marker at i, in the letter case the pattern uses; empty when there is none.
qsizetype AmPmLength(const QString &format, qsizetype i)
{
    if (StartsWithAt(format, i, QLatin1StringView("am/pm")))
        return 5;
    if (StartsWithAt(format, i, QLatin1StringView("a/p")))
        return 3;
    return 0;
}

bool HasAmPm(const QString &format)
{
    for (qsizetype i = 0; i < format.size(); ++i)
        if (AmPmLength(format, i) > 0)
            return true;
    return false;
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    const int dayOfWeek = DayOfWeek(value) - 1;
    const bool twelveHour = HasAmPm(format);
    const int shownHour = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;

    QString result;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const char letter = c.toLower().toLatin1();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                end = format.size();
            result += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (const qsizetype n = AmPmLength(format, i); n > 0) {
            const bool pm = hour >= 12;
            const QString marker = format.mid(i, n);
            // "am/pm" -> "am" or "pm"; "a/p" -> "a" or "p"; the pattern's own letter case.
            result += pm ? marker.mid(marker.indexOf(QLatin1Char('/')) + 1)
                         : marker.left(marker.indexOf(QLatin1Char('/')));
            i += n;
            continue;
        }
        const int run = (letter >= 'a' && letter <= 'z') ? RunLength(format, i) : 1;
        switch (letter) {
        case 'd':
            if (run <= 2)
                result += TwoDigits(day, run);
            else
                result += QLatin1String(run == 3 ? ShortDayNames[dayOfWeek] : LongDayNames[dayOfWeek]);
            break;
        case 'm':
            if (run <= 2)
                result += TwoDigits(afterHour ? minute : month, run);
            else
                result += QLatin1String(run == 3 ? ShortMonthNames[month - 1] : LongMonthNames[month - 1]);
            break;
        case 'y':
            result += run <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
            break;
        case 'h':
            result += TwoDigits(shownHour, run);
            break;
        case 'n':
            result += TwoDigits(minute, run);
            break;
        case 's':
            result += TwoDigits(second, run);
            break;
        case 'z':
            result += run < 3 ? QString::number(msec) : Padded(msec, 3);
            break;
        default:
            result += format.mid(i, run);
            break;
        }
        if (QByteArrayView("dmyhnsz").contains(letter))
            afterHour = letter == 'h';
        i += run;
    }
    return result;
}

int32_t StrToInt(const QString &text)
{
    const auto invalid = [&text]() {
        return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    };
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        throw invalid();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw invalid();
        value = value * 10 + (c.unicode() - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            throw invalid();
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        throw invalid();
    return static_cast<int32_t>(value);
}

namespace {

bool IsCommaTextBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// Reads a quoted item from the opening quote at i up to and past its closing quote.
QString ReadQuotedItem(const QString &text, qsizetype &i)
{
    QString item;
    ++i;
    while (i < text.size()) {
        if (text[i] == u'"') {
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                item += u'"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        item += text[i++];
    }
    return item;
}

} // namespace

QStringList CommaTextToStrings(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && IsCommaTextBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        if (text[i] == u'"') {
            items.append(ReadQuotedItem(text, i));
        } else {
            const qsizetype start = i;
            while (i < text.size() && !IsCommaTextBlank(text[i]) && text[i] != u',')
                ++i;
            items.append(text.mid(start, i - start));
        }
        skipBlanks();
        if (i < text.size() && text[i] == u',') {
            ++i;
            if (i == text.size())
                items.append(QString());
            skipBlanks();
        }
    }
    return items;
}

QString FormatFixed(long double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = std::max(decimals, 0);
    // 18 significant digits, correctly rounded: "d.ddddddddddddddddde+XX". Not printf: the C library's
    // decimal separator follows the user's locale and can be more than one byte.
    // A value that is exactly a double has the same correctly rounded digits either way, and the double's
    // conversion is many times cheaper (the long double one goes through the C library's printf).
    char buffer[64];
    const long double magnitude = std::fabs(value);
    const auto narrow = static_cast<double>(magnitude);
    const std::to_chars_result written =
        static_cast<long double>(narrow) == magnitude
            ? std::to_chars(buffer, buffer + sizeof buffer - 1, narrow, std::chars_format::scientific, 17)
            : std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude, std::chars_format::scientific, 17);
    *written.ptr = '\0';
    std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 17);
    int pointAt = std::atoi(std::strchr(buffer, 'e') + 1) + 1; // digits before the decimal point

    // Keep the digits up to the wanted decimal and round the next one half away from zero.
    const int keep = pointAt + decimals;
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointAt;
            }
        }
    }
    // Line the digits up around the decimal point.
    if (pointAt <= 0) {
        digits.insert(0, static_cast<size_t>(1 - pointAt), '0');
        pointAt = 1;
    }
    digits.resize(std::max<size_t>(digits.size(), static_cast<size_t>(pointAt + decimals)), '0');
    std::string text = digits.substr(0, pointAt);
    if (decimals > 0)
        text += '.' + digits.substr(pointAt, decimals);
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
}
