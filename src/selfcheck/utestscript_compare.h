#pragma once
// The six comparisons of the test scripts. Each answers whether the value the program found agrees
// with the value the test expects; when it does not, it sends one message: the caller's prefix, then
// "Value found " + found + ", correct value " + expected + ".". A comparison that agrees sends nothing.

#include "foundation/jarntypes.h"
#include "foundation/sysutils.h"

#include <QString>

class IProcessUserMessage;

class TTestComparisons
{
public:
    explicit TTestComparisons(IProcessUserMessage &results) : FResults(results) {}

    // Written in decimal.
    bool CheckInteger(const QString &prefix, int32_t found, int32_t expected);
    // Agree when |found - expected| <= tolerance; a NaN never agrees. Written with four decimals.
    bool CheckExtended(const QString &prefix, long double found, long double expected, long double tolerance);
    // Compared on whole milliseconds, the tolerance in days; written "dd/mm/yyyy hh:nn".
    bool CheckDateTime(const QString &prefix, TDateTime found, TDateTime expected, TDateTime tolerance);
    // Written "-1" for true and "0" for false.
    bool CheckBoolean(const QString &prefix, bool found, bool expected);
    // Written "Not Sure", "Yes" or "No".
    bool CheckT3S(const QString &prefix, T3S found, T3S expected);
    // Exactly equal, letter case included.
    bool CheckString(const QString &prefix, const QString &found, const QString &expected);

    // Sends one message with no caption and no link.
    void Send(const QString &text);
    IProcessUserMessage &Results() const { return FResults; }

private:
    bool Report(bool agree, const QString &prefix, const QString &found, const QString &expected);

    IProcessUserMessage &FResults;
};
