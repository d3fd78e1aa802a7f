// Damaged and odd messages: a reader of an answer never crashes and never reads a value it cannot
// vouch for; it raises EROReadError that names what was wrong.

#include "serverfixtures.h"

#include "protocol/roexceptions.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs the given read and turns its outcome into text that a test can compare: the message of an
// EROReadError, or the marker "(read)" when nothing was thrown. Another type of exception is not
// caught here, so it leaves the test body and fails the test instead of passing for a refusal.
QString ReadError(const std::function<void()> &read)
{
    try {
        read();
    } catch (const EROReadError &e) {
        return e.Message();
    }
    // The marker stands for success, and tests further down compare with it exactly, so a change
    // to its spelling has to be made in them too.
    return QStringLiteral("(read)");
}

// Wraps the body in a getspirometryrecord answer. The body is pasted in as raw bytes without
// escaping, which is what lets the cases place broken markup, character references and bytes that
// are no UTF-8 inside an otherwise well-formed envelope.
QByteArray SOAPAnswer(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><t:getspirometryrecordResponse xmlns:t=\"telvo\">" +
           body + "</t:getspirometryrecordResponse></soap:Body></soap:Envelope>";
}

// Reads a getspirometryrecord answer through the proxy, as the program does.
void RetrieveRecord(const std::shared_ptr<IROMessage> &format, const QByteArray &answer)
{
    // The channel is given its answer before the call is invoked, and Deliver stands between
    // Invoke and Retrieve; keep that order, as the retrieval is the step that reads the answer.
    auto channel = std::make_shared<TRecordingChannel>();
    channel->AnswerWith(answer);
    auto proxy = Coservicetelvo_Async::Create(format, channel);
    proxy->Invoke_getspirometryrecord(1);
    channel->Deliver();
    // Both outputs are dropped at the end: the callers ask only whether the retrieval throws and
    // with what message.
    Binary txf;
    std::unique_ptr<ttelvosays> says;
    proxy->Retrieve_getspirometryrecord(txf, says);
}

} // namespace

// Each case goes through the proxy, so it covers the refusals of the decoder as well as those
// raised when a single value is fetched by name and converted.
TEST(MessageFormats, DamagedSOAPAnswersAreRefusedWithTheirReason)
{
    // A complete messageforuser. Cases about another value append it, so that the damage under
    // test is the sole thing wrong with the answer.
    const QByteArray says = "<messageforuser><text/><url/></messageforuser>";
    struct Case
    {
        QByteArray Answer;
        // A part of the expected message, not the whole: the check is a substring search.
        const char *Reason;
    };
    // The rows go from the outside in: text that is no XML, an envelope without content, another
    // document, a body that is no answer, then missing and unreadable values. The second row gets
    // as far as "its body is empty" because an Envelope without a prefix is still taken for one.
    // In "YW=j" the padding stands before the last character of its group, so the length of four
    // does not save it.
    const Case cases[] = {
        {"not xml at all <", "cannot be read"},
        {"<Envelope><Body/></Envelope>", "its body is empty"},
        {"<page><body>hello</body></page>", "not a SOAP envelope"},
        {"<soap:Envelope xmlns:soap=\"s\"><soap:Body><getspirometryrecord/></soap:Body></soap:Envelope>",
         "\"getspirometryrecord\" is not an answer"},
        {SOAPAnswer(says), "holds no value \"Result\""},
        {SOAPAnswer("<Result>yes</Result>" + says),
         "Cannot read \"Result\": EConvertError: \"yes\" is not a Boolean"},
        {SOAPAnswer("<Result>true</Result><txf>abc</txf>" + says),
         "Cannot read \"txf\": EConvertError: the text is not base64"},
        {SOAPAnswer("<Result>true</Result><txf>YW=j</txf>" + says), "the text is not base64"},
        {SOAPAnswer("<Result>true</Result><messageforuser><text>x</text></messageforuser>"),
         "\"messageforuser\" holds no value \"url\""},
        {SOAPAnswer("<Result>true</Result><messageforuser>flat text</messageforuser>"),
         "holds no value \"text\""},
        {SOAPAnswer("<Result>true</Result><txf><a>1</a></txf>" + says),
         "it holds elements where Binary belongs"},
    };
    for (const Case &c : cases) {
        const QString error =
            ReadError([&] { RetrieveRecord(std::make_shared<TROSOAPMessage>(), c.Answer); });
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Reason)))
            << c.Reason << " / " << error.toStdString();
    }
    // Names are matched whatever their prefix, base64 may be wrapped, and extra values are ignored.
    EXPECT_NO_THROW(
        RetrieveRecord(std::make_shared<TROSOAPMessage>(),
                       SOAPAnswer("<t:Result>1</t:Result><t:txf>YW\n Jj</t:txf><extra>?</extra>" + says)));
}

