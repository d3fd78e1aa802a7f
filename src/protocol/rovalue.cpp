/*
 * Holds the values of a message as a tree of named nodes and converts the scalar ones to and from
 * their text forms. A node is built either with a type and its own field, or untyped, with text
 * whose type becomes known when a reader such as AsInteger asks for it. The readers share one type
 * check, which tells them whether to return the stored field or to parse the text. The free
 * ROTextTo functions parse strictly and throw EConvertError; the readers turn that into an
 * EROReadError that names the value.
 */
#include "protocol/rovalue.h"

#include "foundation/dates.h"
#include "protocol/roexceptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

TROValue::TROValue(const QString &name, TROValueType type) : FName(name), FType(type) {}

TROValue TROValue::Nil(const QString &name)
{
    return TROValue(name, TROValueType::Nil);
}

TROValue TROValue::Integer(const QString &name, int32_t value)
{
    TROValue v(name, TROValueType::Integer);
    v.FInteger = value;
    return v;
}

TROValue TROValue::Boolean(const QString &name, bool value)
{
    TROValue v(name, TROValueType::Boolean);
    v.FBoolean = value;
    return v;
}

TROValue TROValue::AnsiString(const QString &name, const QString &value)
{
    TROValue v(name, TROValueType::AnsiString);
    v.FText = value;
    return v;
}

TROValue TROValue::Binary(const QString &name, const QByteArray &value)
{
    TROValue v(name, TROValueType::Binary);
    v.FBinary = value;
    return v;
}

TROValue TROValue::DateTime(const QString &name, TDateTime value)
{
    TROValue v(name, TROValueType::DateTime);
    // Normalised on the way in, so a value outside the years 1 to 9999 throws EConvertError here
    // and not when it is written.
    v.FDateTime = ROWholeMilliseconds(value);
    return v;
}

TROValue TROValue::Struct(const QString &name, const QString &typeName)
{
    TROValue v(name, TROValueType::Struct);
    v.FTypeName = typeName;
    return v;
}

TROValue TROValue::Array(const QString &name, const QString &typeName)
{
    TROValue v(name, TROValueType::Array);
    v.FTypeName = typeName;
    return v;
}

TROValue TROValue::Untyped(const QString &name, const QString &text, bool nil)
{
    TROValue v(name, nil ? TROValueType::Nil : TROValueType::Untyped);
    v.FText = nil ? QString() : text;
    return v;
}

// The bytes are kept as they came and FInUtf8 marks them as the text; AsBinary can then decode
// base64 from them without building a QString first.
TROValue TROValue::UntypedUtf8(const QString &name, const QByteArray &text, bool nil)
{
    TROValue v(name, nil ? TROValueType::Nil : TROValueType::Untyped);
    if (!nil) {
        v.FTextUtf8 = text;
        v.FInUtf8 = true;
    }
    return v;
}

bool TROValue::operator==(const TROValue &other) const
{
    // The same text may be held as a QString in one value and as UTF-8 in the other, so FInUtf8
    // itself is not compared: both sides go through OwnText() as soon as one of them is in UTF-8.
    const bool sameText = FInUtf8 || other.FInUtf8 ? OwnText() == other.OwnText() : FText == other.FText;
    return sameText && FName == other.FName && FType == other.FType && FTypeName == other.FTypeName &&
           FInteger == other.FInteger && FBoolean == other.FBoolean && FDateTime == other.FDateTime &&
           FBinary == other.FBinary && FItems == other.FItems;
}

TROValue &TROValue::Add(TROValue item)
{
    FItems.push_back(std::move(item));
    return *this;
}

// The match is case-sensitive, and of several items with the same name the first wins, since Add
// takes duplicates. The pointer leads into FItems, so it must not be kept longer than this value.
const TROValue *TROValue::Find(const QString &name) const
{
    for (const TROValue &item : FItems)
        if (item.FName == name)
            return &item;
    return nullptr;
}

