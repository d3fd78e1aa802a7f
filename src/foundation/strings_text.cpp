/*
 * A collection of text functions that keep no state between calls; their results depend on the
 * arguments alone. Some build on others: PersonNamesMatch splits names with TokeniseToStrings and
 * compares the words through TextDifference, and BuildFileBatchSummary indents its file names with
 * AddLinesWithPrefix. The two Windows-1252 conversions share one table, read forwards to decode
 * and searched to encode. Input that can't be converted or indexed raises EConvertError or
 * ERangeError, while list and name functions give empty results for empty input.
 */
#include "foundation/strings_text.h"

#include "foundation/sysutils.h"

#include <algorithm>

// Only first is tested, so an empty second still leaves the separator at the end.
QString AppendWithSeparator(const QString &first, const QString &second, const QString &separator)
{
    return first.isEmpty() ? first + second : first + separator + second;
}

QString ChooseText(bool flag, const QString &a, const QString &b)
{
    return flag ? a : b;
}

QString ChooseTextByIndex(int index, const QString &a, const QString &b, const QString &c)
{
    switch (index) {
    case 0:
        return a;
    case 1:
        return b;
    default:
        return c;
    }
}

QString BooleanToText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

bool TextToBoolean(const QString &text, const QString &trueText, const QString &falseText)
{
    if (text == trueText)
        return true;
    if (text == falseText)
        return false;
    throw EConvertError(text + QStringLiteral(" is not convertible to a boolean value"));
}

int32_t DigitsToInteger(const QString &text)
{
    // Signs and decimal points are dropped with everything else: "-12" gives 12 and "1.5" gives
    // 15.
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return StrToInt(digits);
}

QString BytesToHex(const QByteArray &bytes, qsizetype length, qsizetype index)
{
    // mid limits the range to the bytes there are, so an index past the end gives an empty text.
    // The bytes 0x0A and 0xFF give "0A-FF".
    const QByteArray part = bytes.mid(index, length);
    return QString::fromLatin1(part.toHex('-').toUpper());
}

QString ReplaceAllText(const QString &pattern, const QString &replacement, const QString &text)
{
    // QString::replace finds an empty pattern at every position and would put the replacement
    // around each character.
    if (pattern.isEmpty())
        return text;
    QString result = text;
    return result.replace(pattern, replacement, Qt::CaseSensitive);
}

QString DisplayedLineBreaks(QString text)
{
    // The pairs must go first: replacing the lone CR before them would turn each CR LF into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString JoinTextList(const QString &prefix, const QString &suffix, const QString &lastSeparator,
                     const QStringList &texts)
{
    // Empty texts are removed before joining, so that lastSeparator falls before the last text
    // actually shown: "a", "", "b", "" are joined as "a" and "b" with lastSeparator between them.
    QStringList parts;
    for (const QString &text : texts)
        if (!text.isEmpty())
            parts.append(text);
    QString result = prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += (i == parts.size() - 1) ? lastSeparator : QStringLiteral(", ");
        result += parts.at(i);
    }
    return result + suffix;
}

void TokeniseToStrings(const QString &text, const QString &delimiters, const QString &terminators,
                       QStringList &list)
{
    list.clear();
    qsizetype i = 0;
    while (true) {
        // Delimiters are skipped before terminators are looked at, so a character in both sets
        // counts as a delimiter. With a blank as delimiter and "," as terminator, "a, b" gives
        // "a", "," and "b".
        while (i < text.size() && delimiters.contains(text.at(i)))
            ++i;
        if (i == text.size())
            return;
        if (terminators.contains(text.at(i))) {
            list.append(text.at(i));
            ++i;
            continue;
        }
        const qsizetype start = i;
        // The character at start is neither delimiter nor terminator, so the token has at least
        // one character and the outer loop moves on each time.
        while (i < text.size() && !delimiters.contains(text.at(i)) && !terminators.contains(text.at(i)))
            ++i;
        list.append(text.mid(start, i - start));
    }
}

QString GetDelimitedField(const QString &text, QChar delimiter, int index)
{
    // The limit comes from the text's length, not from its number of fields. In "a;b" index 1
    // passes (1 < 2) but gives an empty text, as no delimiter follows "b"; index 2 raises. An
    // empty or one-character text raises for every index.
    if (index < 0 || index >= text.size() - 1)
        throw ERangeError(QStringLiteral("Range check error"));
    qsizetype start = 0;
    for (int field = 0;; ++field) {
        const qsizetype end = text.indexOf(delimiter, start);
        if (end < 0)
            return QString();
        if (field == index)
            return text.mid(start, end - start);
        start = end + 1;
    }
}