// Starts from a recorded good answer and damages one place at a time, so that each refusal can be
// put down to that one change.
TEST(MessageFormats, DamagedBinaryMessagesAreRefusedWithTheirPlace)
{
    const QByteArray good = GoldenMessage(QStringLiteral("getspirometryrecord_answer"), true);
    // The answer's first value: "Result" (4 + 6 bytes of name) and then its tag at offset...
    const qsizetype resultTag = good.indexOf("Result") + 6;
    // Overwrites exactly as many bytes as it is given. The message keeps its length and the
    // offsets behind the patch stay valid, so a refusal comes from the patched bytes and not from
    // a shift of the rest. It works on a copy, leaving the good message for the next case.
    const auto patched = [&](qsizetype at, const QByteArray &bytes) {
        QByteArray copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    struct Case
    {
        QByteArray Message;
        const char *Reason;
    };
    // The offsets follow the layout: four bytes of signature at 0, the version at 4, the kind at
    // 5. A text is preceded by its four-byte length, which is why the oversized length is patched
    // in at "servicetelvo" - 4; with the low byte first, ff ff ff 7f is 2147483647. The byte after
    // the tag of "Result" is its value, where 2 is neither false nor true. Single bytes are built
    // as QByteArray(1, ...) because a NUL in a plain literal would end the array before it.
    const Case cases[] = {
        {QByteArray(), "ends early"},
        {patched(0, "XVBM"), "not a binary message of this library"},
        {patched(4, QByteArray(1, 2)), "version 2 is not known"},
        {patched(5, QByteArray(1, 1)), "it is not an answer"},
        {good.left(good.size() - 1), "ends early"},
        {good + 'x', "bytes follow the end"},
        {patched(resultTag, QByteArray(1, char(9))), "9 is not a type"},
        {patched(resultTag + 1, QByteArray(1, char(2))), "2 is not a Boolean"},
        {patched(good.indexOf("servicetelvo") - 4, QByteArray("\xff\xff\xff\x7f", 4)),
         "exceeds the bytes that are left"},
        {patched(good.indexOf("servicetelvo"), "s\xff"), "a text is not UTF-8"},
        {patched(good.indexOf("servicetelvo") + 4, QByteArray(1, '\0')), "a text holds a NUL character"},
    };
    for (const Case &c : cases) {
        // Decoded directly and not through the proxy, with an answer asked for; the kind byte
        // patched at offset 5 is refused against that expectation.
        const QString error = ReadError([&] { TROBinMessage().Decode(c.Message, TROMessageKind::mkAnswer); });
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Reason)))
            << c.Reason << " / " << error.toStdString();
    }
    // A typed value read as another type is refused, naming both.
    EXPECT_TRUE(ReadError([] {
                    // The text "7" would convert if the value were untyped, as a SOAP value is. A
                    // value that carries its own type is not converted, however well its text
                    // would fit.
                    TROValue::AnsiString(QStringLiteral("recordid"), QStringLiteral("7")).AsInteger();
                }).contains(QStringLiteral("AnsiString where Integer belongs")));
}

// Nesting is bounded so that the depth of a message cannot be chosen freely by whoever writes it;
// the refusal is an ordinary EROReadError.
TEST(MessageFormats, NestingBeyondAnyMessageOfTheLibraryIsRefused)
{
    // Each turn wraps the text once more, giving 40 elements inside one another. With the
    // envelope, the body and the response around them the innermost stands 43 deep.
    QByteArray deep;
    for (int i = 0; i < 40; ++i)
        deep = "<a>" + deep + "</a>";
    EXPECT_TRUE(ReadError([&] {
                    TROSOAPMessage().Decode(SOAPAnswer(deep), TROMessageKind::mkAnswer);
                }).contains(QStringLiteral("nested too deeply")));
}

