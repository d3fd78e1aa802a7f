#include "protocol/romessage.h"

#include "protocol/roexceptions.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const QString AnswerSuffix = QStringLiteral("Response");
// Deeper nesting than any message of the library has is refused rather than followed.
constexpr int MaxElementDepth = 32;

// The XML of a message as pugixml wrote it, indented by two spaces, an empty element as an opening and
// a closing tag, written directly: a search's answer of hundreds of records costs no document of nodes.
// A name is written as it is up to any NUL in it (":anonymous" when that leaves it empty), a text up to
// its NUL with "&", "<", ">" and the control characters but tab and line feed as references. XML
// normalises a raw carriage return to a line feed when it reads: texts keep theirs by writing it as a
// character reference. Nothing but text content can hold one, since the layout uses line feeds.
class TSOAPWriter
{
public:
    explicit TSOAPWriter(QByteArray &output) : FOutput(output) {}

    void Declaration()
    {
        FOutput.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        FState = TState::Markup;
    }
    // Opens the element; its text (when not empty) and child elements follow, then Close.
    void Open(const QByteArray &name, const char *attributes = "")
    {
        Indent();
        FOutput.append('<');
        Name(name);
        FOutput.append(attributes);
        FOutput.append('>');
        FNames.push_back(name);
        FEmpty.push_back(true);
        FState = TState::Markup;
    }
    void Text(QByteArrayView utf8, bool escaped = true)
    {
        FEmpty.back() = false;
        const qsizetype nul = utf8.indexOf('\0');
        if (nul >= 0)
            utf8 = utf8.first(nul);
        if (escaped)
            Escaped(utf8);
        else
            FOutput.append(utf8);
        FState = TState::Text;
    }
    // The bytes as base64 without line breaks, made in place: a record's text is not copied once more.
    void Base64(QByteArrayView bytes)
    {
        static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        FEmpty.back() = false;
        const qsizetype start = FOutput.size();
        FOutput.resize(start + (bytes.size() + 2) / 3 * 4);
        char *out = FOutput.data() + start;
        const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
        qsizetype left = bytes.size();
        for (; left >= 3; left -= 3, in += 3) {
            const unsigned triple = in[0] << 16 | in[1] << 8 | in[2];
            *out++ = Alphabet[triple >> 18];
            *out++ = Alphabet[triple >> 12 & 63];
            *out++ = Alphabet[triple >> 6 & 63];
            *out++ = Alphabet[triple & 63];
        }
        if (left > 0) {
            const unsigned triple = in[0] << 16 | (left > 1 ? in[1] << 8 : 0);
            *out++ = Alphabet[triple >> 18];
            *out++ = Alphabet[triple >> 12 & 63];
            *out++ = left > 1 ? Alphabet[triple >> 6 & 63] : '=';
            *out++ = '=';
        }
        FState = TState::Text;
    }
    void Close()
    {
        const QByteArray name = FNames.back();
        FNames.pop_back();
        const bool empty = FEmpty.back();
        FEmpty.pop_back();
        if (!FEmpty.empty())
            FEmpty.back() = false;
        if (!empty)
            Indent();
        FOutput.append("</");
        Name(name);
        FOutput.append('>');
        FState = TState::Markup;
    }
    void TextElement(const QByteArray &name, const QString &text, const char *attributes = "")
    {
        Open(name, attributes);
        if (!text.isEmpty())
            Text(text.toUtf8());
        Close();
    }
    void End() { FOutput.append('\n'); }

private:
    // What was written last: pugixml breaks the line and indents before markup that follows markup,
    // and neither after text.
    enum class TState
    {
        Start,
        Markup,
        Text
    };

