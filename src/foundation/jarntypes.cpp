/*
 * Converts three- and four-state and sex values to and from caller-supplied texts, and combines
 * three-state values. The string conversions go through two shared helpers that treat an enum
 * value as an index into a list of text pointers. That works only while each list is written in
 * the order of its enum's values.
 */
#include "foundation/jarntypes.h"

#include "foundation/sysutils.h"

#include <initializer_list>

namespace {

// The text of the value-th entry; a value outside the type raises with the type's message.
QString TextOfValue(int value, std::initializer_list<const QString *> texts, const char *message)
{
    // Both ends are checked because an enum variable can hold a number outside its enumerators;
    // with three texts, 3 raises.
    if (value < 0 || value >= static_cast<int>(texts.size()))
        throw Exception(QString::fromLatin1(message));
    return *texts.begin()[value];
}

// The index of the first text equal to text, checked in order; none raises.
int ValueOfText(const QString &text, std::initializer_list<const QString *> texts, const char *message)
{
    // The position reached is the enum value: a match on the second text returns 1, which
    // StringToT3S casts to tsYes. Where two texts are equal, the earlier value wins.
    int index = 0;
    for (const QString *candidate : texts) {
        if (text == *candidate)
            return index;
        ++index;
    }
    throw Exception(QString::fromLatin1(message));
}

const char T3SError[] = "Error in T3S value";
const char T4SError[] = "Error in T4S value";
const char SexError[] = "Error in TSex value";

} // namespace

T3S BooleanToT3S(bool value)
{
    return value ? tsYes : tsNo;
}

bool T3SToBoolean(T3S value)
{
    // Must come before the comparison below, which would turn tsNotSure into false.
    if (value == tsNotSure)
        throw Exception(QStringLiteral("Cannot convert a value of \"Not Sure\" to a boolean value"));
    return value == tsYes;
}

T3S T3SAnd(T3S a, T3S b)
{
    if (a == tsNo || b == tsNo)
        return tsNo;
    if (a == tsYes && b == tsYes)
        return tsYes;
    // Reached when neither is tsNo and at least one is unsure: tsYes with tsNotSure gives
    // tsNotSure.
    return tsNotSure;
}

QString T3SToString(T3S value, const QString &notSure, const QString &yes, const QString &no)
{
    return TextOfValue(value, {&notSure, &yes, &no}, T3SError);
}

T3S StringToT3S(const QString &text, const QString &notSure, const QString &yes, const QString &no)
{
    return static_cast<T3S>(ValueOfText(text, {&notSure, &yes, &no}, T3SError));
}

void T4SToStrings(QStringList &strings, const QString &notSure, const QString &yes, const QString &no,
                  const QString &various)
{
    // Assignment drops the old contents, and each text's position equals its T4S value.
    strings = {notSure, yes, no};
    if (!various.isEmpty())
        strings.append(various);
}

QString T4SToString(T4S value, const QString &notSure, const QString &yes, const QString &no,
                    const QString &various)
{
    return TextOfValue(value, {&notSure, &yes, &no, &various}, T4SError);
}

T4S StringToT4S(const QString &text, const QString &notSure, const QString &yes, const QString &no,
                const QString &various)
{
    return static_cast<T4S>(ValueOfText(text, {&notSure, &yes, &no, &various}, T4SError));
}

void SexesToStrings(QStringList &strings, bool includeVarious)
{
    // Same order as TSex, so a position in the list can serve as the value.
    strings = {QStringLiteral("Unknown"), QStringLiteral("Male"), QStringLiteral("Female")};
    if (includeVarious)
        strings.append(QStringLiteral("Various"));
}

QString SexToString(TSex value, const QString &unknown, const QString &male, const QString &female,
                    const QString &various)
{
    return TextOfValue(value, {&unknown, &male, &female, &various}, SexError);
}

TSex StringToSex(const QString &text, const QString &unknown, const QString &male, const QString &female,
                 const QString &various)
{
    return static_cast<TSex>(ValueOfText(text, {&unknown, &male, &female, &various}, SexError));
}
