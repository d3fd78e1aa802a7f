/*
 * Carries out the filter steps, each of which turns the days in PseudoDaysIn into the list that
 * PseudoDaysOut() answers. That list is the input itself, a list of references to the days kept,
 * or days the step has built, and FPassedOn tells which. Steps that drop days or readings go
 * through KeepDays and KeepItems, mostly with choices made by the selection functions, while steps
 * that change readings copy the days first. Because an output can refer to days of earlier steps,
 * those must live as long as it is read. A step that cannot do its work throws
 * EInterpretationError.
 */
#include "analysis/uinterpreter_steps.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpreter_selection.h"
#include "analysis/utftmanipulation.h"

#include <algorithm>

// TPartialInterpretation

const TPseudoDayListReadOnly *TPartialInterpretation::PseudoDaysOut() const
{
    // FPassedOn is null only when the answer is the list the step filled itself, so code that
    // fills that list must reset it first.
    return FPassedOn ? FPassedOn : FPseudoDaysOut.Locked();
}

void TPartialInterpretation::PassThrough()
{
    // Days the step built in an earlier run are of no more use once the input is passed on.
    Out()->Clear();
    // The input itself: a list referring to the same days with the same list data would only cost a
    // copy of every reference at every step that is switched off.
    FPassedOn = PseudoDaysIn;
}

void TPartialInterpretation::Copy()
{
    // Without this reset PseudoDaysOut() would go on answering the list passed on in an earlier
    // run.
    FPassedOn = nullptr;
    Out()->Clear();
    Out()->Copy(*PseudoDaysIn);
}

TPseudoDayList *TPartialInterpretation::FreshOutput()
{
    FPassedOn = nullptr;
    Out()->Clear();
    // The new list starts with the input list's own data but none of its days; the step adds those
    // itself.
    Out()->CopyNonListData(*PseudoDaysIn);
    return Out();
}

void TPartialInterpretation::ForgetReferences()
{
    // Both members point at days held elsewhere, so they are dropped here without touching the
    // days the step built itself.
    FPassedOn = nullptr;
    FKeptDays.Editable()->Clear();
}

void TPartialInterpretation::KeepDays(const std::vector<bool> &keep)
{
    // With nothing to drop, which includes an input without days, the input list itself serves as
    // the output.
    if (std::find(keep.begin(), keep.end(), false) == keep.end()) {
        PassThrough();
        return;
    }
    Out()->Clear();
    TPseudoDayList *kept = FKeptDays.Editable();
    const TUpdateBracket updates(*kept);
    kept->Clear();
    kept->CopyNonListData(*PseudoDaysIn);
    for (int d = 0; d < PseudoDaysIn->Count(); ++d)
        if (keep.at(static_cast<size_t>(d)))
            kept->AddReference(PseudoDaysIn->getContainer(d));
    FPassedOn = FKeptDays.Locked();
}

// The callback answers the positions to drop among the day's records, in ascending order, or
// nothing to leave the day alone. It is called once for each day, in day order, and
// TCurbReadingsRandomlyInterpretation counts on that to match its draws to the days.
void TPartialInterpretation::KeepItems(
    const std::function<std::vector<int>(const TPseudoDayReadOnly &day)> &dropped)
{
    // The references go first, because after an earlier run they may point at days in Out(), which
    // the next line clears.
    FKeptDays.Editable()->Clear();
    Out()->Clear();
    TPseudoDayList *kept = FKeptDays.Editable();
    const TUpdateBracket updates(*kept);
    kept->CopyNonListData(*PseudoDaysIn);
    bool anyDropped = false;
    std::vector<TJarnContainerListObject *> items;
    for (int d = 0; d < PseudoDaysIn->Count(); ++d) {
        const TPseudoDayReadOnly &day = *PseudoDaysIn->getPseudoDayReadOnly(d);
        const std::vector<int> gone = dropped(day);
        if (gone.empty()) {
            // A day that loses nothing is referred to as it is; only a changed day costs a new
            // one.
            kept->AddReference(PseudoDaysIn->getContainer(d));
            continue;
        }
        anyDropped = true;
        const TSpirometryListReadOnly &records = *day.Records();
        items.clear();
        // Both sequences ascend, so one pass is enough: of five records with 1 and 3 gone, 0, 2
        // and 4 stay. An unsorted list would leave later positions undropped.
        auto next = gone.begin();
        for (int i = 0; i < records.Count(); ++i) {
            if (next != gone.end() && *next == i) {
                ++next;
                continue;
            }
            items.push_back(records.getContainer(i));
        }
        // The shortened day is a new one built from the remaining containers of the input day, so
        // the input day keeps all its records for anyone else who refers to it.
        auto own = std::make_unique<TPseudoDayContainer>();
        own->Editable()->CopyReferringTo(day, items);
        // The plain pointer is taken before Add receives the owning one, since the list of kept
        // days needs it afterwards.
        TPseudoDayContainer *added = own.get();
        Out()->Add(own);
        kept->AddReference(added);
    }
    // The references now only mirror the input, so they are dropped and the input itself is passed
    // on.
    if (!anyDropped) {
        kept->Clear();
        PassThrough();
        return;
    }
    FPassedOn = FKeptDays.Locked();
}

