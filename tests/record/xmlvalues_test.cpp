#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace {

std::string Text(const pugi::xml_document &document, bool readable)
{
    return XMLDocumentToBytes(document, readable).toStdString();
}

// The document's text in UTF-16 or UTF-32, with or without a byte-order mark.
QByteArray Encoded(const QByteArray &utf8, QStringConverter::Encoding encoding, bool byteOrderMark)
{
    QStringEncoder encoder(encoding, byteOrderMark ? QStringConverter::Flag::WriteBom
                                                   : QStringConverter::Flag::Default);
    return encoder.encode(QString::fromUtf8(utf8));
}

} // namespace

TEST(XMLValueForms, FloatTextsFollowTheSixDigitForm)
{
    struct Case
    {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {450, "450"},
        {3.25, "3.25"},
        {0.5, ".5"},
        {0.05, ".05"},
        {0.005, "5E-3"},
        {0, "0"},
        {-2.5, "-2.5"},
        {0.25, ".25"},
        {0.001, "1E-3"},
        {1, "1"},
        {0.1f, ".1"},
        {-0.0001, "-1E-4"},
        {100000000, "1.00000E8"},
        {0.0999999999, ".1"},
        {1.72f, "1.72"},
        {1e30, "1.00000E30"},
        // Six digits would read back as another single: as many more as it takes.
        {123456789, "123456790"},
        {999999.5, "999999.5"},
        {1234567, "1234567"},
        {12345678, "12345678"},
        {2.0 / 3.0, ".6666667"},
        {9.999999, "9.999999"},
        {1234565, "1234565"},
        {452.123456f, "452.12344"},
        {0.1f + 1e-7f, ".1000001"},
        // A double beyond every single keeps six digits.
        {1e300, "1.00000E300"},
        {2e300 / 3, "6.66667E299"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToXMLText(c.value), QLatin1String(c.text)) << c.value;
    EXPECT_THROW(FloatToXMLText(std::nan("")), EInvalidOp);
}

// A value computed in single precision (a predicted value, say) is saved with the digits that bring it
// back exactly: with six it came back as a neighbouring single and a reopened record was not the one saved.
TEST(XMLValueForms, EverySingleReadsBackAsItself)
{
    std::vector<float> values{std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::denorm_min(), 16777217.0f, 452.123456f};
    for (float value = 0.0123f; value < 5e6f; value = std::nextafter(value * 1.37f, 1e7f))
        for (int step = 0; step < 64; ++step)
            values.push_back(value = std::nextafter(value, 1e7f));
    for (float value : values) {
        EXPECT_EQ(XMLTextToSingle(FloatToXMLText(value)), value) << FloatToXMLText(value).toStdString();
        EXPECT_EQ(XMLTextToSingle(FloatToXMLText(-value)), -value);
    }
}

TEST(XMLValueForms, FloatTextsReadBackWithPointOrComma)
{
    for (double value : {0.25, 0.001, 450.0, 3.25, -17.5, 0.05})
        EXPECT_EQ(XMLTextToFloat(FloatToXMLText(value)), value) << value;
    EXPECT_EQ(XMLTextToFloat(QStringLiteral("3,25")), 3.25);
    EXPECT_EQ(XMLTextToFloat(QStringLiteral(" 1.5e-3 ")), 0.0015);
    EXPECT_EQ(XMLTextToFloat(QStringLiteral("0.100000001490116")), 0.100000001490116);
    for (const char *bad : {"", "abc", "1.2.3", "1E", "nan", "inf", "1,000.5", "--1", "1e999", "."})
        EXPECT_EQ(RaisedMessage([&] { XMLTextToFloat(QLatin1String(bad)); }),
                  QStringLiteral("Cannot convert value to float"))
            << bad;
}

// The record keeps its numbers in single precision: a number beyond it is refused rather than becoming
// an infinity that no writer can store, while every text a writer makes of a single reads back.
TEST(XMLValueForms, NumbersBeyondSinglePrecisionAreRefused)
{
    for (const char *beyond : {"1e39", "-1e39", "1e308", "-1E308", "3.41e38"})
        EXPECT_EQ(RaisedMessage([&] { XMLTextToSingle(QLatin1String(beyond)); }),
                  QStringLiteral("Number out of range: ") + QLatin1String(beyond))
            << beyond;
    EXPECT_THROW(XMLTextToSingle(QStringLiteral("1e39")), EConvertError);
    EXPECT_THROW(CheckedSingle(std::numeric_limits<long double>::infinity()), ENumberOutOfRange);
    EXPECT_THROW(CheckedSingle(std::nanl("")), ENumberOutOfRange);

    const float largest = std::numeric_limits<float>::max();
    for (float value : {largest, -largest, std::numeric_limits<float>::denorm_min(), 450.0f})
        for (const QString &text :
             {FloatToXMLText(value), QString::number(static_cast<double>(value), 'g', 15),
              QString::asprintf("%.4g", static_cast<double>(value))})
            EXPECT_NEAR(XMLTextToSingle(text) / value, 1, 1e-5) << text.toStdString();
}

TEST(XMLValueForms, TextsIgnoreTheUsersNumberSettings)
{
    const TScopedForeignNumberSettings foreign;
    EXPECT_EQ(FloatToXMLText(3.25), QStringLiteral("3.25"));
    EXPECT_EQ(FloatToXMLText(0.005), QStringLiteral("5E-3"));
    EXPECT_EQ(XMLTextToFloat(QStringLiteral("3.25")), 3.25);
    EXPECT_EQ(XMLTextToFloat(QStringLiteral("3,25")), 3.25);
    EXPECT_EQ(DateTimeToXMLText(EncodeDateTime(2001, 3, 7, 9, 30, 0, 5)),
              QStringLiteral("2001-03-07T09:30:00.005Z"));
}

TEST(XMLValueForms, BooleansReadByTheirFirstCharacter)
{
    EXPECT_EQ(BooleanToXMLText(true), QStringLiteral("true"));
    EXPECT_EQ(BooleanToXMLText(false), QStringLiteral("false"));
    for (const char *yes : {"true", "Yes", "y", "1", "T"})
        EXPECT_TRUE(XMLTextToBoolean(QLatin1String(yes))) << yes;
    for (const char *no : {"false", "no", "N", "0", "f"})
        EXPECT_FALSE(XMLTextToBoolean(QLatin1String(no))) << no;
    for (const char *bad : {"", "2", "maybe", " true"})
        EXPECT_EQ(RaisedMessage([&] { XMLTextToBoolean(QLatin1String(bad)); }),
                  QStringLiteral("Cannot convert value to bool"))
            << bad;
}

TEST(XMLValueForms, IntegersAreStrict)
{
    EXPECT_EQ(IntegerToXMLText(-42), QStringLiteral("-42"));
    EXPECT_EQ(XMLTextToInteger(QStringLiteral("8421631")), 8421631);
    EXPECT_EQ(XMLTextToInteger(QStringLiteral("-2147483648")), -2147483647 - 1);
    EXPECT_EQ(XMLTextToInteger(QStringLiteral("+7")), 7);
    for (const char *bad : {"", "1.5", "12a", "2147483648", "-", "1 "})
        EXPECT_THROW(XMLTextToInteger(QLatin1String(bad)), EConvertError) << bad;
    EXPECT_EQ(RaisedMessage([] { XMLTextToInteger(QStringLiteral("abc")); }),
              QStringLiteral("'abc' is not a valid integer value"));
}

TEST(XMLValueForms, DateTimesAreWrittenAsLocalTimeWithALiteralZ)
{
    EXPECT_EQ(DateTimeToXMLText(EncodeDate(2001, 3, 7)), QStringLiteral("2001-03-07"));
    const TDateTime morning = EncodeDateTime(2001, 3, 7, 9, 30, 0, 0);
    EXPECT_EQ(DateTimeToXMLText(morning), QStringLiteral("2001-03-07T09:30:00.000Z"));
    EXPECT_EQ(XMLTextToDateTime(QStringLiteral("2001-03-07T09:30:00.000Z")), morning);
    EXPECT_EQ(XMLTextToDateTime(QStringLiteral("2001-03-07")), EncodeDate(2001, 3, 7));
    const TDateTime precise = EncodeDateTime(2023, 12, 31, 23, 59, 58, 7);
    EXPECT_EQ(DateTimeToXMLText(precise), QStringLiteral("2023-12-31T23:59:58.007Z"));
    EXPECT_EQ(XMLTextToDateTime(DateTimeToXMLText(precise)), precise);
}

TEST(XMLValueForms, DateTimeReadingTakesFieldsByPosition)
{
    // Seconds and milliseconds that are not numbers count as 0; the hour and minute must be numbers.
    EXPECT_EQ(XMLTextToDateTime(QStringLiteral("2001-03-07T09:30:xx.yyyZ")),
              EncodeDateTime(2001, 3, 7, 9, 30, 0, 0));
    EXPECT_EQ(XMLTextToDateTime(QStringLiteral("2001-03-07T09:30")), EncodeDate(2001, 3, 7));
    for (const char *bad : {"", "2001-3-7", "2001-03-07Txx:30:00.000Z", "2001-02-30", "20O1-03-07"})
        EXPECT_THROW(XMLTextToDateTime(QLatin1String(bad)), EConvertError) << bad;
}

TEST(XMLValueForms, TriStatesUseTheirThreeTexts)
{
    EXPECT_EQ(T3SToXMLText(tsNotSure), QStringLiteral("Not Sure"));
    EXPECT_EQ(XMLTextToT3S(T3SToXMLText(tsYes)), tsYes);
    EXPECT_EQ(XMLTextToT3S(QStringLiteral("No")), tsNo);
    for (const char *bad : {"", "yes", "NotSure", "Not sure"})
        EXPECT_EQ(RaisedMessage([&] { XMLTextToT3S(QLatin1String(bad)); }),
                  QStringLiteral("Error in T3S value"))
            << bad;
}

TEST(XMLValueLookup, NamedChildIgnoresCaseAndSkipsText)
{
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("agent");
    parent.append_child(pugi::node_pcdata).set_value("noise");
    WriteString(parent, "other", QStringLiteral("x"));
    WriteString(parent, "igeresult", QStringLiteral("Yes"));
    WriteString(parent, "IGERESULT", QStringLiteral("No"));

    EXPECT_EQ(ValueAsString(NodeByName(parent, QStringLiteral("IgEResult"))), QStringLiteral("Yes"));
    EXPECT_FALSE(NodeByName(parent, QStringLiteral("missing")));
    EXPECT_FALSE(NodeByName(parent, QStringLiteral("noise")));
    EXPECT_TRUE(NodeNameIs(NodeByName(parent, QStringLiteral("IgEResult")), "igeresult"));
    EXPECT_FALSE(NodeNameIs(NodeByName(parent, QStringLiteral("IgEResult")), "IgEResult"));
}

TEST(XMLValueLookup, ValuesOfEveryFormSurviveADocument)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    WriteString(root, "text", QStringLiteral("Flour & <dust> \u00e9 \"q\""));
    WriteString(root, "blank", QStringLiteral(" "));
    WriteString(root, "lines", QStringLiteral("one\r\ntwo"));
    WriteInteger(root, "integer", -12);
    WriteBool(root, "bool", true);
    WriteFloat(root, "float", 0.005);
    WriteDateTime(root, "when", EncodeDateTime(2001, 3, 7, 9, 30, 0, 0));

    for (bool readable : {false, true}) {
        pugi::xml_document copy;
        XMLDocumentFromBytes(copy, XMLDocumentToBytes(document, readable));
        const pugi::xml_node read = copy.child("root");
        EXPECT_EQ(ValueAsString(NodeByName(read, QStringLiteral("text"))),
                  QStringLiteral("Flour & <dust> \u00e9 \"q\""));
        EXPECT_EQ(ValueAsString(NodeByName(read, QStringLiteral("blank"))), QStringLiteral(" "));
        EXPECT_EQ(ValueAsString(NodeByName(read, QStringLiteral("lines"))), QStringLiteral("one\r\ntwo"));
        EXPECT_EQ(ValueAsInteger(NodeByName(read, QStringLiteral("integer"))), -12);
        EXPECT_TRUE(ValueAsBool(NodeByName(read, QStringLiteral("bool"))));
        EXPECT_EQ(ValueAsFloat(NodeByName(read, QStringLiteral("float"))), 0.005);
        EXPECT_EQ(ValueAsDateTime(NodeByName(read, QStringLiteral("when"))),
                  EncodeDateTime(2001, 3, 7, 9, 30, 0, 0));
    }
}