    void Indent()
    {
        if (FState == TState::Text)
            return;
        if (FState == TState::Markup)
            FOutput.append('\n');
        for (size_t depth = 0; depth < FNames.size(); ++depth)
            FOutput.append("  ");
    }
    void Name(QByteArrayView name)
    {
        const qsizetype nul = name.indexOf('\0');
        if (nul >= 0)
            name = name.first(nul);
        Escaped(name.isEmpty() ? QByteArrayView(":anonymous") : name, false);
    }
    // Only a carriage return is a reference in a name; a text's special characters are too.
    void Escaped(QByteArrayView bytes, bool text = true)
    {
        qsizetype run = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const bool special =
                c == '\r' ||
                (text && (c == '&' || c == '<' || c == '>' || (c < 32 && c != '\t' && c != '\n')));
            if (!special)
                continue;
            FOutput.append(bytes.sliced(run, i - run));
            run = i + 1;
            if (c == '&')
                FOutput.append("&amp;");
            else if (c == '<')
                FOutput.append("&lt;");
            else if (c == '>')
                FOutput.append("&gt;");
            else
                FOutput.append("&#")
                    .append(static_cast<char>('0' + c / 10))
                    .append(static_cast<char>('0' + c % 10))
                    .append(';');
        }
        FOutput.append(bytes.sliced(run));
    }

    QByteArray &FOutput;
    TState FState = TState::Start;
    std::vector<QByteArray> FNames;
    // Per open element: nothing written inside it yet.
    std::vector<bool> FEmpty;
};

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// The value's text form as UTF-8; a Binary's base64, a number's or a date's digits need no escaping.
void WriteText(TSOAPWriter &writer, const TROValue &value)
{
    switch (value.Type()) {
    case TROValueType::Integer:
        return writer.Text(QByteArray::number(value.AsInteger()), false);
    case TROValueType::Boolean:
        return writer.Text(ROBooleanToText(value.AsBoolean()).toLatin1(), false);
    case TROValueType::Binary: {
        const QByteArray binary = value.AsBinary();
        if (!binary.isEmpty())
            writer.Base64(binary);
        return;
    }
    case TROValueType::DateTime:
        return writer.Text(RODateTimeToText(value.AsDateTime()).toLatin1(), false);
    default: {
        const QString text = value.Text();
        if (!text.isEmpty())
            writer.Text(Utf8(text));
    }
    }
}

// About the bytes that the value takes at the depth, its text in UTF-8 at most three bytes a character.
qsizetype WrittenSize(const TROValue &value, int depth)
{
    qsizetype size = 2 * depth + 6 * value.Name().size() + 24;
    switch (value.Type()) {
    case TROValueType::Binary:
        size += (value.AsBinary().size() + 2) / 3 * 4;
        break;
    case TROValueType::AnsiString:
    case TROValueType::Untyped:
        size += 3 * value.Text().size();
        break;
    default:
        size += 24;
    }
    for (const TROValue &item : value.Items())
        size += WrittenSize(item, depth + 1);
    return size;
}

void WriteValue(TSOAPWriter &writer, const TROValue &value)
{
    if (value.Type() == TROValueType::Nil) {
        writer.Open(Utf8(value.Name()), " xsi:nil=\"true\"");
        return writer.Close();
    }
    writer.Open(Utf8(value.Name()));
    if (value.Type() != TROValueType::Struct && value.Type() != TROValueType::Array)
        WriteText(writer, value);
    for (const TROValue &item : value.Items())
        WriteValue(writer, item);
    writer.Close();
}

QString LocalName(pugi::xml_node node)
{
    const char *name = node.name();
    const char *colon = std::strchr(name, ':');
    return QString::fromUtf8(colon ? colon + 1 : name);
}

pugi::xml_node ChildByLocalName(pugi::xml_node node, const QString &name)
{
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && LocalName(child) == name)
            return child;
    return pugi::xml_node();
}

pugi::xml_node FirstElement(pugi::xml_node node)
{
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            return child;
    return pugi::xml_node();
}

QString ElementText(pugi::xml_node node)
{
    QString text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += QString::fromUtf8(child.value());
    return text;
}

bool IsNil(pugi::xml_node node)
{
    for (pugi::xml_attribute attribute : node.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        if (name == QLatin1String("nil") || name.endsWith(QLatin1String(":nil")))
            return QString::fromUtf8(attribute.value()).trimmed() == QLatin1String("true") ||
                   QString::fromUtf8(attribute.value()).trimmed() == QLatin1String("1");
    }
    return false;
}

[[noreturn]] void Fail(const QString &reason)
{
    throw EROReadError(QStringLiteral("The SOAP message cannot be read: ") + reason);
}

// The element's text with its children yet to add. A text in one piece, a record's base64 above all, is
// kept in UTF-8 as the message holds it, never widened into UTF-16 unless asked for as text; one in
// several pieces (text and CDATA) is read piece by piece.
TROValue ElementValue(pugi::xml_node node, const QString &name)
{
    pugi::xml_node text;
    int pieces = 0;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text = child;
            ++pieces;
        }
    if (pieces > 1)
        return TROValue::Untyped(name, ElementText(node), IsNil(node));
    return TROValue::UntypedUtf8(name, pieces == 1 ? QByteArray(text.value()) : QByteArray(), IsNil(node));
}

// Reads the element into a value, counting it and its children in values.
TROValue ReadElement(pugi::xml_node node, const QString &name, int depth, qsizetype &values)
{
    if (depth > MaxElementDepth)
        Fail(QStringLiteral("its elements are nested too deeply"));
    if (++values > ROMaxMessageValues)
        Fail(ROTooManyValues());
    TROValue value = ElementValue(node, name);
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            value.Add(ReadElement(child, LocalName(child), depth + 1, values));
    return value;
}

