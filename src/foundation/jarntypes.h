#pragma once
// Tri-state, four-state and sex values. Every conversion takes its texts from the caller, so each
// file form and each window chooses its own wording; texts are compared exactly, case included.
// Errors raise the general Exception.

#include <QString>
#include <QStringList>

enum T3S : int
{
    tsNotSure,
    tsYes,
    tsNo
};
enum T4S : int
{
    t4sNotSure,
    t4sYes,
    t4sNo,
    t4sVarious
};
enum TSex : int
{
    tsUnknown,
    tsMale,
    tsFemale,
    tsVarious
};

T3S BooleanToT3S(bool value);
// tsNotSure has no boolean value and raises.
bool T3SToBoolean(T3S value);
// tsNo wins over everything; tsYes needs both.
T3S T3SAnd(T3S a, T3S b);

QString T3SToString(T3S value, const QString &notSure, const QString &yes, const QString &no);
T3S StringToT3S(const QString &text, const QString &notSure, const QString &yes, const QString &no);

// Clears the strings and adds the texts in value order; the various text only when not empty.
void T4SToStrings(QStringList &strings, const QString &notSure, const QString &yes, const QString &no,
                  const QString &various);
QString T4SToString(T4S value, const QString &notSure, const QString &yes, const QString &no,
                    const QString &various);
T4S StringToT4S(const QString &text, const QString &notSure, const QString &yes, const QString &no,
                const QString &various);

// Clears the strings and adds "Unknown", "Male", "Female", and "Various" when asked.
void SexesToStrings(QStringList &strings, bool includeVarious);
QString SexToString(TSex value, const QString &unknown, const QString &male, const QString &female,
                    const QString &various);
TSex StringToSex(const QString &text, const QString &unknown, const QString &male, const QString &female,
                 const QString &various);
