/*
 * Writes and reads messages in a binary form with little-endian numbers, where texts, byte strings
 * and lists are led by a 32-bit length or count. A message is a four-byte mark, a version, a kind,
 * the client identity, the service and operation names, a fault's class and message, then the
 * named values. The writer appends to the caller's byte array and the reader moves one position
 * through its input, so both must take the fields in the same order. Damaged input raises
 * EROReadError with that position, a value that cannot be written EROException.
 */
#include "protocol/romessage.h"

#include "protocol/roexceptions.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

const QByteArray Magic = QByteArrayLiteral("TVBM");
// The reader accepts exactly this number, so raising it makes every message written before
// unreadable here.
constexpr uint8_t FormatVersion = 1;
constexpr uint8_t KindRequest = 1;
constexpr uint8_t KindAnswer = 2;
constexpr uint8_t KindFault = 3;
constexpr qsizetype ClientIDSize = 16;
// Deeper nesting than any message of the library has is refused rather than followed.
constexpr int MaxDepth = 32;

class TBinWriter
{
public:
    explicit TBinWriter(QByteArray &output) : FOutput(output) {}

    void U8(uint8_t value) { FOutput.append(static_cast<char>(value)); }
    void U32(uint32_t value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        FOutput.append(bytes, 4);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        char bytes[8];
        qToLittleEndian(bits, bytes);
        FOutput.append(bytes, 8);
    }
    void Count(qsizetype count)
    {
        if (count > UINT32_MAX)
            throw EROException(QStringLiteral("A value is too large for a binary message"));
        U32(static_cast<uint32_t>(count));
    }
    void Bytes(const QByteArray &bytes)
    {
        Count(bytes.size());
        // The length goes first: the text "Ab" becomes 02 00 00 00 41 62.
        FOutput.append(bytes);
    }
    void String(const QString &text) { Bytes(text.toUtf8()); }

    // A named value, used for parameters and structure fields. An Integer 5 named "Id" takes 11
    // bytes: six for the name, one for the type and four for the number.
    void Value(const TROValue &value)
    {
        String(value.Name());
        Payload(value);
    }

    void Payload(const TROValue &value)
    {
        // The enumerator's number is itself the wire format, so renumbering TROValueType would
        // change the meaning of stored or sent messages.
        U8(static_cast<uint8_t>(value.Type()));
        switch (value.Type()) {
        case TROValueType::Nil:
            return;
        case TROValueType::Integer:
            return I32(value.AsInteger());
        case TROValueType::Boolean:
            return U8(value.AsBoolean() ? 1 : 0);
        case TROValueType::AnsiString:
            return String(value.AsAnsiString());
        case TROValueType::Binary:
            return Bytes(value.AsBinary());
        case TROValueType::DateTime:
            return F64(value.AsDateTime());
        case TROValueType::Struct:
            return Struct(value);
        // Elements go out without their names, and the reader gives them an empty one. A name set
        // on an element is therefore lost on the way.
        case TROValueType::Array:
            String(value.TypeName());
            Count(value.Items().size());
            for (const TROValue &element : value.Items())
                Payload(element);
            return;
        // Leaves the switch for the throw below. The type byte is already in the output by then,
        // so the bytes are of no use once this has thrown.
        case TROValueType::Untyped:
            break;
        }
        throw EROException(
            QStringLiteral("\"%1\" has no type and cannot be written in a binary message").arg(value.Name()));
    }

    // A structure's fields travel in alphabetical order of their names, whatever order they were given in.
    void Struct(const TROValue &value)
    {
        String(value.TypeName());
        std::vector<const TROValue *> fields;
        for (const TROValue &field : value.Items())
            fields.push_back(&field);
        // Sorting pointers leaves the value in its given order. The sort is stable, so names that
        // differ only in case, such as "ID" and "Id", keep their relative order.
        std::stable_sort(fields.begin(), fields.end(), [](const TROValue *a, const TROValue *b) {
            return QString::compare(a->Name(), b->Name(), Qt::CaseInsensitive) < 0;
        });
        Count(fields.size());
        for (const TROValue *field : fields)
            Value(*field);
    }

private:
    QByteArray &FOutput;
};

class TBinReader
{
public:
    explicit TBinReader(const QByteArray &input) : FInput(input) {}