// A value split by a comment or an element is read whole, as a save joins it: never its first piece.
TEST(XMLValueLookup, AValueSplitIntoPiecesIsReadWhole)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         "<root><version>2<x/>z</version><pef>4<!--c-->50</pef>"
                         "<when>2001-03-07<![CDATA[T09:30:00.000Z]]></when><name>Ann<b>X</b>e</name>"
                         "<empty><x/></empty></root>");
    const pugi::xml_node root = document.child("root");
    const auto value = [&root](const char *name) { return NodeByName(root, QLatin1String(name)); };
    EXPECT_EQ(ValueAsString(value("version")), QStringLiteral("2z"));
    EXPECT_THROW(ValueAsInteger(value("version")), EConvertError);
    EXPECT_EQ(ValueAsSingle(value("pef")), 450.0f);
    EXPECT_EQ(ValueAsDateTime(value("when")), EncodeDateTime(2001, 3, 7, 9, 30, 0, 0));
    EXPECT_EQ(ValueAsString(value("name")), QStringLiteral("Anne"));
    EXPECT_EQ(ValueAsString(value("empty")), QString());
    // A piece read on its own is its text.
    EXPECT_EQ(ValueAsString(value("pef").first_child()), QStringLiteral("4"));
    EXPECT_EQ(ValueAsDateTime(value("when").first_child()), EncodeDate(2001, 3, 7));
}

