/*
 * Derives a day's shift and wakings from its records, copies and compares days, and puts one into
 * words. The records are filled first; one pass then feeds each item both to the shift rules and
 * to the search for waking readings, and the results go into the day's base, which the read-only
 * and editable views share. Wakings refer to records by index, so they hold only while the records
 * keep their order. Changes made through the editable view run inside an edit bracket, whereas
 * AssignFrom and AssignAllButRecords open none and leave that to their callers.
 */
#include "analysis/uinterpobjects_pseudoday.h"

#include "analysis/uinterpobjects_shift.h"
#include "analysis/uinterpobjects_times.h"

namespace {

// Only an interpreted reading gives a value here; a plain reading gives 0. A waking found among
// plain readings therefore has WRExists true and WakingReading 0.
float ReadingValue(const TSpirometryItemReadOnly *item)
{
    return item->ItemType() == oeInterpretedReading ? item->AsInterpretedReading()->Reading() : 0;
}

// The shift of items seen in order, from their work markers: a discontinuity makes it blank, events
// without work make it a rest.
class TShiftOfEvents
{
public:
    // The item and its kind (asked once by the caller).
    void See(const TSpirometryItemReadOnly &item, TelvoEventType type)
    {
        switch (type) {
        case oeStartWork:
            // The first start is kept while each later end replaces the one before, so breaks
            // within the work are bridged: start 08:00, end 12:00, start 13:00, end 17:00 is
            // judged as 08:00 to 17:00.
            if (!FAnyStart)
                FStart = item.DateTime();
            FAnyStart = true;
            break;
        case oeEndWork:
            FEnd = item.DateTime();
            FAnyEnd = true;
            break;
        case oeDiscontinuity:
            FDiscontinuity = true;
            break;
        // These leave the work times alone but still reach FAnyEvent below, so a day with nothing
        // but a wake-up becomes a rest and not blank.
        case oeWakeUp:
        case oeGoToBed:
        case oeMedication:
            break;
        default: // not an event marker
            // Leaves before FAnyEvent is set: a day that holds readings but no markers says
            // nothing about work and stays blank.
            return;
        }
        FAnyEvent = true;
    }
    TelvoShiftType Result() const
    {
        // Tested first, so a discontinuity makes the shift blank even when both a start and an end
        // of work were seen.
        if (FDiscontinuity || !FAnyEvent)
            return osBlank;
        // Both times are known, so the span decides. The single-time rules below serve a day that
        // holds just one side of the work, such as a start whose end falls in the next day.
        if (FAnyStart && FAnyEnd)
            return ShiftTypeOfSpan(FEnd, FStart);
        if (FAnyStart)
            return ShiftTypeOfStart(FStart);
        if (FAnyEnd)
            return ShiftTypeOfEnd(FEnd);
        return osRest;
    }

private:
    bool FAnyEvent = false, FAnyStart = false, FAnyEnd = false, FDiscontinuity = false;
    TDateTime FStart = 0, FEnd = 0;
};

// Takes a count and an accessor so that the vector of references and the spirometry list share one
// loop. The accessor has to return a valid pointer for each index from 0 to count - 1.
template <class ItemAt> TelvoShiftType ShiftTypeOfItems(int count, ItemAt itemAt)
{
    TShiftOfEvents shift;
    for (int i = 0; i < count; ++i) {
        const TSpirometryItemReadOnly &item = *itemAt(i);
        shift.See(item, item.ItemType());
    }
    return shift.Result();
}

// Finds the wakings of a day's records in one pass: each wake-up waits for the next reading (as
// WakingReadingIndex finds it), and the last start and end of work before that reading say whether it
// was taken at work. Every item is shown to `also` on the way.
template <class Also>
void FindWakings(const TSpirometryListReadOnly &records, TWakingList &wakings, Also also)
{
    // Starts past the wakings already in the list: they keep their data, and just those added in
    // this pass wait for a reading.
    int waiting = wakings.Count();
    // Indexes of the latest start and end of work so far, with -1 for none. Comparing positions is
    // enough because the records are walked in order.
    int start = -1, end = -1;
    for (int i = 0; i < records.Count(); ++i) {
        const TSpirometryItemReadOnly *item = records.getSpirometryReadOnly(i);
        const TelvoEventType type = item->ItemType();
        also(*item, type);
        switch (type) {
        case oeWakeUp: {
            auto waking = TWaking::Make();
            waking->WIndex = i;
            waking->WDT = item->DateTime();
            wakings.Add(waking);
            break;
        }
        case oeStartWork:
            start = i;
            break;
        case oeEndWork:
            end = i;
            break;
        case oeReading:
        case oeInterpretedReading:
            // One reading settles all the wakings that wait, so two wake-ups shortly before the
            // same reading both get it.
            for (; waiting < wakings.Count(); ++waiting) {
                TWaking *waking = wakings.getByIndex(waiting);
                // The loop still moves past a waking whose reading came too late, so a later
                // reading can't claim it. With a wake-up at 06:00 and the next reading at 07:30,
                // the span equals the window of 1 h 30 min and WRExists stays false.
                if (SpanMs(waking->WDT, item->DateTime()) >= WakingReadingWindowMs)
                    continue;
                waking->WRIndex = i;
                waking->WRExists = true;
                waking->WRDT = item->DateTime();
                // The reading was found in the records, so it counts as recorded; a waking without
                // one keeps tsNotSure.
                waking->CreatedWR = tsNo;
                waking->WakingReading = ReadingValue(item);
                // At work means that the last start has no end after it. Start at index 3 and end
                // at 1 gives yes; start at 3 and end at 5 gives no; no start at all gives no.
                waking->WRAtWork = start >= 0 && end < start ? tsYes : tsNo;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace

TPseudoDayItemsContainer::~TPseudoDayItemsContainer()
{
    // Runs before the base class destructor, which then finds an empty list in place of pointers
    // to items that may already be gone.
    if (!FreeObjects())
        FList->clear();
}

TelvoShiftType ShiftTypeOfEvents(const TDayItemReferences &items)
{
    return ShiftTypeOfItems(static_cast<int>(items.size()), [&](int i) { return items[i]; });
}

TelvoShiftType ShiftTypeOfEvents(const TSpirometryListReadOnly &items)
{
    return ShiftTypeOfItems(items.Count(), [&](int i) { return items.getSpirometryReadOnly(i); });
}

// TPseudoDayReadOnly

void TPseudoDayReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    // The checked cast comes before anything is changed. No bracket is opened here: Copy wraps
    // this call in one, while the container's constructor calls it directly.
    const TPseudoDayReadOnly &day = CheckedCast<TPseudoDayReadOnly>(source);
    FBase->FList.Editable()->Copy(*day.Records());
    AssignAllButRecords(day);
}

// Exposures and comments are copied as pointers, so what they point to must outlive both days. A
// new field in the base has to be added here too, or copies will lack it.
void TPseudoDayReadOnly::AssignAllButRecords(const TPseudoDayReadOnly &day)
{
    FBase->FAllExcludedExposuresList = day.AllExposures();
    FBase->FWakings.Copy(day.Wakings());
    FBase->FShift = day.Shift();
    FBase->FOriginalShift = day.OriginalShift();
    FBase->FExcluded = day.Excluded();
    FBase->FComments = day.Comments();
    FBase->FStartDT = day.StartDT();
    FBase->FEndDT = day.EndDT();
    FBase->FDaySequence = day.DaySequence();
    FBase->F252PeriodLength = day.TFTPeriodLength();
    FBase->F252DaysUsed = day.TFTDaysUsed();
}

bool TPseudoDayReadOnly::EqualTo(const TPseudoDayReadOnly &other) const
{
    // The sizes are compared first, which keeps the index into the other day's exposures within
    // range in the loop below.
    if (!Records()->Equal(*other.Records()) || AllExposures().size() != other.AllExposures().size())
        return false;
    for (size_t i = 0; i < AllExposures().size(); ++i)
        if (!AllExposures()[i]->EqualTo(*other.AllExposures()[i]))
            return false;
    return Shift() == other.Shift() && OriginalShift() == other.OriginalShift() &&
           Excluded() == other.Excluded() && DaySequence() == other.DaySequence() &&
           StartDT() == other.StartDT() && EndDT() == other.EndDT() &&
           TFTPeriodLength() == other.TFTPeriodLength() && TFTDaysUsed() == other.TFTDaysUsed();
}

T3S TPseudoDayReadOnly::IsShiftWorking() const
{
    switch (Shift()) {
    case osDay:
    case osAfternoon:
    case osNight:
    case osGenericWork:
        return tsYes;
    case osRest:
        return tsNo;
    // A blank shift ends up here, and Describe turns tsNotSure into the word "blank".
    default:
        return tsNotSure;
    }
}

QString TPseudoDayReadOnly::ShiftDescription() const
{
    return ShiftTypeToString(Shift());
}

QString TPseudoDayReadOnly::ShiftDescriptionLong() const
{
    return ShiftTypeToDescription(Shift());
}

bool TPseudoDayReadOnly::AnyMissingWRs() const
{
    // A day without wakings has none missing and gives false.
    for (int i = 0; i < Wakings().Count(); ++i)
        if (!Wakings().getByIndex(i)->WRExists)
            return true;
    return false;
}

bool TPseudoDayReadOnly::AnyCreatedWRs() const
{
    // Only a definite tsYes counts; a waking whose origin is tsNotSure does not.
    for (int i = 0; i < Wakings().Count(); ++i)
        if (Wakings().getByIndex(i)->CreatedWR == tsYes)
            return true;
    return false;
}

bool TPseudoDayReadOnly::isWakingReadingIndex(int index) const
{
    // A waking without a reading has WRIndex -1, so asking for -1 would match it. Callers should
    // pass the index of a real record, as DescribeReading does after its range check.
    for (int i = 0; i < Wakings().Count(); ++i)
        if (Wakings().getByIndex(i)->WRIndex == index)
            return true;
    return false;
}

int TPseudoDayReadOnly::WakingReadingIndex(int wakeIndex) const
{
    const TSpirometryListReadOnly *records = Records();
    if (wakeIndex < 0 || wakeIndex >= records->Count())
        return -1;
    const TDateTime wake = records->getSpirometryReadOnly(wakeIndex)->DateTime();
    for (int i = wakeIndex + 1; i < records->Count(); ++i) {
        const TSpirometryItemReadOnly *item = records->getSpirometryReadOnly(i);
        // The first reading decides alone: if it lies outside the window the answer is -1, and
        // later readings are not tried. FindWakings follows the same rule.
        if (item->IsReading())
            return SpanMs(wake, item->DateTime()) < WakingReadingWindowMs ? i : -1;
    }
    return -1;
}

QString TPseudoDayReadOnly::Describe(const TPseudoDayTypes &dayTypes, TDFReadingType readingType) const
{
    const QString longFormat = QStringLiteral("d mmmm h:nn am/pm");
    // With no day types set the day is headed by a single date, so times alone are enough.
    // Otherwise it may span several dates and each time carries its own.
    const QString timeFormat = dayTypes.Empty() ? QStringLiteral("h:nn am/pm") : longFormat;
    QString text;
    if (!dayTypes.Empty())
        text = FormatDateTime(longFormat, StartDT()) + QStringLiteral(" - ") +
               FormatDateTime(longFormat, EndDT());
    else
        text = FormatDateTime(QStringLiteral("d mmmm yyyy"), StartDT());
    text += QStringLiteral(".\r\r") + ShiftDescriptionLong() + QStringLiteral(".\r\r");
    if (Excluded())
        text += QStringLiteral("Some / All readings excluded.\r\r");
    if (Wakings().Count() == 0)
        text += QStringLiteral("Patient did not wake up today.");
    const TSpirometryListReadOnly *records = Records();
    auto recordTime = [&](int index) { return records->getSpirometryReadOnly(index)->DateTime(); };
    for (int i = 0; i < Wakings().Count(); ++i) {
        const TWaking &waking = *Wakings().getByIndex(i);
        if (i > 0)
            text += QStringLiteral("\r");
        // The record's own time is preferred. The stored time stands in when the index no longer
        // fits the records, and if that is 0 as well the wake-up is not mentioned.
        if (waking.WIndex >= 0 && waking.WIndex < records->Count())
            text += QStringLiteral("Wake up at ") + FormatDateTime(timeFormat, recordTime(waking.WIndex)) +
                    QStringLiteral(", ");
        else if (waking.WDT != 0)
            text +=
                QStringLiteral("Wake up at ") + FormatDateTime(timeFormat, waking.WDT) + QStringLiteral(", ");
        if (!waking.WRExists) {
            text += QStringLiteral("No waking reading.");
            continue;
        }
        // T3SToString takes its texts in the order not sure, yes, no; swapping them would turn
        // recorded readings into created ones.
        text += T3SToString(waking.CreatedWR, QStringLiteral("Possibly Created"), QStringLiteral("Created"),
                            QStringLiteral("Recorded")) +
                QStringLiteral(" waking reading of ") + FormatReadingValue(readingType, waking.WakingReading);
        if (waking.WRIndex >= 0 && waking.WRIndex < records->Count())
            text += QStringLiteral(" taken at ") + FormatDateTime(timeFormat, recordTime(waking.WRIndex));
        else if (waking.WRDT != 0)
            text += QStringLiteral(" taken at ") + FormatDateTime(timeFormat, waking.WRDT);
        text +=
            T3SToString(waking.WRAtWork, QStringLiteral(" which might have been taken after starting work."),
                        QStringLiteral(" which was taken after starting work."), QStringLiteral("."));
    }
    // The two types are tested separately, so a day with both gets both sentences.
    if (dayTypes.Day)
        text += QStringLiteral("\r\rDay Interpreted using sequence ") + QString::number(DaySequence()) +
                QStringLiteral(".");
    if (dayTypes.TFT) {
        text += QStringLiteral("\r\r252 Manipulated from a ") + QString::number(TFTPeriodLength()) +
                QStringLiteral(" day ") +
                T3SToString(IsShiftWorking(), QStringLiteral("blank"), QStringLiteral("work"),
                            QStringLiteral("rest")) +
                QStringLiteral(" period");
        // Merging is mentioned from two days up: 0 or 1 closes the sentence with a full stop, 3
        // gives " by merging 3 days."
        text += TFTDaysUsed() < 2 ? QStringLiteral(".")
                                  : QStringLiteral(" by merging ") + QString::number(TFTDaysUsed()) +
                                        QStringLiteral(" days.");
    }
    if (!Comments().empty()) {
        QStringList texts;
        for (const TTelvoCommentReadOnly *comment : Comments())
            texts.append(comment->Comment());
        text += QStringLiteral("\r\r") + texts.join(QStringLiteral("\r\n"));
    }
    return text;
}

// TPseudoDay

void TPseudoDay::setShift(TelvoShiftType value)
{
    // The bracket must be a named local. It then lasts to the end of the method and encloses the
    // write; an unnamed one would end before it. The other setters work the same way.
    const TEditBracket edit(*this);
    FBase->FShift = value;
}

void TPseudoDay::setOriginalShift(TelvoShiftType value)
{
    const TEditBracket edit(*this);
    FBase->FOriginalShift = value;
}

void TPseudoDay::setStartDT(TDateTime value)
{
    const TEditBracket edit(*this);
    FBase->FStartDT = value;
}

void TPseudoDay::setEndDT(TDateTime value)
{
    const TEditBracket edit(*this);
    FBase->FEndDT = value;
}

void TPseudoDay::setExcluded(bool value)
{
    const TEditBracket edit(*this);
    FBase->FExcluded = value;
}

void TPseudoDay::setDaySequence(int value)
{
    const TEditBracket edit(*this);
    FBase->FDaySequence = value;
}

void TPseudoDay::setTFTPeriodLength(int value)
{
    const TEditBracket edit(*this);
    FBase->F252PeriodLength = value;
}

void TPseudoDay::setTFTDaysUsed(int value)
{
    const TEditBracket edit(*this);
    FBase->F252DaysUsed = value;
}

void TPseudoDay::Copy(const TPseudoDayReadOnly &source)
{
    const TEditBracket edit(*this);
    AssignFrom(source);
}

// The wakings come from the source with their record indexes, so the items must stand in the same
// order as the source's records for those indexes to fit.
void TPseudoDay::CopyReferringTo(const TPseudoDayReadOnly &source,
                                 const std::vector<TJarnContainerListObject *> &items)
{
    const TEditBracket edit(*this);
    TSpirometryList *records = Records();
    // The old items go while the list still has its earlier ownership setting, and owning is
    // switched off before the borrowed items come in. The items container reads that flag again
    // when it is destroyed.
    records->Clear();
    records->setFreeObjects(false);
    records->AddItems(items);
    AssignAllButRecords(source);
}

void TPseudoDay::AttachHook()
{
    FBase->FList.Editable()->setParentAccessListObject(this);
}

void TPseudoDay::SetWakingData()
{
    const TEditBracket edit(*this);
    // The qualified call picks the read-only view; plain Records() would give the editable one,
    // which a mere search does not need.
    FindWakings(*TPseudoDayReadOnly::Records(), FBase->FWakings,
                [](const TSpirometryItemReadOnly &, TelvoEventType) {});
}

void TPseudoDay::SetShiftFromRecords()
{
    setShift(ShiftTypeOfEvents(*TPseudoDayReadOnly::Records()));
}

void TPseudoDay::SetShiftAndWakingData()
{
    const TEditBracket edit(*this);
    TShiftOfEvents shift;
    FindWakings(*TPseudoDayReadOnly::Records(), FBase->FWakings,
                [&](const TSpirometryItemReadOnly &item, TelvoEventType type) { shift.See(item, type); });
    // Written straight to the field because the bracket above already covers it; setShift would
    // open another inside it.
    FBase->FShift = shift.Result();
}

void TPseudoDay::SetOriginalShiftFromAllExposures()
{
    // Judges the day by all its exposures, including those not among its records, so this shift
    // can differ from Shift().
    setOriginalShift(ShiftTypeOfEvents(AllExposures()));
}

void TPseudoDay::SetStartEndFromRecords()
{
    const TEditBracket edit(*this);
    FBase->FStartDT = TPseudoDayReadOnly::Records()->StartDate();
    FBase->FEndDT = TPseudoDayReadOnly::Records()->EndDate();
}

// Call this after the readings' values have changed but not their positions. It refreshes the
// value alone and leaves WRExists and the times as they were; because copies share their wakings,
// they see the new value too.
void TPseudoDay::UpdateWakingReadingFromIndex()
{
    const TEditBracket edit(*this);
    const TSpirometryListReadOnly *records = TPseudoDayReadOnly::Records();
    for (int i = 0; i < Wakings().Count(); ++i) {
        TWaking *waking = Wakings().getByIndex(i);
        waking->WakingReading = waking->WRIndex == -1 || waking->WRIndex >= records->Count()
                                    ? 0
                                    : ReadingValue(records->getSpirometryReadOnly(waking->WRIndex));
    }
}

// TPseudoDayContainer

// The records' edits reach the day's list once the day joins an owning one (its attach hook); until
// then they would reach no one, and a day's records are filled before it joins its list, so that they
// check their order once as they close their bracket.
TPseudoDayContainer::TPseudoDayContainer()
{
    UseInsideRoles(FRoles);
}

// Delegating sets up the roles first, and Editable() in the body depends on them.
TPseudoDayContainer::TPseudoDayContainer(const TPseudoDayReadOnly &source) : TPseudoDayContainer()
{
    Editable()->AssignFrom(source);
}
