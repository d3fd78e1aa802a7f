/*
 * Pins the conversions between the three-state, four-state and sex values and their texts. Callers
 * pass the texts in, so the same set must be given in both directions for a round trip to work.
 * Unknown texts and values outside the enumeration raise, and ExpectMessage checks the exact
 * wording. The list-filling helpers are checked for replacing old content and for when the
 * "various" entry appears.
 */
#include "foundation/jarntypes.h"

#include "foundation/sysutils.h"

#include <gtest/gtest.h>

namespace {

// Expects the call to raise the general exception with exactly this message.
template <typename Call> void ExpectMessage(Call call, const QString &message)
{
    try {
        call();
        // Reached only if the call returned. It records a failure without stopping the test, so
        // later expectations still run.
        ADD_FAILURE() << "no exception, expected " << message.toStdString();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

TEST(JarnTypesT3S, BooleansConvertAndNotSureRaises)
{
    EXPECT_EQ(BooleanToT3S(true), tsYes);
    EXPECT_EQ(BooleanToT3S(false), tsNo);
    EXPECT_TRUE(T3SToBoolean(tsYes));
    EXPECT_FALSE(T3SToBoolean(tsNo));
    ExpectMessage([] { T3SToBoolean(tsNotSure); },
                  "Cannot convert a value of \"Not Sure\" to a boolean value");
}

TEST(JarnTypesT3S, AndTable)
{
    struct Case
    {
        T3S a, b, expected;
    };
    // All nine pairs are listed, so both argument orders are covered. No beats everything, not
    // sure beats yes, and only two yeses give yes.
    const Case cases[] = {{tsYes, tsYes, tsYes},
                          {tsYes, tsNo, tsNo},
                          {tsNo, tsYes, tsNo},
                          {tsNotSure, tsNo, tsNo},
                          {tsNo, tsNotSure, tsNo},
                          {tsNotSure, tsYes, tsNotSure},
                          {tsYes, tsNotSure, tsNotSure},
                          {tsNotSure, tsNotSure, tsNotSure},
                          {tsNo, tsNo, tsNo}};
    for (const Case &c : cases)
        EXPECT_EQ(T3SAnd(c.a, c.b), c.expected) << c.a << " and " << c.b;
}

TEST(JarnTypesT3S, TextsRoundTripExactly)
{
    for (T3S value : {tsNotSure, tsYes, tsNo}) {
        const QString text = T3SToString(value, "Not Sure", "Yes", "No");
        EXPECT_EQ(StringToT3S(text, "Not Sure", "Yes", "No"), value);
    }
    EXPECT_EQ(T3SToString(tsNotSure, "NotSure", "Yes", "No"), "NotSure");
    // Matching is case-sensitive: "yes" does not stand for "Yes" and raises instead of falling
    // back to not sure.
    ExpectMessage([] { StringToT3S("yes", "Not Sure", "Yes", "No"); }, "Error in T3S value");
    ExpectMessage([] { StringToT3S("", "Not Sure", "Yes", "No"); }, "Error in T3S value");
    ExpectMessage([] { T3SToString(static_cast<T3S>(3), "Not Sure", "Yes", "No"); }, "Error in T3S value");
    // When two texts are equal the first wins.
    EXPECT_EQ(StringToT3S("X", "A", "X", "X"), tsYes);
}

TEST(JarnTypesT4S, TextsAndLists)
{
    EXPECT_EQ(T4SToString(t4sVarious, "?", "Y", "N", "V"), "V");
    EXPECT_EQ(StringToT4S("N", "?", "Y", "N", "V"), t4sNo);
    ExpectMessage([] { StringToT4S("n", "?", "Y", "N", "V"); }, "Error in T4S value");
    // The cast makes a value outside the enumeration, which has to raise rather than yield some
    // text.
    ExpectMessage([] { T4SToString(static_cast<T4S>(-1), "?", "Y", "N", "V"); }, "Error in T4S value");

    QStringList strings{"left over"};
    T4SToStrings(strings, "?", "Y", "N", "V");
    // The old entry is gone, so the helper replaces the list's content and does not append to it.
    EXPECT_EQ(strings, QStringList({"?", "Y", "N", "V"}));
    T4SToStrings(strings, "?", "Y", "N", "");
    EXPECT_EQ(strings, QStringList({"?", "Y", "N"}));
}

TEST(JarnTypesSex, TextsAndLists)
{
    const QString u = "Unknown", m = "Male", f = "Female", v = "Various";
    // Runs each value to text and back with the same four texts, so two swapped texts in either
    // direction would show up here.
    for (TSex value : {tsUnknown, tsMale, tsFemale, tsVarious})
        EXPECT_EQ(StringToSex(SexToString(value, u, m, f, v), u, m, f, v), value);
    EXPECT_EQ(SexToString(tsFemale, u, m, f, v), "Female");
    ExpectMessage([&] { StringToSex("male", u, m, f, v); }, "Error in TSex value");
    ExpectMessage([&] { SexToString(static_cast<TSex>(4), u, m, f, v); }, "Error in TSex value");

    QStringList strings{"left over"};
    // The flag decides whether "Various" is offered as a fourth entry; the other three keep their
    // order either way.
    SexesToStrings(strings, false);
    EXPECT_EQ(strings, QStringList({"Unknown", "Male", "Female"}));
    SexesToStrings(strings, true);
    EXPECT_EQ(strings, QStringList({"Unknown", "Male", "Female", "Various"}));
}
