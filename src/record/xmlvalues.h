#pragma once
// The value forms in which every XML form of the record model stores its values as element text,
// the lookup of named children and the removal of empty elements before a document is written.
// Texts never depend on the user's locale: files written here must read back anywhere.

#include "foundation/jarntypes.h"
#include "foundation/sysutils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <cstdint>
#include <span>

// A number too large in magnitude for the single precision in which the record keeps its values.
TELVO_DECLARE_EXCEPTION(ENumberOutOfRange, EConvertError)

// Text forms, both ways. The readers raise EConvertError on a malformed text.
QString IntegerToXMLText(int32_t value);
int32_t XMLTextToInteger(const QString &text);
QString BooleanToXMLText(bool value);
bool XMLTextToBoolean(const QString &text);
// Up to six significant digits, trailing zeros dropped, scientific form for very large or small
// values: 450 gives "450", 0.5 ".5", 0.005 "5E-3". Where six digits would read back as another single
// (a computed value), as many more, up to nine, as it takes to read back as the same single.
QString FloatToXMLText(double value);
double XMLTextToFloat(const QString &text);
// A number as the record keeps it, in single precision. A number beyond single precision raises
// ENumberOutOfRange (an EConvertError) rather than becoming an infinity that no writer could store;
// one that only a writer's rounding took past the largest single ("3.403E38") is that largest.
float XMLTextToSingle(const QString &text);
float CheckedSingle(long double value);
// "YYYY-MM-DD", or "YYYY-MM-DDThh:mm:ss.zzzZ" when there is a time of day; the "Z" is only a
// letter, the time is the local time as stored.
QString DateTimeToXMLText(TDateTime value);
TDateTime XMLTextToDateTime(const QString &text);
// "Not Sure", "Yes" or "No", exactly; another text raises "Error in T3S value".
QString T3SToXMLText(T3S value);
T3S XMLTextToT3S(const QString &text);

// The first child element whose name equals the name, ignoring letter case; null when none. The name
// as UTF-8 bytes is for the readers of many items: the writer's own names then match at once.
pugi::xml_node NodeByName(const pugi::xml_node &parent, const QString &name);
pugi::xml_node NodeByName(const pugi::xml_node &parent, const QByteArray &name);
// For each name (UTF-8, differing from each other in more than letter case), what NodeByName finds, in
// one pass over the children (a reading's values are looked up by ten names). Answers which were found,
// bit i for names[i] (at most 64 names): each test of a found node is a call into the parser's library.
// Only the entries of the names found are set; the others keep what they held.
uint64_t NodesByNames(const pugi::xml_node &parent, std::span<const QByteArray> names,
                      std::span<pugi::xml_node> found);
// The same among the children from first on, for a reader that has looked at the ones before.
uint64_t NodesByNamesFrom(const pugi::xml_node &first, std::span<const QByteArray> names,
                          std::span<pugi::xml_node> found);
// Whether the element's name is exactly the name, letter case included.
bool NodeNameIs(const pugi::xml_node &node, const char *name);
// Whether two names are the same bytes. Inline and stopping at the first difference, the first byte
// for nearly every name compared: the readers compare element names by the hundred thousand.
inline bool SameNameBytes(const char *a, const char *b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}
// The same against a name known when compiling: compared without a loop, up to the first difference.
template <size_t N> bool NameBytesAre(const char *name, const char (&literal)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (name[i] != literal[i])
            return false;
    return true;
}
QString NodeName(const pugi::xml_node &node);

// A walk over the many elements of a parsed record (a timeline's tens of thousands of items) reaches
// nodes long out of the cache, one miss after another. The parser makes its nodes one after another, in
// document order: the memory a little past a node holds the nodes the walk reaches next, and the walker
// asks the processor for it ahead of time. Only the speed depends on that layout.
class TNodePrefetch
{
public:
    // Told each node the walk reaches, in document order.
    void Reached(const pugi::xml_node &node)
    {
        const auto want = reinterpret_cast<uintptr_t>(node.internal_object()) + Distance;
        // A walk that jumps (to another block of the parser's memory) starts asking afresh.
        if (FNext == 0 || FNext > want || want - FNext > Distance)
            FNext = want - LineSize;
        for (; FNext < want; FNext += LineSize)
            __builtin_prefetch(reinterpret_cast<const void *>(FNext));
    }

private:
    static constexpr uintptr_t Distance = 2048;
    static constexpr uintptr_t LineSize = 64;
    uintptr_t FNext = 0;
};