// A plain file is parsed with each element's first piece of text kept in the element: every value reads
// as it reads from the document with a node for every text.
TEST(XMLValueLookup, AValueReadsTheSameWithItsTextInTheElement)
{
    const QByteArray bytes =
        "<root><a>Bakery</a><b>Bakery<!--c-->s</b><c>4<x/>50</c><d/><e>  </e>"
        "<f>a &amp; b &lt;c&gt;</f><g><![CDATA[<y>]]>z</g><h>1<![CDATA[2]]>3</h>"
        "<i>2001-03-07T09:30:00.000Z</i><j><x/>7</j><k>8<x>9</x></k><l><!--c--></l></root>";
    pugi::xml_document nodes, embedded;
    XMLDocumentFromBytes(nodes, bytes);
    QByteArray inPlace = bytes;
    ASSERT_TRUE(DocumentBytesPlainASCII(inPlace));
    XMLDocumentInBytes(embedded, inPlace, true);
    const pugi::xml_node root = nodes.child("root");
    const pugi::xml_node embeddedRoot = embedded.child("root");
    // The form differs: the text is the element's value, not a node of its own.
    EXPECT_EQ(std::string_view(embeddedRoot.child("a").value()), "Bakery");
    EXPECT_FALSE(embeddedRoot.child("a").first_child());
    for (const pugi::xml_node &node : root.children()) {
        SCOPED_TRACE(node.name());
        const pugi::xml_node other = embeddedRoot.child(node.name());
        const QString text = ValueAsString(node);
        EXPECT_EQ(ValueAsString(other), text);
        EXPECT_EQ(ValueIsPlainText(other, text), ValueIsPlainText(node, text));
    }
    EXPECT_EQ(ValueAsString(embeddedRoot.child("h")), QStringLiteral("123"));
    EXPECT_EQ(ValueAsSingle(embeddedRoot.child("c")), 450.0f);
    EXPECT_EQ(ValueAsDateTime(embeddedRoot.child("i")), EncodeDateTime(2001, 3, 7, 9, 30, 0, 0));
    // An element whose text is its value is not empty.
    RemoveEmptyElements(embeddedRoot);
    EXPECT_TRUE(embeddedRoot.child("a"));
    EXPECT_FALSE(embeddedRoot.child("d"));
}

