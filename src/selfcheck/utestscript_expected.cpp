/*
 * Reads typed values one after another from a text file that is only ever read forwards. The
 * methods share the position in the file, so the order of calls must follow the layout of the
 * file, and a value once taken cannot be read again. Words and tokens are split by the global
 * ReadDelimiters, which a guard sets for the length of one read. Numbers pass over line ends by
 * themselves, while RestOfLine stops at one and NextLine moves beyond it. Asking for a number when
 * only blanks are left sets a flag that stays set.
 */
#include "selfcheck/utestscript_expected.h"

#include "foundation/dates.h"

#include <QRegularExpression>

#include <charconv>

namespace {

// Sets the token delimiters for one read and puts the ones in force back on every path, so that a
// failed read never leaves tabs in force for the Yes/No words of a later line.
class TDelimitersGuard
{
public:
    // The old delimiters are saved in the initialiser list, which runs before the body overwrites
    // them.
    explicit TDelimitersGuard(const QString &delimiters) : FSaved(ReadDelimiters)
    {
        ReadDelimiters = delimiters;
    }
    ~TDelimitersGuard() { ReadDelimiters = FSaved; }
    TDelimitersGuard(const TDelimitersGuard &) = delete;
    TDelimitersGuard &operator=(const TDelimitersGuard &) = delete;

private:
    QString FSaved;
};

// A blank is not among these, so "Not Sure" is read as a single token.
const QString TokenDelimiters = QStringLiteral("\t\r\n");
const QString WordDelimiters = QStringLiteral(" \r\n");

long double TextToReal(const QString &text)
{
    const auto invalid = [&text]() {
        return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    };
    QString number = text.trimmed();
    if (!IsDecimalNumberText(number, true))
        throw invalid();
    // std::from_chars takes no plus sign.
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    // Kept in a named variable because end points into these bytes and is compared with them after
    // the conversion.
    const QByteArray bytes = number.toLatin1();
    long double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // Both tests are needed: from_chars reads "1.5x" as 1.5 without an error and merely stops at
    // the x, while a number out of range shows only in error.
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        throw invalid();
    return value;
}

} // namespace

TExpectedValueFile::TExpectedValueFile(const QString &fileName)
{
    OpenTextForRead(FFile, fileName);
}

void TExpectedValueFile::SkipToNumber()
{
    // Peeking leaves the first visible character in place for the number reader that follows.
    while (!FFile.Eof() && FFile.PeekChar() <= QLatin1Char(' '))
        FFile.ReadChar();
    if (FFile.Eof())
        FEndedEarly = true;
}

int32_t TExpectedValueFile::Integer()
{
    SkipToNumber();
    return ReadTextInteger(FFile);
}

long double TExpectedValueFile::Real()
{
    SkipToNumber();
    return ReadTextExtended(FFile);
}

bool TExpectedValueFile::YesNo()
{
    const TDelimitersGuard guard(WordDelimiters);
    return ReadBooleanChoice(FFile, QStringLiteral("Yes"), QStringLiteral("No"));
}

T3S TExpectedValueFile::TriState()
{
    QString token;
    {
        const TDelimitersGuard guard(TokenDelimiters);
        token = ReadToken(FFile);
    }
    return StringToT3S(token, QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No"));
}

long double TExpectedValueFile::RealToken()
{
    const TDelimitersGuard guard(TokenDelimiters);
    return TextToReal(ReadToken(FFile));
}

QString TExpectedValueFile::RestOfLine()
{
    QString line;
    // Eoln also holds at the end of the file, so a last line without a line end stops the loop as
    // well.
    while (!FFile.Eoln())
        line += FFile.ReadChar();
    return line;
}

TDateTime TExpectedValueFile::DateTime()
{
    return ReadDateTime(FFile);
}

TDateTime TExpectedValueFile::Time()
{
    return ReadTime(FFile);
}

TDateTime TExpectedValueFile::DateTimeText()
{
    const QString text = RestOfLine();
    static const QRegularExpression form(
        QStringLiteral("^ *(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: +(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)? *$"));
    const QRegularExpressionMatch match = form.match(text);
    TDateTime date = 0;
    TDateTime time = 0;
    const auto part = [&match](int i) { return match.captured(i).toInt(); };
    // The match is tested first, then the date, then the time. "5/3/2024 7:30" gives year 2024,
    // month 3, day 5 and 7:30:00; groups that took no part are empty and convert to 0, so a date
    // alone means midnight. The form admits 31/2/2024, and it is the date encoding that refuses
    // it.
    if (!match.hasMatch() || !TryEncodeDate(part(3), part(2), part(1), date) ||
        !TryEncodeTime(part(4), part(5), part(6), 0, time))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return ComposeDateTime(date, time);
}

void TExpectedValueFile::NextLine()
{
    ReadNextLine(FFile);
}

bool TExpectedValueFile::LineEnded() const
{
    return FFile.Eoln();
}

bool TExpectedValueFile::Ended() const
{
    return FFile.Eof();
}

bool TExpectedValueFile::HoldsMore()
{
    // Consumes what it examines, including the visible character that makes it answer true, so it
    // belongs after the last read of a check.
    while (!FFile.Eof())
        if (FFile.ReadChar() > QLatin1Char(' '))
            return true;
    return false;
}