// Element text in each form. The readers raise EConvertError on a malformed text.
QString ValueAsString(const pugi::xml_node &node);
// Whether ValueAsString would read exactly this text, seen without making a text when the element's
// text is in one piece and plain ASCII; false also where that is not so (the caller then reads it).
bool ValueIsPlainText(const pugi::xml_node &node, const QString &text);
int32_t ValueAsInteger(const pugi::xml_node &node);
bool ValueAsBool(const pugi::xml_node &node);
double ValueAsFloat(const pugi::xml_node &node);
float ValueAsSingle(const pugi::xml_node &node);
TDateTime ValueAsDateTime(const pugi::xml_node &node);
// The same for an element's text in one piece, as UTF-8 bytes ended by a zero: the element's text
// reads as ValueAsSingle and ValueAsDateTime read the element.
float TextAsSingle(const char *text);
TDateTime TextAsDateTime(const char *text);
// Whether the bytes read as UTF-8 are exactly the text, seen without making a text of them when they
// are plain ASCII; false also where they are not (the caller then reads them).
bool BytesArePlainText(const char *bytes, const QString &text);

// Whether XML 1.0 allows the character in a text, not even as a reference: a control character other
// than tab, line feed and carriage return, half of a surrogate pair, U+FFFE and U+FFFF are not. The
// writer refuses such a text and every reader leaves such characters out, so that nothing read makes a
// record or the patient-details file unsaveable.
bool IsXMLCharacter(char32_t c);
// Where the first such character lies in the text (a lone half of a surrogate pair included); -1 when
// there is none.
qsizetype FirstNonXMLCharacter(const QString &text);
// The first character reference in the bytes to what is no XML character (such as &#0;, &#xD800;, &#xFFFE;
// or &#x110000;, and one too long to read) in a text or an attribute's value, as it is written; empty when
// there is none. Comments, character data sections and declarations hold no references.
QByteArray FirstNonCharacterReference(const QByteArray &bytes);
// How messages name a character: "U+0001".
QString CharacterCode(char16_t c);
// The text without the characters XML 1.0 does not allow; the codes of those left out are added to
// removed, each once.
QString WithoutNonXMLCharacters(const QString &text, QStringList &removed);
// The elements from the document's root down to the node, an element after others of its name with
// its position among them: "telvo/record/demographic/jobs/job[2]/name".
QString ElementPath(pugi::xml_node node);
// An element of a parsed document whose text or attributes held characters XML 1.0 does not allow
// (pugixml reads them, raw or as references such as "&#1;"), and their codes.
struct TNonXMLText
{
    pugi::xml_node Element;
    QStringList Characters;
};
// Leaves those characters out of every text and attribute below the node; answers where they were, for
// the reader to tell the user, with U+0000 for the elements whose NUL references the parse left out.
QList<TNonXMLText> RemoveNonXMLCharacters(pugi::xml_node node, const QList<pugi::xml_node> &nulsLeftOut = {});
// What the readers tell the user of such characters left out of the text at the place.
QString NonXMLCharactersLeftOutMessage(const QString &place, const QStringList &codes);

// Appends a child element holding the value in its form and answers it. A text holding a character
// that XML 1.0 does not allow raises, naming the element, and appends nothing.
pugi::xml_node NodeNew(pugi::xml_node parent, const char *name);
pugi::xml_node WriteString(pugi::xml_node parent, const char *name, const QString &value);
pugi::xml_node WriteInteger(pugi::xml_node parent, const char *name, int32_t value);
pugi::xml_node WriteBool(pugi::xml_node parent, const char *name, bool value);
pugi::xml_node WriteFloat(pugi::xml_node parent, const char *name, double value);
pugi::xml_node WriteDateTime(pugi::xml_node parent, const char *name, TDateTime value);

// Deletes every element below the node that has no text, no attributes and no children, from the
// leaves upwards, so an element whose children were all empty goes too. The node itself stays.
void RemoveEmptyElements(pugi::xml_node node);

