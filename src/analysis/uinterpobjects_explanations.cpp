/*
 * Builds the written explanations that go with an interpretation: why a stretch of time was left
 * out, kept in, altered or found unusual in length. The Explain methods do not judge whether their
 * case applies, except the one for unusual length, which tests the span itself; the others take
 * the caller's decision and turn its dates into text. They all store their result through
 * AddExplanation, which gives the list one owned object per call. AllExplanations then joins the
 * stored objects into a single text.
 */
#include "analysis/uinterpobjects_explanations.h"

#include "analysis/uinterpobjects_times.h"
#include "foundation/dates.h"

namespace {

// In this format nn is the minutes, because mm is already the month. Seconds are dropped, so two
// times within the same minute read alike.
QString Time(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), value);
}

QString Duration(TDateTime span)
{
    return DurationToWords(span, true, true, true, true, true, false, false);
}

// The sign of the start dates' difference taken in single precision, as the lists of this system sort.
int CompareStartDates(const TExplanationObject &a, const TExplanationObject &b)
{
    // The subtraction comes before the narrowing, so dates close together still compare as
    // different. Narrowed first, two values near 45000 could differ only in steps of 1/256.
    const float difference = static_cast<float>(a.StartDate - b.StartDate);
    return (difference > 0) - (difference < 0);
}

} // namespace

// The cases are bare numbers while the methods below store et constants in the same field, so a
// renumbering of those constants has to be matched here. A number outside 0 to 7 gets the default
// text and raises nothing.
QString TExplanationObject::ExplanationTypeDescription() const
{
    switch (ExpType) {
    case 0:
        return QStringLiteral("Complex Excluded");
    case 1:
        return QStringLiteral("Complex Created");
    case 2:
        return QStringLiteral("First day left out");
    case 3:
        return QStringLiteral("Left Out");
    case 4:
        return QStringLiteral("Kept In");
    case 5:
        return QStringLiteral("Unusually Short");
    case 6:
        return QStringLiteral("Unusually Long");
    case 7:
        return QStringLiteral("Combination");
    default:
        return QStringLiteral("Type not known");
    }
}

// The limit itself counts as short: a span of exactly 6 hours 30 minutes is unusual, one of 6
// hours 31 minutes is not.
bool IsUnusuallyShort(TDateTime start, TDateTime end)
{
    return SpanMs(start, end) <= HoursMinutesMs(6, 30);
}

// The limit is inclusive here too, so 29 hours 30 minutes is already unusually long.
bool IsUnusuallyLong(TDateTime start, TDateTime end)
{
    return SpanMs(start, end) >= HoursMinutesMs(29, 30);
}

// The comparison handed to the base looks at start dates alone; explanations with the same start
// compare as equal, whatever their sequence or type.
TExplanationList::TExplanationList() : TOwnedAnalysisList("TExplanationList", CompareStartDates) {}

void TExplanationList::AddExplanation(int sequence, TDateTime start, TDateTime end, int expType,
                                      const QString &text)
{
    auto explanation = std::make_unique<TExplanationObject>();
    explanation->StartDate = start;
    explanation->EndDate = end;
    explanation->Explanation = text;
    explanation->ExpType = expType;
    explanation->Sequence = sequence;
    // The fields are filled in before this call because the list takes ownership here, leaving the
    // local pointer empty, and because its comparison reads StartDate.
    Add(std::move(explanation));
}

void TExplanationList::ExplainNoWakingReading(int sequence, TDateTime start, TDateTime end, TDateTime wakeUp,
                                              TDateTime startWork)
{
    QString text =
        QStringLiteral("This period has not been included because there is no waking reading and it "
                       "was not possible to Create one. To include this period please add a reading "
                       "within 90 minutes of ") +
        Time(wakeUp) + QStringLiteral(".");
    // A startWork of 0 means there is no start of work to mention, and the second sentence is left
    // off.
    if (startWork != 0)
        text += QStringLiteral(" This reading must be before starting work at ") + Time(startWork) +
                QStringLiteral(".");
    AddExplanation(sequence, start, end, etLeftOut, text);
}

void TExplanationList::ExplainMarginallyShort(int sequence, TDateTime start, TDateTime end, TDateTime minimum)
{
    AddExplanation(sequence, start, end, etLeftOut,
                   QStringLiteral("This period has NOT been included in the interpretation because it is "
                                  "marginally too short (") +
                       Duration(end - start) + QStringLiteral("). To be included it must be ") +
                       Duration(minimum) + QStringLiteral(" long or more."));
}

// The counterpart of ExplainMarginallyShort for a period that just reached the limit: minimum is
// again the shortest length accepted, so the text gives it as the length to fall below.
void TExplanationList::ExplainMarginallyLong(int sequence, TDateTime start, TDateTime end, TDateTime minimum)
{
    AddExplanation(
        sequence, start, end, etKeptIn,
        QStringLiteral("This period has been included in the interpretation but is only marginally "
                       "long enough (") +
            Duration(end - start) + QStringLiteral("). To be excluded it must be less than ") +
            Duration(minimum) + QStringLiteral(" long."));
}

