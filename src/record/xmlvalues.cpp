#include "record/xmlvalues.h"

#include "foundation/strings_text.h"
#include "record/tdfexceptions.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Sign, digits with at most one point, and an optional exponent; at least one mantissa digit.
bool IsDecimalText(const QString &text)
{
    int i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E'))
        return false;
    ++i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

long double PowerOfTen(int exponent)
{
    long double result = 1;
    for (int i = 0; i < std::abs(exponent); ++i)
        result *= 10;
    return result;
}

// The value scaled into count integer digits: 10^(count-1) <= x < 10^count, with n the number of
// digits before its decimal point.
long double ScaleToDigits(long double value, int count, int &n)
{
    n = static_cast<int>(std::floor(std::log10(value))) + 1;
    long double x = n < count ? value * PowerOfTen(count - n) : value / PowerOfTen(n - count);
    const long double lowest = PowerOfTen(count - 1);
    while (x < lowest) {
        x *= 10;
        --n;
    }
    while (x >= lowest * 10) {
        x /= 10;
        ++n;
    }
    return x;
}

// 10^0 to 10^15, each exact in a double.
constexpr std::array<double, 16> ExactPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A number in the plain form the writers use (a minus, digits with at most one point, an optional
// exponent; no blanks, no comma) read straight from the element's bytes, to the double the text form
// reads as. False for anything else, and for values whose reading the text form decides on its own
// (zero, out of range): the caller then reads the text form.
bool PlainDecimalBytes(const char *text, double &value)
{
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int digits = 0;
    int decimals = 0; // digits after the point
    bool point = false;
    uint64_t whole = 0; // the digits as an integer, the point left out
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digits;
            decimals += point ? 1 : 0;
            whole = whole * 10 + static_cast<uint64_t>(*p - '0');
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    // Up to 15 digits are exact in a double, and so is every power of ten up to 10^22: their quotient,
    // rounded once, is the nearest double to the decimal, as the full reading gives it ("3.57").
    if (*p == '\0' && digits <= 15) {
        const double magnitude = static_cast<double>(whole) / ExactPowersOfTen[static_cast<size_t>(decimals)];
        value = negative ? -magnitude : magnitude;
        return value != 0;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        if (!(*p >= '0' && *p <= '9'))
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    if (*p != '\0')
        return false;
    const auto result = std::from_chars(text, p, value);
    return result.ec == std::errc() && result.ptr == p && std::isnormal(value);
}

// Whether the bytes from text on are ASCII digits, count of them.
bool Digits(const char *text, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9)
            return false;
        value = value * 10 + static_cast<int>(digit);
    }
    return true;
}

// The last day a date's first ten bytes ("YYYY-MM-DD") encoded to, kept for the next date-time of the
// same day: a record's items come a dozen to a day. A day that does not exist raises as EncodeDate
// does, and is never kept.
struct TWrittenDay
{
    char Text[10] = {}; // no day: the bytes of a date are never zero
    TDateTime Encoded = 0;
};
thread_local TWrittenDay LastWrittenDay;

// The times of day of a diary recur day after day: each is encoded once on a thread and found again by
// its milliseconds of the day, which the valid hours, minutes, seconds and milliseconds make one to one.
// Encoding the same numbers gives the same time; an invalid time raises as EncodeTime raises.
TDateTime KeptTimeOfDay(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return EncodeTime(hour, minute, second, msec);
    struct TKeptTime
    {
        int MSecOfDay = -1; // none yet
        TDateTime Time = 0;
    };
    static thread_local std::array<TKeptTime, 64> kept;
    const int minuteOfDay = hour * 60 + minute;
    const int msecOfDay = (minuteOfDay * 60 + second) * 1000 + msec;
    TKeptTime &entry = kept[static_cast<size_t>(minuteOfDay) % kept.size()];
    if (entry.MSecOfDay != msecOfDay)
        entry = {msecOfDay, EncodeTime(hour, minute, second, msec)};
    return entry.Time;
}

// Whether two dates' ten bytes are the same, compared as two words: a call to memcmp costs more.
bool SameDayBytes(const char *a, const char *b)
{
    uint64_t a8 = 0, b8 = 0;
    uint16_t a2 = 0, b2 = 0;
    std::memcpy(&a8, a, sizeof a8);
    std::memcpy(&b8, b, sizeof b8);
    std::memcpy(&a2, a + sizeof a8, sizeof a2);
    std::memcpy(&b2, b + sizeof b8, sizeof b2);
    return a8 == b8 && a2 == b2;
}

// A date, or a date and time, in exactly the writer's form, read straight from the element's bytes;
// false for anything else, which the text form then reads.
bool WrittenDateTimeBytes(const char *text, TDateTime &value)
{
    const size_t length = std::strlen(text);
    if (length != 10 && length != 24)
        return false;
    // Every other byte must be a digit, so these being ASCII makes the whole text ASCII: its bytes
    // stand where the text form's characters do.
    for (size_t at : {4, 7, 10, 13, 16, 19, 23})
        if (at < length && static_cast<unsigned char>(text[at]) >= 0x80)
            return false;
    // The same bytes as the day kept are that day, digits and all.
    TWrittenDay &last = LastWrittenDay;
    const bool keptDay = SameDayBytes(text, last.Text);
    int year = 0, month = 0, day = 0;
    if (!keptDay && (!Digits(text, 4, year) || !Digits(text + 5, 2, month) || !Digits(text + 8, 2, day)))
        return false;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (length == 24 && (!Digits(text + 11, 2, hour) || !Digits(text + 14, 2, minute) ||
                         !Digits(text + 17, 2, second) || !Digits(text + 20, 3, msec)))
        return false;
    if (!keptDay) {
        last.Encoded = EncodeDate(year, month, day);
        std::memcpy(last.Text, text, sizeof last.Text);
    }
    if (length == 10) {
        value = last.Encoded;
        return true;
    }
    // The day and the time of day added up as EncodeDateTime adds them.
    const TDateTime time = KeptTimeOfDay(hour, minute, second, msec);
    value = last.Encoded >= 0 ? last.Encoded + time : last.Encoded - time;
    return true;
}

int IntegerOrZero(const QString &text)
{
    try {
        return StrToInt(text);
    } catch (const EConvertError &) {
        return 0;
    }
}

} // namespace

