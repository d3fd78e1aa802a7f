/*
 * Turns a TROMessageContent into a SOAP envelope and back, with a pugixml tree in between. Encode
 * builds the envelope, a MessageHeader with the client identity and service, and a body that holds
 * either a fault or one operation element whose children are the named values. Decode counts the
 * markup before it parses, reads the header, then the fault or the operation, and builds the
 * values recursively under limits on depth and number. DecodeRequestHeader stops at the
 * operation's name and parses at most the first ROMaxHeaderBytes bytes. Reading goes by local
 * names, so the prefixes a sender chose make no difference.
 */
#include "server/romessage.h"

#include "server/roexceptions.h"

#include <pugixml.hpp>

namespace {

const char *const SOAPNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const XSINamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char *const LibraryNamespace = "telvo";
// Encode appends this to the operation of an answer, and Decode demands it and cuts it off again:
// an operation "Login" is answered by an element "LoginResponse".
const QString AnswerSuffix = QStringLiteral("Response");
// Deeper nesting than any message of the library has is refused rather than followed.
constexpr int MaxElementDepth = 32;

// XML normalises a raw carriage return to a line feed when it reads: texts keep theirs by writing it
// as a character reference. Nothing but text content can hold one, since the layout uses line feeds.
class TCarriageReturnEscapingWriter : public pugi::xml_writer
{
public:
    explicit TCarriageReturnEscapingWriter(QByteArray &output) : FOutput(output) {}
    // The serialiser may hand over its output in pieces of any size. Working byte by byte needs no
    // state between calls, and no byte of a multi-byte UTF-8 character equals a carriage return. A
    // text of "a", carriage return, "b" leaves as seven bytes, five of them the reference.
    void write(const void *data, size_t size) override
    {
        const char *bytes = static_cast<const char *>(data);
        for (size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\r')
                FOutput.append("&#13;");
            else
                FOutput.append(bytes[i]);
        }
    }

private:
    // Held by reference: the caller's array must outlive the writer.
    QByteArray &FOutput;
};

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// Writes the value as an element named after it and recurses into its items, so the tree of
// elements mirrors the tree of values. No type is written; a reader gets text, nil or children.
void WriteValue(pugi::xml_node parent, const TROValue &value)
{
    // pugixml copies names and texts into the document, so the temporary UTF-8 arrays here and
    // below need to live only until the end of their statement.
    pugi::xml_node element = parent.append_child(Utf8(value.Name()).constData());
    switch (value.Type()) {
    case TROValueType::Nil:
        // Nil is marked by the attribute, since an element without content already stands for an
        // empty text. IsNil reads the mark back.
        element.append_attribute("xsi:nil") = "true";
        return;
    case TROValueType::Struct:
    case TROValueType::Array:
        break;
    default: {
        const QString text = value.Text();
        if (!text.isEmpty())
            element.text().set(Utf8(text).constData());
    }
    }
    for (const TROValue &item : value.Items())
        WriteValue(element, item);
}

void AppendTextElement(pugi::xml_node parent, const char *name, const QString &text)
{
    pugi::xml_node element = parent.append_child(name);
    if (!text.isEmpty())
        element.text().set(Utf8(text).constData());
}

// Cuts off a namespace prefix. In "soap:Body" the colon is at 4, so the name starts at 5; without
// a colon indexOf gives -1 and the whole name is kept. An empty node gives an empty name.
QString LocalName(pugi::xml_node node)
{
    const QString name = QString::fromUtf8(node.name());
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

// The first match wins. An empty node has no children and gives an empty node back, so lookups can
// be chained without a test after each step.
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

// Joins the element's own text and CDATA pieces in order, as a comment or a CDATA section splits a
// text into several nodes. Text inside child elements is not included, and nothing is trimmed.
QString ElementText(pugi::xml_node node)
{
    QString text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += QString::fromUtf8(child.value());
    return text;
}

// The first attribute with the local name "nil" decides: "true" and "1" mean nil, and any other
// value means not nil without a look at further attributes.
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

// Reads the element into a value, counting it and its children in values.
TROValue ReadElement(pugi::xml_node node, const QString &name, int depth, qsizetype &values)
{
    // Parameters start at depth 1, so 32 nested levels are read and the 33rd is refused. The test
    // comes before the recursion, which keeps the stack bounded as well.
    if (depth > MaxElementDepth)
        Fail(QStringLiteral("its elements are nested too deeply"));
    // The counter is shared by the whole message through the reference, so many small branches
    // reach the limit just as one large branch does.
    if (++values > ROMaxMessageValues)
        Fail(ROTooManyValues());
    // The message carries no types, so the value keeps its raw text and the nil mark, and child
    // elements are added to it as items.
    TROValue value = TROValue::Untyped(name, ElementText(node), IsNil(node));
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            value.Add(ReadElement(child, LocalName(child), depth + 1, values));
    return value;
}

// Every element begins with a "<", as do the closing tags, and every attribute holds a "=": a message
// with far more of them than it may hold values is refused before the parser builds a node for each.
bool HasTooMuchMarkup(const QByteArray &bytes)
{
    // An element with a closing tag has two "<", hence the factor 2. The 64 leaves room for the
    // frame: the declaration, envelope, header and operation that Encode writes hold 21 of the two
    // characters together.
    return bytes.count('<') + bytes.count('=') > 2 * ROMaxMessageValues + 64;
}

pugi::xml_parse_result Parse(pugi::xml_document &document, const char *bytes, qsizetype size)
{
    // White space alone is kept only where it is the sole content of an element. A value of one
    // blank survives, while the line feeds and indentation between elements leave no text nodes.
    // load_buffer parses a copy, so the caller's bytes stay unchanged.
    return document.load_buffer(bytes, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
}

QString ParseError(const pugi::xml_parse_result &parsed)
{
    return QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset);
}

pugi::xml_node Envelope(const pugi::xml_document &document)
{
    // A document without a root gives an empty node, whose empty local name fails the test below
    // like any wrong root.
    const pugi::xml_node envelope = document.document_element();
    if (LocalName(envelope) != QLatin1String("Envelope"))
        Fail(QStringLiteral("it is not a SOAP envelope"));
    return envelope;
}

// The client identity and service of the header; the operation, the first element of the body.
pugi::xml_node ReadHeader(pugi::xml_node envelope, TROMessageContent &content)
{
    // A missing header is not an error here: the empty nodes lead to a null identity and an empty
    // service, and a malformed identity becomes null too. A missing or empty body is what fails.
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
    // The message is kept exactly as sent, while the class below is trimmed because it is an
    // identifier. Without a detail element the class stays empty.
    content.FaultMessage = ElementText(ChildByLocalName(fault, QStringLiteral("faultstring")));
    const pugi::xml_node detail = ChildByLocalName(fault, QStringLiteral("detail"));
    content.FaultClass = ElementText(ChildByLocalName(detail, QStringLiteral("errorclass"))).trimmed();
}

} // namespace

QByteArray TROSOAPMessage::SOAPAction(const TROMessageContent &request) const
{
    // The quotation marks are part of the header value. Service "servicelogin" with operation
    // "Login" gives "urn:telvo-servicelogin#Login" inside them.
    return "\"urn:telvo-" + Utf8(request.Service) + '#' + Utf8(request.Operation) + '"';
}

QByteArray TROSOAPMessage::Encode(const TROMessageContent &content) const
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node envelope = document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = SOAPNamespace;
    envelope.append_attribute("xmlns:xsi") = XSINamespace;

