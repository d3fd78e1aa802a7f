/*
 * Turns a found and an expected value into a verdict and, on disagreement, a message. The check
 * methods each apply their own rule of equality, render both values as text and pass everything to
 * Report, which alone decides whether to speak and hands the verdict back. Messages leave through
 * Send to the processor given at construction, which is the only state. The verdict is returned
 * unchanged so that a caller can join many comparisons into one result.
 */
#include "selfcheck/utestscript_compare.h"

#include "foundation/uiusermessageprocessor.h"

#include <cmath>

namespace {

// Outside years 1 to 9999 (or not a number) a date-time cannot be written as a date: its number is.
QString DateTimeText(TDateTime value)
{
    // The range test is negated as a whole because a NaN fails both comparisons and so lands in
    // the numeric branch. The upper bound is exclusive: 2958465.99 is still written as a date,
    // 2958466 as a number.
    if (!(value >= -693593.0 && value < 2958466.0))
        return FormatFixed(value, 4);
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), value);
}

QString T3SText(T3S value)
{
    return T3SToString(value, QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No"));
}

// Rounded to the whole millisecond, so that two date-times a rounding apart compare as the same.
long double Milliseconds(TDateTime value)
{
    return std::round(static_cast<long double>(value) * MSecsPerDay);
}

} // namespace

void TTestComparisons::Send(const QString &text)
{
    FResults.processUserMessage(QString(), text, QString());
}

bool TTestComparisons::Report(bool agree, const QString &prefix, const QString &found,
                              const QString &expected)
{
    if (!agree)
        Send(prefix + QStringLiteral("Value found ") + found + QStringLiteral(", correct value ") + expected +
             QLatin1Char('.'));
    return agree;
}

bool TTestComparisons::CheckInteger(const QString &prefix, int32_t found, int32_t expected)
{
    return Report(found == expected, prefix, QString::number(found), QString::number(expected));
}

bool TTestComparisons::CheckExtended(const QString &prefix, long double found, long double expected,
                                     long double tolerance)
{
    // Written so that a NaN on either side fails.
    const bool agree = std::fabs(found - expected) <= tolerance;
    // The verdict rests on the unrounded values, so two numbers that differ only past the fourth
    // decimal can disagree and still read alike in the message.
    return Report(agree, prefix, FormatFixed(found, 4), FormatFixed(expected, 4));
}

bool TTestComparisons::CheckDateTime(const QString &prefix, TDateTime found, TDateTime expected,
                                     TDateTime tolerance)
{
    // The tolerance is rounded to milliseconds too, and a difference equal to it agrees: with one
    // minute, 60000 ms passes and 60001 ms fails. A tolerance under half a millisecond becomes 0
    // and asks for the same millisecond on both sides. A NaN date-time never agrees.
    const bool agree = std::fabs(Milliseconds(expected) - Milliseconds(found)) <= Milliseconds(tolerance);
    return Report(agree, prefix, DateTimeText(found), DateTimeText(expected));
}

bool TTestComparisons::CheckBoolean(const QString &prefix, bool found, bool expected)
{
    const auto text = [](bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); };
    return Report(found == expected, prefix, text(found), text(expected));
}

bool TTestComparisons::CheckT3S(const QString &prefix, T3S found, T3S expected)
{
    return Report(found == expected, prefix, T3SText(found), T3SText(expected));
}

bool TTestComparisons::CheckString(const QString &prefix, const QString &found, const QString &expected)
{
    return Report(found == expected, prefix, found, expected);
}