QString IntegerToXMLText(int32_t value)
{
    return QString::number(value);
}

int32_t XMLTextToInteger(const QString &text)
{
    return StrToInt(text);
}

QString BooleanToXMLText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool XMLTextToBoolean(const QString &text)
{
    const QChar first = text.isEmpty() ? QChar() : text[0].toUpper();
    if (first == QLatin1Char('0') || first == QLatin1Char('F') || first == QLatin1Char('N'))
        return false;
    if (first == QLatin1Char('1') || first == QLatin1Char('T') || first == QLatin1Char('Y'))
        return true;
    throw EConvertError(QStringLiteral("Cannot convert value to bool"));
}

namespace {

// A positive value in the float text form with count significant digits, the last rounded half to
// even.
QString FloatTextOfDigits(double value, int count)
{
    int n = 0;
    long double m = std::nearbyint(ScaleToDigits(value, count, n));
    if (m >= PowerOfTen(count)) {
        m = PowerOfTen(count - 1);
        ++n;
    }
    QString digits = QString::number(static_cast<qint64>(m));
    while (digits.size() > n && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    const bool scientific = n < -1 || digits.size() + 2 < n;
    const int exponent = n - 1;
    if (scientific)
        n = 1;
    while (digits.size() < n)
        digits += QLatin1Char('0');
    for (; n < 0; ++n)
        digits.prepend(QLatin1Char('0'));
    if (n == 0)
        digits.prepend(QLatin1Char('.'));
    else if (n < digits.size())
        digits.insert(n, QLatin1Char('.'));
    if (scientific)
        digits += QLatin1Char('E') + QString::number(exponent);
    return digits;
}

} // namespace

QString FloatToXMLText(double value)
{
    if (!std::isfinite(value))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (value == 0)
        return QStringLiteral("0");
    if (value < 0)
        return QLatin1Char('-') + FloatToXMLText(-value);
    // Six digits as the form has always had them, more only where six would read back as another
    // single: a computed value (a predicted one, say) must come back from a save exactly as it was.
    QString text = FloatTextOfDigits(value, 6);
    if (value > std::numeric_limits<float>::max())
        return text;
    const float single = static_cast<float>(value);
    // Nine significant digits tell every single apart.
    for (int count = 7; count <= 9 && static_cast<float>(XMLTextToFloat(text)) != single; ++count)
        text = FloatTextOfDigits(value, count);
    return text;
}

double XMLTextToFloat(const QString &text)
{
    QString decimal = text.trimmed();
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = IsDecimalText(decimal) ? decimal.toLatin1().toDouble(&ok) : 0;
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("Cannot convert value to float"));
    return value;
}

namespace {

// The largest single precision value as the shortest of the writers' forms rounds it (four
// significant digits: 3.403E38).
constexpr long double LargestWrittenSingle = 3.4030e38L;

} // namespace

float CheckedSingle(long double value)
{
    if (std::isnan(value) || std::fabs(value) > LargestWrittenSingle)
        throw ENumberOutOfRange(QStringLiteral("Number out of range: %1").arg(static_cast<double>(value)));
    return static_cast<float>(std::clamp(value, -static_cast<long double>(std::numeric_limits<float>::max()),
                                         static_cast<long double>(std::numeric_limits<float>::max())));
}

float XMLTextToSingle(const QString &text)
{
    const double value = XMLTextToFloat(text);
    if (std::fabs(value) > LargestWrittenSingle)
        throw ENumberOutOfRange(QStringLiteral("Number out of range: %1").arg(text.trimmed()));
    return CheckedSingle(value);
}

QString DateTimeToXMLText(TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    if (hour == 0 && minute == 0 && second == 0 && msec == 0)
        return QString::asprintf("%.4d-%.2d-%.2d", year, month, day);
    return QString::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", year, month, day, hour, minute, second,
                             msec);
}

TDateTime XMLTextToDateTime(const QString &text)
{
    const int year = XMLTextToInteger(text.mid(0, 4));
    const int month = XMLTextToInteger(text.mid(5, 2));
    const int day = XMLTextToInteger(text.mid(8, 2));
    if (text.size() <= 16)
        return EncodeDate(year, month, day);
    const int hour = XMLTextToInteger(text.mid(11, 2));
    const int minute = XMLTextToInteger(text.mid(14, 2));
    const int second = IntegerOrZero(text.mid(17, 2));
    const int msec = IntegerOrZero(text.mid(20, 3));
    return EncodeDateTime(year, month, day, hour, minute, second, msec);
}