namespace {

// Calls change for every interpreted reading of the output's days.
template <class F> void ForEachInterpretedReading(TPseudoDayList *days, F change)
{
    // The readings are changed in place, so the output must already hold the step's own copies;
    // callers run Copy() first.
    for (int d = 0; d < days->Count(); ++d) {
        TSpirometryList *records = days->getPseudoDay(d)->Editable()->Records();
        for (int i = 0; i < records->Count(); ++i)
            if (records->getSpirometry(i)->ItemType() == oeInterpretedReading)
                change(records->getInterpretedReading(i));
    }
}

// The positions of a day's readings among its records.
std::vector<int> ReadingPositions(const TSpirometryListReadOnly &records)
{
    std::vector<int> positions;
    for (int i = 0; i < records.Count(); ++i)
        if (records.getSpirometryReadOnly(i)->IsReading())
            positions.push_back(i);
    return positions;
}

// Answers one flag for each day, in day order, which is the form the run functions and KeepDays
// work on.
std::vector<bool> Counted(const TPseudoDayListReadOnly &days,
                          const std::function<bool(const TPseudoDayReadOnly &)> &test)
{
    std::vector<bool> counted;
    for (int d = 0; d < days.Count(); ++d)
        counted.push_back(test(*days.getPseudoDayReadOnly(d)));
    return counted;
}

} // namespace

// Picks out the order markers, sorts them if needed and feeds them one at a time to the order
// check. A marker dated before 1900 raises an exception instead of answering false; other items
// are not tested for their date.
bool EventOrderValid(const TSpirometryItemReferences &items)
{
    // The markers in a timeline's order, as a list of them would hold them, without copying them.
    TSpirometryItemReferences markers;
    const TelvoEventTypes &orderMarkers = OrderMarkerEvents();
    for (const TSpirometryItemReadOnly *item : items)
        if (orderMarkers.test(static_cast<size_t>(item->ItemType()))) {
            if (IsDateBefore1900(item->DateTime()))
                throw Exception(QStringLiteral("Dates before 1900 are not allowed."));
            markers.push_back(item);
        }
    const auto before = [](const TSpirometryItemReadOnly *a, const TSpirometryItemReadOnly *b) {
        return CompareTDFRecords(*a, *b) < 0;
    };
    // Markers already in order skip the sort, and the stable sort leaves markers that compare
    // equal in the order they came.
    if (!std::is_sorted(markers.begin(), markers.end(), before))
        std::stable_sort(markers.begin(), markers.end(), before);
    TEventOrderCheck check(0);
    for (const TSpirometryItemReadOnly *marker : markers)
        check.Next(*marker);
    check.Finish();
    return check.Valid();
}

// 1. Random absolute error

void TRandomErrorAbsoluteInterpretation::Manipulate(IProcessUserMessage *)
{
    // Seeds the generator afresh, so two runs on the same record give different errors.
    Randomize();
    Copy();
    // The number of whole steps in the range: with both ranges 10 and a step of 5, n is 4, and c
    // from 0 to 4 shifts a reading by -10, -5, 0, 5 or 10.
    const int64_t n = Trunc((static_cast<long double>(FUpperRange) + FLowerRange) / FStep);
    ForEachInterpretedReading(Out(), [&](TSpirometryInterpretedReading *reading) {
        const int c = Random(CheckedInt32(n + 1));
        reading->setReading(reading->Reading() + (static_cast<float>(c) * FStep - FLowerRange));
    });
}

// 2. Linearise

void TLineariseInterpretation::PassThrough()
{
    // Callers can read from this flag whether the readings were converted, so switching the step
    // off must clear it.
    Linearised = false;
    TPartialInterpretation::PassThrough();
}