// Only absence is an error here: an item that is present but nil is returned, and it is the reader
// called on it that then fails.
const TROValue &TROValue::Required(const QString &name) const
{
    const TROValue *item = Find(name);
    if (!item)
        throw EROReadError(QStringLiteral("\"%1\" holds no value \"%2\"").arg(FName, name));
    return *item;
}

// An absent item and a nil one look the same to the caller: both give a null pointer.
const TROValue *TROValue::Optional(const QString &name) const
{
    const TROValue *item = Find(name);
    return item && !item->IsNil() ? item : nullptr;
}

void TROValue::FailRead(const QString &reason) const
{
    throw EROReadError(QStringLiteral("Cannot read \"%1\": %2").arg(FName, reason));
}

// True means that the caller has to convert the text, false that the field of the asked type holds
// the value; any mismatch throws. Asking a Boolean value "x" for an Integer, for example, fails
// with: Cannot read "x": it is Boolean where Integer belongs.
bool TROValue::IsUntypedElseCheck(TROValueType type) const
{
    if (FType == TROValueType::Untyped) {
        // An untyped value with items can be a structure or an array but no scalar. One without
        // items passes as either, so an empty structure or array is readable.
        const bool scalar = type != TROValueType::Struct && type != TROValueType::Array;
        if (scalar && !FItems.empty())
            FailRead(QStringLiteral("it holds elements where %1 belongs").arg(ROValueTypeName(type)));
        return true;
    }
    // Nil matches none of the types that the readers ask for, so reading a nil value always ends
    // here; Optional lets a caller step round it.
    if (FType != type)
        FailRead(QStringLiteral("it is %1 where %2 belongs")
                     .arg(FType == TROValueType::Nil ? QStringLiteral("nil") : ROValueTypeName(FType),
                          ROValueTypeName(type)));
    return false;
}

namespace {

// Runs a conversion of the value's text, turning its conversion error into a read error that names the
// value.
template <class Conversion> auto Converted(const TROValue &value, Conversion conversion)
{
    // Only EConvertError is translated; any other exception passes through unchanged.
    try {
        return conversion();
    } catch (const EConvertError &e) {
        throw EROReadError(
            QStringLiteral("Cannot read \"%1\": EConvertError: %2").arg(value.Name(), e.Message()));
    }
}

// Runs a text-form reader on the value's text.
template <class Reader> auto ReadText(const TROValue &value, Reader reader)
{
    return Converted(value, [&] { return reader(value.Text()); });
}

} // namespace

int32_t TROValue::AsInteger() const
{
    return IsUntypedElseCheck(TROValueType::Integer) ? ReadText(*this, ROTextToInteger) : FInteger;
}

bool TROValue::AsBoolean() const
{
    return IsUntypedElseCheck(TROValueType::Boolean) ? ReadText(*this, ROTextToBoolean) : FBoolean;
}

QString TROValue::AsAnsiString() const
{
    // The result is ignored on purpose: typed or untyped, the string is in OwnText(), and the call
    // matters only for the errors it throws.
    IsUntypedElseCheck(TROValueType::AnsiString);
    return OwnText();
}

QByteArray TROValue::AsBinary() const
{
    if (!IsUntypedElseCheck(TROValueType::Binary))
        return FBinary;
    if (FInUtf8)
        return Converted(*this, [this] { return ROUtf8TextToBinary(FTextUtf8); });
    return ReadText(*this, ROTextToBinary);
}

TDateTime TROValue::AsDateTime() const
{
    return IsUntypedElseCheck(TROValueType::DateTime) ? ReadText(*this, ROTextToDateTime) : FDateTime;
}

void TROValue::CheckStruct() const
{
    IsUntypedElseCheck(TROValueType::Struct);
}

void TROValue::CheckArray() const
{
    IsUntypedElseCheck(TROValueType::Array);
}

// Gives the text form without checking the type, so it does not fail on a nil value, a structure
// or an array: these give whatever text they hold themselves.
QString TROValue::Text() const
{
    switch (FType) {
    case TROValueType::Integer:
        return ROIntegerToText(FInteger);
    case TROValueType::Boolean:
        return ROBooleanToText(FBoolean);
    case TROValueType::Binary:
        return ROBinaryToText(FBinary);
    case TROValueType::DateTime:
        return RODateTimeToText(FDateTime);
    default:
        return OwnText();
    }
}