QString T3SToXMLText(T3S value)
{
    return T3SToString(value, QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No"));
}

T3S XMLTextToT3S(const QString &text)
{
    return StringToT3S(text, QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No"));
}

namespace {

char AsciiLower(char16_t c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// A UTF-16 unit or a UTF-8 byte as an unsigned code.
template <typename Unit> char16_t CodeUnit(Unit unit)
{
    return static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
}

// Whether the element name equals the wanted name ignoring letter case: 1 yes, 0 no, -1 when a character
// outside ASCII decides it (then left to QString's folding). Every name the readers look for is ASCII,
// so names are compared byte by byte.
template <typename Unit>
int AsciiNamesEqualIgnoringCase(const char *element, const Unit *wanted, qsizetype size)
{
    for (qsizetype i = 0;; ++i) {
        const auto c = static_cast<unsigned char>(element[i]);
        if (c == 0)
            return i == size ? 1 : 0;
        if (c >= 0x80 || (i < size && CodeUnit(wanted[i]) >= 0x80))
            return -1;
        if (i == size || AsciiLower(c) != AsciiLower(CodeUnit(wanted[i])))
            return 0;
    }
}

// Answered at once when both first letters are ASCII and differ, as for most names looked at.
bool FirstLettersDiffer(char16_t element, char16_t wanted)
{
    return element != 0 && element < 0x80 && wanted != 0 && wanted < 0x80 &&
           AsciiLower(element) != AsciiLower(wanted);
}

bool SameElementName(const char *element, const QString &name)
{
    if (FirstLettersDiffer(CodeUnit(element[0]), CodeUnit(name.utf16()[0])))
        return false;
    const int equal = AsciiNamesEqualIgnoringCase(element, name.utf16(), name.size());
    return equal < 0 ? QString::fromUtf8(element).compare(name, Qt::CaseInsensitive) == 0 : equal == 1;
}

bool SameElementName(const char *element, const QByteArray &name)
{
    if (FirstLettersDiffer(CodeUnit(element[0]), CodeUnit(name.constData()[0])))
        return false;
    const int equal = AsciiNamesEqualIgnoringCase(element, name.constData(), name.size());
    return equal < 0 ? QString::fromUtf8(element).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0
                     : equal == 1;
}

// Names written by this program match exactly; the comparison ignoring case is for other writers.
bool ExactElementName(const char *element, const QByteArray &name)
{
    return SameNameBytes(element, name.constData());
}

} // namespace

pugi::xml_node NodeByName(const pugi::xml_node &parent, const QString &name)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && SameElementName(child.name(), name))
            return child;
    return {};
}

pugi::xml_node NodeByName(const pugi::xml_node &parent, const QByteArray &name)
{
    // A null node's type ends the walk: one question to each child where two were asked.
    for (pugi::xml_node child = parent.first_child();; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_null)
            return child;
        if (type != pugi::node_element)
            continue;
        const char *childName = child.name();
        if (ExactElementName(childName, name) || SameElementName(childName, name))
            return child;
    }
}

uint64_t NodesByNames(const pugi::xml_node &parent, std::span<const QByteArray> names,
                      std::span<pugi::xml_node> found)
{
    return NodesByNamesFrom(parent.first_child(), names, found);
}

uint64_t NodesByNamesFrom(const pugi::xml_node &first, std::span<const QByteArray> names,
                          std::span<pugi::xml_node> found)
{
    Q_ASSERT(names.size() <= 64 && found.size() == names.size());
    // Which names are found is kept in a mask: every question to a node is a call into the parser.
    uint64_t taken = 0;
    for (pugi::xml_node child = first;; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_null)
            return taken;
        if (type != pugi::node_element)
            continue;
        const char *name = child.name();
        // The names differ in more than letter case, so an exact match is the only match.
        size_t match = 0;
        while (match < names.size() && !ExactElementName(name, names[match]))
            ++match;
        if (match == names.size()) {
            const char16_t firstLetter = CodeUnit(name[0]);
            match = 0;
            while (match < names.size() &&
                   ((taken & (uint64_t(1) << match)) != 0 ||
                    FirstLettersDiffer(firstLetter, CodeUnit(names[match].constData()[0])) ||
                    !SameElementName(name, names[match])))
                ++match;
        }
        if (match < names.size() && (taken & (uint64_t(1) << match)) == 0) {
            taken |= uint64_t(1) << match;
            found[match] = child;
        }
    }
}

bool NodeNameIs(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

QString NodeName(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.name());
}

