// The checks of the day interpretation (waking readings, explanations, the pseudo-days of one sequence)
// and of the work periods of each work exposure.
#include "analysis/ucalcobjects.h"
#include "selfcheck/utestscript_checks.h"

namespace {

bool DayKept(const TInterpretationReadOnly &settings)
{
    return settings.Day();
}

// Calculates with the day interpretation; false when it could not run.
bool CalculateWithDay(TCalculationCheck &check)
{
    // Set before the calculation, which depends on it; the checks below that need explanations or
    // waking events come through here first.
    check.Settings.setDay(true);
    return check.CalculateWith(QStringLiteral("Day"), DayKept);
}

QString MinuteText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), value);
}

// One line of seven integers: the explanation's start (day, month, year, hour, minute), its sequence
// and its type.
bool CheckExplanationItem(TCalculationCheck &check, const TExplanationObject &explanation)
{
    // All seven numbers are taken before anything is compared, so the comparisons may run in
    // another order than the file: the type is compared before the sequence although the sequence
    // is read first.
    const TDateTime start = ReadFiveIntegerDateTime(check.Expected);
    const int32_t sequence = check.Expected.Integer();
    const int32_t type = check.Expected.Integer();
    check.Expected.NextLine();
    // The later messages name the explanation by its expected start, the one written in the file,
    // not by the start the program found.
    const QString on = MinuteText(start) + QStringLiteral(". ");
    bool result = check.Compare.CheckDateTime(QStringLiteral("Error: Incorrect start date for message. "),
                                              explanation.StartDate, start, ThreeMinutes);
    result = check.Compare.CheckInteger(QStringLiteral("Error: Incorrect type for message on ") + on,
                                        explanation.ExpType, type) &&
             result;
    result = check.Compare.CheckInteger(QStringLiteral("Error: Incorrect sequence for message on ") + on,
                                        explanation.Sequence, sequence) &&
             result;
    return result;
}

// The index of the first item of the type at or after from; the list's size when there is none.
size_t NextOfType(const TSpirometryItemReferences &items, TelvoEventType type, size_t from)
{
    // The bound is tested before the item is touched, so a search that begins just past the last
    // item returns the size at once.
    while (from < items.size() && items[from]->ItemType() != type)
        ++from;
    return from;
}

// The work periods of the calculation as it now stands, one line of ten integers each.
bool CheckWorkPeriods(TCalculationCheck &check, const QString &description)
{
    const TPseudoDayListReadOnly &days = *check.Score().PseudoDays();
    // Called before the flat list is taken, because the search below walks that list and not the
    // pseudo-days themselves; keep this order.
    days.SyncLinearList();
    const TSpirometryItemReferences &items = days.Linearlist();
    bool result = true;
    // Pairs a start of work with the next end of work and resumes after that end. For start,
    // reading, end, start, end at indexes 0 to 4 the pairs are 0 with 2 and 3 with 4. A second
    // start before the end belongs to the running period and takes no line of its own.
    for (size_t start = NextOfType(items, oeStartWork, 0); start < items.size();) {
        // The two reads are separate statements because C++ does not fix the order in which the
        // arguments of one call are evaluated, and the start stands before the end in the file.
        const TDateTime expectedStart = ReadFiveIntegerDateTime(check.Expected);
        const TDateTime expectedEnd = ReadFiveIntegerDateTime(check.Expected);
        check.Expected.NextLine();
        const size_t end = NextOfType(items, oeEndWork, start + 1);
        // Without an end there is nothing to compare the expected end with, so the check is broken
        // off by an exception that names the start.
        if (end >= items.size())
            throw Exception(QStringLiteral("No end of work follows the start of work at ") +
                            MinuteText(items[start]->DateTime()));
        result = check.Compare.CheckDateTime(QStringLiteral("Error: Incorrect start time for ") +
                                                 description + QStringLiteral(". "),
                                             items[start]->DateTime(), expectedStart, ThreeMinutes) &&
                 result;
        result = check.Compare.CheckDateTime(QStringLiteral("Error: Incorrect end time for ") + description +
                                                 QStringLiteral(". "),
                                             items[end]->DateTime(), expectedEnd, ThreeMinutes) &&
                 result;
        start = NextOfType(items, oeStartWork, end + 1);
    }
    return result;
}

} // namespace

