/*
 * Pins down what the comparison functions count as agreement and the exact text they report
 * otherwise. One table drives the first test: each row makes one comparison on a fresh
 * TTestComparisons, and both the returned result and the recorded messages have to match the row.
 * The second test repeats a failing comparison under a German default locale and expects the same
 * number format.
 */
#include "selfcheck/utestscript_compare.h"

#include "foundation/dates.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

struct Case
{
    const char *name;
    // Makes the row's single call and passes on its result; the object is handed in at run time
    // because each row gets a new one with its own sink.
    std::function<bool(TTestComparisons &)> compare;
    // The one failure message, or nullptr when the values agree.
    const char *message;
};

// NaN compares unequal even to itself, so the table expects it to be reported on one side or both,
// even under a tolerance of 1e30.
const long double NaN = std::numeric_limits<long double>::quiet_NaN();
const TDateTime T = EncodeDateTime(2024, 3, 4, 8, 30, 0, 0);

} // namespace

// Every comparison: when the values agree, and how both are written when they do not.
TEST(TestComparisons, AgreementAndMessages)
{
    // The lambdas capture this by reference, so it has to outlive the table. Its closing space
    // separates it from the "Value found" that follows.
    const QString p = QStringLiteral("Error: P. ");
    // Tolerances are inclusive: 10.5 against 10.25 differs by 0.25, which passes at 0.25 and fails
    // at 0.125. These values are exact in binary, so rounding cannot tip the edge case.
    const Case cases[] = {
        {"integers equal", [&](TTestComparisons &c) { return c.CheckInteger(p, 7, 7); }, nullptr},
        {"integers", [&](TTestComparisons &c) { return c.CheckInteger(p, 7, -8); },
         "Error: P. Value found 7, correct value -8."},
        {"reals four decimals",
         [&](TTestComparisons &c) { return c.CheckExtended(p, 412.34567L, 412.3L, 0.001L); },
         "Error: P. Value found 412.3457, correct value 412.3000."},
        {"difference equal to the tolerance",
         [&](TTestComparisons &c) { return c.CheckExtended(p, 10.5L, 10.25L, 0.25L); }, nullptr},
        {"difference beyond the tolerance",
         [&](TTestComparisons &c) { return c.CheckExtended(p, 10.5L, 10.25L, 0.125L); },
         "Error: P. Value found 10.5000, correct value 10.2500."},
        {"negative difference", [&](TTestComparisons &c) { return c.CheckExtended(p, 10.0L, 10.25L, 0.25L); },
         nullptr},
        {"NaN found", [&](TTestComparisons &c) { return c.CheckExtended(p, NaN, 0, 1e30L); },
         "Error: P. Value found NAN, correct value 0.0000."},
        {"NaN on both sides", [&](TTestComparisons &c) { return c.CheckExtended(p, NaN, NaN, 1e30L); },
         "Error: P. Value found NAN, correct value NAN."},
        {"dates within three minutes",
         [&](TTestComparisons &c) { return c.CheckDateTime(p, T + ThreeMinutes, T, ThreeMinutes); }, nullptr},
        {"dates a second beyond",
         [&](TTestComparisons &c) {
             // Three minutes and one second before 08:30:00 is 08:26:59; the message gives 08:26,
             // so seconds are cut off, not rounded.
             return c.CheckDateTime(p, T - ThreeMinutes - OneSecond, T, ThreeMinutes);
         },
         "Error: P. Value found 04/03/2024 08:26, correct value 04/03/2024 08:30."},
        {"dates three seconds apart",
         [&](TTestComparisons &c) { return c.CheckDateTime(p, T, T + ThreeSeconds, ThreeSeconds); }, nullptr},
        {"dates on whole milliseconds",
         [&](TTestComparisons &c) { return c.CheckDateTime(p, T + 0.4 * OneMillisecond, T, 0); }, nullptr},
        {"a date that is no date", [&](TTestComparisons &c) { return c.CheckDateTime(p, 1e12, T, 0); },
         "Error: P. Value found 1000000000000.0000, correct value 04/03/2024 08:30."},
        {"Booleans", [&](TTestComparisons &c) { return c.CheckBoolean(p, true, false); },
         "Error: P. Value found -1, correct value 0."},
        {"Booleans equal", [&](TTestComparisons &c) { return c.CheckBoolean(p, false, false); }, nullptr},
        {"tri-states", [&](TTestComparisons &c) { return c.CheckT3S(p, tsNotSure, tsYes); },
         "Error: P. Value found Not Sure, correct value Yes."},
        {"tri-states No", [&](TTestComparisons &c) { return c.CheckT3S(p, tsNo, tsNotSure); },
         "Error: P. Value found No, correct value Not Sure."},
        {"texts by case",
         [&](TTestComparisons &c) { return c.CheckString(p, QStringLiteral("Day"), QStringLiteral("day")); },
         "Error: P. Value found Day, correct value day."},
        {"texts equal",
         [&](TTestComparisons &c) { return c.CheckString(p, QStringLiteral("a b"), QStringLiteral("a b")); },
         nullptr},
    };
    for (const Case &c : cases) {
        TRecordingSink sink;
        TTestComparisons compare(sink);
        // A null message doubles as the expected result: true without a message, false with one.
        EXPECT_EQ(c.compare(compare), c.message == nullptr) << c.name;
        const QStringList expected = c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList();
        EXPECT_EQ(sink.Messages, expected) << c.name;
        // A failure must record one empty caption and one empty URL beside its message, and
        // agreement none, so these lists have one entry or zero.
        EXPECT_EQ(sink.Captions, QStringList(expected.size(), QString())) << c.name;
        EXPECT_EQ(sink.Urls, QStringList(expected.size(), QString())) << c.name;
    }
}

// The numbers of the messages never take the user's decimal comma.
TEST(TestComparisons, MessagesIgnoreTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TRecordingSink sink;
    TTestComparisons(sink).CheckExtended(QString(), 412.34567L, 412.3L, 0.001L);
    // Restored before the expectation, since the default locale is shared by every later test in
    // the same process.
    QLocale::setDefault(saved);
    EXPECT_EQ(sink.Messages, QStringList{QStringLiteral("Value found 412.3457, correct value 412.3000.")});
}