namespace {

bool IsTextType(pugi::xml_node_type type)
{
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

bool IsTextNode(const pugi::xml_node &node)
{
    return IsTextType(node.type());
}

// The element's text when it is in one piece, as every writer leaves it, without a copy; null when a
// comment or an element splits it, so that no piece is taken for the whole. Read for every value of a
// record, so each node is asked as little as it can be: a null node's type ends the walk. A document
// parsed with its texts embedded holds an element's first piece of text as the element's own value.
const char *TextInOnePiece(const pugi::xml_node &node)
{
    pugi::xml_node child = node.first_child();
    pugi::xml_node_type type = child.type();
    // Only a node without children can be a text itself: values are nearly always asked of elements.
    if (type == pugi::node_null) {
        const pugi::xml_node_type own = node.type();
        return own == pugi::node_element || IsTextType(own) ? node.value() : "";
    }
    const char *text = node.value();
    bool found = *text != '\0';
    for (; type != pugi::node_null; child = child.next_sibling(), type = child.type()) {
        if (IsTextType(type)) {
            if (found)
                return nullptr;
            text = child.value();
            found = true;
        }
    }
    return text;
}

} // namespace

QString ValueAsString(const pugi::xml_node &node)
{
    if (const char *text = TextInOnePiece(node))
        return QString::fromUtf8(text);
    // A save joins the pieces (the comment or empty element between them goes), so they are one text.
    QByteArray text = node.value();
    for (const pugi::xml_node &child : node.children())
        if (IsTextNode(child))
            text += child.value();
    return QString::fromUtf8(text);
}

bool ValueIsPlainText(const pugi::xml_node &node, const QString &text)
{
    const char *bytes = TextInOnePiece(node);
    return bytes && BytesArePlainText(bytes, text);
}

bool BytesArePlainText(const char *bytes, const QString &text)
{
    // Bytes below 128 read as UTF-8 are the characters of the same codes, one each.
    qsizetype i = 0;
    for (; bytes[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 || i >= text.size() || text.at(i).unicode() != byte)
            return false;
    }
    return i == text.size();
}

int32_t ValueAsInteger(const pugi::xml_node &node)
{
    return XMLTextToInteger(ValueAsString(node));
}

bool ValueAsBool(const pugi::xml_node &node)
{
    return XMLTextToBoolean(ValueAsString(node));
}

double ValueAsFloat(const pugi::xml_node &node)
{
    return XMLTextToFloat(ValueAsString(node));
}

float ValueAsSingle(const pugi::xml_node &node)
{
    const char *text = TextInOnePiece(node);
    return text ? TextAsSingle(text) : XMLTextToSingle(ValueAsString(node));
}

float TextAsSingle(const char *text)
{
    // Thousands of readings a record: the writer's plain form skips the text conversions.
    double value = 0;
    // Such a value is finite and within the written range: it rounds as CheckedSingle rounds it,
    // without the extended precision.
    if (PlainDecimalBytes(text, value) && std::fabs(value) <= LargestWrittenSingle)
        return static_cast<float>(std::clamp(value, -static_cast<double>(std::numeric_limits<float>::max()),
                                             static_cast<double>(std::numeric_limits<float>::max())));
    return XMLTextToSingle(QString::fromUtf8(text));
}

TDateTime ValueAsDateTime(const pugi::xml_node &node)
{
    const char *text = TextInOnePiece(node);
    return text ? TextAsDateTime(text) : XMLTextToDateTime(ValueAsString(node));
}

TDateTime TextAsDateTime(const char *text)
{
    TDateTime value = 0;
    if (WrittenDateTimeBytes(text, value))
        return value;
    return XMLTextToDateTime(QString::fromUtf8(text));
}

bool IsXMLCharacter(char32_t c)
{
    return c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

qsizetype FirstNonXMLCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Half of a surrogate pair, alone, is no character at all.
        if (!IsXMLCharacter(c) || QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

QString CharacterCode(char16_t c)
{
    return QStringLiteral("U+%1").arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString WithoutNonXMLCharacters(const QString &text, QStringList &removed)
{
    QString kept = text;
    for (qsizetype at = FirstNonXMLCharacter(kept); at >= 0; at = FirstNonXMLCharacter(kept)) {
        const QString code = CharacterCode(kept.at(at).unicode());
        if (!removed.contains(code))
            removed << code;
        kept.remove(at, 1);
    }
    return kept;
}

QString ElementPath(pugi::xml_node node)
{
    QStringList names;
    for (; node.type() == pugi::node_element; node = node.parent()) {
        int position = 1;
        for (pugi::xml_node before = node.previous_sibling(node.name()); before;
             before = before.previous_sibling(node.name()))
            ++position;
        names.prepend(QString::fromUtf8(node.name()) +
                      (position > 1 ? QStringLiteral("[%1]").arg(position) : QString()));
    }
    return names.join(QLatin1Char('/'));
}

namespace {

// Whether the UTF-8 text may hold a character XML 1.0 does not allow: a control byte other than tab,
// line feed and carriage return, or the lead byte of U+FFFE and U+FFFF. Most texts are ruled out here,
// without being made into a QString.
bool MayHoldNonXMLCharacter(const char *text)
{
    for (const auto *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        if ((*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') || *p == 0xEF)
            return true;
    return false;
}

// Sets the text without the characters XML 1.0 does not allow, adding their codes to removed; false
// when it had none.
template <typename TSetter>
bool SetWithoutNonXMLCharacters(const char *value, QStringList &removed, TSetter set)
{
    if (!MayHoldNonXMLCharacter(value))
        return false;
    const QString text = QString::fromUtf8(value);
    if (FirstNonXMLCharacter(text) < 0)
        return false;
    set(WithoutNonXMLCharacters(text, removed).toUtf8());
    return true;
}

void RemoveNonXMLCharactersBelow(pugi::xml_node node, const QList<pugi::xml_node> &nulsLeftOut,
                                 QList<TNonXMLText> &found)
{
    QStringList removed;
    if (!nulsLeftOut.isEmpty() && nulsLeftOut.contains(node))
        removed << CharacterCode(0);
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute())
        SetWithoutNonXMLCharacters(attribute.value(), removed,
                                   [&](const QByteArray &kept) { attribute.set_value(kept.constData()); });
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            RemoveNonXMLCharactersBelow(child, nulsLeftOut, found);
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            SetWithoutNonXMLCharacters(child.value(), removed,
                                       [&](const QByteArray &kept) { child.set_value(kept.constData()); });
    }
    if (!removed.isEmpty())
        found.append({node, removed});
}

} // namespace

QList<TNonXMLText> RemoveNonXMLCharacters(pugi::xml_node node, const QList<pugi::xml_node> &nulsLeftOut)
{
    QList<TNonXMLText> found;
    RemoveNonXMLCharactersBelow(node, nulsLeftOut, found);
    return found;
}

QString NonXMLCharactersLeftOutMessage(const QString &place, const QStringList &codes)
{
    if (codes.size() == 1)
        return QStringLiteral(
                   "The text of %1 held the character %2, which an XML file cannot hold. It has been "
                   "left out.")
            .arg(place, codes.first());
    return QStringLiteral("The text of %1 held the characters %2, which an XML file cannot hold. They have "
                          "been left out.")
        .arg(place, codes.join(QStringLiteral(", ")));
}

pugi::xml_node NodeNew(pugi::xml_node parent, const char *name)
{
    return parent.append_child(name);
}

pugi::xml_node WriteString(pugi::xml_node parent, const char *name, const QString &value)
{
    // Written, such a character would end the text (a NUL) or make the file unreadable as XML.
    if (const qsizetype at = FirstNonXMLCharacter(value); at >= 0) {
        throw Exception(
            QStringLiteral("The text of %1/%2 holds the character %3, which an XML file cannot "
                           "hold. Nothing has been saved.")
                .arg(ElementPath(parent), QString::fromUtf8(name), CharacterCode(value.at(at).unicode())));
    }
    pugi::xml_node node = NodeNew(parent, name);
    // An empty text would leave an empty text node behind; the element stays empty instead.
    if (!value.isEmpty())
        node.text().set(value.toUtf8().constData());
    return node;
}

pugi::xml_node WriteInteger(pugi::xml_node parent, const char *name, int32_t value)
{
    return WriteString(parent, name, IntegerToXMLText(value));
}

pugi::xml_node WriteBool(pugi::xml_node parent, const char *name, bool value)
{
    return WriteString(parent, name, BooleanToXMLText(value));
}

pugi::xml_node WriteFloat(pugi::xml_node parent, const char *name, double value)
{
    return WriteString(parent, name, FloatToXMLText(value));
}

pugi::xml_node WriteDateTime(pugi::xml_node parent, const char *name, TDateTime value)
{
    return WriteString(parent, name, DateTimeToXMLText(value));
}

namespace {

bool IsEmptyElement(const pugi::xml_node &node)
{
    // A text embedded in its element is its value.
    if (node.first_attribute() || *node.value() != '\0')
        return false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const bool emptyText =
            (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) && *child.value() == '\0';
        if (!emptyText)
            return false;
    }
    return true;
}

} // namespace

void RemoveEmptyElements(pugi::xml_node node)
{
    pugi::xml_node child = node.first_child();
    while (child) {
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            RemoveEmptyElements(child);
            if (IsEmptyElement(child))
                node.remove_child(child);
        }
        child = next;
    }
}

namespace {

class ByteArrayWriter : public pugi::xml_writer
{
public:
    QByteArray Bytes;
    void write(const void *data, size_t size) override
    {
        Bytes.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
};

} // namespace

QByteArray XMLDocumentToBytes(const pugi::xml_document &document, bool readable, qsizetype expectedBytes)
{
    ByteArrayWriter writer;
    writer.Bytes.reserve(expectedBytes);
    writer.Bytes += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (readable)
        writer.Bytes += '\n';
    const unsigned format = (readable ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration;
    document.save(writer, "  ", format, pugi::encoding_utf8);
    return writer.Bytes;
}

QString DeclaredXMLEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return QString();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return QString();
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(bytes.left(end)));
    return match.hasMatch() ? match.captured(1).trimmed().toLower() : QString();
}

bool IsWindows1252EncodingName(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("windows-1252"), QStringLiteral("cp1252"),    QStringLiteral("x-cp1252"),
        QStringLiteral("iso-8859-1"),   QStringLiteral("iso8859-1"), QStringLiteral("iso_8859-1"),
        QStringLiteral("latin1"),       QStringLiteral("latin-1"),   QStringLiteral("l1"),
        QStringLiteral("us-ascii"),     QStringLiteral("ascii"),     QStringLiteral("ansi_x3.4-1968")};
    return names.contains(name);
}

namespace {

// Whether the declaration names a single-byte encoding; a byte-order mark overrides it.
bool DeclaresSingleByteEncoding(const QByteArray &bytes)
{
    return IsWindows1252EncodingName(DeclaredXMLEncoding(bytes));
}

enum class TWideEncoding
{
    None,
    UTF16LE,
    UTF16BE,
    UTF32LE,
    UTF32BE
};

// The encoding of two or four bytes a character that the parser finds in the bytes: by a byte-order mark,
// else by the first "<". The length of the mark goes to markSize.
TWideEncoding WideEncodingOf(const QByteArray &bytes, int &markSize)
{
    markSize = 0;
    if (bytes.size() < 4)
        return TWideEncoding::None;
    const auto byte = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    const std::array<unsigned char, 4> d = {byte(0), byte(1), byte(2), byte(3)};
    const auto starts = [&](std::initializer_list<unsigned char> prefix) {
        return std::equal(prefix.begin(), prefix.end(), d.begin());
    };
    if (starts({0, 0, 0xFE, 0xFF}) || starts({0xFF, 0xFE, 0, 0})) {
        markSize = 4;
        return d[0] == 0 ? TWideEncoding::UTF32BE : TWideEncoding::UTF32LE;
    }
    if (starts({0xFE, 0xFF}) || starts({0xFF, 0xFE})) {
        markSize = 2;
        return d[0] == 0xFE ? TWideEncoding::UTF16BE : TWideEncoding::UTF16LE;
    }
    if (starts({0, 0, 0, '<'}))
        return TWideEncoding::UTF32BE;
    if (starts({'<', 0, 0, 0}))
        return TWideEncoding::UTF32LE;
    if (starts({0, '<'}))
        return TWideEncoding::UTF16BE;
    if (starts({'<', 0}))
        return TWideEncoding::UTF16LE;
    return TWideEncoding::None;
}

// The code in UTF-8; a surrogate alone and a code beyond Unicode are written in the same pattern, so that
// the texts holding them are mended and reported as in a document in UTF-8.
void AppendUTF8(char32_t code, QByteArray &out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((code >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The bytes of a document in UTF-16 or UTF-32, without their byte-order mark, in UTF-8; a last
// incomplete character is left out, as the parser leaves it out.
QByteArray WideAsUTF8(const QByteArray &bytes, TWideEncoding encoding, int markSize)
{
    const bool wide32 = encoding == TWideEncoding::UTF32LE || encoding == TWideEncoding::UTF32BE;
    const bool bigEndian = encoding == TWideEncoding::UTF16BE || encoding == TWideEncoding::UTF32BE;
    const qsizetype unit = wide32 ? 4 : 2;
    const auto codeAt = [&](qsizetype i) {
        char32_t code = 0;
        for (qsizetype k = 0; k < unit; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : unit - 1 - k)]);
            code = (code << 8) | b;
        }
        return code;
    };
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype end = markSize + (bytes.size() - markSize) / unit * unit;
    for (qsizetype i = markSize; i < end; i += unit) {
        char32_t code = codeAt(i);
        if (!wide32 && QChar::isHighSurrogate(code) && i + unit < end &&
            QChar::isLowSurrogate(codeAt(i + unit))) {
            code =
                QChar::surrogateToUcs4(static_cast<char16_t>(code), static_cast<char16_t>(codeAt(i + unit)));
            i += unit;
        }
        AppendUTF8(code, out);
    }
    return out;
}

// The document's bytes in UTF-8 when the parser would convert them: from a single-byte encoding, or from
// UTF-16 or UTF-32, so that the NUL references in them are found as in any other document.
std::optional<QByteArray> ConvertedToUTF8(const QByteArray &bytes)
{
    if (DeclaresSingleByteEncoding(bytes))
        return Windows1252ToString(bytes).toUtf8();
    int markSize = 0;
    if (const TWideEncoding wide = WideEncodingOf(bytes, markSize); wide != TWideEncoding::None)
        return WideAsUTF8(bytes, wide, markSize);
    return std::nullopt;
}

// The length of the valid UTF-8 sequence that starts at i, or 0 when there is none.
qsizetype UTF8SequenceLength(const char *bytes, qsizetype size, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > size)
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

// The text with its valid UTF-8 kept and every other byte read as a Windows-1252 character; empty
// when the whole text is valid UTF-8.
QString MendedText(const QByteArray &bytes)
{
    QString text;
    bool mended = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = UTF8SequenceLength(bytes.constData(), bytes.size(), i);
        if (length == 0) {
            text += Windows1252ToString(bytes.mid(i, 1));
            mended = true;
            ++i;
        } else {
            text += QString::fromUtf8(bytes.mid(i, length));
            i += length;
        }
    }
    return mended ? text : QString();
}

bool IsUTF8(const char *text)
{
    const qsizetype size = static_cast<qsizetype>(std::strlen(text));
    for (qsizetype i = 0; i < size;) {
        const qsizetype length = UTF8SequenceLength(text, size, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void MendTexts(pugi::xml_node node, QList<pugi::xml_node> &mended)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            MendTexts(child, mended);
            continue;
        }
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
            continue;
        if (IsUTF8(child.value()))
            continue;
        const QString text = MendedText(QByteArray(child.value()));
        if (text.isEmpty())
            continue;
        child.set_value(text.toUtf8().constData());
        if (mended.isEmpty() || mended.last() != node)
            mended.append(node);
    }
}

} // namespace

QList<pugi::xml_node> MendTextsNotInUTF8(pugi::xml_document &document)
{
    QList<pugi::xml_node> mended;
    MendTexts(document, mended);
    return mended;
}

namespace {

// Whether no byte is above 127 nor a control byte other than tab, line feed and carriage return (a zero
// byte among them). One pass the compiler can widen: the bytes or'ed together show any byte above 127,
// the control bytes are counted.
bool PlainASCIIBytes(const unsigned char *data, size_t size)
{
    unsigned char all = 0;
    unsigned char controls = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char b = data[i];
        all |= b;
        controls |= static_cast<unsigned char>((b < 0x20) & (b != '\t') & (b != '\n') & (b != '\r'));
    }
    return (all & 0x80) == 0 && controls == 0;
}

} // namespace