// A text seen equal without being read must be the text ValueAsString reads; any other answer is no.
TEST(XMLValueLookup, APlainTextIsSeenEqualOnlyWhereItIsReadSo)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, "<root><a>Bakery</a><b>Bakery<!--c-->s</b><c>B\xc3\xa4"
                                   "ckerei</c><d/></root>");
    const pugi::xml_node root = document.child("root");
    struct Case
    {
        const char *element;
        QString text;
        bool seen;
    };
    const Case cases[] = {
        {"a", QStringLiteral("Bakery"), true},
        {"a", QStringLiteral("bakery"), false},
        {"a", QStringLiteral("Baker"), false},
        {"a", QStringLiteral("Bakery "), false},
        {"b", QStringLiteral("Bakerys"), false},       // in pieces: read, not seen
        {"c", QStringLiteral("B\u00e4ckerei"), false}, // beyond ASCII: read, not seen
        {"d", QString(), true},
        {"d", QStringLiteral("x"), false},
    };
    for (const Case &c : cases) {
        const pugi::xml_node node = root.child(c.element);
        EXPECT_EQ(ValueIsPlainText(node, c.text), c.seen) << c.element << " " << c.text.toStdString();
        if (c.seen) {
            EXPECT_EQ(ValueAsString(node), c.text) << c.element;
        }
    }
    EXPECT_EQ(ValueAsString(root.child("c")), QStringLiteral("B\u00e4ckerei"));
}