// The names are worded to fit into the read errors, hence "a structure" beside "Integer".
QString ROValueTypeName(TROValueType type)
{
    switch (type) {
    case TROValueType::Nil:
        return QStringLiteral("Nil");
    case TROValueType::Integer:
        return QStringLiteral("Integer");
    case TROValueType::Boolean:
        return QStringLiteral("Boolean");
    case TROValueType::AnsiString:
        return QStringLiteral("AnsiString");
    case TROValueType::Binary:
        return QStringLiteral("Binary");
    case TROValueType::DateTime:
        return QStringLiteral("DateTime");
    case TROValueType::Struct:
        return QStringLiteral("a structure");
    case TROValueType::Array:
        return QStringLiteral("an array");
    case TROValueType::Untyped:
        break;
    }
    return QStringLiteral("untyped text");
}

QString ROIntegerToText(int32_t value)
{
    return QString::number(value);
}

namespace {

// ASCII digits only: QChar::isDigit would also accept the digits of other scripts, for which
// subtracting '0' gives a wrong number.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number of the ASCII digits, which the caller has checked.
int DigitsValue(QStringView digits)
{
    // No overflow check is needed, because the date-time reader passes four digits at most.
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - '0');
    return value;
}

} // namespace

int32_t ROTextToInteger(const QString &text)
{
    // A sign, then one to ten ASCII digits, blanks around them allowed.
    QStringView digits = QStringView(text).trimmed();
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits = digits.sliced(1);
    // The limit of ten digits keeps the sum far inside a qlonglong, so the range can be tested
    // after the loop. Leading zeros count towards it: eleven zeros are refused. A second sign, as
    // in "+-5", fails as a non-digit.
    const bool ok =
        !digits.isEmpty() && digits.size() <= 10 && std::all_of(digits.begin(), digits.end(), IsDigit);
    qlonglong value = 0;
    if (ok)
        for (const QChar c : digits)
            value = value * 10 + (c.unicode() - '0');
    // Negated while still 64 bits wide, so that "-2147483648" passes: its digits alone exceed
    // INT32_MAX.
    value = negative ? -value : value;
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        throw EConvertError(QStringLiteral("\"%1\" is not an Integer").arg(text));
    return static_cast<int32_t>(value);
}

QString ROBooleanToText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool ROTextToBoolean(const QString &text)
{
    // Blanks around the word are allowed, but case counts: "True" is refused.
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("true") || trimmed == QLatin1String("1"))
        return true;
    if (trimmed == QLatin1String("false") || trimmed == QLatin1String("0"))
        return false;
    throw EConvertError(QStringLiteral("\"%1\" is not a Boolean").arg(text));
}

TDateTime ROWholeMilliseconds(TDateTime value)
{
    // The range of the four-digit years that the text form can hold.
    static const TDateTime first = EncodeDate(1, 1, 1);
    static const TDateTime afterLast = EncodeDate(9999, 12, 31) + 1;
    // The lower bound is a day below first because the time of day of a date before day zero
    // counts away from zero: the hours of 1 January of year 1 lie between first and first - 1. The
    // isfinite test comes first since a NaN would pass both comparisons.
    if (!std::isfinite(value) || value <= first - 1 || value >= afterLast)
        throw EConvertError(QStringLiteral("%1 is not a date-time").arg(value));
    int year, month, day, hour, minute, second, msec;
    // Going through the parts and back drops whatever is finer than a millisecond, which the text
    // form could not carry.
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    return EncodeDateTime(year, month, day, hour, minute, second, msec);
}

