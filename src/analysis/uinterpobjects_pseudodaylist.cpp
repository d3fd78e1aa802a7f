/*
 * Holds pseudo-days in order of their start, fills in their derived data and answers questions
 * that run across days. The bulk setters pass each day's work on to the day itself, while the
 * queries read through the read-only views. Start and end times must be set before the list is
 * sorted or comments are marked, since both rely on them. The linear lists are flat views made of
 * borrowed pointers, so they have to be rebuilt with SyncLinearList once days or their records
 * change.
 */
#include "analysis/uinterpobjects_pseudodaylist.h"

#include "foundation/dates.h"

namespace {

// The times are subtracted before the result is narrowed to float, so the large date part cancels
// out first: 45000.25 against 45000.5 gives -0.25. The two tests then yield 0 - 1 = -1, so the
// first day sorts earlier; equal starts give 0.
int CompareStartTimes(const TObject *a, const TObject *b)
{
    const auto *dayA =
        static_cast<const TPseudoDayReadOnly *>(static_cast<const TPseudoDayContainer *>(a)->Locked());
    const auto *dayB =
        static_cast<const TPseudoDayReadOnly *>(static_cast<const TPseudoDayContainer *>(b)->Locked());
    const float difference = static_cast<float>(dayA->StartDT() - dayB->StartDT());
    return (difference > 0) - (difference < 0);
}

} // namespace

bool TPseudoDayListBaseReadOnly::EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const
{
    return CheckedCast<TPseudoDayReadOnly>(*a).EqualTo(CheckedCast<TPseudoDayReadOnly>(*b));
}

// The new container gets its own copies of the records but shares the wakings with the day it was
// made from.
std::unique_ptr<TJarnContainerListObject>
TPseudoDayListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    return std::make_unique<TPseudoDayContainer>(CheckedCast<TPseudoDayReadOnly>(view));
}

// TPseudoDayListReadOnly

const TPseudoDayReadOnly *TPseudoDayListReadOnly::getPseudoDayReadOnly(int i) const
{
    // The cast is unchecked and relies on the list holding nothing but pseudo-days.
    return static_cast<const TPseudoDayReadOnly *>(GetItem(i));
}

TPseudoDayContainer *TPseudoDayListReadOnly::getContainer(int i) const
{
    return static_cast<TPseudoDayContainer *>(ContainerAt(i));
}

TDateTime TPseudoDayListReadOnly::StartDateTime() const
{
    // Needs at least one day, and the list in start order for this to be the earliest start.
    return getPseudoDayReadOnly(0)->StartDT();
}

TDateTime TPseudoDayListReadOnly::EndDateTime() const
{
    // Takes the end of the last day, not the latest end of all. An empty list would ask for index
    // -1, so callers must make sure there is a day.
    return getPseudoDayReadOnly(Count() - 1)->EndDT();
}

TDateTime TPseudoDayListReadOnly::StartDate() const
{
    return DateOf(StartDateTime());
}

TDateTime TPseudoDayListReadOnly::EndDate() const
{
    return DateOf(EndDateTime());
}

// Const for the caller, yet it refills the lists kept in the shared data. They own nothing, and
// their pointers last only as long as the days' items.
void TPseudoDayListReadOnly::SyncLinearList() const
{
    TSpirometryItemReferences &linear = Data().FLinearList;
    TSpirometryItemReferences &exposures = Data().FAllExposuresLinearList;
    linear.clear();
    exposures.clear();
    // Counting first allows a single reservation. Items keep day order, so with days of 4 and 3
    // records the second day's first item lands at index 4.
    size_t items = 0;
    for (int d = 0; d < Count(); ++d)
        items += static_cast<size_t>(getPseudoDayReadOnly(d)->Records()->Count());
    linear.reserve(items);
    for (int d = 0; d < Count(); ++d) {
        const TPseudoDayReadOnly *day = getPseudoDayReadOnly(d);
        const TSpirometryListReadOnly *records = day->Records();
        for (int i = 0; i < records->Count(); ++i)
            linear.push_back(records->getSpirometryReadOnly(i));
        exposures.insert(exposures.end(), day->AllExposures().begin(), day->AllExposures().end());
    }
}

// Day and item are both the starting point and the result. The given item limits the search in the
// first day only; from = -1 makes each later day start at its beginning. When nothing is found
// both become -1, and a call with day -1 ends at once with the same answer.
void TPseudoDayListReadOnly::NextEvent(const TelvoEventTypes &events, int &day, int &item) const
{
    for (int d = day, from = item; d >= 0 && d < Count(); ++d, from = -1) {
        const int found = getPseudoDayReadOnly(d)->Records()->NextEvent(events, from);
        if (found >= 0) {
            day = d;
            item = found;
            return;
        }
    }
    day = -1;
    item = -1;
}

TelvoShiftTypes TPseudoDayListReadOnly::getShiftTypes() const
{
    TelvoShiftTypes shifts;
    for (int d = 0; d < Count(); ++d)
        shifts.set(getPseudoDayReadOnly(d)->Shift());
    return shifts;
}

TelvoShiftTypes TPseudoDayListReadOnly::getWorkingShiftTypes() const
{
    TelvoShiftTypes shifts;
    // Rest and blank days are left out, as IsShiftWorking answers tsYes for working shifts alone.
    for (int d = 0; d < Count(); ++d)
        if (getPseudoDayReadOnly(d)->IsShiftWorking() == tsYes)
            shifts.set(getPseudoDayReadOnly(d)->Shift());
    return shifts;
}