// Parsing keeps a text made only of blanks when it is an element's whole content, and keeps line
// ends as written, so that every text reads back unchanged.
constexpr unsigned XMLParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
// The same with each element's first piece of text kept as the element's value rather than a node of
// its own: a third fewer nodes to make and walk in a record. The values read above read such a document
// as they read the other; the mending and leaving out of characters below work on text nodes only, so
// only a document that needs neither (DocumentBytesPlainASCII) is parsed so.
constexpr unsigned XMLPlainParseOptions = XMLParseOptions | pugi::parse_embed_pcdata;

// The document as UTF-8 bytes behind the declaration (version 1.0, UTF-8): compact for files, or
// readable with two blanks of indentation. Documents are built without a declaration of their own.
// Room for expectedBytes is made at once: a document of megabytes is not copied as it grows.
QByteArray XMLDocumentToBytes(const pugi::xml_document &document, bool readable, qsizetype expectedBytes = 0);
// The encoding the XML declaration at the start of the bytes names, lower-cased; empty when there is
// no declaration or it names none.
QString DeclaredXMLEncoding(const QByteArray &bytes);
// Whether the lower-cased encoding name is Windows-1252 or one whose texts read the same as
// Windows-1252 (ISO-8859-1, ASCII), by any of their usual names.
bool IsWindows1252EncodingName(const QString &name);
// The deepest nesting of elements that a parsed document may have. No document of the program comes
// near it; a deeper one, as a server or a file may send, would exhaust the stack of the walks over it.
constexpr int MaxXMLDepth = 256;
// Raises EXMLTooDeep (an EInvalidXML) naming the limit when an element lies deeper than MaxXMLDepth.
void CheckXMLDepth(const pugi::xml_document &document);

// Parses the bytes into the document; a text that is not well-formed XML raises EInvalidXML with the
// parser's description and the offset of the fault, a document nested too deeply EXMLTooDeep. A byte-order
// mark decides the encoding first; a declared single-byte encoding (Windows-1252, ISO-8859-1 or ASCII, by any
// of their names) is honoured, read as Windows-1252 as the Windows program wrote it; anything else is the
// parser's UTF-8.
//
// A character reference to U+0000, which the parser would make the end of its text (and the rest of the
// text lost for good at the next save), is left out and the rest of the text kept: answers the elements it
// was left out of, for the reader to report with RemoveNonXMLCharacters.
QList<pugi::xml_node> XMLDocumentFromBytes(pugi::xml_document &document, const QByteArray &bytes);
// The same, parsed in the bytes themselves rather than in a copy (a record file is megabytes): the
// parse changes them, and the document's texts stay in them, so they must outlive the document. Bytes
// that DocumentBytesPlainASCII found plain (plainASCII) are parsed with XMLPlainParseOptions.
QList<pugi::xml_node> XMLDocumentInBytes(pugi::xml_document &document, QByteArray &bytes,
                                         bool plainASCII = false);
// The two halves of that, for a parse of UTF-8 (or ASCII-compatible) bytes of a reader's own: before the
// parse each NUL reference in a text or an attribute's value is replaced by a mark that no text of the
// bytes holds (answered; empty when there is no such reference); after it, the marks are taken out of the
// texts, answering the elements they were in.
QByteArray MarkNULReferences(QByteArray &bytes);
QList<pugi::xml_node> LeaveOutNULMarks(pugi::xml_node node, const QByteArray &mark);
// The text as the UTF-8 bytes a parse reads, with half of a surrogate pair standing alone written as the
// three bytes it would have in UTF-8, so that the text's reader mends and reports it as it does such bytes
// in a file, rather than the conversion making it a replacement character without a word.
QByteArray TextAsXMLBytes(const QString &text);
// Texts of a parsed document that are not valid UTF-8 are read with their stray bytes taken as
// Windows-1252 characters, rather than each becoming a replacement character that a save would make
// for good. Answers the elements whose text was read so, for the reader to tell the user.
QList<pugi::xml_node> MendTextsNotInUTF8(pugi::xml_document &document);
// Whether every text of a document parsed from these bytes is plain ASCII that XML 1.0 allows, so that
// none needs mending nor has a character to leave out: no byte outside tab, line feed, carriage return
// and 32 to 127 (which also rules out the wide encodings) and no character reference.
bool DocumentBytesPlainASCII(const QByteArray &bytes);