bool DocumentBytesPlainASCII(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    // Passes the compiler can widen. A byte read as signed is below 32 when it is above 127 or a control
    // byte: one comparison rules out most blocks of a file, which has no line ends as this program
    // writes it; a block that may hold one is looked at byte by byte.
    constexpr size_t Block = 256;
    size_t at = 0;
    for (; at + Block <= size; at += Block) {
        unsigned char flagged = 0;
        for (size_t i = at; i < at + Block; ++i)
            flagged |= static_cast<unsigned char>(static_cast<signed char>(data[i]) < 0x20);
        if (flagged != 0 && !PlainASCIIBytes(data + at, Block))
            return false;
    }
    if (!PlainASCIIBytes(data + at, size - at))
        return false;
    for (const void *amp = std::memchr(data, '&', size); amp;) {
        const size_t at = static_cast<size_t>(static_cast<const unsigned char *>(amp) - data);
        if (at + 1 < size && data[at + 1] == '#')
            return false;
        amp = std::memchr(data + at + 1, '&', size - at - 1);
    }
    return true;
}

namespace {

// Stops at the first element beyond the limit; pugixml walks without recursion.
class TDepthWalker : public pugi::xml_tree_walker
{
public:
    bool for_each(pugi::xml_node &node) override
    {
        // The depth first: it rules out nearly every node with one question instead of two.
        TooDeep = depth() >= MaxXMLDepth && node.type() == pugi::node_element;
        return !TooDeep;
    }
    bool TooDeep = false;
};

} // namespace

