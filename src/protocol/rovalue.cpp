#include "protocol/rovalue.h"

#include "foundation/dates.h"
#include "protocol/roexceptions.h"

#include <QRegularExpression>

#include <cmath>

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

TROValue &TROValue::Add(TROValue item)
{
    FItems.push_back(std::move(item));
    return *this;
}

const TROValue *TROValue::Find(const QString &name) const
{
    for (const TROValue &item : FItems)
        if (item.FName == name)
            return &item;
    return nullptr;
}

const TROValue &TROValue::Required(const QString &name) const
{
    const TROValue *item = Find(name);
    if (!item)
        throw EROReadError(QStringLiteral("\"%1\" holds no value \"%2\"").arg(FName, name));
    return *item;
}

const TROValue *TROValue::Optional(const QString &name) const
{
    const TROValue *item = Find(name);
    return item && !item->IsNil() ? item : nullptr;
}

void TROValue::FailRead(const QString &reason) const
{
    throw EROReadError(QStringLiteral("Cannot read \"%1\": %2").arg(FName, reason));
}

bool TROValue::IsUntypedElseCheck(TROValueType type) const
{
    if (FType == TROValueType::Untyped) {
        const bool scalar = type != TROValueType::Struct && type != TROValueType::Array;
        if (scalar && !FItems.empty())
            FailRead(QStringLiteral("it holds elements where %1 belongs").arg(ROValueTypeName(type)));
        return true;
    }
    if (FType != type)
        FailRead(QStringLiteral("it is %1 where %2 belongs")
                     .arg(FType == TROValueType::Nil ? QStringLiteral("nil") : ROValueTypeName(FType),
                          ROValueTypeName(type)));
    return false;
}

namespace {

// Runs a text-form reader, turning its conversion error into a read error that names the value.
template <class Reader> auto ReadText(const TROValue &value, Reader reader)
{
    try {
        return reader(value.Text());
    } catch (const EConvertError &e) {
        throw EROReadError(
            QStringLiteral("Cannot read \"%1\": EConvertError: %2").arg(value.Name(), e.Message()));
    }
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
    IsUntypedElseCheck(TROValueType::AnsiString);
    return FText;
}

QByteArray TROValue::AsBinary() const
{
    return IsUntypedElseCheck(TROValueType::Binary) ? ReadText(*this, ROTextToBinary) : FBinary;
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
        return FText;
    }
}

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

int32_t ROTextToInteger(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    const QString trimmed = text.trimmed();
    bool ok = form.match(trimmed).hasMatch();
    const qlonglong value = ok ? trimmed.toLongLong(&ok) : 0;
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
    if (!std::isfinite(value) || value <= first - 1 || value >= afterLast)
        throw EConvertError(QStringLiteral("%1 is not a date-time").arg(value));
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    return EncodeDateTime(year, month, day, hour, minute, second, msec);
}

QString RODateTimeToText(TDateTime value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(ROWholeMilliseconds(value), year, month, day, hour, minute, second, msec);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                             msec);
}

TDateTime ROTextToDateTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    TDateTime date = 0;
    TDateTime time = 0;
    if (match.hasMatch()) {
        const auto part = [&](int i) { return match.captured(i).toInt(); };
        // A fraction of fewer than three digits is tenths or hundredths.
        const int msec = match.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
        if (TryEncodeDate(part(1), part(2), part(3), date) &&
            TryEncodeTime(part(4), part(5), part(6), msec, time))
            return ComposeDateTime(date, time);
    }
    throw EConvertError(
        QStringLiteral("\"%1\" is not a date-time of the form yyyy-mm-ddThh:nn:ss.zzz").arg(text));
}

QString ROBinaryToText(const QByteArray &value)
{
    return QString::fromLatin1(value.toBase64());
}

QByteArray ROTextToBinary(const QString &text)
{
    // A character beyond Latin-1 becomes "?", which the form below refuses.
    QByteArray compact = text.toLatin1();
    compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    // Qt reads a missing padding and an '=' in the middle leniently: the length and the place of the
    // padding are checked here first.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    bool ok = compact.size() % 4 == 0 && form.match(QString::fromLatin1(compact)).hasMatch();
    QByteArray::FromBase64Result decoded;
    if (ok) {
        decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        ok = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
    }
    if (!ok)
        throw EConvertError(QStringLiteral("the text is not base64"));
    return decoded.decoded;
}
