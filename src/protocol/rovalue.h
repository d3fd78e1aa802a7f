#pragma once
// Named values: what a message of the record server carries, whichever format writes it. A request holds
// its in-parameters, an answer its result and out-parameters, each a value under its name; a structure
// holds its fields and an array its elements the same way.
//
// Values made by the program carry their type. Values read from a SOAP message carry no type (the
// messages are untyped): they hold the element's text and child elements until a reader asks for a
// type, and the text is then read in the protocol's text form.

#include "foundation/sysutils.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

enum class TROValueType : uint8_t
{
    Nil = 0,
    Integer = 1,
    Boolean = 2,
    AnsiString = 3,
    Binary = 4,
    DateTime = 5,
    Struct = 6,
    Array = 7,
    Untyped = 255
};

class TROValue
{
public:
    TROValue() = default;

    static TROValue Nil(const QString &name);
    static TROValue Integer(const QString &name, int32_t value);
    static TROValue Boolean(const QString &name, bool value);
    static TROValue AnsiString(const QString &name, const QString &value);
    static TROValue Binary(const QString &name, const QByteArray &value);
    // Kept to the whole millisecond, as both formats carry it.
    static TROValue DateTime(const QString &name, TDateTime value);
    // A structure or an array of the named type, without fields or elements yet.
    static TROValue Struct(const QString &name, const QString &typeName);
    static TROValue Array(const QString &name, const QString &typeName);
    // A value read from a SOAP element: its text and, through Add, its child elements.
    static TROValue Untyped(const QString &name, const QString &text, bool nil);
    // The same with the text in UTF-8 as the message holds it: a record's base64 is read into bytes
    // straight from it, never widened into a QString.
    static TROValue UntypedUtf8(const QString &name, const QByteArray &text, bool nil);

    const QString &Name() const { return FName; }
    TROValueType Type() const { return FType; }
    // The type of a structure or array; empty for other values and for untyped ones.
    const QString &TypeName() const { return FTypeName; }
    // A nil value, written for an empty place in an array, reads as nothing.
    bool IsNil() const { return FType == TROValueType::Nil; }

    // The fields of a structure, the elements of an array, the parameters of a message, in order.
    const std::vector<TROValue> &Items() const { return FItems; }
    // Appends and returns this value, so that a request can be written in one expression.
    TROValue &Add(TROValue item);

    // The first item of that name; nullptr when there is none. Names are compared exactly.
    const TROValue *Find(const QString &name) const;
    // The item of that name, which must be there; a nil item counts as there.
    const TROValue &Required(const QString &name) const;
    // The item of that name, or nullptr when it is absent or nil: a structure, array or Binary that is
    // nothing.
    const TROValue *Optional(const QString &name) const;

    // Typed reads. A value of another type, or text that is not in the type's text form, raises
    // EROReadError naming the value.
    int32_t AsInteger() const;
    bool AsBoolean() const;
    QString AsAnsiString() const;
    QByteArray AsBinary() const;
    TDateTime AsDateTime() const;
    // Raises unless the value is a structure (or untyped, whose children are the fields).
    void CheckStruct() const;
    void CheckArray() const;

    // The text of an untyped value, or of a typed scalar in its text form (what a SOAP message writes).
    QString Text() const;

    // Texts compare as text, whether kept in UTF-8 or not.
    bool operator==(const TROValue &other) const;

private:
    TROValue(const QString &name, TROValueType type);
    // Checks that the value is of the type or untyped; raises EROReadError otherwise.
    bool IsUntypedElseCheck(TROValueType type) const;
    [[noreturn]] void FailRead(const QString &reason) const;
    // The AnsiString's or untyped value's text, wherever it is kept.
    QString OwnText() const { return FInUtf8 ? QString::fromUtf8(FTextUtf8) : FText; }

    QString FName;
    TROValueType FType = TROValueType::Nil;
    QString FTypeName;
    int32_t FInteger = 0;
    bool FBoolean = false;
    TDateTime FDateTime = 0;
    // The AnsiString's text, an untyped value's text, or nothing for an untyped value's text in UTF-8.
    QString FText;
    QByteArray FTextUtf8;
    bool FInUtf8 = false;
    QByteArray FBinary;
    std::vector<TROValue> FItems;
};

// The name of a value type as the messages and errors call it ("Integer", "AnsiString", ...).
QString ROValueTypeName(TROValueType type);

// The protocol's text forms (the SOAP message's content). The readers are strict and raise
// EConvertError with the text.
QString ROIntegerToText(int32_t value);
int32_t ROTextToInteger(const QString &text);
QString ROBooleanToText(bool value);
// "true" or "false"; "1" and "0" are read too.
bool ROTextToBoolean(const QString &text);
// "yyyy-mm-ddThh:nn:ss.zzz", no zone; the fraction may be left out or shorter when read.
QString RODateTimeToText(TDateTime value);
TDateTime ROTextToDateTime(const QString &text);
// Base64 without line breaks; reading drops XML white space and refuses anything else out of place.
QString ROBinaryToText(const QByteArray &value);
QByteArray ROTextToBinary(const QString &text);
// The same read from the text in UTF-8: a byte beyond ASCII is refused as a character beyond it is.
QByteArray ROUtf8TextToBinary(const QByteArray &text);
// A date-time kept to the whole millisecond; raises EConvertError for one that is not a date.
TDateTime ROWholeMilliseconds(TDateTime value);