void CheckXMLDepth(const pugi::xml_document &document)
{
    TDepthWalker walker;
    pugi::xml_node root = document;
    root.traverse(walker);
    if (walker.TooDeep)
        throw EXMLTooDeep(
            QStringLiteral("Invalid XML: its elements are nested more than %1 levels deep").arg(MaxXMLDepth));
}

namespace {

// Whether the elements below this one (named name, with depth ancestor elements) may lie too deep. A
// parsed document's names stay where they were in its one parse buffer, in document order: from this
// element's name to the next element's that is not below it (end, null when none is known) lie all its
// descendants' tags, and every level of nesting takes at least a tag's '<' and '>' there. Most elements
// of a record (a timeline's items) are ruled out so without a question to their nodes. The calls go
// no deeper than the limit.
bool MayNestTooDeep(const pugi::xml_node &element, const char *name, int depth, const char *end)
{
    if (depth >= MaxXMLDepth)
        return true;
    const auto from = reinterpret_cast<uintptr_t>(name);
    const auto to = reinterpret_cast<uintptr_t>(end);
    if (end && to > from && (to - from) / 2 < static_cast<uintptr_t>(MaxXMLDepth - depth))
        return false;
    // Each element child is settled once its next element sibling, which ends it, is found.
    pugi::xml_node last;
    const char *lastName = nullptr;
    TNodePrefetch prefetch;
    for (pugi::xml_node child = element.first_child();; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_null)
            break;
        if (type != pugi::node_element)
            continue;
        prefetch.Reached(child);
        const char *childName = child.name();
        if (lastName && MayNestTooDeep(last, lastName, depth + 1, childName))
            return true;
        last = child;
        lastName = childName;
    }
    return lastName && MayNestTooDeep(last, lastName, depth + 1, end);
}