// Every element begins with a "<", as do the closing tags, and every attribute holds a "=": a message
// with far more of them than it may hold values is refused before the parser builds a node for each.
bool HasTooMuchMarkup(const QByteArray &bytes)
{
    // Counted eight bytes at a time: the megabytes of a record's base64 pass through here on every save.
    constexpr uint64_t lows = 0x7F7F7F7F7F7F7F7F;
    // The high bit of each byte of the word that is zero, and of no other.
    const auto zeroBytes = [](uint64_t word) { return ~(((word & lows) + lows) | word | lows); };
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype marks = 0;
    qsizetype i = 0;
    for (; size - i >= 8; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        // A 1 in each byte for a '<' and for a '=', added up across the bytes by the multiplication.
        const uint64_t found =
            (zeroBytes(word ^ 0x3C3C3C3C3C3C3C3C) >> 7) + (zeroBytes(word ^ 0x3D3D3D3D3D3D3D3D) >> 7);
        marks += static_cast<qsizetype>(found * 0x0101010101010101 >> 56);
    }
    for (; i < size; ++i)
        marks += (data[i] == '<') + (data[i] == '=');
    return marks > 2 * ROMaxMessageValues + 64;
}

// Messages are UTF-8: the parser reads the bytes as they are, never converting another encoding first, so
// that what is looked for in the bytes is what it reads.
pugi::xml_parse_result Parse(pugi::xml_document &document, const char *bytes, qsizetype size)
{
    return document.load_buffer(bytes, size, pugi::parse_default | pugi::parse_ws_pcdata_single,
                                pugi::encoding_utf8);
}

QString ParseError(const pugi::xml_parse_result &parsed)
{
    return QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset);
}

// The parser makes a NUL reference the end of the value's text and drops the rest, which a value's reader
// could never tell: the marks put in its place (MarkNULReferences) refuse the message.
void RefuseNULReferences(pugi::xml_document &document, const QByteArray &mark)
{
    const QList<pugi::xml_node> holding = LeaveOutNULMarks(document, mark);
    if (!holding.isEmpty())
        Fail(QStringLiteral("the value of \"%1\" holds a NUL character (&#0;), which would cut it short")
                 .arg(LocalName(holding.first())));
}

// The parser makes a reference beyond U+10FFFF bytes that are no UTF-8 and a surrogate's or U+FFFE's a
// replacement character: a value that was not sent.
void RefuseNonCharacterReferences(const QByteArray &bytes)
{
    const QByteArray reference = FirstNonCharacterReference(bytes);
    if (!reference.isEmpty())
        Fail(QStringLiteral("it is not well-formed XML: %1 refers to no character XML allows")
                 .arg(QString::fromLatin1(reference.left(40))));
}

pugi::xml_node Envelope(const pugi::xml_document &document)
{
    const pugi::xml_node envelope = document.document_element();
    if (LocalName(envelope) != QLatin1String("Envelope"))
        Fail(QStringLiteral("it is not a SOAP envelope"));
    return envelope;
}

// The client identity and service of the header; the operation, the first element of the body.
pugi::xml_node ReadHeader(pugi::xml_node envelope, TROMessageContent &content)
{
    const pugi::xml_node header = ChildByLocalName(ChildByLocalName(envelope, QStringLiteral("Header")),
                                                   QStringLiteral("MessageHeader"));
    content.ClientID =
        QUuid::fromString(ElementText(ChildByLocalName(header, QStringLiteral("ClientID"))).trimmed());
    content.Service = ElementText(ChildByLocalName(header, QStringLiteral("Service"))).trimmed();
    const pugi::xml_node operation = FirstElement(ChildByLocalName(envelope, QStringLiteral("Body")));
    if (!operation)
        Fail(QStringLiteral("its body is empty"));
    return operation;
}

void ReadFault(pugi::xml_node fault, TROMessageContent &content)
{
    content.Kind = TROMessageKind::mkFault;
    content.FaultMessage = ElementText(ChildByLocalName(fault, QStringLiteral("faultstring")));
    const pugi::xml_node detail = ChildByLocalName(fault, QStringLiteral("detail"));
    content.FaultClass = ElementText(ChildByLocalName(detail, QStringLiteral("errorclass"))).trimmed();
    // The detail's other elements are the fault's values; a fault without any has none, as it was written.
    TROValue values = TROValue::Struct(QStringLiteral("detail"), QString());
    qsizetype count = 1;
    for (pugi::xml_node child : detail.children()) {
        const QString name = LocalName(child);
        if (child.type() == pugi::node_element && name != QLatin1String("errorclass"))
            values.Add(ReadElement(child, name, 1, count));
    }
    if (!values.Items().empty())
        content.Parameters = std::move(values);
}

} // namespace