// The length quoted runs from start to bed, and minimum applies to that stretch, while the dates
// stored are still those of the whole period, start to end.
void TExplanationList::ExplainBedMarginallyShort(int sequence, TDateTime start, TDateTime end,
                                                 TDateTime minimum, TDateTime bed)
{
    AddExplanation(sequence, start, end, etLeftOut,
                   QStringLiteral("This period has NOT been included in the interpretation because the time "
                                  "from the start of the period to going to bed is marginally too short (") +
                       Duration(bed - start) + QStringLiteral("). To be included it must be ") +
                       Duration(minimum) + QStringLiteral(" long or more."));
}

void TExplanationList::ExplainBedMarginallyLong(int sequence, TDateTime start, TDateTime end,
                                                TDateTime minimum, TDateTime bed)
{
    AddExplanation(sequence, start, end, etKeptIn,
                   QStringLiteral("This period has been included in the interpretation but the time from the "
                                  "start of the period to going to bed is only marginally long enough (") +
                       Duration(bed - start) + QStringLiteral("). To be excluded it must be less than ") +
                       Duration(minimum) + QStringLiteral(" long."));
}

// Adds one explanation at most, and none for an ordinary length: 6 hours gives the short text, 30
// hours the long one, and 12 hours leaves the list unchanged.
void TExplanationList::ExplainUnusualLength(int sequence, TDateTime start, TDateTime end)
{
    if (IsUnusuallyShort(start, end))
        AddExplanation(sequence, start, end, etUnusuallyShort,
                       QStringLiteral("This period is only ") + Duration(end - start) +
                           QStringLiteral(" which is unusually short."));
    else if (IsUnusuallyLong(start, end))
        AddExplanation(sequence, start, end, etUnusuallyLong,
                       QStringLiteral("This period is encompasses ") + Duration(end - start) +
                           QStringLiteral(" which is unusually long."));
}

void TExplanationList::ExplainShortRestRemoved(int sequence, TDateTime start, TDateTime end)
{
    // The stored start is one second late, which places this entry after another that begins
    // exactly at start. The advice below works from the unshifted start: with a start of 22:00 and
    // an end of 07:00, it suggests moving the start of work from 07:00 to 08:00, ten hours after
    // the start.
    AddExplanation(
        sequence, start + OneSecond, end, etComplexExcluded,
        QStringLiteral("This time span includes a short rest period which the interpretation has "
                       "removed. If this had been included an extra complex would have resulted. To "
                       "force the intepreter to Create a rest period move the start work marker and "
                       "associated readings at ") +
            Time(end) + QStringLiteral(" to ") + Time(start + 10 * OneHour));
}

void TExplanationList::ExplainShortRestIncluded(int sequence, TDateTime start, TDateTime end)
{
    // Here the suggested time is nine hours after the start, not ten, since the aim is to shorten
    // the rest: from 22:00 to 07:30, the advice is to move the 07:30 marker to 07:00.
    AddExplanation(
        sequence, start + OneSecond, end, etComplexCreated,
        QStringLiteral("This time span includes a short rest period which the interpretation has "
                       "included. If this had been excluded it would result in one less complex. To "
                       "force the intepreter to exclude this rest period move the start work marker "
                       "and associated readings at ") +
            Time(end) + QStringLiteral(" to ") + Time(start + 9 * OneHour));
}

void TExplanationList::ExplainNoRestWakingReading(int sequence, TDateTime start, TDateTime end,
                                                  bool afterWorkDay)
{
    AddExplanation(sequence, start, end, etLeftOut,
                   QStringLiteral("This period has been excluded because no rest waking reading could be "
                                  "Created. ") +
                       (afterWorkDay ? QStringLiteral("make") : QStringLiteral("Make")) +
                       QStringLiteral(" sure there is at least one rest waking reading for the patient. This "
                                      "should be a reading on the day after a rest day within 90 minutes of "
                                      "waking and before starting work."));
}

// Offers two alternative changes, one counted forward from start and one back from startWork. With
// a start at 17:00, bed at 23:00, waking at 06:00 and work at 08:00, the text suggests moving bed
// to 21:00 or waking to 00:00. The entry has no sequence of its own and is stored under 0.
void TExplanationList::ExplainLostRestDay(TDateTime start, TDateTime startWork, TDateTime bed,
                                          TDateTime wakeUp)
{
    AddExplanation(
        0, start, startWork, etComplexExcluded,
        QStringLiteral("This time span originally included a rest day which has been removed as it "
                       "is considered to be exposed from the previous day at work. This has resulted "
                       "in one less complex than might be expected. To force the intepreter to "
                       "Create a rest period either move bed marker at ") +
            Time(bed) + QStringLiteral(" to ") + Time(start + 4 * OneHour) +
            QStringLiteral(" or move the wake marker and associated waking reading at ") + Time(wakeUp) +
            QStringLiteral(" to ") + Time(startWork - 8 * OneHour));
}

// Follows the list's index order. The separator is written before each entry but the first, so an
// empty list gives an empty text and nothing trails the last entry. Line breaks are single
// carriage returns, which matters to code that splits the result on line feeds.
QString TExplanationList::AllExplanations() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        const TExplanationObject *explanation = getByIndex(i);
        if (i > 0)
            text += QStringLiteral("\r\r");
        text += DateTimeToDMYHMS(explanation->StartDate) + QStringLiteral(" - ") +
                DateTimeToDMYHMS(explanation->EndDate) + QStringLiteral("\r") + explanation->Explanation;
    }
    return text;
}