void TLineariseInterpretation::Manipulate(IProcessUserMessage *)
{
    // The readings are overwritten below, so the step works on copies and the input days keep the
    // values as read.
    Copy();
    if (MeterType != omMiniWrightNonLinear)
        throw EInterpretationError(
            QStringLiteral("TLineariseInterpretation.Manipulate: could not linearise meter type: ") +
            MeterTypeToString(MeterType));
    const TDFReadingType readingType = PseudoDaysIn->ReadingType();
    if (readingType != ortPEF)
        throw EInterpretationError(
            QStringLiteral("TLineariseInterpretation.Manipulate: can not linearise for Reading Type: ") +
            ReadingTypeInfo(readingType).Name);
    Linearised = true;
    ForEachInterpretedReading(Out(), [&](TSpirometryInterpretedReading *reading) {
        reading->setReading(
            static_cast<float>(LineariseMeterReading(MeterType, readingType, reading->Reading())));
    });
    // Each day also holds a waking reading, which has to be taken again from the converted
    // readings or it would stay on the old scale.
    for (int d = 0; d < Out()->Count(); ++d)
        Out()->getPseudoDay(d)->Editable()->UpdateWakingReadingFromIndex();
}

// 3. Must-have measures

void TMustHaveMeasuresInterpretation::Manipulate(IProcessUserMessage *)
{
    // Only interpreted readings can be dropped, and only when the reading they come from has 0 for
    // a required measure. With no measures required nothing is dropped, and KeepItems passes the
    // input on.
    KeepItems([this](const TPseudoDayReadOnly &day) {
        const TSpirometryListReadOnly &records = *day.Records();
        std::vector<int> dropped;
        for (int i = 0; i < records.Count(); ++i) {
            if (records.getSpirometryReadOnly(i)->ItemType() != oeInterpretedReading)
                continue;
            const TSpirometryReadingReadOnly *source =
                records.getInterpretedReadingReadOnly(i)->SolarReading();
            // Without a source reading there are no measures to test, so the item stays.
            if (!source)
                continue;
            bool missing = false;
            for (int type = 0; type < ReadingTypeCount && !missing; ++type)
                missing =
                    MustHaveMeasures.test(type) && source->getValue(static_cast<TDFReadingType>(type)) == 0;
            if (missing)
                dropped.push_back(i);
        }
        return dropped;
    });
}

// 4. Wake-bed

void TWakeBedInterpretation::Manipulate(IProcessUserMessage *)
{
    TPseudoDayList *out = FreshOutput();
    // The linear list has to be brought up to date before it is read on the next line.
    PseudoDaysIn->SyncLinearList();
    const TSpirometryItemReferences &linear = PseudoDaysIn->Linearlist();
    if (!EventOrderValid(linear))
        throw EInterpretationError(
            QStringLiteral("Events must be in the correct order to perform wake-bed interpretation"));
    const int size = static_cast<int>(linear.size());
    for (int i = 0; i < size; ++i) {
        // A day runs from a waking to the next bedtime, both included. Wake, reading, bed,
        // reading, wake, bed gives a day of three items and one of two; the reading between bed
        // and wake belongs to neither.
        if (linear[i]->ItemType() != oeWakeUp)
            continue;
        int bed = i + 1;
        while (bed < size && linear[bed]->ItemType() != oeGoToBed)
            ++bed;
        // A last waking with no bedtime after it makes no day, and no later one can either.
        if (bed >= size)
            break;
        auto container = std::make_unique<TPseudoDayContainer>();
        TSpirometryList *records = container->Editable()->Records();
        {
            const TUpdateBracket updates(*records);
            for (int j = i; j <= bed; ++j) {
                // The new day gets copies, so the input days keep their own items.
                std::unique_ptr<TSpirometryContainer> copy = TSpirometryContainer::FactoryCreate(*linear[j]);
                records->Add(copy);
            }
        }
        out->Add(container);
        // The search goes on after the bedtime, so a second waking inside the day does not start
        // an overlapping one.
        i = bed;
    }
    // The new days hold nothing but items so far; their shifts, waking readings and times can be
    // set only now that all of them are in the list.
    out->setShiftData();
    out->setOriginalShiftData();
    out->setWakingReadingData();
    out->setStartEndTimes();
    out->setCurrentDayConformity(false);
}

// 5. Days with few readings

void TExcludeDaysWithFewReadingsInterpretation::Manipulate(IProcessUserMessage *)
{
    KeepDays(Counted(*PseudoDaysIn, [&](const TPseudoDayReadOnly &day) {
        // ExcludeAt is the smallest count that stays: at 4, a day with four readings is kept and
        // one with three is dropped.
        return day.Records()->ReadingsOnlyCount() >= ExcludeAt;
    }));
}