// Reads the line one character at a time through four states; a comma ends the field in all of
// them except Quoted.
void ParseCSVLine(const QString &line, QStringList &list)
{
    enum class State
    {
        FieldStart,
        Unquoted,
        Quoted,
        AfterQuote
    };
    // An empty line adds no field at all, whereas a line of one comma adds two empty ones.
    if (line.isEmpty())
        return;
    const QChar quote = QLatin1Char('"');
    const QChar comma = QLatin1Char(',');
    State state = State::FieldStart;
    QString field;
    const auto addField = [&]() {
        list.append(field);
        field.clear();
        state = State::FieldStart;
    };
    for (const QChar c : line) {
        switch (state) {
        case State::FieldStart:
            if (c == quote)
                state = State::Quoted;
            else if (c == comma)
                addField();
            else {
                // Quoting starts only at a field's very first character. After a blank or any
                // other character, quotes are ordinary text and are kept.
                field = c;
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (c == comma)
                addField();
            else
                field += c;
            break;
        case State::Quoted:
            if (c == quote)
                state = State::AfterQuote;
            else
                field += c;
            break;
        case State::AfterQuote:
            // A second quote stands for one; stray text after a closing quote is dropped up to the
            // comma that ends the field.
            if (c == quote) {
                // In "a""b" with its outer quotes, the quote after a leads here, the next one is
                // added to the field and quoting goes on, giving a"b.
                field += c;
                state = State::Quoted;
            } else if (c == comma)
                addField();
            break;
        }
    }
    // Whatever state the line ends in, its last field is kept: after a final comma it is empty, and a
    // quoted field without its closing quote keeps its text.
    list.append(field);
}

void SplitFullName(const QString &fullName, QString &first, QString &last, QString &middle)
{
    const QString name = fullName.trimmed();
    const QChar blank = QLatin1Char(' ');
    const qsizetype firstBlank = name.indexOf(blank);
    // A single word counts as the first name; the other two are cleared so that no earlier content
    // is left in them.
    if (firstBlank < 0) {
        first = name;
        last.clear();
        middle.clear();
        return;
    }
    // For "One Two Three Four" the blanks found are at 3 and 13, so the middle is the 9 characters
    // from 4, "Two Three". Trimming the parts takes care of repeated blanks.
    const qsizetype lastBlank = name.lastIndexOf(blank);
    first = name.left(firstBlank).trimmed();
    last = name.mid(lastBlank + 1).trimmed();
    // Two words have no middle: mid with a negative length would hand back the family name.
    middle =
        lastBlank > firstBlank ? name.mid(firstBlank + 1, lastBlank - firstBlank - 1).trimmed() : QString();
}

namespace {

// Sorting makes the comparison independent of letter order: "Listen" and "Silent" both become
// "EILNST".
QString SortedUpper(const QString &text)
{
    QString result = text.toUpper();
    std::sort(result.begin(), result.end());
    return result;
}

// Both texts upper-cased and sorted, of equal length.
int SameLengthDifference(QString a, QString b)
{
    // Removes characters that are equal at the same position. After a removal i stays, because the
    // next character has moved into its place.
    qsizetype i = 0;
    while (i < a.size()) {
        if (a.at(i) == b.at(i)) {
            a.remove(i, 1);
            b.remove(i, 1);
        } else
            ++i;
    }
    // Pairs the remaining characters wherever they stand; what is left in a has no partner. For
    // "ABD" and "BCD" the first pass removes D, this one removes B, and the A left over gives 1.
    i = 0;
    while (i < a.size()) {
        const qsizetype j = b.indexOf(a.at(i));
        if (j >= 0) {
            a.remove(i, 1);
            b.remove(j, 1);
        } else
            ++i;
    }
    return static_cast<int>(a.size());
}

// Both texts upper-cased and sorted.
int SortedDifference(QString a, QString b)
{
    if (a == b)
        return 0;
    // From here on a is the longer text.
    if (b.size() > a.size())
        std::swap(a, b);
    if (a.size() == b.size())
        return SameLengthDifference(a, b);
    const int lengthDifference = static_cast<int>(a.size() - b.size());
    qsizetype i = 0;
    // Drops characters of a that don't line up with b until the lengths agree. For "ABCD" and
    // "ABD" only C goes, so the result is 1 for the length plus 0 for the rest. If b runs out
    // first, the surplus is at the end of a and is cut off below.
    while (i < b.size() && a.size() != b.size()) {
        if (a.at(i) != b.at(i))
            a.remove(i, 1);
        else
            ++i;
    }
    a.truncate(b.size());
    // The lengths are equal now, so this call goes no deeper than SameLengthDifference.
    return lengthDifference + SortedDifference(a, b);
}

bool NameWordsMatch(const QString &a, const QString &b)
{
    // A single letter is taken as an initial and matches any word that starts with it. Neither
    // word may be empty; those from NameWords never are.
    if (a.size() == 1 || b.size() == 1)
        return a.at(0) == b.at(0);
    // The tolerance grows with the longer word: five letters allow 5 / 2.5 = 2 differences, so
    // "SMITH" matches "SMYTH", which differs by 1.
    const int limit = RoundInt(std::max(a.size(), b.size()) / 2.5L);
    return TextDifference(a, b) <= limit;
}

QStringList NameWords(const QString &name)
{
    static const QStringList titles = {
        QStringLiteral("MR"), QStringLiteral("SIR"),  QStringLiteral("CAPTAIN"), QStringLiteral("MASTER"),
        QStringLiteral("MS"), QStringLiteral("MISS"), QStringLiteral("MRS")};
    QStringList words;
    // Upper-casing comes first because the titles are compared in capitals. "Mr. Smith, J" gives
    // "SMITH" and "J"; a name made of titles alone gives an empty list.
    TokeniseToStrings(name.toUpper(), QStringLiteral(" .,"), QString(), words);
    words.removeIf([](const QString &word) { return titles.contains(word); });
    return words;
}

} // namespace

int TextDifference(const QString &a, const QString &b)
{
    return SortedDifference(SortedUpper(a), SortedUpper(b));
}

bool PersonNamesMatch(const QString &a, const QString &b)
{
    const QStringList wordsA = NameWords(a);
    const QStringList wordsB = NameWords(b);
    // Without this test a name with no words would match everyone, since all_of is true for an
    // empty list.
    if (wordsA.isEmpty() || wordsB.isEmpty())
        return wordsA.isEmpty() && wordsB.isEmpty();
    // Each word of the name with fewer words must match some word of the other, in any position;
    // surplus words in the longer name don't matter. "J Smith" therefore matches "John Paul
    // Smith".
    const bool aIsReference = wordsA.size() > wordsB.size();
    const QStringList &reference = aIsReference ? wordsA : wordsB;
    const QStringList &shorter = aIsReference ? wordsB : wordsA;
    return std::all_of(shorter.begin(), shorter.end(), [&reference](const QString &word) {
        return std::any_of(reference.begin(), reference.end(),
                           [&word](const QString &candidate) { return NameWordsMatch(word, candidate); });
    });
}

void AddLinesWithPrefix(const QStringList &source, QStringList &dest, const QString &prefix)
{
    for (const QString &line : source)
        dest.append(prefix + line);
}

QString CountStatement(int total, const QList<int> &counts, const QStringList &labels,
                       const QStringList & /*otherLabels*/, const QStringList &zeroTexts,
                       const QString &pluralNoun, const QString &oneText, const QString &noneText)
{
    if (total == 0)
        return noneText;
    const QString head = total == 1 ? oneText : QString::number(total) + QLatin1Char(' ') + pluralNoun;
    QStringList parts;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const int count = counts.at(i);
        if (count != 0) {
            QString amount = QString::number(count) + QLatin1Char(' ');
            // A part that makes up the whole total reads "All " instead of its number, or just its
            // label when the total is 1: a total of 3 with counts 3 and 0 gives "All " and the
            // first label.
            if (count == total)
                amount = total == 1 ? QString() : QStringLiteral("All ");
            // value gives an empty text where a list is shorter than counts, so the lists needn't
            // have equal lengths.
            parts.append(amount + labels.value(i));
        } else if (!zeroTexts.value(i).isEmpty())
            parts.append(zeroTexts.value(i));
    }
    if (parts.isEmpty())
        return head;
    return head + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void BuildFileBatchSummary(QStringList &dest, const QList<TFileBatchList> &lists, const QString &title,
                           const QString &middleLine)
{
    dest.clear();
    dest << title << QString();
    // The groups are gone through twice, once for the block of counts and once for the file names;
    // both passes leave out empty groups.
    for (const TFileBatchList &list : lists)
        if (!list.Files.isEmpty())
            dest << QStringLiteral(" %1\t%2").arg(list.Files.size()).arg(list.CountLabel);
    dest << QString() << middleLine << QString();
    for (const TFileBatchList &list : lists) {
        if (list.Files.isEmpty())
            continue;
        dest << QLatin1Char(' ') + list.Heading;
        AddLinesWithPrefix(list.Files, dest, QStringLiteral("   "));
        dest << QString();
    }
}

namespace {

// The characters of the Windows-1252 bytes 0x80 to 0x9F.
constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of one UTF-16 code unit, or -1 when the code page has none.
int Windows1252Byte(char16_t unit)
{
    // Units 0x80 to 0x9F are not returned directly but looked up like the rest. U+0081 is in the
    // table and keeps its number, while U+0080 isn't and gives -1; U+20AC is at index 0 and gives
    // 0x80.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i)
        if (Windows1252High[i] == unit)
            return 0x80 + i;
    return -1;
}

} // namespace

QString Windows1252ToString(const QByteArray &bytes)
{
    // Latin-1 turns each byte into the character of the same number, so only 0x80 to 0x9F need the
    // table: byte 0x92 is entry 18, U+2019.
    QString text = QString::fromLatin1(bytes);
    for (QChar &c : text)
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(Windows1252High[c.unicode() - 0x80]);
    return text;
}

QByteArray TextToAnsi(const QString &text, bool *lossless)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool allMapped = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A character beyond the basic plane is two code units but one character: one "?".
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        // For a surrogate pair unit is still the high half, which has no byte, so the pair gives
        // one "?" and clears allMapped. A real "?" in the text has its own byte and leaves
        // allMapped alone.
        const int byte = Windows1252Byte(unit);
        allMapped = allMapped && byte >= 0;
        bytes.append(byte >= 0 ? static_cast<char>(byte) : '?');
    }
    if (lossless)
        *lossless = allMapped;
    return bytes;
}