// CheckXMLDepth for a document as the parser left it, which looks at few of its nodes.
void CheckParsedXMLDepth(const pugi::xml_document &document)
{
    bool mayBeTooDeep = false;
    for (const pugi::xml_node &child : document.children())
        mayBeTooDeep = mayBeTooDeep || (child.type() == pugi::node_element &&
                                        MayNestTooDeep(child, child.name(), 0, nullptr));
    // The full walk decides where the bound does not.
    if (mayBeTooDeep)
        CheckXMLDepth(document);
}

void CheckParsed(const pugi::xml_document &document, const pugi::xml_parse_result &result)
{
    if (!result)
        throw EInvalidXML(QStringLiteral("Invalid XML: %1 at offset %2")
                              .arg(QString::fromUtf8(result.description()))
                              .arg(result.offset));
    CheckParsedXMLDepth(document);
}

} // namespace

namespace {

// The code of the character reference that starts at p ("&#" and decimal digits, or "&#x" and hex digits,
// then ";"), wrapped at 32 bits as the parser reads it, and where it ends; false when none starts there.
bool CharacterReferenceAt(const char *p, const char *end, uint32_t &code, const char *&after)
{
    if (end - p < 4 || p[0] != '&' || p[1] != '#')
        return false;
    const bool hex = p[2] == 'x';
    const char *digit = p + (hex ? 3 : 2);
    code = 0;
    const char *q = digit;
    for (; q < end && *q != ';'; ++q) {
        const char c = *q;
        if (c >= '0' && c <= '9')
            code = code * (hex ? 16U : 10U) + static_cast<uint32_t>(c - '0');
        else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f')
            code = code * 16U + static_cast<uint32_t>((c | ' ') - 'a' + 10);
        else
            return false;
    }
    if (q == end || q == digit)
        return false;
    after = q + 1;
    return true;
}

bool NULReferenceAt(const char *p, const char *end, const char *&after)
{
    uint32_t code = 0;
    return CharacterReferenceAt(p, end, code, after) && code == 0;
}

// The first '&' from p on, or end; memchr passes over a record's megabytes many bytes at a time.
const char *NextAmpersand(const char *p, const char *end)
{
    const void *found = std::memchr(p, '&', static_cast<size_t>(end - p));
    return found ? static_cast<const char *>(found) : end;
}

// The code of the character reference at p, as XML reads it: beyond U+10FFFF (however many digits) it
// stays just beyond; false when none starts there.
bool ReferencedCodeAt(const char *p, const char *end, char32_t &code, const char *&after)
{
    uint32_t wrapped = 0;
    if (!CharacterReferenceAt(p, end, wrapped, after))
        return false;
    const bool hex = p[2] == 'x';
    code = 0;
    for (const char *q = p + (hex ? 3 : 2); q < after - 1; ++q) {
        const auto digit = static_cast<char32_t>(*q <= '9' ? *q - '0' : (*q | ' ') - 'a' + 10);
        code = std::min<char32_t>(code * (hex ? 16U : 10U) + digit, 0x110000);
    }
    return true;
}

bool HoldsNULReference(const QByteArray &bytes)
{
    const char *end = bytes.constData() + bytes.size();
    const char *after = nullptr;
    for (const char *p = NextAmpersand(bytes.constData(), end); p != end; p = NextAmpersand(p + 1, end))
        if (NULReferenceAt(p, end, after))
            return true;
    return false;
}

// Where the terminator after p ends (or the end).
const char *Through(const char *p, const char *end, const char *terminator)
{
    const size_t size = std::strlen(terminator);
    const char *found = std::search(p, end, terminator, terminator + size);
    return found == end ? end : found + size;
}

// Copies from p up to and with the terminator (or to the end) and answers where the copy stopped.
const char *CopyThrough(const char *p, const char *end, const char *terminator, QByteArray &out)
{
    const char *stop = Through(p, end, terminator);
    out.append(p, stop - p);
    return stop;
}

// Where a declaration such as <!DOCTYPE ...> ends, whose internal subset may hold ">" within brackets.
const char *DeclarationEnd(const char *p, const char *end)
{
    int depth = 0;
    const char *q = p;
    for (; q < end; ++q) {
        if (*q == '[')
            ++depth;
        else if (*q == ']')
            --depth;
        else if (*q == '>' && depth <= 0)
            break;
    }
    return q == end ? end : q + 1;
}

const char *CopyDeclaration(const char *p, const char *end, QByteArray &out)
{
    const char *stop = DeclarationEnd(p, end);
    out.append(p, stop - p);
    return stop;
}

// A start or end tag, its attributes' values with their NUL references marked.
const char *CopyTag(const char *p, const char *end, const QByteArray &mark, QByteArray &out)
{
    char quote = 0;
    const char *after = nullptr;
    for (; p < end; ++p) {
        if (quote && *p == '&' && NULReferenceAt(p, end, after)) {
            out += mark;
            p = after - 1;
            continue;
        }
        out += *p;
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            return p + 1;
        }
    }
    return end;
}

bool StartsWith(const char *p, const char *end, const char *text)
{
    const size_t size = std::strlen(text);
    return size_t(end - p) >= size && std::memcmp(p, text, size) == 0;
}