// A SOAP value's text is what its pieces say, each piece read from UTF-8 on its own, however it is kept;
// base64 is read from it byte for byte as from the text, and refused as the text is.
TEST(MessageFormats, ASOAPValueReadsAsTheTextOfItsPieces)
{
    // U+FFFD, which the UTF-8 decoder puts in place of bytes it cannot read.
    const QString replacement(QChar::ReplacementCharacter);
    struct Case
    {
        QByteArray Inside;
        QString Text;
        // Empty: not base64.
        QByteArray Bytes;
    };
    // "YWJj" is the base64 of "abc", and the rows break it up in different ways: by line ends,
    // CDATA sections, a comment, and the reference &#74;, which is "J". "YWJj=" has one sign too
    // many after a full group. The bytes c3 a9 are one character when they stand together, but
    // each is unreadable once a CDATA section begins between them.
    const Case cases[] = {
        {"YWJj", QStringLiteral("YWJj"), "abc"},
        // The parser ends lines with a line feed alone.
        {"YW\n Jj\r\n", QStringLiteral("YW\n Jj\n"), "abc"},
        {"<![CDATA[YWJj]]>", QStringLiteral("YWJj"), "abc"},
        {"YW<![CDATA[Jj]]>", QStringLiteral("YWJj"), "abc"},
        {"YW<!-- a comment -->Jj", QStringLiteral("YWJj"), "abc"},
        {"YW&#74;j", QStringLiteral("YWJj"), "abc"},
        {"YWJj=", QStringLiteral("YWJj="), ""},
        {"YWJj\xc3\xa9", QStringLiteral("YWJj\u00e9"), ""},
        {"YW\xffJj", QStringLiteral("YW") + replacement + QStringLiteral("Jj"), ""},
        // A character cut in two by a CDATA section is two unreadable characters, not one readable one.
        {"\xc3<![CDATA[\xa9]]>", replacement + replacement, ""},
        {"&lt;YWJj&gt;", QStringLiteral("<YWJj>"), ""},
    };
    for (const Case &c : cases) {
        const TROMessageContent answer =
            TROSOAPMessage().Decode(SOAPAnswer("<txf>" + c.Inside + "</txf>"), TROMessageKind::mkAnswer);
        const TROValue &txf = answer.Parameters.Required(QStringLiteral("txf"));
        // The same text has to come out by either accessor, and the value has to equal an untyped
        // one built from that text, so that how the decoder stores the pieces does not show in a
        // comparison.
        EXPECT_EQ(txf.AsAnsiString(), c.Text) << c.Inside.toStdString();
        EXPECT_EQ(txf.Text(), c.Text) << c.Inside.toStdString();
        EXPECT_EQ(txf, TROValue::Untyped(QStringLiteral("txf"), c.Text, false)) << c.Inside.toStdString();
        // An empty Bytes means refusal here, so this table cannot hold a value that reads as no
        // bytes; the two values after the loop cover that.
        if (c.Bytes.isEmpty())
            EXPECT_EQ(ReadError([&] { txf.AsBinary(); }),
                      QStringLiteral("Cannot read \"txf\": EConvertError: the text is not base64"))
                << c.Inside.toStdString();
        else
            EXPECT_EQ(txf.AsBinary(), c.Bytes) << c.Inside.toStdString();
    }

    // No text is a null one, an empty CDATA section an empty one; both are no bytes.
    const TROMessageContent empty = TROSOAPMessage().Decode(
        SOAPAnswer("<none></none><cdata><![CDATA[]]></cdata><nil xsi:nil=\"true\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">YWJj</nil>"),
        TROMessageKind::mkAnswer);
    const TROValue &none = empty.Parameters.Required(QStringLiteral("none"));
    const TROValue &cdata = empty.Parameters.Required(QStringLiteral("cdata"));
    // A null QString is also empty, so isEmpty alone would not tell the two values apart; isNull
    // has to be asked of both.
    EXPECT_TRUE(none.AsAnsiString().isNull());
    EXPECT_FALSE(cdata.AsAnsiString().isNull());
    EXPECT_TRUE(cdata.AsAnsiString().isEmpty());
    EXPECT_EQ(none.AsBinary(), QByteArray());
    EXPECT_EQ(cdata.AsBinary(), QByteArray());
    // xsi:nil="true" wins over the text "YWJj" that the element also holds. The two lookups differ
    // on such a value: Required hands it over as nil, while Optional gives nullptr.
    EXPECT_TRUE(empty.Parameters.Required(QStringLiteral("nil")).IsNil());
    EXPECT_EQ(empty.Parameters.Optional(QStringLiteral("nil")), nullptr);
}

// A character reference to NUL would end a value's text where it stands and lose the rest without a word
// (a backup's description, the base64 of a patient-details file): the message is refused, asked for as a
// request or read as an answer, however the reference spells zero. Where XML reads no reference (a CDATA
// section, a comment, an unfinished one), the text stays as it is.
TEST(MessageFormats, ANULCharacterReferenceInAValueIsRefused)
{
    const QByteArray says = "<messageforuser><text/><url/></messageforuser>";
    // A request with two places to fill, one inside the description and one inside the base64 of
    // the file. With both left empty the values are "keepthis too" and "YWJjYWJj", so text stands
    // on either side of whatever is inserted.
    const QByteArray request =
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Header><MessageHeader xmlns=\"telvo\"><ClientID>{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"
        "</ClientID><Service>servicetelvo</Service></MessageHeader></soap:Header><soap:Body>"
        "<backupPersonalDetailsFile xmlns=\"telvo\"><description>keep%1this too</description>"
        "<mangledfile>YWJj%2YWJj</mangledfile></backupPersonalDetailsFile></soap:Body></soap:Envelope>";
    // The two-argument form of arg fills both places in one pass, so text inserted for %1 is not
    // searched for %2. The request and the insertions are ASCII, so the way through Latin-1 and
    // back loses nothing.
    const auto backup = [&](const char *description, const char *file) {
        return QString::fromLatin1(request).arg(QLatin1String(description), QLatin1String(file)).toLatin1();
    };
    // The whole message is compared, not a part of it. It shows the character as &#0; however the
    // message spelled it, and %1 is the name of the element that directly holds the reference.
    const QString refused = QStringLiteral("The SOAP message cannot be read: the value of \"%1\" holds a NUL "
                                           "character (&#0;), which would cut it short");
    struct Case
    {
        QByteArray Message;
        TROMessageKind Kind;
        // Empty when the message must be read.
        QString Error;
    };
    // The spellings of zero differ in base, leading zeros and size: 4294967296 and x100000000 are
    // both 2^32, which leaves 0 in 32 bits. &#X0; is accepted because XML knows the hexadecimal
    // form with a small x alone, so it is no reference. In the nested case the error names "text"
    // and not "messageforuser". The "extra" value is refused although no operation asks for it,
    // since the check covers the message and not just the values that are fetched.
    const Case cases[] = {
        {backup("&#0;", ""), TROMessageKind::mkRequest, refused.arg("description")},
        {backup("", "&#0;"), TROMessageKind::mkRequest, refused.arg("mangledfile")},
        {backup("&#x0;", ""), TROMessageKind::mkRequest, refused.arg("description")},
        {backup("&#X0;", ""), TROMessageKind::mkRequest, QString()},
        {backup("&#0000;", ""), TROMessageKind::mkRequest, refused.arg("description")},
        // Past 32 bits the parser's count starts again at zero.
        {backup("&#4294967296;", ""), TROMessageKind::mkRequest, refused.arg("description")},
        {backup("&#x100000000;", ""), TROMessageKind::mkRequest, refused.arg("description")},
        {SOAPAnswer("<Result>true</Result><txf>YWJj&#0;YWJj</txf>" + says), TROMessageKind::mkAnswer,
         refused.arg("txf")},
        {SOAPAnswer("<Result>true</Result><messageforuser><text>a&#00;b</text><url/></messageforuser>"),
         TROMessageKind::mkAnswer, refused.arg("text")},
        {SOAPAnswer("<Result>true</Result><txf>YWJj</txf>" + says + "<extra>&#0;</extra>"),
         TROMessageKind::mkAnswer, refused.arg("extra")},
        {backup("&#0", ""), TROMessageKind::mkRequest, QString()},
        {backup("<![CDATA[&#0;]]>", ""), TROMessageKind::mkRequest, QString()},
        {backup("<!-- &#0; -->", ""), TROMessageKind::mkRequest, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        const QString error = ReadError([&] { TROSOAPMessage().Decode(c.Message, c.Kind); });
        if (c.Error.isEmpty())
            EXPECT_EQ(error, QStringLiteral("(read)"));
        else
            EXPECT_EQ(error, c.Error);
    }
    // Being accepted is not enough: the five-part text has to arrive whole, with the four
    // characters "&#0;" standing literally between "keep" and "this too".
    const TROMessageContent kept =
        TROSOAPMessage().Decode(backup("<![CDATA[&#0;]]>", ""), TROMessageKind::mkRequest);
    EXPECT_EQ(kept.Parameters.Required(QStringLiteral("description")).AsAnsiString(),
              QStringLiteral("keep&#0;this too"));

    // The same message in UTF-16, which the parser would read after converting it, is no message of the
    // library, whose messages are UTF-8.
    const QString wide = QString::fromLatin1(backup("&#0;", ""));
    // The length is given because these are bytes and not a text: ff fe is the byte order mark of
    // little-endian UTF-16.
    QByteArray utf16("\xff\xfe", 2);
    // utf16() hands out code units in the byte order of the machine, two bytes each, which is why
    // the size is doubled and why the mark above goes with a little-endian host.
    utf16.append(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2);
    // Which reason is given is left open; what counts is that the message is refused with an
    // EROReadError.
    EXPECT_NE(ReadError([&] { TROSOAPMessage().Decode(utf16, TROMessageKind::mkRequest); }),
              QStringLiteral("(read)"));
}

// A reference to what XML has no character for would be read as another value (a replacement character, or
// bytes that are no UTF-8): such a message is not well-formed and is refused, as a request or an answer.
TEST(MessageFormats, AReferenceToNoXMLCharacterIsRefused)
{
    const QByteArray request =
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Header><MessageHeader xmlns=\"telvo\"><ClientID>{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"
        "</ClientID><Service>servicetelvo</Service></MessageHeader></soap:Header><soap:Body>"
        "<backupPersonalDetailsFile xmlns=\"telvo\"><description>a%1b</description>"
        "<mangledfile>YWJj</mangledfile></backupPersonalDetailsFile></soap:Body></soap:Envelope>";
    // Puts the text between "a" and "b" in the description. It may be markup too, as in the row
    // with a reference inside an attribute.
    const auto backup = [&](const char *description) {
        return QString::fromLatin1(request).arg(QLatin1String(description)).toLatin1();
    };
    // %1 is the reference as the message spells it, with its base and letter case kept: &#xffff;
    // is reported in small letters and &#xFFFE; in capitals.
    const QString refused =
        QStringLiteral("The SOAP message cannot be read: it is not well-formed XML: %1 refers to no "
                       "character XML allows");
    // The refused values are those past the last code point x10FFFF, one of twenty digits that
    // exceeds even 64 bits, the surrogates xD800 and 56320 (xDC00), the noncharacters xFFFE and
    // xFFFF, and the control characters 1 and x1F. The long accepted row holds the nearest allowed
    // neighbours: x10FFFF, xD7FF, xE000 and xFFFD, then tab, line feed, carriage return and space.
    // A wrong comparison at either end of a range therefore shows up.
    const struct
    {
        QByteArray Message;
        TROMessageKind Kind;
        // The reference expected in the error, or nullptr when the message must be read.
        const char *Refused;
    } rows[] = {
        {backup("&#x110000;"), TROMessageKind::mkRequest, "&#x110000;"},
        {backup("&#99999999999999999999;"), TROMessageKind::mkRequest, "&#99999999999999999999;"},
        {backup("&#xD800;"), TROMessageKind::mkRequest, "&#xD800;"},
        {backup("&#56320;"), TROMessageKind::mkRequest, "&#56320;"},
        {backup("&#xFFFE;"), TROMessageKind::mkRequest, "&#xFFFE;"},
        {backup("&#xffff;"), TROMessageKind::mkRequest, "&#xffff;"},
        {backup("&#1;"), TROMessageKind::mkRequest, "&#1;"},
        {backup("&#x1F;"), TROMessageKind::mkRequest, "&#x1F;"},
        {backup("<x a=\"&#xD800;\"/>"), TROMessageKind::mkRequest, "&#xD800;"},
        {SOAPAnswer("<Result>true</Result><messageforuser><text>a&#x110000;b</text><url/></messageforuser>"),
         TROMessageKind::mkAnswer, "&#x110000;"},
        {backup("&#x10FFFF;&#xD7FF;&#xE000;&#xFFFD;&#9;&#10;&#13;&#32;"), TROMessageKind::mkRequest, nullptr},
        {backup("<![CDATA[&#xD800;]]>"), TROMessageKind::mkRequest, nullptr},
        {backup("<!-- &#xFFFE; -->"), TROMessageKind::mkRequest, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Message.toStdString());
        const QString error = ReadError([&] { TROSOAPMessage().Decode(row.Message, row.Kind); });
        EXPECT_EQ(error, row.Refused ? refused.arg(QLatin1String(row.Refused)) : QStringLiteral("(read)"));
    }
}

// Every "<" and "=" counts towards the values a message may hold, wherever it stands, up to its last byte.
TEST(MessageFormats, AMessageOfTooMuchMarkupIsRefusedAtItsBound)
{
    // The count is taken of the characters "<" and "=", not of parsed values. A message with a
    // single value is therefore refused too if its text holds enough "=" signs.
    const qsizetype bound = 2 * ROMaxMessageValues + 64;
    // Spaces after the envelope change the length of the message without adding a mark, so the
    // bound has to hold whatever the length is.
    for (const qsizetype tail : {0, 1, 7}) {
        const QByteArray empty = SOAPAnswer("<txf></txf>") + QByteArray(tail, ' ');
        // What the envelope contributes by itself: nine "<" and three "=", twelve marks in all.
        const qsizetype own = empty.count('<') + empty.count('=');
        // Builds a message with exactly the given number of marks by filling the value with "="
        // for those the envelope lacks; for the bound itself that is bound - 12 of them. The
        // argument must not be less than the envelope's own count.
        const auto withMarks = [&](qsizetype marks) {
            QByteArray message = SOAPAnswer("<txf>" + QByteArray(marks - own, '=') + "</txf>");
            return message + QByteArray(tail, ' ');
        };
        // The bound itself is still allowed and one mark more is not, so the two calls pin down
        // the comparison from both sides.
        const QString atBound =
            ReadError([&] { TROSOAPMessage().Decode(withMarks(bound), TROMessageKind::mkAnswer); });
        const QString beyond =
            ReadError([&] { TROSOAPMessage().Decode(withMarks(bound + 1), TROMessageKind::mkAnswer); });
        EXPECT_EQ(atBound, QStringLiteral("(read)")) << tail;
        EXPECT_EQ(beyond, QStringLiteral("The SOAP message cannot be read: ") + ROTooManyValues()) << tail;
    }
}

// Covers the conversions between text and integers, date-times and bytes. The free functions
// report a bad text as an EConvertError, while a TROValue that is asked for its integer reports it
// as an EROReadError.
TEST(MessageFormats, TextFormsAreStrict)
{
    struct Case
    {
        const char *Text;
        const char *Integer; // nullptr: refused
    };
    // Space around a number is trimmed, a no-break space (c2 a0) included, but space inside it is
    // not. Both ends of the 32-bit range are read and their next neighbours refused. The length
    // counts as well as the value: twelve written with ten digits is read, with eleven it is
    // refused. The bytes ef bc 95 are a fullwidth five, a digit to Unicode but not here.
    const Case integersText[] = {{"498", "498"},
                                 {" -7 ", "-7"},
                                 {"+12", "12"},
                                 {"2147483647", "2147483647"},
                                 {"2147483648", nullptr},
                                 {"1e3", nullptr},
                                 {"", nullptr},
                                 {"0x10", nullptr},
                                 {"12 3", nullptr},
                                 {"-2147483648", "-2147483648"},
                                 {"-2147483649", nullptr},
                                 {"0000000012", "12"},
                                 {"00000000012", nullptr},
                                 {"+-1", nullptr},
                                 {"-", nullptr},
                                 {" \t\r\n5\n", "5"},
                                 {"\xef\xbc\x95", nullptr},
                                 {"5\xc2\xa0", "5"}};
    for (const Case &c : integersText) {
        // Built untyped on purpose: this is the kind of value whose text is parsed when an integer
        // is asked for.
        const TROValue value = TROValue::Untyped(QStringLiteral("n"), QString::fromUtf8(c.Text), false);
        if (c.Integer)
            EXPECT_EQ(value.AsInteger(), QString::fromLatin1(c.Integer).toInt()) << c.Text;
        else
            EXPECT_THROW(value.AsInteger(), EROReadError) << c.Text;
    }

    EXPECT_EQ(ROTextToDateTime(QStringLiteral("2024-01-08T06:30:00.000")),
              EncodeDateTime(2024, 1, 8, 6, 30, 0, 0));
    EXPECT_EQ(ROTextToDateTime(QStringLiteral("2024-01-08T06:30:00")),
              EncodeDateTime(2024, 1, 8, 6, 30, 0, 0));
    // The digits after the point are a fraction of a second and not a count of milliseconds: ".5"
    // is 500 ms and ".05" is 50 ms.
    EXPECT_EQ(ROTextToDateTime(QStringLiteral("2024-01-08T06:30:00.5")),
              EncodeDateTime(2024, 1, 8, 6, 30, 0, 500));
    EXPECT_EQ(ROTextToDateTime(QStringLiteral(" 2024-01-08T06:30:00.05\n")),
              EncodeDateTime(2024, 1, 8, 6, 30, 0, 50));
    EXPECT_EQ(ROTextToDateTime(QStringLiteral("9999-12-31T23:59:59.999")),
              EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
    // Refused are a time zone in either form, dates that do not exist, hour 24, year 0, a missing
    // leading zero or century, a separator other than "T", and a fraction with no digit, with
    // four, or after a comma. The bytes d9 a1 are an Arabic-Indic one, which must not pass for an
    // ASCII digit.
    for (const char *text :
         {"2024-01-08T06:30:00Z", "2024-01-08T06:30:00.000+01:00", "2024-02-30T00:00:00.000",
          "2024-01-08 06:30:00", "24-01-08T06:30:00", "2024-01-08T24:00:00", "2024-01-08T06:30:00.",
          "2024-01-08T06:30:00.1234", "2024-01-08t06:30:00", "0000-01-01T00:00:00", "2024-1-08T06:30:00",
          "2024-01-08T06:30:0\xd9\xa1", "", "2024-01-08T06:30:00,5"})
        EXPECT_THROW(ROTextToDateTime(QString::fromUtf8(text)), EConvertError) << text;

    // A date-time travels to the whole millisecond, rounded, never through a time zone.
    const TDateTime halfPast = EncodeDateTime(2024, 1, 8, 9, 30, 0, 0);
    // A TDateTime counts in days, so this is 0.4 ms before half past nine, or 09:29:59.9996.
    // Rounding gives 09:30:00.000 where cutting off would give 09:29:59.999.
    EXPECT_EQ(RODateTimeToText(halfPast - 0.4 / MSecsPerDay), QStringLiteral("2024-01-08T09:30:00.000"));
    // The rounding takes place on the way through the value as well, so that what is read back
    // equals the full half hour exactly.
    EXPECT_EQ(TROValue::DateTime(QStringLiteral("d"), halfPast - 0.4 / MSecsPerDay).AsDateTime(), halfPast);
    EXPECT_EQ(RODateTimeToText(EncodeDate(3000, 1, 1)), QStringLiteral("3000-01-01T00:00:00.000"));
    EXPECT_THROW(RODateTimeToText(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    // A billion days lie far beyond the year 9999. The value is refused when it is built, so such
    // a date never gets as far as a message.
    EXPECT_THROW(TROValue::DateTime(QStringLiteral("d"), 1e9), EConvertError);

    EXPECT_EQ(ROTextToBinary(QStringLiteral("YWJj\r\n ZA==")), QByteArray("abcd"));
    EXPECT_EQ(ROTextToBinary(QString()), QByteArray());
    EXPECT_EQ(ROTextToBinary(QStringLiteral("\tYWJjZA=\n=")), QByteArray("abcd"));
    EXPECT_EQ(ROTextToBinary(QStringLiteral("YWI=")), QByteArray("ab"));
    // The unused bits of a last group are dropped, not refused.
    EXPECT_EQ(ROTextToBinary(QStringLiteral("YR==")), QByteArray("a"));
    // Likewise "J" is 9, or 001001: four bits complete the "b" and the last two, 01, are dropped,
    // so the result is the same as for "YWI=".
    EXPECT_EQ(ROTextToBinary(QStringLiteral("YWJ=")), QByteArray("ab"));
    QByteArray bytes;
    // 100003 is one more than a multiple of three, so the text ends in a padded group as well as
    // being long.
    for (int i = 0; i < 100003; ++i)
        bytes.append(static_cast<char>(i * 31 % 251));
    QString spaced = QString::fromLatin1(bytes.toBase64());
    // Goes from the end to the front so that an insertion does not move the places still to come.
    // The text has 133340 characters, which leaves a first line of 36 and then lines of 76.
    for (qsizetype at = spaced.size() - 76; at > 0; at -= 76)
        spaced.insert(at, QStringLiteral("\r\n"));
    EXPECT_EQ(ROTextToBinary(spaced), bytes);
    // Refused are missing, surplus and misplaced padding, anything after the padding, the "-" and
    // "_" of the URL alphabet, and characters beyond ASCII. A no-break space is not skipped here,
    // unlike around an integer. U+0130 has the low byte 30, which is "0": cut down to eight bits,
    // that text would pass as the well-formed "YWJj0ZA=".
    for (const char *text : {"YWJ", "Y===", "YW=j", "YWJj=", "YW\u00e9j", "@@@@", "=", "====", "YQ==YQ==",
                             "YWJj\u00a0ZA==", "YW-j", "YW_j", "YWJj\u0130ZA=", "Y\x01Jj"})
        EXPECT_THROW(ROTextToBinary(QString::fromUtf8(text)), EConvertError) << text;
}

// A message can be whole and still be the wrong one. Another operation is noticed when the proxy
// retrieves the answer, the wrong kind already when the message is decoded; both formats have to
// notice both.
TEST(MessageFormats, AnAnswerOfAnotherOperationOrKindIsRefused)
{
    for (const bool binary : {false, true}) {
        std::shared_ptr<IROMessage> format;
        if (binary)
            format = std::make_shared<TROBinMessage>();
        else
            format = std::make_shared<TROSOAPMessage>();
        EXPECT_TRUE(
            ReadError([&] {
                RetrieveRecord(format, GoldenMessage(QStringLiteral("searchbyuser_empty_answer"), binary));
            })
                .contains(
                    QStringLiteral("one of \"searchbyuser\" where one of \"getspirometryrecord\" belongs")));
        // A fault is a kind of answer, so it is refused where a request is expected.
        EXPECT_THROW(
            format->Decode(GoldenMessage(QStringLiteral("fault_answer"), binary), TROMessageKind::mkRequest),
            EROReadError);
        EXPECT_THROW(format->Decode(GoldenMessage(QStringLiteral("getspirometryrecord_request"), binary),
                                    TROMessageKind::mkAnswer),
                     EROReadError);
    }
}

// A server reads a request's header from its first 64 KiB alone, before it knows whose request it is:
// what lies beyond is never read, and a cut through the operation's name is never taken for the name.
TEST(MessageFormats, ARequestsHeaderIsReadFromItsBeginningAlone)
{
    const QString operation = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");
    TROMessageContent request = RORequest(QUuid::createUuid(), QStringLiteral("servicetelvo"), operation);
    // One MiB of data puts the end of the message far beyond the 64 KiB in either format.
    request.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), QByteArray(1 << 20, 'r')));
    for (const std::shared_ptr<IROMessage> &format :
         {std::shared_ptr<IROMessage>(std::make_shared<TROSOAPMessage>()),
          std::shared_ptr<IROMessage>(std::make_shared<TROBinMessage>())}) {
        SCOPED_TRACE(format->FormatName().toStdString());
        QByteArray bytes = format->Encode(request);
        // Spoiled beyond the header: still read, as nothing there is.
        bytes.replace(bytes.size() - 100, 50, QByteArray(50, '\xff'));
        const TROMessageContent header = format->DecodeRequestHeader(bytes);
        EXPECT_EQ(header.Kind, TROMessageKind::mkRequest);
        EXPECT_EQ(header.ClientID, request.ClientID);
        EXPECT_EQ(header.Service, request.Service);
        EXPECT_EQ(header.Operation, operation);
        // The header comes without parameters, although the request has one and its beginning lies
        // within the bytes that are read.
        EXPECT_TRUE(header.Parameters.Items().empty());
    }

    // In SOAP, anything may stand before the operation: where the first 64 KiB end before its opening tag
    // and the node after it begin, the request is refused; once they have begun, it is read.
    const QByteArray soap = TROSOAPMessage().Encode(request);
    // The search includes the "<", so it finds the opening tag; the closing one has a "/" in
    // between.
    const qsizetype start = soap.indexOf("<" + operation.toLatin1());
    // This and the next are distances from the "<" of the operation, not positions in the message:
    // to just behind the ">" of its opening tag, and to the first character of the text of txf,
    // "<txf>" being five bytes long.
    const qsizetype tagEnd = soap.indexOf('>', start) + 1 - start;
    const qsizetype valueText = soap.indexOf("<txf>", start) + 5 - start;
    // The cuts fall before the tag, inside the name (ten bytes leave "<SaveSeria"), just before
    // the closing ">", in the white space behind the tag, and ten characters into the value. The
    // fourth is still refused because the node after the tag has not begun.
    for (const qsizetype cutAt : {qsizetype(0), qsizetype(10), tagEnd - 1, tagEnd + 3, valueText + 10}) {
        SCOPED_TRACE(cutAt);
        // A comment that puts the 64 KiB mark that far into the operation.
        QByteArray padded = soap;
        // "<!--" and "-->" take seven bytes, so start + 7 + filling + cutAt comes to
        // ROMaxHeaderBytes.
        padded.insert(start, "<!--" + QByteArray(ROMaxHeaderBytes - start - cutAt - 7, 'c') + "-->");
        // Makes sure of that arithmetic first: with the mark in another place the expectations
        // below would say nothing.
        ASSERT_EQ(padded.indexOf("<" + operation.toLatin1()) + cutAt, ROMaxHeaderBytes);
        // The inner check matters when nothing is thrown: the name then has to be the whole
        // operation and not a piece of it.
        const QString read =
            ReadError([&] { EXPECT_EQ(TROSOAPMessage().DecodeRequestHeader(padded).Operation, operation); });
        EXPECT_EQ(read, cutAt == valueText + 10
                            ? QStringLiteral("(read)")
                            : QStringLiteral("The SOAP message cannot be read: its operation does not begin "
                                             "within its first 65536 bytes"));
    }
}

// Compares the written bytes exactly, down to indentation and line ends. A change to the writer
// that merely gives equivalent XML fails here as well.
TEST(MessageFormats, SOAPMessagesAreWrittenAsTheyAlwaysWereWhateverTheirValues)
{
    // A fixed identifier, as it appears in the expected bytes.
    const QUuid client(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
    // Stops after the ClientID because the service is the first thing that differs between the
    // cases; the message lambda below adds it together with the body.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                            "  <soap:Header>\n"
                            "    <MessageHeader xmlns=\"telvo\">\n"
                            "      <ClientID>{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}</ClientID>\n";
    const QByteArray tail = "  </soap:Body>\n</soap:Envelope>\n";
    const auto request = [&](const QString &operation, std::initializer_list<TROValue> values) {
        TROMessageContent content = RORequest(client, QStringLiteral("servicetelvo"), operation);
        for (const TROValue &value : values)
            content.Parameters.Add(value);
        return content;
    };
    const auto message = [&](const QByteArray &service, const QByteArray &body) {
        return head + "      <Service>" + service + "</Service>\n    </MessageHeader>\n  </soap:Header>\n" +
               "  <soap:Body>\n" + body + tail;
    };
    QByteArray allBytes;
    // Seven has no factor in common with 256, so any 256 bytes in a row hold each byte value once.
    // The length is a multiple of three, which makes the base64 4194304 characters without
    // padding.
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        allBytes.append(static_cast<char>(i * 7 % 256));
    // Reads up to the first NUL, so the texts that are to contain one are built with an explicit
    // length instead.
    const auto name = [](const char *text) { return QString::fromUtf8(text); };

    // A value with both a text and a child: the child follows the text on the same line, and the
    // closing tag gets a line of its own.
    TROValue mixed = TROValue::Untyped(name("mixed"), name("before"), false);
    mixed.Add(TROValue::Untyped(name("inner"), name("x"), false));
    TROValue nested = TROValue::Struct(name("outer"), name("t"));
    nested.Add(TROValue::Array(name("none"), name("integers")));
    nested.Add(TROValue::Array(name("places"), name("a")).Add(TROValue::Nil(name("item"))));
    // Written as a subtraction because 2147483648 does not fit an int, so a minus sign before it
    // would give a value of a wider type.
    nested.Add(TROValue::Struct(name("deep"), name("t")).Add(TROValue::Integer(name("n"), -2147483647 - 1)));
    // The answer takes its operation from the request, and the writer adds "Response" to the name
    // of the element.
    TROMessageContent answer = ROAnswer(request(name("searchbyagent"), {}));
    answer.Parameters.Add(TROValue::Boolean(name("Result"), false));
    answer.Parameters.Add(TROValue::DateTime(name("when"), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)));
    // The class name is left empty, so the errorclass element is expected to be there without
    // content.
    TROMessageContent fault =
        ROFault(request(name("quit"), {}), QString(), name("Broken <&> \"quoted\"\r\nline \u00e9"));
    // Without an operation the element is written as ":anonymous", the same name that a value
    // without a name gets.
    TROMessageContent noService = RORequest(client, QString(), QString());

    struct Case
    {
        const char *What;
        TROMessageContent Content;
        // Some literals are split, as in "\x9f" "e", because a hexadecimal escape takes in each
        // hexadecimal digit that follows it and would swallow the "e".
        QByteArray Expected;
    };
    // In a text "&", "<" and ">" are escaped, a carriage return becomes &#13; and other control
    // characters a decimal reference of two digits, such as &#01; and &#31;. Tab, line feed,
    // quotes and 7f are written as they are. A text or name ends at its first NUL, so "a\0b" is
    // written as "a" and a name that starts with NUL counts as none. Nil values and empty ones
    // both get an opening and a closing tag; the nil attribute alone tells them apart.
    const Case cases[] = {
        {"no values and no names", noService, message("", "    <:anonymous xmlns=\"telvo\"></:anonymous>\n")},
        {"special characters",
         request(name("searchbyagent"),
                 {TROValue::AnsiString(name("agent"), name("a&b<c>d\"e'f\tg\nh\ri\x01j\x1fk\x7f"))}),
         message("servicetelvo", "    <searchbyagent xmlns=\"telvo\">\n"
                                 "      <agent>a&amp;b&lt;c&gt;d\"e'f\tg\nh&#13;i&#01;j&#31;k\x7f</agent>\n"
                                 "    </searchbyagent>\n")},
        {"beyond ASCII",
         request(name("gr\u00f6\u00dfe"),
                 {TROValue::AnsiString(name("\u65e5\u672c"), name("\u00c9 \u2713 \U0001f600"))}),
         message("servicetelvo", "    <gr\xc3\xb6\xc3\x9f"
                                 "e xmlns=\"telvo\">\n"
                                 "      <\xe6\x97\xa5\xe6\x9c\xac>\xc3\x89 \xe2\x9c\x93 "
                                 "\xf0\x9f\x98\x80</\xe6\x97\xa5\xe6\x9c\xac>\n"
                                 "    </gr\xc3\xb6\xc3\x9f"
                                 "e>\n")},
        {"a NUL ends a text and a name",
         request(name("x"), {TROValue::AnsiString(QString::fromUtf8("a\0b", 3), QString::fromUtf8("c\0d", 3)),
                             TROValue::AnsiString(name("e"), QString::fromUtf8("\0f", 2)),
                             TROValue::Untyped(QString::fromUtf8("\0g", 2), name("h"), false),
                             TROValue::AnsiString(name("carriage\rreturn"), QString())}),
         message("servicetelvo", "    <x xmlns=\"telvo\">\n      <a>c</a>\n      <e></e>\n"
                                 "      <:anonymous>h</:anonymous>\n"
                                 "      <carriage&#13;return></carriage&#13;return>\n    </x>\n")},
        {"nil, empty and nested values",
         request(name("x"), {TROValue::Nil(name("nothing")), TROValue::Binary(name("empty"), QByteArray()),
                             nested, mixed}),
         message("servicetelvo", "    <x xmlns=\"telvo\">\n"
                                 "      <nothing xsi:nil=\"true\"></nothing>\n"
                                 "      <empty></empty>\n"
                                 "      <outer>\n"
                                 "        <none></none>\n"
                                 "        <places>\n"
                                 "          <item xsi:nil=\"true\"></item>\n"
                                 "        </places>\n"
                                 "        <deep>\n"
                                 "          <n>-2147483648</n>\n"
                                 "        </deep>\n"
                                 "      </outer>\n"
                                 "      <mixed>before<inner>x</inner>\n"
                                 "      </mixed>\n"
                                 "    </x>\n")},
        {"an answer", answer,
         message("servicetelvo", "    <searchbyagentResponse xmlns=\"telvo\">\n"
                                 "      <Result>false</Result>\n"
                                 "      <when>9999-12-31T23:59:59.999</when>\n"
                                 "    </searchbyagentResponse>\n")},
        {"a fault", fault,
         message("servicetelvo",
                 "    <soap:Fault>\n"
                 "      <faultcode>soap:Server</faultcode>\n"
                 "      <faultstring>Broken &lt;&amp;&gt; \"quoted\"&#13;\nline \xc3\xa9</faultstring>\n"
                 "      <detail>\n"
                 "        <errorclass xmlns=\"telvo\"></errorclass>\n"
                 "      </detail>\n"
                 "    </soap:Fault>\n")},
        {"short records, padded",
         request(name("save"),
                 {TROValue::Binary(name("a"), "\xff"), TROValue::Binary(name("b"), QByteArray("\0\xfe", 2)),
                  TROValue::Binary(name("c"), QByteArray("\xfb\xef\xbe", 3)),
                  TROValue::Binary(name("d"), QByteArray("\0\0\0\0", 4))}),
         message("servicetelvo", "    <save xmlns=\"telvo\">\n      <a>/w==</a>\n      <b>AP4=</b>\n"
                                 "      <c>++++</c>\n      <d>AAAAAA==</d>\n    </save>\n")},
        {"a large record", request(name("save"), {TROValue::Binary(name("txf"), allBytes)}),
         message("servicetelvo",
                 "    <save xmlns=\"telvo\">\n      <txf>" + allBytes.toBase64() + "</txf>\n    </save>\n")},
    };
    // One object writes all the cases in turn, so anything it carried over from one message to the
    // next would show in a later one.
    const TROSOAPMessage format;
    for (const Case &c : cases) {
        const QByteArray written = format.Encode(c.Content);
        // The sizes are compared first, as they are the one number that a failure of the large
        // record reports.
        EXPECT_EQ(written.size(), c.Expected.size()) << c.What;
        // EXPECT_EQ prints both sides when it fails, which for the large record would be about 4
        // MiB each; from 4096 bytes on, the comparison is therefore made without printing them.
        if (c.Expected.size() < 4096)
            EXPECT_EQ(written, c.Expected) << c.What;
        else
            EXPECT_TRUE(written == c.Expected) << c.What;
    }
}