// 6. Left-trim long offs

void TLeftTrimLongOffInterpretation::Manipulate(IProcessUserMessage *)
{
    if (FTrimAt == 0) {
        PassThrough();
        return;
    }
    KeepDays(LeftTrimLongRuns(
        Counted(*PseudoDaysIn, [](const TPseudoDayReadOnly &day) { return day.Shift() == osRest; }),
        FLongOffLength, FTrimAt));
}

// 7 to 15. Curbs of days

void TDayCurbInterpretation::Manipulate(IProcessUserMessage *)
{
    // Shared by the day curbs: Counts() marks the days of the subclass's kind, and Keep() turns
    // the marks into keep flags under its limit.
    KeepDays(Keep(Counted(*PseudoDaysIn, [this](const TPseudoDayReadOnly &day) { return Counts(day); })));
}

bool TCurbLongRestInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    // Any other shift ends the run, and the days after the rest then count from 1 again.
    return day.Shift() == osRest;
}
std::vector<bool> TCurbLongRestInterpretation::Keep(const std::vector<bool> &counted) const
{
    return CurbLongRuns(counted, CurbLongRestAt);
}

bool TCurbLongWorkInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    // Only a definite tsYes counts; any other answer ends the run of work.
    return day.IsShiftWorking() == tsYes;
}
std::vector<bool> TCurbLongWorkInterpretation::Keep(const std::vector<bool> &counted) const
{
    return CurbLongRuns(counted, CurbLongWorkAt);
}

bool TCurbLongDayShiftsInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    return day.Shift() == osDay;
}
std::vector<bool> TCurbLongDayShiftsInterpretation::Keep(const std::vector<bool> &counted) const
{
    // A run here is one of day shifts only, so an afternoon or night shift between them starts the
    // count anew.
    return CurbLongRuns(counted, CurbLongDayShiftsAt);
}

bool TCurbLongAfternoonShiftsInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    return day.Shift() == osAfternoon;
}
std::vector<bool> TCurbLongAfternoonShiftsInterpretation::Keep(const std::vector<bool> &counted) const
{
    return CurbLongRuns(counted, CurbLongAfternoonShiftsAt);
}

bool TCurbLongNightShiftsInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    return day.Shift() == osNight;
}
std::vector<bool> TCurbLongNightShiftsInterpretation::Keep(const std::vector<bool> &counted) const
{
    return CurbLongRuns(counted, CurbLongNightShiftsAt);
}

bool TLeftCurbLongRestInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    return day.Shift() == osRest;
}
std::vector<bool> TLeftCurbLongRestInterpretation::Keep(const std::vector<bool> &counted) const
{
    // Drops the start of a long rest and keeps the days nearest the next shift: a rest of five
    // with a limit of 2 keeps its fourth and fifth days.
    return LeftCurbLongRuns(counted, LeftCurbLongRestAt);
}

bool TLeftCurbLongWorkInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    return day.IsShiftWorking() == tsYes;
}
std::vector<bool> TLeftCurbLongWorkInterpretation::Keep(const std::vector<bool> &counted) const
{
    // Keeps the end of each long run of work, where TCurbLongWorkInterpretation keeps its start.
    return LeftCurbLongRuns(counted, LeftCurbLongWorkAt);
}

bool TCurbWorkDaysInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    return day.IsShiftWorking() == tsYes;
}
std::vector<bool> TCurbWorkDaysInterpretation::Keep(const std::vector<bool> &counted) const
{
    // Counts over the whole list and not by run, so once the limit is reached every later working
    // day is dropped, however short its run.
    return CurbDays(counted, CurbWorkDaysAt);
}

bool TCurbRestDaysInterpretation::Counts(const TPseudoDayReadOnly &day) const
{
    // Asks for tsNo instead of the rest shift, and a day that answers neither tsYes nor tsNo is
    // dropped by neither of the two whole-list curbs.
    return day.IsShiftWorking() == tsNo;
}
std::vector<bool> TCurbRestDaysInterpretation::Keep(const std::vector<bool> &counted) const
{
    return CurbDays(counted, CurbRestDaysAt);
}

// 16. Curb readings