// The bytes with every NUL reference in a text or an attribute's value replaced by the mark; comments,
// character data sections and declarations, where a reference is no reference, are copied as they are.
QByteArray WithNULReferencesMarked(const QByteArray &bytes, const QByteArray &mark)
{
    QByteArray out;
    out.reserve(bytes.size() + 16);
    const char *end = bytes.constData() + bytes.size();
    const char *after = nullptr;
    for (const char *p = bytes.constData(); p < end;) {
        if (*p == '<') {
            if (StartsWith(p, end, "<!--"))
                p = CopyThrough(p, end, "-->", out);
            else if (StartsWith(p, end, "<![CDATA["))
                p = CopyThrough(p, end, "]]>", out);
            else if (StartsWith(p, end, "<?"))
                p = CopyThrough(p, end, "?>", out);
            else if (StartsWith(p, end, "<!"))
                p = CopyDeclaration(p, end, out);
            else
                p = CopyTag(p, end, mark, out);
        } else if (*p == '&' && NULReferenceAt(p, end, after)) {
            out += mark;
            p = after;
        } else {
            out += *p++;
        }
    }
    return out;
}

void LeaveOutMarksBelow(pugi::xml_node node, const QByteArray &mark, QList<pugi::xml_node> &found)
{
    bool held = false;
    const auto leaveOut = [&](const char *value, const auto &set) {
        if (!std::strstr(value, mark.constData()))
            return;
        held = true;
        set(QByteArray(value).replace(mark, QByteArray()).constData());
    };
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute())
        leaveOut(attribute.value(), [&](const char *kept) { attribute.set_value(kept); });
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            LeaveOutMarksBelow(child, mark, found);
        else if (child.type() == pugi::node_pcdata)
            leaveOut(child.value(), [&](const char *kept) { child.set_value(kept); });
    }
    if (held)
        found.append(node);
}

} // namespace

QByteArray MarkNULReferences(QByteArray &bytes)
{
    if (!HoldsNULReference(bytes))
        return QByteArray();
    // Overlong forms of NUL, never valid UTF-8 and never made by the parser: the first the bytes do not
    // hold already cannot be mistaken for any of their own texts.
    QByteArray mark("\xC0\x80");
    while (bytes.contains(mark))
        mark += '\x80';
    bytes = WithNULReferencesMarked(bytes, mark);
    return mark;
}

QByteArray FirstNonCharacterReference(const QByteArray &bytes)
{
    const char *end = bytes.constData() + bytes.size();
    // Most messages and records hold no reference at all: their megabytes are passed over at once, '&' by '&'.
    const char *first = NextAmpersand(bytes.constData(), end);
    while (first != end && (first + 1 == end || first[1] != '#'))
        first = NextAmpersand(first + 1, end);
    if (first == end)
        return QByteArray();
    const char *after = nullptr;
    char32_t code = 0;
    char quote = 0;
    bool inTag = false;
    for (const char *p = bytes.constData(); p < end;) {
        if (!inTag && *p == '<') {
            if (StartsWith(p, end, "<!--"))
                p = Through(p, end, "-->");
            else if (StartsWith(p, end, "<![CDATA["))
                p = Through(p, end, "]]>");
            else if (StartsWith(p, end, "<?"))
                p = Through(p, end, "?>");
            else if (StartsWith(p, end, "<!"))
                p = DeclarationEnd(p, end);
            else
                inTag = true;
            if (inTag)
                ++p;
            continue;
        }
        if (*p == '&' && (!inTag || quote) && ReferencedCodeAt(p, end, code, after)) {
            if (!IsXMLCharacter(code))
                return QByteArray(p, after - p);
            p = after;
            continue;
        }
        if (inTag && quote && *p == quote)
            quote = 0;
        else if (inTag && !quote && (*p == '"' || *p == '\''))
            quote = *p;
        else if (inTag && !quote && *p == '>')
            inTag = false;
        ++p;
    }
    return QByteArray();
}

QList<pugi::xml_node> LeaveOutNULMarks(pugi::xml_node node, const QByteArray &mark)
{
    QList<pugi::xml_node> found;
    if (!mark.isEmpty())
        LeaveOutMarksBelow(node, mark, found);
    return found;
}

QList<pugi::xml_node> XMLDocumentFromBytes(pugi::xml_document &document, const QByteArray &bytes)
{
    std::optional<QByteArray> converted = ConvertedToUTF8(bytes);
    QByteArray text = converted ? std::move(*converted) : bytes;
    const QByteArray mark = MarkNULReferences(text);
    CheckParsed(document,
                document.load_buffer(text.constData(), static_cast<size_t>(text.size()), XMLParseOptions,
                                     converted ? pugi::encoding_utf8 : pugi::encoding_auto));
    return LeaveOutNULMarks(document, mark);
}

QList<pugi::xml_node> XMLDocumentInBytes(pugi::xml_document &document, QByteArray &bytes, bool plainASCII)
{
    std::optional<QByteArray> converted = ConvertedToUTF8(bytes);
    if (converted)
        bytes = std::move(*converted);
    // Plain bytes hold no character reference at all: the megabytes of a record are not searched again.
    const QByteArray mark = plainASCII ? QByteArray() : MarkNULReferences(bytes);
    CheckParsed(document,
                document.load_buffer_inplace(bytes.data(), static_cast<size_t>(bytes.size()),
                                             plainASCII ? XMLPlainParseOptions : XMLParseOptions,
                                             converted ? pugi::encoding_utf8 : pugi::encoding_auto));
    return LeaveOutNULMarks(document, mark);
}

QByteArray TextAsXMLBytes(const QString &text)
{
    QByteArray bytes;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(c))
            continue;
        bytes += QStringView(text).mid(from, i - from).toUtf8();
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
        from = i + 1;
    }
    return from == 0 ? text.toUtf8() : bytes + QStringView(text).mid(from).toUtf8();
}