int TPseudoDayListReadOnly::getNumWorkingShiftTypes() const
{
    // Counts different shifts, not days: day, day, night gives 2.
    return static_cast<int>(getWorkingShiftTypes().count());
}

QString TPseudoDayListReadOnly::DescribeDay(int day) const
{
    return getPseudoDayReadOnly(day)->Describe(DayTypes(), ReadingType());
}

QString TPseudoDayListReadOnly::DescribeReading(int day, int item, bool &mustShow, bool includeDateTime) const
{
    // An index out of range, or an item that isn't an interpreted reading, gives an empty text.
    // mustShow is only ever raised to true here, so the caller has to set it to false beforehand.
    if (day < 0 || day >= Count())
        return QString();
    const TPseudoDayReadOnly *pseudoDay = getPseudoDayReadOnly(day);
    const TSpirometryListReadOnly *records = pseudoDay->Records();
    if (item < 0 || item >= records->Count() ||
        records->getSpirometryReadOnly(item)->ItemType() != oeInterpretedReading)
        return QString();
    const TSpirometryInterpretedReadingReadOnly *reading = records->getInterpretedReadingReadOnly(item);
    // Null for a reading that was created and not taken, which then has no time or comment to
    // show.
    const TSpirometryReadingReadOnly *source = reading->SolarReading();
    QString text = FormatReadingValue(ReadingType(), reading->Reading());
    if (includeDateTime)
        text += source ? QStringLiteral(", ") +
                             FormatDateTime(QStringLiteral("dd mmmm h:nn am/pm"), source->DateTime())
                       : QStringLiteral(", this reading has been Created");
    if (pseudoDay->isWakingReadingIndex(item)) {
        text += QStringLiteral(", this is a waking reading");
        mustShow = true;
    }
    // The nearest day marker before the reading decides: after start, reading, end, reading, only
    // the first reading is described as at work.
    const int marker = records->PreviousEvent(DayMarkerEvents(), item);
    if (marker >= 0 && records->getSpirometryReadOnly(marker)->ItemType() == oeStartWork)
        text += QStringLiteral(", at work");
    if (source && !source->Comment().isEmpty()) {
        text += QStringLiteral(". ") + source->Comment();
        mustShow = true;
    }
    return text;
}

// TPseudoDayList

TPseudoDayContainer *TPseudoDayList::getPseudoDay(int i) const
{
    return static_cast<TPseudoDayContainer *>(GetContainer(i));
}

void TPseudoDayList::Copy(const TPseudoDayListReadOnly &other)
{
    CopyFrom(other);
    CopyNonListData(other);
}

// The linear lists are not carried over here, since they point into the other list's days;
// SyncLinearList builds them from this list's own.
void TPseudoDayList::CopyNonListData(const TPseudoDayListReadOnly &other)
{
    setReadingType(other.ReadingType());
    setLowerReadingLimit(other.LowerReadingLimit());
    setUpperReadingLimit(other.UpperReadingLimit());
    setDayTypes(other.DayTypes());
    setPredicted(other.Predicted());
    setCurrentDayConformity(other.CurrentDayConformity());
}

void TPseudoDayList::setShiftData()
{
    for (int d = 0; d < Count(); ++d)
        getPseudoDay(d)->Editable()->SetShiftFromRecords();
}

void TPseudoDayList::setOriginalShiftData()
{
    // Works from each day's full exposures, so it can run whether or not the records have been
    // reduced.
    for (int d = 0; d < Count(); ++d)
        getPseudoDay(d)->Editable()->SetOriginalShiftFromAllExposures();
}

void TPseudoDayList::setWakingReadingData()
{
    for (int d = 0; d < Count(); ++d)
        getPseudoDay(d)->Editable()->SetWakingData();
}

void TPseudoDayList::setStartEndTimes()
{
    // Run this before markComments, which compares comments with these times, and before sorting.
    for (int d = 0; d < Count(); ++d)
        getPseudoDay(d)->Editable()->SetStartEndFromRecords();
}

void TPseudoDayList::markComments(const TTelvoCommentListReadOnly &comments)
{
    for (int d = 0; d < Count(); ++d) {
        TPseudoDay *day = getPseudoDay(d)->Editable();
        // Old comments are dropped, so marking again does not double them. The excluded flag is
        // not reset: a day excluded earlier stays excluded.
        day->Comments().clear();
        for (int c = 0; c < comments.Count(); ++c) {
            const TTelvoCommentReadOnly *comment = comments.getCommentReadOnly(c);
            // A comment that covers several days is attached to each day it overlaps.
            if (!DateTimeRangesOverlap(comment->StartDate(), comment->EndDate(), day->StartDT(),
                                       day->EndDT()))
                continue;
            // Only the pointer is kept, so the comment list has to outlive its use by the days.
            day->Comments().push_back(comment);
            if (comment->ExcludeReadings())
                day->setExcluded(true);
        }
    }
}

void TPseudoDayList::DoSort()
{
    // The order comes from StartDT alone; days whose start has not been set yet all compare as
    // equal.
    SortWith(CompareStartTimes);
}