    // The position is where reading stopped: the start of an item that did not fit, but the byte
    // after an item that was read and then refused.
    [[noreturn]] void Fail(const QString &reason) const
    {
        throw EROReadError(
            QStringLiteral("The binary message is damaged at byte %1: %2").arg(FPosition).arg(reason));
    }

    bool AtEnd() const { return FPosition == FInput.size(); }

    const char *Take(qsizetype size)
    {
        // Compared with the bytes left rather than by adding to the position, so a huge size
        // cannot overflow the sum. The position has not moved when this fails.
        if (size > FInput.size() - FPosition)
            Fail(QStringLiteral("it ends early"));
        const char *data = FInput.constData() + FPosition;
        FPosition += size;
        return data;
    }
    uint8_t U8() { return static_cast<uint8_t>(*Take(1)); }
    uint32_t U32() { return qFromLittleEndian<uint32_t>(Take(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    double F64()
    {
        const uint64_t bits = qFromLittleEndian<uint64_t>(Take(8));
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A count of items that each take at least one byte: more than the bytes left is damage, found
    // before anything is made for them.
    qsizetype Count()
    {
        const uint32_t count = U32();
        if (count > FInput.size() - FPosition)
            Fail(QStringLiteral("a count of %1 exceeds the bytes that are left").arg(count));
        return count;
    }
    QByteArray Bytes()
    {
        const qsizetype size = Count();
        // Copies the bytes out, so the result does not depend on the input staying alive.
        return QByteArray(Take(size), size);
    }
    QString String()
    {
        const QByteArray bytes = Bytes();
        // Stateless makes a sequence cut off at the end of the text an error, instead of being
        // held back for a next call that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Storing the result as a QString runs the conversion here. With auto it would still be
        // pending when hasError is asked.
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            Fail(QStringLiteral("a text is not UTF-8"));
        // A NUL ends a text wherever it is written as XML or handed to a database as text: such a text
        // would be kept or answered cut short.
        if (bytes.contains('\0'))
            Fail(QStringLiteral("a text holds a NUL character"));
        return text;
    }

    TROValue Value(int depth)
    {
        const QString name = String();
        return Payload(name, depth);
    }

    TROValue Payload(const QString &name, int depth)
    {
        // Decode starts its parameters at depth 1, so 32 levels are read and a value at level 33
        // is refused before recursion can exhaust the stack.
        if (depth > MaxDepth)
            Fail(QStringLiteral("its values are nested too deeply"));
        // One counter runs through the whole message, across all nesting. The check in Count is
        // not enough alone, as a Nil array element takes a single byte.
        if (++FValues > ROMaxMessageValues)
            Fail(ROTooManyValues());
        const uint8_t type = U8();
        switch (static_cast<TROValueType>(type)) {
        case TROValueType::Nil:
            return TROValue::Nil(name);
        case TROValueType::Integer:
            return TROValue::Integer(name, I32());
        case TROValueType::Boolean:
            return TROValue::Boolean(name, BooleanByte());
        case TROValueType::AnsiString:
            return TROValue::AnsiString(name, String());
        case TROValueType::Binary:
            return TROValue::Binary(name, Bytes());
        case TROValueType::DateTime:
            return DateTime(name);
        case TROValueType::Struct: {
            TROValue value = TROValue::Struct(name, String());
            // Count is read once, when the loop starts, after the type name and before the first
            // field, as Struct in the writer lays them out.
            for (qsizetype i = Count(); i > 0; --i)
                value.Add(Value(depth + 1));
            return value;
        }
        case TROValueType::Array: {
            TROValue value = TROValue::Array(name, String());
            for (qsizetype i = Count(); i > 0; --i)
                value.Add(Payload(QString(), depth + 1));
            return value;
        }
        case TROValueType::Untyped:
            // An Untyped byte and a byte that matches no case both end at the Fail below.
            break;
        }
        Fail(QStringLiteral("%1 is not a type").arg(type));
    }

private:
    bool BooleanByte()
    {
        const uint8_t byte = U8();
        if (byte > 1)
            Fail(QStringLiteral("%1 is not a Boolean").arg(byte));
        return byte == 1;
    }
    TROValue DateTime(const QString &name)
    {
        const double value = F64();
        // The conversion error becomes a read error, so callers see one exception type for damaged
        // input.
        try {
            return TROValue::DateTime(name, value);
        } catch (const EConvertError &e) {
            Fail(e.Message());
        }
    }

    // A reference, not a copy: the array passed in must outlive the reader.
    const QByteArray &FInput;
    qsizetype FPosition = 0;
    qsizetype FValues = 0;
};

uint8_t KindByte(TROMessageKind kind)
{
    switch (kind) {
    case TROMessageKind::mkRequest:
        return KindRequest;
    case TROMessageKind::mkAnswer:
        return KindAnswer;
    case TROMessageKind::mkFault:
        break;
    }
    return KindFault;
}

} // namespace

QByteArray TROBinMessage::Encode(const TROMessageContent &content) const
{
    QByteArray bytes;
    TBinWriter writer(bytes);
    bytes.append(Magic);
    writer.U8(FormatVersion);
    writer.U8(KindByte(content.Kind));
    // Sixteen raw bytes without a length, which is why the reader takes ClientIDSize directly.
    bytes.append(content.ClientID.toRfc4122());
    writer.String(content.Service);
    writer.String(content.Operation);
    if (content.Kind == TROMessageKind::mkFault) {
        writer.String(content.FaultClass);
        writer.String(content.FaultMessage);
        // A fault's values follow only when it has any: a fault without is written as it always was.
        if (content.Parameters.Items().empty())
            return bytes;
    }
    // Parameters are written in their given order, unlike a structure's fields. The name and type
    // name of the enclosing value are not written; Decode makes the name anew.
    writer.Count(content.Parameters.Items().size());
    for (const TROValue &parameter : content.Parameters.Items())
        writer.Value(parameter);
    return bytes;
}

namespace {

// The message up to its values: kind, client identity, service and operation.
TROMessageContent ReadHeader(TBinReader &reader, TROMessageKind expected)
{
    if (QByteArray(reader.Take(Magic.size()), Magic.size()) != Magic)
        reader.Fail(QStringLiteral("it is not a binary message of this library"));
    if (const uint8_t version = reader.U8(); version != FormatVersion)
        reader.Fail(QStringLiteral("version %1 is not known").arg(version));
    const uint8_t kind = reader.U8();
    const bool request = expected == TROMessageKind::mkRequest;
    // Whoever expects an answer must also accept a fault, and learns which one came from the Kind
    // of the content.
    if (request ? kind != KindRequest : kind != KindAnswer && kind != KindFault)
        reader.Fail(request ? QStringLiteral("it is not a request") : QStringLiteral("it is not an answer"));

    TROMessageContent content;
    content.Kind = kind == KindRequest
                       ? TROMessageKind::mkRequest
                       : (kind == KindAnswer ? TROMessageKind::mkAnswer : TROMessageKind::mkFault);
    content.ClientID = QUuid::fromRfc4122(QByteArrayView(reader.Take(ClientIDSize), ClientIDSize));
    content.Service = reader.String();
    content.Operation = reader.String();
    return content;
}

} // namespace

TROMessageContent TROBinMessage::Decode(const QByteArray &bytes, TROMessageKind expected) const
{
    TBinReader reader(bytes);
    TROMessageContent content = ReadHeader(reader, expected);
    const bool fault = content.Kind == TROMessageKind::mkFault;
    if (fault) {
        content.FaultClass = reader.String();
        content.FaultMessage = reader.String();
    }
    // A request or answer has a count even when it is zero, whereas a fault may end right after
    // its message. Its Parameters then stay as constructed.
    if (!fault || !reader.AtEnd()) {
        content.Parameters =
            TROValue::Struct(fault ? QStringLiteral("detail") : content.Operation, QString());
        for (qsizetype i = reader.Count(); i > 0; --i) {
            const QString name = reader.String();
            // The name is checked against the parameters read so far, before its payload is
            // parsed.
            if (!fault)
                CheckParameter(content, name);
            content.Parameters.Add(reader.Payload(name, 1));
        }
    }
    if (!reader.AtEnd())
        reader.Fail(QStringLiteral("bytes follow the end of the message"));
    return content;
}

TROMessageContent TROBinMessage::DecodeRequestHeader(const QByteArray &bytes) const
{
    // The header comes first; only a service or operation name longer than the limit reaches beyond it.
    const QByteArray head =
        QByteArray::fromRawData(bytes.constData(), std::min(bytes.size(), ROMaxHeaderBytes));
    // The head shares the caller's bytes without copying them. That holds up because the header's
    // texts and identity are copied out before this returns.
    TBinReader reader(head);
    // Nothing after the operation name is looked at, so damage in the values comes to light only
    // in Decode.
    return ReadHeader(reader, TROMessageKind::mkRequest);
}