QString RODateTimeToText(TDateTime value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(ROWholeMilliseconds(value), year, month, day, hour, minute, second, msec);
    // "yyyy-mm-ddThh:nn:ss.zzz": every part is in its range, so each fills its digits exactly.
    char text[] = "0000-00-00T00:00:00.000";
    PutDigits(text, 0, 4, year);
    PutDigits(text, 5, 2, month);
    PutDigits(text, 8, 2, day);
    PutDigits(text, 11, 2, hour);
    PutDigits(text, 14, 2, minute);
    PutDigits(text, 17, 2, second);
    PutDigits(text, 20, 3, msec);
    // The size without the closing NUL, which must not become part of the string.
    return QString::fromLatin1(text, sizeof text - 1);
}

TDateTime ROTextToDateTime(const QString &text)
{
    // "yyyy-mm-ddThh:nn:ss" in ASCII digits, then optionally "." and one to three digits of fraction.
    const QStringView form = QStringView(text).trimmed();
    // Neither lambda checks the length, so the condition below has to test the size before it
    // calls them.
    const auto digitsAt = [&form](qsizetype at, qsizetype count) {
        return std::all_of(form.begin() + at, form.begin() + at + count, IsDigit);
    };
    const auto separatorsAt = [&form] {
        return form[4] == QLatin1Char('-') && form[7] == QLatin1Char('-') && form[10] == QLatin1Char('T') &&
               form[13] == QLatin1Char(':') && form[16] == QLatin1Char(':');
    };
    const qsizetype size = form.size();
    const bool fraction = size > 19;
    // Size 20 is missing on purpose: it would be a point without digits. A time zone suffix such
    // as "Z" is refused as well, by the length or by the digit check.
    if ((size == 19 ||
         (size >= 21 && size <= 23 && form[19] == QLatin1Char('.') && digitsAt(20, size - 20))) &&
        separatorsAt() && digitsAt(0, 4) && digitsAt(5, 2) && digitsAt(8, 2) && digitsAt(11, 2) &&
        digitsAt(14, 2) && digitsAt(17, 2)) {
        const auto part = [&form](qsizetype at, qsizetype count) {
            return DigitsValue(form.sliced(at, count));
        };
        // A fraction of fewer than three digits is tenths or hundredths.
        int msec = fraction ? part(20, size - 20) : 0;
        // For ".5" the loop runs twice, 5 to 50 to 500 milliseconds; for ".25" once, giving 250.
        // Without a fraction it starts at 3 and does nothing.
        for (qsizetype digits = fraction ? size - 20 : 3; digits < 3; ++digits)
            msec *= 10;
        TDateTime date = 0;
        TDateTime time = 0;
        // The digits may still name no real date or time, such as month 13; then control falls
        // through to the same error as for a wrong form.
        if (TryEncodeDate(part(0, 4), part(5, 2), part(8, 2), date) &&
            TryEncodeTime(part(11, 2), part(14, 2), part(17, 2), msec, time))
            return ComposeDateTime(date, time);
    }
    throw EConvertError(
        QStringLiteral("\"%1\" is not a date-time of the form yyyy-mm-ddThh:nn:ss.zzz").arg(text));
}

QString ROBinaryToText(const QByteArray &value)
{
    return QString::fromLatin1(value.toBase64());
}

