// Damaged and odd messages: a reader of an answer never crashes and never reads a value it cannot
// vouch for; it raises EROReadError that names what was wrong.

#include "serverfixtures.h"

#include "server/roexceptions.h"
#include "server/romessage.h"
#include "server/telvo_intf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Gives the message of the EROReadError that the call raises, or "(read)" when it raises nothing,
// so that a missing error also fails a comparison with an expected reason. Exceptions of other
// classes pass through and fail the test.
QString ReadError(const std::function<void()> &read)
{
    try {
        read();
    } catch (const EROReadError &e) {
        return e.Message();
    }
    return QStringLiteral("(read)");
}

// The body is pasted in without escaping, so damaged markup reaches the reader exactly as the test
// wrote it.
QByteArray SOAPAnswer(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><t:getspirometryrecordResponse xmlns:t=\"telvo\">" +
           body + "</t:getspirometryrecordResponse></soap:Body></soap:Envelope>";
}

// Reads a getspirometryrecord answer through the proxy, as the program does.
void RetrieveRecord(const std::shared_ptr<IROMessage> &format, const QByteArray &answer)
{
    // The channel is given its answer in advance, Deliver hands it over, and only then may
    // Retrieve read it. The values read are dropped: callers care only whether the reading raises.
    auto channel = std::make_shared<TRecordingChannel>();
    channel->AnswerWith(answer);
    auto proxy = Coservicetelvo_Async::Create(format, channel);
    proxy->Invoke_getspirometryrecord(1);
    channel->Deliver();
    Binary txf;
    std::unique_ptr<ttelvosays> says;
    proxy->Retrieve_getspirometryrecord(txf, says);
}

} // namespace

TEST(MessageFormats, DamagedSOAPAnswersAreRefusedWithTheirReason)
{
    // A complete message for the user, added to the cases whose damage lies elsewhere, so that its
    // absence cannot be the error that is reported.
    const QByteArray says = "<messageforuser><text/><url/></messageforuser>";
    struct Case
    {
        QByteArray Answer;
        const char *Reason;
    };
    // The first four cases spoil the envelope, the others a value inside a sound one. Each reason
    // is only a part of the full message, so it is looked for with contains.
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
        // Each case gets a new message object, so nothing carries over from the case before.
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

TEST(MessageFormats, DamagedBinaryMessagesAreRefusedWithTheirPlace)
{
    const QByteArray good = GoldenMessage(QStringLiteral("getspirometryrecord_answer"), true);
    // The answer's first value: "Result" (4 + 6 bytes of name) and then its tag at offset...
    const qsizetype resultTag = good.indexOf("Result") + 6;
    // Overwrites as many bytes as it is given in a copy of the good message. The length and all
    // other offsets stay the same, so the patched place is the only damage.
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
    // The patches show the layout: four opening bytes, the version at offset 4, the kind at offset
    // 5, and a four-byte length before each patched text. Filling the length before "servicetelvo"
    // with ff ff ff 7f claims far more bytes than the message has. One byte too few and one too
    // many are both refused.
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
    };
    for (const Case &c : cases) {
        // Decode alone has to raise: in the binary form a bad tag, Boolean or text is found while
        // the message is taken apart, before a caller asks for the value.
        const QString error = ReadError([&] { TROBinMessage().Decode(c.Message, TROMessageKind::mkAnswer); });
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Reason)))
            << c.Reason << " / " << error.toStdString();
    }
    // A typed value read as another type is refused, naming both.
    EXPECT_TRUE(ReadError([] {
                    // The text "7" would convert, but the value carries its type, and that type
                    // decides. Only untyped values, as tested below, are converted from their
                    // text.
                    TROValue::AnsiString(QStringLiteral("recordid"), QStringLiteral("7")).AsInteger();
                }).contains(QStringLiteral("AnsiString where Integer belongs")));
}