// Numbers and dates are read straight from an element's bytes when they are in the writer's form; any
// text must read exactly as its text form reads it, or be refused as the text form refuses it.
TEST(XMLValueLookup, ElementValuesReadAsTheirTextForms)
{
    const auto element = [](pugi::xml_document &document, const char *text) {
        document.reset();
        pugi::xml_node node = document.append_child("v");
        node.text().set(text);
        return node;
    };
    pugi::xml_document document;
    const char *const numbers[] = {"463",
                                   "-12",
                                   "0",
                                   "-0",
                                   "007",
                                   "123456789012345",
                                   "1234567890123456",
                                   "99999999999999999999",
                                   "3.5",
                                   "3.57",
                                   "-0.1",
                                   "0.30000000000001",
                                   "123456789.012345",
                                   "1234567890.123456",
                                   ".5",
                                   "5.",
                                   "1e3",
                                   "-2E-3",
                                   "1,5",
                                   " 5",
                                   "+5",
                                   "-",
                                   "",
                                   "5x",
                                   "3.403E38",
                                   "3.41E38",
                                   "340282350000000000000000000000000000000"};
    for (const char *text : numbers) {
        const pugi::xml_node node = element(document, text);
        try {
            const float expected = XMLTextToSingle(QString::fromUtf8(text));
            const float read = ValueAsSingle(node);
            EXPECT_EQ(read, expected) << text;
            EXPECT_EQ(std::signbit(read), std::signbit(expected)) << text;
        } catch (const ENumberOutOfRange &) {
            EXPECT_THROW(ValueAsSingle(node), ENumberOutOfRange) << text;
        } catch (const EConvertError &) {
            EXPECT_THROW(ValueAsSingle(node), EConvertError) << text;
        }
    }
    for (const char *text :
         {"2004-02-29", "2003-03-01", "2003-12-31T23:59:59.999Z", "1900-01-01T00:00:00.000Z", "2003x01x02",
          "2003-01-02T08:30", "2003-01-02T08:30:00.00\xc3\xa9", "2003-1-02", "2003-02-29",
          "2003-13-01T08:30:00.000Z", "2003-01-02T24:00:00.000Z", "0000-00-00", "2003-01-02",
          // Times of day kept for reuse: another second, another hour and an invalid minute in the
          // same place as a time kept, then the time kept again.
          "2003-01-02T06:10:00.000Z", "2003-01-02T06:10:30.000Z", "2003-01-03T07:14:00.000Z",
          "2003-01-03T06:74:00.000Z", "2003-01-04T06:10:00.000Z"}) {
        const pugi::xml_node node = element(document, text);
        try {
            EXPECT_EQ(ValueAsDateTime(node), XMLTextToDateTime(QString::fromUtf8(text))) << text;
        } catch (const EConvertError &) {
            EXPECT_THROW(ValueAsDateTime(node), EConvertError) << text;
        }
    }
}

// A name in the writer's letter case is found at once; another case is found as well, and a child
// whose name was found already is passed over.
TEST(XMLValueLookup, NamesAreFoundInAnyLetterCaseFirstChildFirst)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, "<r><DateTime>1</DateTime><VALUES>2</VALUES><values>3</values>text"
                                   "<Pef>4</Pef><pef>5</pef></r>");
    const pugi::xml_node r = document.child("r");
    const std::array<QByteArray, 3> names = {"values", "pef", "fev1"};
    std::array<pugi::xml_node, 3> found;
    EXPECT_EQ(NodesByNames(r, names, found), 0b011u);
    EXPECT_EQ(ValueAsString(found[0]), QStringLiteral("2"));
    EXPECT_EQ(ValueAsString(found[1]), QStringLiteral("4"));
    EXPECT_FALSE(found[2]);
    EXPECT_EQ(ValueAsString(NodeByName(r, QByteArrayLiteral("datetime"))), QStringLiteral("1"));
    EXPECT_EQ(ValueAsString(NodeByName(r, QByteArrayLiteral("pef"))), QStringLiteral("4"));
    EXPECT_FALSE(NodeByName(r, QByteArrayLiteral("fev1")));
}