namespace {

// What a character is worth in base64: 0 to 63, or one of these.
constexpr signed char Base64Other = -1;
// The special codes must stay negative: the decoder finds any of them among four characters with a
// single sign test.
constexpr signed char Base64Space = -2;
constexpr signed char Base64Padding = -3;

// Every byte's worth: a byte beyond ASCII is worth as little as a character beyond it.
constexpr std::array<signed char, 256> Base64Values()
{
    std::array<signed char, 256> values{};
    values.fill(Base64Other);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (signed char i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = i;
    for (const char c : {' ', '\t', '\r', '\n'})
        values[static_cast<unsigned char>(c)] = Base64Space;
    values['='] = Base64Padding;
    return values;
}

template <class Unit> int Base64Value(Unit unit)
{
    static constexpr std::array<signed char, 256> values = Base64Values();
    // Made unsigned first, because a plain char may be signed and a byte beyond ASCII would then
    // index before the table.
    const auto code = static_cast<std::make_unsigned_t<Unit>>(unit);
    if constexpr (sizeof(Unit) == 1)
        return values[code];
    else
        return code < 256 ? values[code] : Base64Other;
}

// XML white space is dropped; anything but the base64 alphabet (a character beyond ASCII among it) is
// refused, and so is an '=' anywhere but in the padding of at most two at the end, and a text whose
// length without white space is not a multiple of four. Read in one pass, as it is checked; whole groups
// of four, by far the most, at once.
template <class Unit> QByteArray Base64Decoded(const Unit *text, qsizetype size)
{
    // Room for the largest result, cut to size at the end: three bytes for each four characters,
    // plus three for a rest. Seven characters reserve 6 bytes and yield 5 at most.
    QByteArray decoded(size / 4 * 3 + 3, Qt::Uninitialized);
    char *out = decoded.data();
    quint32 bits = 0;
    int sextets = 0;
    int padding = 0;
    bool ok = true;
    for (qsizetype i = 0; i < size; ++i) {
        // Whole groups are taken only on a group boundary and before any padding; the size test
        // keeps text[i + 3] inside the text. After white space within a group, the slower path
        // below completes that group, and then this one resumes.
        if (sextets == 0 && padding == 0 && size - i >= 4) {
            const int a = Base64Value(text[i]);
            const int b = Base64Value(text[i + 1]);
            const int c = Base64Value(text[i + 2]);
            const int d = Base64Value(text[i + 3]);
            // The OR is negative as soon as one of the four is, so white space, padding and
            // foreign characters all go to the path below.
            if ((a | b | c | d) >= 0) {
                // "TWFu" is worth 19, 22, 5 and 46, which join to 24 bits and come out as the
                // bytes 77, 97 and 110, "Man".
                const auto group = static_cast<quint32>(a << 18 | b << 12 | c << 6 | d);
                *out++ = static_cast<char>(group >> 16);
                *out++ = static_cast<char>(group >> 8);
                *out++ = static_cast<char>(group);
                // The loop's own increment adds the fourth step.
                i += 3;
                continue;
            }
        }
        const int value = Base64Value(text[i]);
        if (value == Base64Space)
            continue;
        // Padding is counted without stopping, so that white space after it is still skipped and a
        // later base64 character is still refused.
        if (value == Base64Padding) {
            ++padding;
            continue;
        }
        if (value < 0 || padding > 0) {
            ok = false;
            break;
        }
        bits = bits << 6 | static_cast<quint32>(value);
        if (++sextets == 4) {
            *out++ = static_cast<char>(bits >> 16);
            *out++ = static_cast<char>(bits >> 8);
            *out++ = static_cast<char>(bits);
            bits = 0;
            sextets = 0;
        }
    }
    // Together with the limit on padding, the sum rules out a single left-over sextet, so only two
    // or three remain to be written. "TQ==" has 2 + 2 and gives one byte: 19 << 6 | 16 is 1232,
    // and 1232 >> 4 is 77, "M". "TWFu==" has 0 + 2 and is refused.
    if (!ok || padding > 2 || (sextets + padding) % 4 != 0)
        throw EConvertError(QStringLiteral("the text is not base64"));
    // The bits of a last group beyond its bytes are dropped, as Qt drops them.
    if (sextets == 2) {
        *out++ = static_cast<char>(bits >> 4);
    } else if (sextets == 3) {
        *out++ = static_cast<char>(bits >> 10);
        *out++ = static_cast<char>(bits >> 2);
    }
    decoded.truncate(out - decoded.constData());
    return decoded;
}

} // namespace

QByteArray ROTextToBinary(const QString &text)
{
    return Base64Decoded(text.utf16(), text.size());
}

// Reads the bytes directly: the base64 alphabet is ASCII, and any byte of a longer UTF-8 sequence
// is refused just as the character would be in ROTextToBinary.
QByteArray ROUtf8TextToBinary(const QByteArray &text)
{
    return Base64Decoded(text.constData(), text.size());
}
