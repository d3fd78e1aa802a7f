#pragma once
// The filters of the EPR record search: each opens the record file of every listed row and removes the
// rows whose record fails the filter's test. The tests that need the record interpreted use its second
// settings set, the one the EPR's figures come from.

#include "foundation/telvoconstants.h"
#include "integration/ufopenepr_search.h"

#include <array>
#include <functional>

class IProcessUserMessage;
class TCalculateTelvo2bScore;
class TSpirometryRecordReadOnly;

// Rest days, then day-, afternoon- and night-shift days.
enum TEPRDayKind
{
    edkRest,
    edkDay,
    edkAfternoon,
    edkNight
};

// At least so many days of each kind, counted in all or in the longest run ("Consecutive?").
struct TEPRShiftFilter
{
    std::array<int, 4> Days{};
    std::array<bool, 4> Consecutive{};
};

// Work days of any shift, then day-, afternoon- and night-shift days: the ticked kinds' modal waking hour
// within so many hours of the rest days' one.
struct TEPRWakingFilter
{
    std::array<bool, 4> Ticked{};
    std::array<int, 4> Hours{};
};

// Whether a record passes; a test that interprets tells its calculation's messages to the sink.
using TEPRRecordTest =
    std::function<bool(const TSpirometryRecordReadOnly &record, IProcessUserMessage &sink)>;

// Every ticked reading type is among those of the record's timeline.
bool PassesEPRReadingTypes(const TSpirometryRecordReadOnly &record, const TDFReadingTypes &types);
// On a calculation that is valid.
bool PassesEPRShifts(const TCalculateTelvo2bScore &calculation, const TEPRShiftFilter &filter);
// A kind without waking times on its days or on rest days fails.
bool PassesEPRWakingDifference(const TCalculateTelvo2bScore &calculation, const TEPRWakingFilter &filter);
// At least one interpreted day, and at least 75 % of them with that many PEF readings or more.
bool PassesEPRNumReadings(const TCalculateTelvo2bScore &calculation, int readings);

// The record's test on its interpretation by its second settings set; a calculation that fails fails the
// test.
TEPRRecordTest EPRInterpretedTest(const std::function<bool(const TCalculateTelvo2bScore &)> &test);

// Runs the test on the record of every row, from the last row to the first, deleting the rows that fail.
// A file that does not read (wholly) is reported as "Could not filter <file>, error returned was: <message>"
// and tested with what was read; an error of the test itself is reported the same way and fails the row.
// progress is told once per row.
void FilterEPRList(TEPRSearchList &list, const QString &rootPath, const TEPRRecordTest &test,
                   IProcessUserMessage &sink, const std::function<void()> &progress = {});