// Goes through the wake events in order and expects one line for each: whether a waking reading
// exists, whether it was created, and its value.
bool CheckWakingReading(TCalculationCheck &check)
{
    if (!CalculateWithDay(check))
        return false;
    const TEventDataList &events = check.Score().Interpreter()->DayInterpreter()->EventData();
    bool result = true;
    // A search from -1 finds the first wake event, and a negative index ends the loop.
    for (int i = events.NextWakeEvent(-1); i >= 0; i = events.NextWakeEvent(i)) {
        const TEventData &wake = *events.getByIndex(i);
        // All three items are read and the line is left before any comparison, so the early
        // continue below cannot put the file out of step. A line that says "No" first must still
        // carry the second word and the number.
        const bool exists = check.Expected.YesNo();
        const bool created = check.Expected.YesNo();
        const long double value = check.Expected.Real();
        check.Expected.NextLine();
        const QString when = MinuteText(wake.DT) + QStringLiteral(". ");
        result = check.Compare.CheckBoolean(
                     QStringLiteral("Error: Incorrect value of waking reading exists for ") + when,
                     wake.WakingReadingExists, exists) &&
                 result;
        // Whether it was created, and its value, mean something only where a waking reading is expected.
        if (!exists)
            continue;
        result = check.Compare.CheckBoolean(
                     QStringLiteral("Error: Incorrect value of waking reading Created for ") + when,
                     wake.WakingReadingCreated, created) &&
                 result;
        result =
            check.Compare.CheckExtended(QStringLiteral("Error: Incorrect value of waking PEF for ") + when,
                                        wake.WakingReading, value, RealTolerance) &&
            result;
    }
    return result;
}

// Compares the explanations in list order, one line each. The calculated list decides how many
// lines are read, so the file must hold them in the same order.
bool CheckInterpretationMessage(TCalculationCheck &check)
{
    if (!CalculateWithDay(check))
        return false;
    const TExplanationList &explanations = check.Score().Interpreter()->DayInterpreter()->Explanations();
    bool result = true;
    for (int i = 0; i < explanations.Count(); ++i)
        result = CheckExplanationItem(check, *explanations.getByIndex(i)) && result;
    return result;
}

// Checks a single sequence, whose number stands alone on the first line. Next come the lines for
// the pseudo-days of that sequence, ten integers for start and end, and after them the lines for
// its explanations. With sequence 2 and pseudo-days of sequences 1, 2, 2, 3, two period lines are
// read before the first explanation line.
bool CheckInterpretation(TCalculationCheck &check)
{
    if (!CalculateWithDay(check))
        return false;
    const int32_t sequence = check.Expected.Integer();
    check.Expected.NextLine();
    bool result = true;
    const TPseudoDayListReadOnly &days = *check.Score().PseudoDays();
    for (int d = 0; d < days.Count(); ++d) {
        const TPseudoDayReadOnly &day = *days.getByIndex(d);
        // Tested before anything is read, because pseudo-days of other sequences have no line in
        // the file.
        if (day.DaySequence() != sequence)
            continue;
        const TDateTime start = ReadFiveIntegerDateTime(check.Expected);
        const TDateTime end = ReadFiveIntegerDateTime(check.Expected);
        check.Expected.NextLine();
        result = check.Compare.CheckDateTime(QStringLiteral("Error: Incorrect period start date / time. "),
                                             day.StartDT(), start, ThreeMinutes) &&
                 result;
        result = check.Compare.CheckDateTime(QStringLiteral("Error: Incorrect period end date / time. "),
                                             day.EndDT(), end, ThreeMinutes) &&
                 result;
    }
    const TExplanationList &explanations = check.Score().Interpreter()->DayInterpreter()->Explanations();
    // The same filter as for the pseudo-days: an explanation of another sequence must not use up a
    // line.
    for (int i = 0; i < explanations.Count(); ++i)
        if (explanations.getByIndex(i)->Sequence == sequence)
            result = CheckExplanationItem(check, *explanations.getByIndex(i)) && result;
    return result;
}

// Runs one calculation per work exposure and reads the expected work periods of all of them from
// the same file, in the order of the exposures. An empty list calculates nothing and succeeds.
bool CheckWorkExposure(TCalculationCheck &check)
{
    // Each exposure alone, on a calculation of its own.
    TWorkExposureList &exposures = *check.Settings.WorkExposures();
    bool result = true;
    for (int i = 0; i < exposures.Count(); ++i) {
        // Writes the flag of every exposure on each pass, since the pass before left its own one
        // included. With three exposures the second pass sets false, true, false. After the last
        // pass only the last exposure remains included in the settings.
        for (int j = 0; j < exposures.Count(); ++j)
            exposures.getWorkExposure(j)->setIncluded(j == i);
        // The changed flags call for a fresh calculation before the periods are read. If one
        // fails, the check ends there and the remaining exposures are not tried.
        if (!check.Calculate())
            return false;
        // A disagreement in one exposure does not stop the others: the call is made first and its
        // verdict joined afterwards, which also keeps the file at the first line of the next
        // exposure.
        result = CheckWorkPeriods(check, exposures.getWorkExposure(i)->Description()) && result;
    }
    return result;
}
