#include "foundation/sysutils.h"

#include <QDateTime>

#include <cxxabi.h>

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

Exception::Exception(QString message) : FMessage(std::move(message)), FWhat(FMessage.toStdString()) {}

QString TObject::ClassName() const
{
    return ClassNameOf(typeid(*this));
}

QString ClassNameOf(const std::type_info &type)
{
    int status = 0;
    char *plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && plain ? plain : type.name());
    std::free(plain);
    return result;
}

int64_t Round(long double value)
{
    const long double rounded = std::nearbyint(value);
    if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return static_cast<int64_t>(rounded);
}

int32_t RoundInt(long double value)
{
    return CheckedInt32(Round(value));
}

int64_t Trunc(long double value)
{
    const long double cut = std::trunc(value);
    if (!(cut >= -9223372036854775808.0L && cut < 9223372036854775808.0L))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return static_cast<int64_t>(cut);
}

long double Frac(long double value)
{
    return value - std::trunc(value);
}

int32_t CheckedInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return static_cast<int32_t>(value);
}

int32_t CheckedAdd(int32_t a, int32_t b)
{
    return CheckedInt32(static_cast<int64_t>(a) + b);
}

int32_t CheckedSub(int32_t a, int32_t b)
{
    return CheckedInt32(static_cast<int64_t>(a) - b);
}

int32_t CheckedMul(int32_t a, int32_t b)
{
    return CheckedInt32(static_cast<int64_t>(a) * b);
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

namespace {

// Days from 0001-01-01 to 1899-12-30, the origin of date-times.
constexpr int64_t DateDelta = 693593;

int64_t DaysBeforeYear(int64_t year)
{
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

QString DateTimeErrorText()
{
    return QStringLiteral("Invalid argument to date encode");
}

// Splits a date-time into whole days and milliseconds of the day, rounding to the millisecond.
// The time of a negative value counts from its date toward midnight, as the original's does.
void SplitDateTime(TDateTime value, int64_t &days, int64_t &msec)
{
    const long double v = value;
    days = Trunc(v);
    msec = Round(std::fabs(static_cast<double>(v - days)) * MSecsPerDay);
    if (msec >= static_cast<int64_t>(MSecsPerDay)) {
        msec -= static_cast<int64_t>(MSecsPerDay);
        days += (value < 0) ? -1 : 1;
    }
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    int64_t days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m)
        days += DaysInAMonth(year, m);
    days += day - 1;
    result = static_cast<double>(days - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(DateTimeErrorText());
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, msec);
    return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    int64_t days = 0;
    int64_t msec = 0;
    SplitDateTime(value, days, msec);
    int64_t n = days + DateDelta; // days since 0001-01-01
    if (n < 0) {
        year = month = day = 0;
        return;
    }
    int64_t y = n / 146097 * 400;
    n %= 146097;
    int64_t c = n / 36524;
    if (c == 4)
        c = 3;
    y += c * 100;
    n -= c * 36524;
    y += n / 1461 * 4;
    n %= 1461;
    int64_t r = n / 365;
    if (r == 4)
        r = 3;
    y += r;
    n -= r * 365;
    year = static_cast<int>(y + 1);
    month = 1;
    while (n >= DaysInAMonth(year, month)) {
        n -= DaysInAMonth(year, month);
        ++month;
    }
    day = static_cast<int>(n + 1);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &minute, int &second,
                    int &msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

TDateTime DateOf(TDateTime value)
{
    int64_t days = 0;
    int64_t msec = 0;
    SplitDateTime(value, days, msec);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value)
{
    return MillisecondOfDay(value) / MSecsPerDay;
}

int MillisecondOfDay(TDateTime value)
{
    int64_t days = 0;
    int64_t msec = 0;
    SplitDateTime(value, days, msec);
    return static_cast<int>(msec);
}

int DayOfWeek(TDateTime value)
{
    const int64_t days = static_cast<int64_t>(DateOf(value));
    // 1899-12-30 was a Saturday (7).
    int64_t d = (days + 6) % 7;
    if (d < 0)
        d += 7;
    return static_cast<int>(d) + 1;
}

TDateTime Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                          time.msec());
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime IncMonth(TDateTime value, int months)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    const int64_t monthIndex = static_cast<int64_t>(year) * 12 + (month - 1) + months;
    year = CheckedInt32(monthIndex / 12);
    month = static_cast<int>(monthIndex % 12) + 1;
    day = std::min(day, DaysInAMonth(year, month));
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = TimeOf(value);
    return date >= 0 ? date + time : date - time;
}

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
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value),
                                                       std::chars_format::scientific, 17);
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

uint32_t RandSeed = 0;

void Randomize()
{
    RandSeed = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
}

int32_t Random(int32_t range)
{
    RandSeed = RandSeed * 134775813u + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(range)) >> 32);
}

// TStringList

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const QString &TStringList::Strings(int index) const
{
    CheckIndex(index);
    return FItems[index].String;
}

void TStringList::Put(int index, const QString &value)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    FItems[index].String = value;
}

TObject *TStringList::Objects(int index) const
{
    CheckIndex(index);
    return FItems[index].Object;
}

void TStringList::PutObject(int index, TObject *object)
{
    CheckIndex(index);
    FItems[index].Object = object;
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool TStringList::Find(const QString &value, int &index) const
{
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int compared = CompareStrings(FItems[middle].String, value);
        if (compared < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (compared == 0) {
                found = true;
                if (FDuplicates != dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::AddObject(const QString &value, TObject *object)
{
    int index = Count();
    if (FSorted && Find(value, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    FItems.insert(FItems.begin() + index, TItem{value, object});
    return index;
}

void TStringList::InsertObject(int index, const QString &value, TObject *object)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FItems.insert(FItems.begin() + index, TItem{value, object});
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

int TStringList::IndexOf(const QString &value) const
{
    if (FSorted) {
        int index = 0;
        return Find(value, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(FItems[i].String, value) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const int separator = FItems[i].String.indexOf(QLatin1Char('='));
        if (separator >= 0 && CompareStrings(FItems[i].String.left(separator), name) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Names(int index) const
{
    const QString &text = Strings(index);
    const int separator = text.indexOf(QLatin1Char('='));
    return separator < 0 ? QString() : text.left(separator);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString &text = Strings(index);
    const int separator = text.indexOf(QLatin1Char('='));
    return separator < 0 ? QString() : text.mid(separator + 1);
}

void TStringList::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem &a, const TItem &b) {
        return CompareStrings(a.String, b.String) < 0;
    });
}

void TStringList::CustomSort(int (*compare)(const TStringList &list, int index1, int index2))
{
    if (FSorted || Count() < 2)
        return;
    // The compare reads the list by position: sort positions, then rearrange once.
    std::vector<int> order(FItems.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<TItem> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.push_back(FItems[i]);
    FItems.swap(sorted);
}

void TStringList::setSorted(bool value)
{
    if (value && !FSorted)
        Sort();
    FSorted = value;
}

void TStringList::setCaseSensitive(bool value)
{
    FCaseSensitive = value;
    if (FSorted)
        Sort();
}

void TStringList::setCommaText(const QString &text)
{
    Clear();
    for (const QString &item : CommaTextToStrings(text))
        AddObject(item, nullptr);
}

TObject *ObjectOfInteger(intptr_t value)
{
    return reinterpret_cast<TObject *>(value);
}

intptr_t IntegerOfObject(const TObject *object)
{
    return reinterpret_cast<intptr_t>(object);
}
