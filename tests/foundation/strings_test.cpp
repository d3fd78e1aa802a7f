/*
 * Pins down the text helpers with tables of inputs and expected results: joining, converting,
 * replacing, splitting, comparing names and wording summaries. Most tests loop over a local Case
 * table and print the input when a row fails. The edge rows matter most, because the helpers
 * differ in how they treat empty items, blanks, letter case and lists that already hold something.
 */
#include "foundation/strings_text.h"
#include "foundation/sysutils.h"

#include <gtest/gtest.h>

namespace {

// Starts from an empty list because ParseCSVLine adds to the list it is given.
QStringList CSVFields(const char *line)
{
    QStringList fields;
    ParseCSVLine(QString::fromLatin1(line), fields);
    return fields;
}

} // namespace

TEST(StringsJoin, JoinsTheNonEmptyTextsWithTheLastSeparator)
{
    struct Case
    {
        QStringList texts;
        const char *expected;
    };
    // Empty texts are dropped before the separators are chosen. From "A", "", "B", "C" three
    // remain: a comma joins A and B, and the given separator goes before the last one, giving "A,
    // B and C".
    const Case cases[] = {
        {{"A", "", "B", "C"}, "A, B and C"}, {{"A", "B"}, "A and B"}, {{"A"}, "A"}, {{}, ""}, {{"", ""}, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(JoinTextList(QString(), QString(), QStringLiteral(" and "), c.texts),
                  QString::fromLatin1(c.expected));
    EXPECT_EQ(JoinTextList(QStringLiteral(" ("), QStringLiteral(")"), QStringLiteral(", "), {"x", "y"}),
              QStringLiteral(" (x, y)"));
    // The opening and closing texts are put out even when there is nothing between them.
    EXPECT_EQ(JoinTextList(QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(" and "), {}),
              QStringLiteral("<>"));
    // No separator is added while the text so far is empty.
    EXPECT_EQ(AppendWithSeparator(QString(), QStringLiteral("b"), QStringLiteral(", ")), QStringLiteral("b"));
    EXPECT_EQ(AppendWithSeparator(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(", ")),
              QStringLiteral("a, b"));
}

TEST(StringsConversions, BooleansDigitsAndHex)
{
    EXPECT_TRUE(TextToBoolean(QStringLiteral("Yes"), QStringLiteral("Yes"), QStringLiteral("No")));
    EXPECT_FALSE(TextToBoolean(QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("No")));
    // Caught by hand because the message is checked too; EXPECT_THROW would see only the type.
    try {
        TextToBoolean(QStringLiteral("yes"), QStringLiteral("Yes"), QStringLiteral("No"));
        ADD_FAILURE() << "a text differing in case was accepted";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("yes is not convertible to a boolean value"));
    }
    // Every character that is not a digit is skipped, the hyphen included, so it is not taken as a
    // minus sign.
    EXPECT_EQ(DigitsToInteger(QStringLiteral("ab1-2 3c")), 123);
    // A text without digits is an error and does not count as 0; the next text has digits but
    // exceeds the 32-bit range.
    EXPECT_THROW(DigitsToInteger(QStringLiteral("abc")), EConvertError);
    EXPECT_THROW(DigitsToInteger(QStringLiteral("99999999999")), EConvertError);

    const QByteArray bytes("\x01\xAB\xff\x10", 4);
    EXPECT_EQ(BytesToHex(bytes), QStringLiteral("01-AB-FF-10"));
    // With 2 and 1 the result covers the bytes at index 1 and 2, AB and FF.
    EXPECT_EQ(BytesToHex(bytes, 2, 1), QStringLiteral("AB-FF"));
    EXPECT_EQ(BytesToHex(QByteArray()), QString());
}

// The Windows ANSI code page: Latin-1 but for 0x80 to 0x9F.
TEST(StringsConversions, Windows1252)
{
    // Byte 0x80 becomes the euro sign, while 0x81, which the code page leaves undefined, becomes
    // the control character U+0081. Bytes from 0xA0 up keep their Latin-1 meaning.
    EXPECT_EQ(Windows1252ToString("caf\xe9 \x80\x85\x9f\x81 \xa0"),
              QStringLiteral("caf\u00e9 \u20ac\u2026\u0178\u0081 \u00a0"));
}

// A character without a byte becomes "?" and clears the flag, so a caller can tell such a mark
// from a question mark that was in the text. U+0080 is lost because byte 0x80 already stands for
// the euro sign, whereas U+0081 has its byte to itself.
TEST(StringsConversions, TextToWindows1252MarksWhatTheCodePageLacks)
{
    struct Case
    {
        QString Text;
        QByteArray Bytes;
        bool Lossless;
    };
    const Case cases[] = {
        {QString(), QByteArray(), true},
        {QStringLiteral("abc 123"), QByteArray("abc 123"), true},
        // Latin-1 letters keep their byte; the 0x80 block holds the typographic characters.
        {QStringLiteral("caf\u00e9 \u00ff"), QByteArray("caf\xe9 \xff"), true},
        {QStringLiteral("\u20ac\u201c\u201d\u2026\u0178"), QByteArray("\x80\x93\x94\x85\x9f"), true},
        // Bytes the code page leaves undefined stand for the control characters of the same number.
        {QStringLiteral("\u0081\u009d"), QByteArray("\x81\x9d"), true},
        // A control character of that block that has a printable byte is not itself representable.
        {QStringLiteral("\u0080"), QByteArray("?"), false},
        {QStringLiteral("\u0101x"), QByteArray("?x"), false},
        // A character beyond the basic plane is one character, so one "?".
        {QStringLiteral("a\U0001F600b"), QByteArray("a?b"), false},
        // A lone surrogate has no byte either.
        {QString(QChar(0xD800)), QByteArray("?"), false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of what is expected, so a call that never sets the flag fails.
        bool lossless = !c.Lossless;
        EXPECT_EQ(TextToAnsi(c.Text, &lossless), c.Bytes) << c.Text.toStdString();
        EXPECT_EQ(lossless, c.Lossless) << c.Text.toStdString();
    }
    EXPECT_EQ(TextToAnsi(QStringLiteral("ok")), QByteArray("ok"));
}

TEST(StringsReplace, NeverRescansInsertedText)
{
    // In "aba" each a becomes "aa", giving "aabaa". If the search looked again at what it had just
    // inserted, it would find a new a each time and not end.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("a"), QStringLiteral("aa"), QStringLiteral("aba")),
              QStringLiteral("aabaa"));
    // Letter case counts, so "AB" stays.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("ab"), QStringLiteral("x"), QStringLiteral("AB ab")),
              QStringLiteral("AB x"));
    // An empty search text matches nothing and leaves the text unchanged.
    EXPECT_EQ(ReplaceAllText(QString(), QStringLiteral("x"), QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(StringsLineBreaks, CrLfAndLoneCrBreakAsLf)
{
    // The two lone CRs are two breaks, but the CR and LF after b belong together and make one.
    EXPECT_EQ(DisplayedLineBreaks(QStringLiteral("a\r\rb\r\nc\nd")), QStringLiteral("a\n\nb\nc\nd"));
    EXPECT_EQ(DisplayedLineBreaks(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(StringsTokens, RunsOfDelimitersGiveNoEmptyTokens)
{
    QStringList list{"old"};
    // The first set of delimiters is dropped, while those in the second are returned as tokens of
    // their own, hence the ";" between "cd" and "e". The old content of the list goes.
    TokeniseToStrings(QStringLiteral("  ab,, cd ;e"), QStringLiteral(" ,"), QStringLiteral(";"), list);
    EXPECT_EQ(list, QStringList({"ab", "cd", ";", "e"}));
    // A text of nothing but delimiters still clears the list.
    TokeniseToStrings(QStringLiteral(" , "), QStringLiteral(" ,"), QString(), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(StringsTokens, DelimitedFieldsNeedATrailingDelimiter)
{
    const QString text = QStringLiteral("a,b,c");
    EXPECT_EQ(GetDelimitedField(text, QLatin1Char(','), 0), QStringLiteral("a"));
    EXPECT_EQ(GetDelimitedField(text, QLatin1Char(','), 1), QStringLiteral("b"));
    // The c has no comma after it, so it does not count as a field and the result is empty.
    EXPECT_EQ(GetDelimitedField(text, QLatin1Char(','), 2), QString());
    // Here field 2 exists but is empty: it lies between the last two commas.
    EXPECT_EQ(GetDelimitedField(QStringLiteral(",x,,"), QLatin1Char(','), 2), QString());
    // An index too far out, or a negative one, raises an error where index 2 above merely gave an
    // empty text.
    EXPECT_THROW(GetDelimitedField(text, QLatin1Char(','), 4), ERangeError);
    EXPECT_THROW(GetDelimitedField(text, QLatin1Char(','), -1), ERangeError);
}

TEST(StringsCSV, ParsesQuotedAndEmptyFields)
{
    struct Case
    {
        const char *line;
        QStringList fields;
    };
    // A comma separates two fields even when one or both are empty, so "," gives two. Inside
    // quotes a comma is plain text and a doubled quote stands for one: in the first row "b""c" is
    // read as b"c. Blanks outside quotes belong to the field.
    const Case cases[] = {
        {"a,\"b\"\"c\",,d", {"a", "b\"c", "", "d"}},
        {"a,b", {"a", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"x\"", {"x"}},
        {"\"x\",", {"x", ""}},
        {"\"\"", {""}},
        {"\"\"\"\"", {"\""}},
        {"a b , c", {"a b ", " c"}},
        // Text after a closing quote is dropped up to the next comma, and the fields after it are kept.
        {"\"ab\"x,c,d", {"ab", "c", "d"}},
        {"\"ab\" ", {"ab"}},
        // A quoted field whose closing quote is missing keeps its text.
        {"a,\"bc", {"a", "bc"}},
        {"\"b,c", {"b,c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CSVFields(c.line), c.fields) << c.line;

    // Fields are added after what the list holds. An empty line adds none, not even an empty
    // field.
    QStringList list{"kept"};
    ParseCSVLine(QString(), list);
    ParseCSVLine(QStringLiteral("a"), list);
    EXPECT_EQ(list, QStringList({"kept", "a"}));
}

TEST(StringsNames, SplitFullName)
{
    struct Case
    {
        const char *full, *first, *last, *middle;
    };
    // The first word is the first name, the last word is the last name, and all words between form
    // the middle name, so "A B C D" gives "B C". A single word counts as a first name, and surplus
    // blanks are ignored.
    const Case cases[] = {{"John Paul Smith ", "John", "Smith", "Paul"},
                          {"  John  Smith", "John", "Smith", ""},
                          {"John Smith", "John", "Smith", ""},
                          {" John Smith ", "John", "Smith", ""},
                          {"Cher", "Cher", "", ""},
                          {"A B C D", "A", "D", "B C"},
                          {"", "", "", ""}};
    for (const Case &c : cases) {
        // Filled with "x" so that a result the call leaves untouched shows up where an empty text
        // is expected.
        QString first = QStringLiteral("x"), last = QStringLiteral("x"), middle = QStringLiteral("x");
        SplitFullName(QString::fromLatin1(c.full), first, last, middle);
        EXPECT_EQ(first, QString::fromLatin1(c.first)) << c.full;
        EXPECT_EQ(last, QString::fromLatin1(c.last)) << c.full;
        EXPECT_EQ(middle, QString::fromLatin1(c.middle)) << c.full;
    }
}

TEST(StringsNames, TextDifferenceCountsDifferingLetters)
{
    struct Case
    {
        const char *a, *b;
        int expected;
    };
    // Neither case nor order counts, so "Smith" and "Htims" differ by 0. The expected numbers
    // equal the longer length less the letters in common: "Jones" and "Smith" share only the s, so
    // 5 - 1 = 4.
    const Case cases[] = {{"Smith", "smith", 0},  {"Smith", "Smyth", 1}, {"Smith", "Htims", 0},
                          {"Smith", "Smiths", 1}, {"Jones", "Smith", 4}, {"AB", "ABCD", 2},
                          {"", "abc", 3},         {"Ann", "Anne", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(TextDifference(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " " << c.b;
}

TEST(StringsNames, PersonNamesMatch)
{
    struct Case
    {
        const char *a, *b;
        bool expected;
    };
    // Titles, case, commas and word order do not count, and a missing middle name is accepted. An
    // initial matches a name that begins with it, so J. fits John but K. does not. Longer names
    // allow more differing letters: Christopher and Kristofer share 7 of 11, a difference of 4
    // that passes, while Kristoff shares 5, and 6 is too many.
    const Case cases[] = {
        {"MR J. SMITH", "John Smith", true},
        {"Smith", "Smyth", true},
        {"Jones", "Smith", false},
        {"MR", "MRS", true},
        {"MR", "Smith", false},
        {"", "", true},
        {"Smith, John", "john smith", true},
        {"John Smith", "John Paul Smith", true},
        {"K. Smith", "John Smith", false},
        // Two letters allow one difference, so Al and Bo differ too much.
        {"Al Smith", "Bo Smith", false},
        {"Mrs Anne Jones", "Ann Jones", true},
        {"Christopher", "Kristofer", true},
        {"Christopher", "Kristoff", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PersonNamesMatch(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " / " << c.b;
        // The same pair is tried the other way round, because the match must not depend on which
        // name comes first.
        EXPECT_EQ(PersonNamesMatch(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), c.expected)
            << c.b << " / " << c.a;
    }
}

TEST(StringsSummaries, CountStatement)
{
    const QStringList labels{"checked and bad quality", "checked and suspect"};
    // The labels are passed twice, so the test does not tell apart the two places where they are
    // used. The zero texts default to an empty list, in which case groups with a count of 0 go
    // unmentioned.
    const auto statement = [&labels](int total, int bad, int suspect, const QStringList &zeroTexts = {}) {
        return CountStatement(total, {bad, suspect}, labels, labels, zeroTexts,
                              QStringLiteral("outlying readings"),
                              QStringLiteral("There is one outlying reading"),
                              QStringLiteral("There are no outlying readings"));
    };
    EXPECT_EQ(statement(0, 0, 0), QStringLiteral("There are no outlying readings"));
    EXPECT_EQ(statement(1, 0, 0), QStringLiteral("There is one outlying reading"));
    // With a total of one the label stands without a number.
    EXPECT_EQ(statement(1, 1, 0), QStringLiteral("There is one outlying reading (checked and bad quality)"));
    EXPECT_EQ(statement(3, 1, 2),
              QStringLiteral("3 outlying readings (1 checked and bad quality, 2 checked and suspect)"));
    // A group that makes up the whole total is worded "All" and not with its number.
    EXPECT_EQ(statement(3, 0, 3), QStringLiteral("3 outlying readings (All checked and suspect)"));
    // Each zero text belongs to the group at the same position and appears only when that count is
    // 0, so "none bad" is not used here. The counts add up to 1 of 4, and the remaining three are
    // not mentioned.
    EXPECT_EQ(statement(4, 1, 0, {"none bad", "none suspect"}),
              QStringLiteral("4 outlying readings (1 checked and bad quality, none suspect)"));
}

TEST(StringsSummaries, FileBatchSummaryListsTheNonEmptyGroups)
{
    QStringList dest{"old"};
    // Replaces the old content of dest. Each group supplies its files, the label for the count
    // line and the heading for the detail list; the empty "failed" group appears in neither part.
    BuildFileBatchSummary(dest,
                          {{{"a.txf", "b.txf"}, "converted", "Converted:"},
                           {{}, "failed", "Failed:"},
                           {{"c.txf"}, "not overwritten", "Not overwritten:"}},
                          QStringLiteral("Conversion"), QStringLiteral("Details follow."));
    // The counts come first, then the closing text, then one block per group with files, each
    // block ending in an empty line.
    const QStringList expected{"Conversion",
                               "",
                               " 2\tconverted",
                               " 1\tnot overwritten",
                               "",
                               "Details follow.",
                               "",
                               " Converted:",
                               "   a.txf",
                               "   b.txf",
                               "",
                               " Not overwritten:",
                               "   c.txf",
                               ""};
    EXPECT_EQ(dest, expected);
}