    pugi::xml_node header = envelope.append_child("soap:Header").append_child("MessageHeader");
    header.append_attribute("xmlns") = LibraryNamespace;
    AppendTextElement(header, "ClientID", content.ClientID.toString(QUuid::WithBraces));
    AppendTextElement(header, "Service", content.Service);

    pugi::xml_node body = envelope.append_child("soap:Body");
    // A fault has the same header as other messages but does not name the operation, so Decode
    // leaves Operation empty for it.
    if (content.Kind == TROMessageKind::mkFault) {
        pugi::xml_node fault = body.append_child("soap:Fault");
        AppendTextElement(fault, "faultcode", QStringLiteral("soap:Server"));
        AppendTextElement(fault, "faultstring", content.FaultMessage);
        pugi::xml_node errorClass = fault.append_child("detail").append_child("errorclass");
        // The faultcode, faultstring and detail elements belong to no namespace, so the library's
        // own element has to declare its namespace itself.
        errorClass.append_attribute("xmlns") = LibraryNamespace;
        if (!content.FaultClass.isEmpty())
            errorClass.text().set(Utf8(content.FaultClass).constData());
    } else {
        const QString name =
            content.Operation + (content.Kind == TROMessageKind::mkAnswer ? AnswerSuffix : QString());
        pugi::xml_node operation = body.append_child(Utf8(name).constData());
        // As the default namespace it also covers the parameters written below, which therefore
        // need no prefix.
        operation.append_attribute("xmlns") = LibraryNamespace;
        for (const TROValue &parameter : content.Parameters.Items())
            WriteValue(operation, parameter);
    }