// Elements may lie as deep as the limit, and a text inside the deepest of them too; one more level
// of elements is refused, wherever in the document it lies, among siblings before and after, in
// whatever encoding.
TEST(XMLValueLookup, DocumentsNestedBeyondTheLimitAreRefused)
{
    const auto nested = [](int levels, const char *text) {
        return "<r>" + QByteArray("<a>").repeated(levels - 1) + text +
               QByteArray("</a>").repeated(levels - 1) + "</r>";
    };
    const auto utf16 = [](const QByteArray &bytes) {
        const QString text = QString::fromLatin1(bytes);
        return QByteArray("\xff\xfe") +
               QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    const QByteArray siblings = "<x><y>1</y></x><x><y>2</y></x>";
    pugi::xml_document document;
    for (const QByteArray &bytes :
         {nested(MaxXMLDepth, "deepest text"), nested(MaxXMLDepth, "<!--a comment-->"),
          "<s>" + siblings + nested(MaxXMLDepth - 2, "<b/>") + siblings + "</s>",
          utf16("<s>" + nested(MaxXMLDepth - 1, "t") + siblings + "</s>")})
        EXPECT_NO_THROW(XMLDocumentFromBytes(document, bytes)) << bytes.left(40).toStdString();
    for (const QByteArray &bytes : {nested(MaxXMLDepth + 1, "text"), nested(MaxXMLDepth, "<b/>"),
                                    "<r><x/>" + nested(MaxXMLDepth + 1, "") + "</r>",
                                    "<s>" + siblings + nested(MaxXMLDepth, "<b/>") + siblings + "</s>",
                                    "<s>" + siblings + nested(MaxXMLDepth, "<b/>") + "</s><!--after-->",
                                    utf16("<s>" + nested(MaxXMLDepth, "t") + siblings + "</s>")})
        EXPECT_EQ(RaisedMessage([&] { XMLDocumentFromBytes(document, bytes); }),
                  QStringLiteral("Invalid XML: its elements are nested more than 256 levels deep"))
            << bytes.left(40).toStdString();
}

TEST(XMLValueLookup, DocumentsHaveTheDeclarationAndTheChosenLayout)
{
    pugi::xml_document document;
    WriteInteger(document.append_child("root"), "version", 2);
    EXPECT_EQ(Text(document, false),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><version>2</version></root>"));
    EXPECT_EQ(
        Text(document, true),
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <version>2</version>\n</root>\n"));
    pugi::xml_document broken;
    EXPECT_THROW(XMLDocumentFromBytes(broken, QByteArray("<root><open></root>")), EInvalidXML);
}

TEST(XMLEmptyElements, RemovedFromTheLeavesUpwards)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    pugi::xml_node outer = root.append_child("outer");
    outer.append_child("inner").append_child("leaf");
    root.append_child("emptytext").text().set("");
    WriteString(root, "emptystring", QString());
    WriteString(root, "kept", QStringLiteral("value"));
    root.append_child("attributed").append_attribute("a") = "1";
    pugi::xml_node mixed = root.append_child("mixed");
    mixed.append_child("gone");
    WriteBool(mixed, "stays", false);

    RemoveEmptyElements(root);

    EXPECT_EQ(
        Text(document, false),
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><kept>value</kept><attributed a=\"1\"/>"
                    "<mixed><stays>false</stays></mixed></root>"));
}

TEST(XMLEmptyElements, TheStartingElementStays)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    root.append_child("empty");
    RemoveEmptyElements(root);
    EXPECT_TRUE(document.child("root"));
    EXPECT_FALSE(root.first_child());
}