void TCurbReadingsInterpretation::Manipulate(IProcessUserMessage *)
{
    KeepItems([this](const TPseudoDayReadOnly &day) {
        const TSpirometryListReadOnly &records = *day.Records();
        // The selection numbers the readings alone, and positions leads back to the records. For
        // readings at records 1, 2 and 4 with the first and last kept, keep is true, false, true
        // and record 2 is dropped.
        const std::vector<int> positions = ReadingPositions(records);
        std::vector<TDateTime> times;
        for (int i : positions)
            times.push_back(records.getSpirometryReadOnly(i)->DateTime());
        std::vector<bool> keep(positions.size(), false);
        for (int k : SelectCurbReadings(times, CurbReadingsAt))
            keep[k] = true;
        std::vector<int> dropped;
        for (size_t k = 0; k < positions.size(); ++k)
            if (!keep[k])
                dropped.push_back(positions[k]);
        return dropped;
    });
}

// 17. Curb readings randomly

void TCurbReadingsRandomlyInterpretation::Manipulate(IProcessUserMessage *)
{
    // Earlier steps may have left no days, and then no start date to seed from: nothing to curb.
    if (PseudoDaysIn->Count() == 0) {
        PassThrough();
        return;
    }
    // Seeding from the whole day of the start date makes the draws repeatable: the same start date
    // and reading counts lose the same readings in each run. It must come before RandomCurbDraws.
    RandSeed = static_cast<uint32_t>(Trunc(PseudoDaysIn->StartDate()));
    std::vector<int> counts;
    for (int d = 0; d < PseudoDaysIn->Count(); ++d)
        counts.push_back(PseudoDaysIn->getPseudoDayReadOnly(d)->Records()->ReadingsOnlyCount());
    // The draws go level by level across all days, while KeepItems goes day by day, so they are
    // all made beforehand and looked up by day.
    const std::vector<std::vector<int>> draws = RandomCurbDraws(counts, CurbReadingsAt);
    int d = 0;
    KeepItems([&](const TPseudoDayReadOnly &day) {
        // Each draw is a place among the readings still left.
        std::vector<int> left = ReadingPositions(*day.Records());
        std::vector<int> dropped;
        // Each removal shifts the places after it: with readings at 1, 2 and 4, the draws 1 and 1
        // drop record 2 and then record 4.
        for (int r : draws.at(static_cast<size_t>(d))) {
            dropped.push_back(left.at(static_cast<size_t>(r)));
            left.erase(left.begin() + r);
        }
        ++d;
        // The draws come in any order, but KeepItems needs ascending positions.
        std::sort(dropped.begin(), dropped.end());
        return dropped;
    });
}

// 18. Day interpretation

TDayInterpretation::TDayInterpretation() : Interpreter(std::make_unique<TKeldraInterpretation>()) {}

TDayInterpretation::~TDayInterpretation()
{
    // Clears the output days while Interpreter still exists, since members are destroyed only
    // after this body.
    Out()->Clear();
}

void TDayInterpretation::ForgetOwnDays()
{
    // FPassedOn is left alone, so an input that was passed on is still answered.
    Out()->Clear();
}

void TDayInterpretation::Manipulate(IProcessUserMessage *)
{
    // A caller that already knows the order is valid can set this flag and save the syncing and
    // the check; set wrongly, it lets badly ordered events through to the interpretation.
    if (!EventOrderKnownValid) {
        PseudoDaysIn->SyncLinearList();
        if (!EventOrderValid(PseudoDaysIn->Linearlist())) {
            // Passing the input on before throwing leaves the chain with usable days after the
            // failure.
            PassThrough();
            throw EInterpretationError(
                QStringLiteral("Events must be in the correct order to perform day interpretation"));
        }
    }
    TPseudoDayList *out = FreshOutput();
    // Each run gets a new interpreter, so no results carry over from the last one; the days it
    // made were cleared just above.
    Interpreter = std::make_unique<TKeldraInterpretation>();
    Interpreter->Interpret(*PseudoDaysIn, *out);
    // A waking reading problem is not thrown: the half-made days are discarded and the input
    // passed on, while Interpreter stays to be asked about it.
    if (Interpreter->WakingReadingProblem()) {
        out->Clear();
        PassThrough();
    }
}

// 19. 252

void T252Interpretation::Manipulate(IProcessUserMessage *messages)
{
    TFTManipulation manipulation;
    TCalculateTelvo2bScore calculation;
    calculation.Calculate(*PseudoDaysIn, CustomTimelines, messages);
    // Without valid data for the score the step changes nothing and raises no error of its own.
    if (!calculation.DataValid()) {
        PassThrough();
        return;
    }
    // Empties the step's own list and ends any earlier passing on, so that what TFTManipulate puts
    // there is what PseudoDaysOut() answers.
    FreshOutput();
    manipulation.TFTManipulate(*PseudoDaysIn, FPseudoDaysOut, calculation);
}