    QByteArray bytes;
    TCarriageReturnEscapingWriter writer(bytes);
    // The indentation falls between elements and is dropped again by Parse. Empty elements are
    // written with a separate closing tag.
    document.save(writer, "  ", pugi::format_indent | pugi::format_no_empty_element_tags,
                  pugi::encoding_utf8);
    return bytes;
}

TROMessageContent TROSOAPMessage::Decode(const QByteArray &bytes, TROMessageKind expected) const
{
    // This must come before Parse, because the limit in ReadElement takes effect only once the
    // whole tree is in memory.
    if (HasTooMuchMarkup(bytes))
        Fail(ROTooManyValues());
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = Parse(document, bytes.constData(), bytes.size());
    if (!parsed)
        Fail(ParseError(parsed));
    TROMessageContent content;
    const pugi::xml_node operation = ReadHeader(Envelope(document), content);
    const QString name = LocalName(operation);
    // The fault is tested before the suffix, as its name does not end in "Response" and it would
    // otherwise be refused as no answer.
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
        // The suffix has 8 characters: "LoginResponse" becomes "Login", the name under which the
        // request was made.
        content.Operation.chop(AnswerSuffix.size());
    }
    content.Parameters = TROValue::Untyped(content.Operation, ElementText(operation), IsNil(operation));
    // Starts at 1 because the operation's own value, made above, counts too.
    qsizetype values = 1;
    for (pugi::xml_node child : operation.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString parameter = LocalName(child);
        // The name is checked before the parameter's subtree is turned into values. Kind and
        // Operation must be set by then, as CheckParameter is handed the content.
        if (content.Kind == TROMessageKind::mkRequest)
            CheckParameter(content, parameter);
        content.Parameters.Add(ReadElement(child, parameter, 1, values));
    }
    return content;
}

// Tells who asks for which operation and leaves Parameters empty. The cap on the bytes parsed
// bounds the work, so the markup count of Decode is not needed here.
TROMessageContent TROSOAPMessage::DecodeRequestHeader(const QByteArray &bytes) const
{
    // The parser keeps what it built before the cut: the header is whole once the operation's opening
    // tag is, which the node after it (its first child or next sibling) proves.
    const bool whole = bytes.size() <= ROMaxHeaderBytes;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        Parse(document, bytes.constData(), std::min(bytes.size(), ROMaxHeaderBytes));
    // A parse error counts only when the whole message was parsed; after a cut an error is to be
    // expected and the tree built so far is used.
    if (whole && !parsed)
        Fail(ParseError(parsed));
    TROMessageContent content;
    pugi::xml_node operation;
    try {
        operation = ReadHeader(Envelope(document), content);
    } catch (const EROReadError &) {
        // In a message that was cut, a header or body that cannot be found may simply lie beyond
        // the cut. The operation then stays empty and the test below reports it.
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