// A document whose bytes say its texts are plain ASCII is read without the look for texts to mend, so
// the test must never answer yes where a text could hold anything else.
TEST(XMLTextMending, OnlyPlainASCIIBytesSkipTheMending)
{
    struct Case
    {
        QByteArray bytes;
        bool plain;
    };
    const Case cases[] = {
        {"<a><b>Ann &amp; May</b></a>", true},
        {"", true},
        {"<a>Zo\xc3\xab</a>", false},        // UTF-8 beyond ASCII
        {"<a>Zo\xeb</a>", false},            // a Windows-1252 byte
        {"<a>Zo&#235;</a>", false},          // a character reference
        {"<a>&#x2603;</a>", false},          // a hexadecimal one
        {"<a>tail &#</a>", false},           // even a broken one
        {"<a>last &</a>", true},             // an ampersand at the very end
        {QByteArray("<\0a\0>\0", 6), false}, // a wide encoding
        {"<a>Ann\x01</a>", false},           // a control byte XML does not allow
        {"<a>\tAnn\r\n</a>\n", true},        // tab and line ends are text
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocumentBytesPlainASCII(c.bytes), c.plain) << c.bytes.toStdString();
}

// The parser ends a text at a reference to NUL, in any of the reference's forms (its arithmetic wraps at
// 32 bits): only the NUL is left out of a text or an attribute's value, the element is answered, and a
// reference where there is none (a character data section, "&#X0;") stays text. A document in UTF-16
// or UTF-32, with a byte-order mark or without, is read as the same document in UTF-8.
TEST(XMLNULReferences, OnlyTheNULIsLeftOutWhereverTheParserWouldEndATextAtIt)
{
    const struct
    {
        QByteArray Bytes;
        QByteArray Saved;
        bool LeftOut;
    } cases[] = {
        {"<a>Ann&#0;Marie</a>", "<a>AnnMarie</a>", true},
        {"<a>&#x0;Ann&#00;&#x00000;Marie&#0;</a>", "<a>AnnMarie</a>", true},
        {"<a>A&#x100000000;B&#4294967296;C</a>", "<a>ABC</a>", true},
        {"<a n=\"x&#0;y\" m='&#0;'>t</a>", "<a n=\"xy\" m=\"\">t</a>", true},
        {"<a><!-- &#0; --><![CDATA[A&#0;B]]></a>", "<a><![CDATA[A&#0;B]]></a>", false},
        {"<a>A&#X0;B &#x;</a>", "<a>A&amp;#X0;B &amp;#x;</a>", false},
        {"<a>A\xC0\x80&#0;B</a>",
         "<a>A\xC0\x80"
         "B</a>",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Bytes.toStdString());
        pugi::xml_document document;
        const QList<pugi::xml_node> leftOut = XMLDocumentFromBytes(document, c.Bytes);
        EXPECT_EQ(leftOut, c.LeftOut ? QList<pugi::xml_node>{document.child("a")} : QList<pugi::xml_node>());
        EXPECT_EQ(XMLDocumentToBytes(document, false),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + c.Saved);
        QByteArray inPlace = c.Bytes;
        pugi::xml_document parsedInPlace;
        EXPECT_EQ(XMLDocumentInBytes(parsedInPlace, inPlace).size(), leftOut.size());
        // Bytes that are not UTF-8 have no counterpart in another encoding.
        if (QString::fromUtf8(c.Bytes).contains(QChar::ReplacementCharacter))
            continue;
        for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE,
                                    QStringConverter::Utf32LE, QStringConverter::Utf32BE}) {
            for (const bool byteOrderMark : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1%2")
                                 .arg(QLatin1String(QStringConverter::nameForEncoding(encoding)),
                                      byteOrderMark ? QStringLiteral(" with its byte-order mark") : QString())
                                 .toStdString());
                QByteArray wide = Encoded(c.Bytes, encoding, byteOrderMark);
                pugi::xml_document wideDocument;
                EXPECT_EQ(XMLDocumentFromBytes(wideDocument, wide).size(), leftOut.size());
                EXPECT_EQ(Text(wideDocument, false), Text(document, false));
                pugi::xml_document wideInPlace;
                EXPECT_EQ(XMLDocumentInBytes(wideInPlace, wide).size(), leftOut.size());
                EXPECT_EQ(Text(wideInPlace, false), Text(document, false));
            }
        }
    }
}