TEST(MessageFormats, NestingBeyondAnyMessageOfTheLibraryIsRefused)
{
    QByteArray deep;
    // Wraps from the inside out, giving 40 nested elements. The XML is well formed, so the depth
    // is the only ground for refusal.
    for (int i = 0; i < 40; ++i)
        deep = "<a>" + deep + "</a>";
    EXPECT_TRUE(ReadError([&] {
                    TROSOAPMessage().Decode(SOAPAnswer(deep), TROMessageKind::mkAnswer);
                }).contains(QStringLiteral("nested too deeply")));
}

TEST(MessageFormats, TextFormsAreStrict)
{
    struct Case
    {
        const char *Text;
        const char *Integer; // nullptr: refused
    };
    // Blanks around the number and a plus sign are allowed; blanks inside it, exponents,
    // hexadecimal and empty text are not. 2147483647 is the largest 32-bit integer, and one more
    // is refused rather than wrapped to a negative number.
    const Case integersText[] = {
        {"498", "498"},          {" -7 ", "-7"},   {"+12", "12"}, {"2147483647", "2147483647"},
        {"2147483648", nullptr}, {"1e3", nullptr}, {"", nullptr}, {"0x10", nullptr},
        {"12 3", nullptr}};
    for (const Case &c : integersText) {
        const TROValue value = TROValue::Untyped(QStringLiteral("n"), QString::fromLatin1(c.Text), false);
        if (c.Integer)
            EXPECT_EQ(value.AsInteger(), QString::fromLatin1(c.Integer).toInt()) << c.Text;
        else
            EXPECT_THROW(value.AsInteger(), EROReadError) << c.Text;
    }

    EXPECT_EQ(ROTextToDateTime(QStringLiteral("2024-01-08T06:30:00.000")),
              EncodeDateTime(2024, 1, 8, 6, 30, 0, 0));
    EXPECT_EQ(ROTextToDateTime(QStringLiteral("2024-01-08T06:30:00")),
              EncodeDateTime(2024, 1, 8, 6, 30, 0, 0));
    // The digits after the point are a fraction of a second, so .5 means 500 milliseconds and not
    // 5.
    EXPECT_EQ(ROTextToDateTime(QStringLiteral("2024-01-08T06:30:00.5")),
              EncodeDateTime(2024, 1, 8, 6, 30, 0, 500));
    // Refused in turn: two texts with a time zone, a day that does not exist, a blank in place of
    // the T, a year of two digits, and hour 24.
    for (const char *text :
         {"2024-01-08T06:30:00Z", "2024-01-08T06:30:00.000+01:00", "2024-02-30T00:00:00.000",
          "2024-01-08 06:30:00", "24-01-08T06:30:00", "2024-01-08T24:00:00"})
        EXPECT_THROW(ROTextToDateTime(QString::fromLatin1(text)), EConvertError) << text;

    // A date-time travels to the whole millisecond, rounded, never through a time zone.
    const TDateTime halfPast = EncodeDateTime(2024, 1, 8, 9, 30, 0, 0);
    // A TDateTime counts days, so 0.4 / MSecsPerDay is 0.4 milliseconds. Rounding brings
    // 09:29:59.9996 back to 09:30:00.000, where cutting off would give 09:29:59.999.
    EXPECT_EQ(RODateTimeToText(halfPast - 0.4 / MSecsPerDay), QStringLiteral("2024-01-08T09:30:00.000"));
    EXPECT_EQ(TROValue::DateTime(QStringLiteral("d"), halfPast - 0.4 / MSecsPerDay).AsDateTime(), halfPast);
    EXPECT_EQ(RODateTimeToText(EncodeDate(3000, 1, 1)), QStringLiteral("3000-01-01T00:00:00.000"));
    EXPECT_THROW(RODateTimeToText(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    // 1e9 days is more than two million years, beyond a year of four digits. The value is refused
    // when it is made, not when it is sent.
    EXPECT_THROW(TROValue::DateTime(QStringLiteral("d"), 1e9), EConvertError);

    // "YWJj" holds "abc" and "ZA==" holds "d"; the line break and the blank between them are
    // skipped.
    EXPECT_EQ(ROTextToBinary(QStringLiteral("YWJj\r\n ZA==")), QByteArray("abcd"));
    EXPECT_EQ(ROTextToBinary(QString()), QByteArray());
    // In turn: a group of three characters, a group with a single significant character, padding
    // before the end, padding after a full group, a letter outside ASCII, and characters outside
    // the base64 alphabet.
    for (const char *text : {"YWJ", "Y===", "YW=j", "YWJj=", "YW\u00e9j", "@@@@"})
        EXPECT_THROW(ROTextToBinary(QString::fromUtf8(text)), EConvertError) << text;
}

TEST(MessageFormats, AnAnswerOfAnotherOperationOrKindIsRefused)
{
    for (const bool binary : {false, true}) {
        std::shared_ptr<IROMessage> format;
        if (binary)
            format = std::make_shared<TROBinMessage>();
        else
            format = std::make_shared<TROSOAPMessage>();
        // The answer is sound in itself but belongs to another call. The error names both
        // operations, and both formats must word it the same way.
        EXPECT_TRUE(
            ReadError([&] {
                RetrieveRecord(format, GoldenMessage(QStringLiteral("searchbyuser_empty_answer"), binary));
            })
                .contains(
                    QStringLiteral("one of \"searchbyuser\" where one of \"getspirometryrecord\" belongs")));
        // The kind is checked in both directions: a fault is not taken for a request, and a
        // request is not taken for an answer.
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
    // 1 << 20 bytes is 1 MiB, sixteen times the 64 KiB that are read, so the value runs far past
    // the limit in both formats.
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
        // The header comes without parameters, even though part of the txf value lies within the
        // bytes read.
        EXPECT_TRUE(header.Parameters.Items().empty());
    }

    // In SOAP, anything may stand before the operation: where the first 64 KiB end before its opening tag
    // and the node after it begin, the request is refused; once they have begun, it is read.
    const QByteArray soap = TROSOAPMessage().Encode(request);
    // Where the operation's opening tag begins. The two offsets below count from here, so they
    // hold however far the padding moves the tag.
    const qsizetype start = soap.indexOf("<" + operation.toLatin1());
    const qsizetype tagEnd = soap.indexOf('>', start) + 1 - start;
    const qsizetype valueText = soap.indexOf("<txf>", start) + 5 - start;
    // The mark falls before the tag, inside the name (after "<SaveSeria"), just before the closing
    // '>', three bytes into what follows the tag, and ten bytes into the text of txf. Only the
    // last is enough to read the operation.
    for (const qsizetype cutAt : {qsizetype(0), qsizetype(10), tagEnd - 1, tagEnd + 3, valueText + 10}) {
        SCOPED_TRACE(cutAt);
        // A comment that puts the 64 KiB mark that far into the operation.
        QByteArray padded = soap;
        // The 7 stands for the comment's own "<!--" and "-->". With start 300 and cutAt 10 the
        // filler is 65219 bytes, so the tag moves to 65526, ten bytes before the mark at 65536.
        padded.insert(start, "<!--" + QByteArray(ROMaxHeaderBytes - start - cutAt - 7, 'c') + "-->");
        // Checks that sum, so that a change to the padding cannot quietly move the cut to another
        // place.
        ASSERT_EQ(padded.indexOf("<" + operation.toLatin1()) + cutAt, ROMaxHeaderBytes);
        // The name is compared inside the call, so it is checked only when the header could be
        // read; otherwise the refusal is what gets compared below.
        const QString read =
            ReadError([&] { EXPECT_EQ(TROSOAPMessage().DecodeRequestHeader(padded).Operation, operation); });
        EXPECT_EQ(read, cutAt == valueText + 10
                            ? QStringLiteral("(read)")
                            : QStringLiteral("The SOAP message cannot be read: its operation does not begin "
                                             "within its first 65536 bytes"));
    }
}