QByteArray TROSOAPMessage::SOAPAction(const TROMessageContent &request) const
{
    return "\"urn:telvo-" + Utf8(request.Service) + '#' + Utf8(request.Operation) + '"';
}

QByteArray TROSOAPMessage::Encode(const TROMessageContent &content) const
{
    QByteArray bytes;
    // Grown step by step, a large message would be copied and its memory touched anew at each step.
    bytes.reserve(512 + content.FaultMessage.size() * 3 + WrittenSize(content.Parameters, 2));
    TSOAPWriter writer(bytes);
    writer.Declaration();
    writer.Open("soap:Envelope", " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    writer.Open("soap:Header");
    writer.Open("MessageHeader", " xmlns=\"telvo\"");
    writer.TextElement("ClientID", content.ClientID.toString(QUuid::WithBraces));
    writer.TextElement("Service", content.Service);
    writer.Close();
    writer.Close();

    writer.Open("soap:Body");
    if (content.Kind == TROMessageKind::mkFault) {
        writer.Open("soap:Fault");
        writer.TextElement("faultcode", QStringLiteral("soap:Server"));
        writer.TextElement("faultstring", content.FaultMessage);
        writer.Open("detail");
        writer.TextElement("errorclass", content.FaultClass, " xmlns=\"telvo\"");
        for (const TROValue &value : content.Parameters.Items())
            WriteValue(writer, value);
        writer.Close();
        writer.Close();
    } else {
        const QString name =
            content.Operation + (content.Kind == TROMessageKind::mkAnswer ? AnswerSuffix : QString());
        writer.Open(Utf8(name), " xmlns=\"telvo\"");
        for (const TROValue &parameter : content.Parameters.Items())
            WriteValue(writer, parameter);
        writer.Close();
    }
    writer.Close();
    writer.Close();
    writer.End();
    return bytes;
}

TROMessageContent TROSOAPMessage::Decode(const QByteArray &bytes, TROMessageKind expected) const
{
    if (HasTooMuchMarkup(bytes))
        Fail(ROTooManyValues());
    // Copied only when it holds a NUL reference, which is marked.
    QByteArray marked = bytes;
    const QByteArray nulMark = MarkNULReferences(marked);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = Parse(document, marked.constData(), marked.size());
    if (!parsed)
        Fail(ParseError(parsed));
    RefuseNULReferences(document, nulMark);
    RefuseNonCharacterReferences(bytes);
    TROMessageContent content;
    const pugi::xml_node operation = ReadHeader(Envelope(document), content);
    const QString name = LocalName(operation);
    if (name == QLatin1String("Fault")) {
        if (expected == TROMessageKind::mkRequest)
            Fail(QStringLiteral("it is a fault where a request belongs"));
        ReadFault(operation, content);
        return content;
    }
    content.Operation = name;
    if (expected == TROMessageKind::mkRequest) {
        content.Kind = TROMessageKind::mkRequest;
    } else {
        content.Kind = TROMessageKind::mkAnswer;
        if (!name.endsWith(AnswerSuffix))
            Fail(QStringLiteral("\"%1\" is not an answer").arg(name));
        content.Operation.chop(AnswerSuffix.size());
    }
    content.Parameters = ElementValue(operation, content.Operation);
    qsizetype values = 1;
    for (pugi::xml_node child : operation.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString parameter = LocalName(child);
        if (content.Kind == TROMessageKind::mkRequest)
            CheckParameter(content, parameter);
        content.Parameters.Add(ReadElement(child, parameter, 1, values));
    }
    return content;
}

TROMessageContent TROSOAPMessage::DecodeRequestHeader(const QByteArray &bytes) const
{
    // The parser keeps what it built before the cut: the header is whole once the operation's opening
    // tag is, which the node after it (its first child or next sibling) proves.
    const bool whole = bytes.size() <= ROMaxHeaderBytes;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        Parse(document, bytes.constData(), std::min(bytes.size(), ROMaxHeaderBytes));
    if (whole && !parsed)
        Fail(ParseError(parsed));
    TROMessageContent content;
    pugi::xml_node operation;
    try {
        operation = ReadHeader(Envelope(document), content);
    } catch (const EROReadError &) {
        if (whole)
            throw;
    }
    if (!whole && (!operation || (!operation.first_child() && !operation.next_sibling())))
        Fail(QStringLiteral("its operation does not begin within its first %1 bytes").arg(ROMaxHeaderBytes));
    content.Kind = TROMessageKind::mkRequest;
    content.Operation = LocalName(operation);
    if (content.Operation == QLatin1String("Fault"))
        Fail(QStringLiteral("it is a fault where a request belongs"));
    return content;
}
