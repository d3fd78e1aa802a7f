#include "analysis/uinterpreter.h"

#include "analysis/uinterpobjects_times.h"
#include "foundation/dates.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Calendar days from the first item's to the last item's, both counted, with the dates decoded as the
// split decodes them (to the millisecond), so that an item a hair before midnight falls on one date for
// both.
int CalendarDayCount(const TSpirometryListReadOnly &timeline)
{
    const TDateTime first = DateOf(timeline.StartDateTime());
    const TDateTime last = DateOf(timeline.EndDateTime());
    return CheckedInt32(static_cast<int64_t>(last - first) + 1);
}

// Whether a date-time from 1899-12-30 on lies more than a millisecond before the midnight that ends the
// date (a whole day number): its date then decodes to the date or an earlier one without decoding it,
// as the split rounds the time to the millisecond and only the last half millisecond of a date up to
// the next.
bool DecodesToDateOrBefore(TDateTime dt, TDateTime date)
{
    return dt >= 0 && dt < date + 1 - OneMillisecond;
}

// A random error needs finite settings, a step above 0 and a range from minus the lower to the upper
// range that is not inverted: otherwise every reading would get a meaningless error (an infinite one
// turns every reading into NaN). Empty when the settings will do.
QString RandomErrorProblem(const TInterpretationReadOnly &settings, const QString &prefix)
{
    const float step = settings.RandomErrorAbsoluteStep();
    const float upper = settings.RandomErrorAbsoluteUpperRange();
    const float lower = settings.RandomErrorAbsoluteLowerRange();
    if (!std::isfinite(step) || !std::isfinite(upper) || !std::isfinite(lower) ||
        !std::isfinite(upper + lower))
        return prefix + QStringLiteral("the step and the ranges must be finite numbers");
    if (!(step > 0))
        return prefix + QStringLiteral("the step must be greater than 0");
    const long double width = static_cast<long double>(upper) + lower;
    if (width < 0)
        return prefix + QStringLiteral("the upper range must not be below minus the lower range");
    return QString();
}

// A calendar day's items as they are taken from the timeline, and whether they stand in the order of
// the day's list: they do while the timeline is in order, and the list then takes them without a pass
// of its own. No reading is among them: each becomes an interpreted reading. Whether every item taken
// so far, across the days, came in the timeline's order is kept too.
class TCalendarDayItems
{
public:
    void Clear()
    {
        FItems.clear();
        FInOrder = true;
    }
    void Add(TSpirometryContainer *item)
    {
        if (FLast && CompareTimelineContainers(*item, *FLast) < 0) {
            FAllInOrder = false;
            if (!FItems.empty())
                FInOrder = false;
        }
        FItems.push_back(item);
        FLast = item;
    }
    // As a timeline refuses such an item.
    void AddRecordItem(TSpirometryContainer *item)
    {
        if (IsDateBefore1900(item->DateTime()))
            throw Exception(QStringLiteral("Dates before 1900 are not allowed."));
        Add(item);
    }
    void AddTo(TSpirometryList &records) const
    {
        if (FInOrder)
            records.AddInOrder(FItems);
        else
            records.AddItems(std::vector<TJarnContainerListObject *>(FItems.begin(), FItems.end()));
    }

    bool AllInOrder() const { return FAllInOrder; }

private:
    std::vector<TSpirometryContainer *> FItems;
    bool FInOrder = true;
    const TSpirometryContainer *FLast = nullptr;
    bool FAllInOrder = true;
};

} // namespace

TInterpreter::TInterpreter() = default;

TInterpreter::~TInterpreter()
{
    // The result refers to the steps' pseudo-days: it goes first.
    FPseudoDaysOut.reset();
    ForgetStepReferences();
}

void TInterpreter::ForgetStepReferences()
{
    // The steps refer to each other's pseudo-days; let go of them all before any owner changes.
    for (TPartialInterpretation *step : std::initializer_list<TPartialInterpretation *>{
             &ILinear, &IDay, &ITFT, &ICurbLongRest, &ICurbLongWork, &ICurbLongDayShifts,
             &ICurbLongAfternoonShifts, &ICurbLongNightShifts, &ILeftCurbLongRest, &ILeftCurbLongWork,
             &ICurbWorkDays, &ICurbRestDays, &ICurbReadings, &ICurbReadingsRandomly,
             &ILeftTrimLongOffInterpretation, &IWakeBed, &IExcludeDaysWithFewReadings, &IMustHaveMeasures,
             &IRandomErrorAbsoluteInterpretation})
        step->ForgetReferences();
    // The day step's own days refer to its input's items, and later steps may refer to its days.
    IDay.ForgetOwnDays();
}

slaLineartypes TInterpreter::LinearTypesAvailable(const TInterpreterRecord &record) const
{
    return ::LinearTypesAvailable(record.Demographic->MeterType(), InterpretationReadOnly()->ReadingType());
}

void TInterpreter::setInterpretation(const TInterpretationReadOnly &settings,
                                     const TInterpreterRecord &record)
{
    TInterpretation *own = Interpretation();
    own->Copy(settings);
    FWeakenings.clear();
    if (!record.Timeline->ValidEventOrder()) {
        if (own->Day() || own->ExcludeRanges() || own->ExcludeReadings() || own->TFT() ||
            own->CurbLongRest() || own->WakeBed())
            FWeakenings << record.Timeline->EventOrderProblem();
        own->setDay(false);
        own->setExcludeRanges(false);
        own->setExcludeReadings(false);
        own->setTFT(false);
        own->setCurbLongRest(false);
        own->setWakeBed(false);
    }
    const slaLineartypes available = LinearTypesAvailable(record);
    if (own->Linear() == tsYes && !available.Linear)
        own->setLinear(tsNo);
    if (own->Linear() == tsNo && !available.NonLinear)
        own->setLinear(tsYes);
    if (available.Empty())
        own->setLinear(tsNotSure);
    if (settings.Linear() == tsYes && own->Linear() != tsYes)
        FWeakenings << (available.Empty()
                            ? QStringLiteral(
                                  "The type of meter is not known, so its readings cannot be made linear.")
                            : QStringLiteral("The readings of this type of meter cannot be made linear."));
}

TSpirometryContainer *TInterpreter::KeepInitialItem(std::unique_ptr<TSpirometryContainer> item)
{
    FInitialItems.push_back(std::move(item));
    return FInitialItems.back().get();
}

void TInterpreter::BuildInitialPseudoDays(const TInterpreterRecord &record)
{
    const TInterpretationReadOnly &settings = *InterpretationReadOnly();
    const TSpirometryListReadOnly &timeline = *record.Timeline;
    TPseudoDayList *days = FInitialPseudoDayList.Editable();
    const TUpdateBracket updates(*days);
    days->Clear();
    FInitialPseudoDaysComplete = false;
    FInitialMarkersAsTimeline = false;
    FInitialItems.clear();
    FInitialItems.reserve(static_cast<size_t>(timeline.Count()));
    days->setDayTypes(TPseudoDayTypes());
    days->setCurrentDayConformity(false);
    days->setReadingType(settings.ReadingType());
    days->setPredicted(record.Demographic->Predicted());
    days->setLowerReadingLimit(record.Demographic->LowerLimit());
    days->setUpperReadingLimit(record.Demographic->UpperLimit());
    if (timeline.Count() == 0)
        return;
    int commentIndex = 0;
    bool droppedStart = false;
    bool everyMarker = true;
    int i = 0;
    TCalendarDayItems dayItems;
    TDayItemReferences dayExposures;
    // A day for every date from the first item's to the last item's, empty where no item falls.
    for (TDateTime date = DateOf(timeline.getSpirometryReadOnly(0)->DateTime()); i < timeline.Count();
         date += 1) {
        auto container = std::make_unique<TPseudoDayContainer>();
        TPseudoDay *day = container->Editable();
        day->setStartDT(date);
        day->setEndDT(date + 1 - OneMillisecond);
        TSpirometryList *records = day->Records();
        // The day refers to the record's items: the record does not change while its calculation lives.
        records->setFreeObjects(false);
        // The day's items are added at once: its records sort once at most. The day joins the list when
        // it is full, so that its edits do not pass through the list.
        {
            dayItems.Clear();
            dayExposures.clear();
            for (; i < timeline.Count(); ++i) {
                const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
                if (!DecodesToDateOrBefore(item->DateTime(), date) &&
                    DateTimeToMs(DateOf(item->DateTime())) > DateTimeToMs(date))
                    break;
                const bool excluded =
                    settings.ExcludeRanges() && record.Comments->Excluded(commentIndex, item->DateTime());
                auto addRecordItem = [&] {
                    TSpirometryContainer *container = timeline.getContainer(i);
                    if (!container)
                        container = KeepInitialItem(TSpirometryContainer::FactoryCreate(*item));
                    dayItems.AddRecordItem(container);
                };
                switch (item->ItemType()) {
                case oeWakeUp:
                case oeGoToBed:
                case oeDiscontinuity:
                case oeMedication:
                    addRecordItem();
                    break;
                case oeReading: {
                    const TSpirometryReadingReadOnly *reading = item->AsReading();
                    if (excluded || (settings.ExcludeReadings() && reading->Status() == rcsNotOK)) {
                        day->setExcluded(true);
                        break;
                    }
                    // The date is checked as the item's setter checks it, and the item is new: it is
                    // in no list whose edit brackets the setter would open.
                    if (IsDateBefore1900(reading->DateTime()))
                        throw Exception(QStringLiteral("Dates before 1900 are not allowed"));
                    std::unique_ptr<TSpirometryContainer> interpreted =
                        TSpirometryContainer::FactoryCreate(oeInterpretedReading);
                    interpreted->StoreDateTime(reading->DateTime());
                    TSpirometryInterpretedReading *view = interpreted->AsInterpretedReading()->Editable();
                    view->setReading(reading->getValue(settings.ReadingType()));
                    view->setSolarReading(reading);
                    dayItems.Add(KeepInitialItem(std::move(interpreted)));
                    break;
                }
                case oeCustom:
                    if (excluded)
                        day->setExcluded(true);
                    else
                        addRecordItem();
                    break;
                case oeStartWork:
                    droppedStart =
                        !Interpretation()->WorkExposures()->Included(item->AsStartWork()->ExposureIndex());
                    if (droppedStart)
                        everyMarker = false;
                    else
                        addRecordItem();
                    break;
                case oeEndWork:
                    if (droppedStart)
                        everyMarker = false;
                    else
                        addRecordItem();
                    droppedStart = false;
                    break;
                default:
                    break;
                }
                if (item->IsEventMarker())
                    dayExposures.push_back(item);
            }
            dayItems.AddTo(*records);
            day->AllExposures() = dayExposures;
        }
        // Set here, before the day joins the list, unless the day interpretation may do without them.
        if (!settings.Day())
            CompleteDay(day);
        days->Add(container);
    }
    days->setCurrentDayConformity(days->Count() == CalendarDayCount(timeline));
    FInitialPseudoDaysComplete = !settings.Day();
    FInitialMarkersAsTimeline = everyMarker && dayItems.AllInOrder();
}

void TInterpreter::CompleteDay(TPseudoDay *day)
{
    day->SetShiftAndWakingData();
    day->SetOriginalShiftFromAllExposures();
}

void TInterpreter::CompleteInitialPseudoDays()
{
    if (FInitialPseudoDaysComplete)
        return;
    TPseudoDayList *days = FInitialPseudoDayList.Editable();
    const TUpdateBracket updates(*days);
    for (int d = 0; d < days->Count(); ++d)
        CompleteDay(days->getPseudoDay(d)->Editable());
    FInitialPseudoDaysComplete = true;
}

void TInterpreter::Interpret(const TInterpreterRecord &record, IProcessUserMessage *messages)
{
    const TSpirometryListReadOnly &timeline = *record.Timeline;
    if (timeline.Count() > 0 && CalendarDayCount(timeline) > MaxInterpretedDays)
        throw Exception(
            QStringLiteral("The record runs from %1 to %2, %3 days, more than the %4 days (100 years) "
                           "that can be interpreted. Please check the dates in the data sheet.")
                .arg(DateToDMY(timeline.StartDateTime()), DateToDMY(timeline.EndDateTime()))
                .arg(CalendarDayCount(timeline))
                .arg(MaxInterpretedDays));
    FResultsOf = nullptr;
    QString errors;
    // The result refers to the steps' pseudo-days, which are made anew now: until the chain has run it
    // is empty.
    if (FPseudoDaysOut)
        FPseudoDaysOut->Editable()->Clear();
    ForgetStepReferences();
    BuildInitialPseudoDays(record);
    RunChain(record, messages, errors);
    // The last step's pseudo-days are the result as they are: they live, as the steps' outputs do, until
    // the next run, so copying them would only cost a second set of every item.
    auto result = std::make_unique<TPseudoDayReadOnlyObjectListContainer>();
    result->Editable()->Copy(*ITFT.PseudoDaysOut());
    result->Editable()->markComments(*record.Comments);
    FPseudoDaysOut = std::move(result);
    FErrorMessage = errors;
}

void TInterpreter::RunChain(const TInterpreterRecord &record, IProcessUserMessage *messages, QString &errors)
{
    TInterpretation *settings = Interpretation();
    const TPseudoDayListReadOnly *previous = FInitialPseudoDayList.Locked();
    // Whether the days passed on hold the calendar days' markers as they were: steps that change
    // readings' values or leave readings out keep them.
    bool markersAsCalendarDays = true;
    const std::initializer_list<const TPartialInterpretation *> keepMarkers = {
        &IRandomErrorAbsoluteInterpretation, &ILinear, &IMustHaveMeasures, &ICurbReadings,
        &ICurbReadingsRandomly};
    const QString lineEnd = QStringLiteral("\r\n");
    // Runs one step: its switch, its parameters, what goes off when it fails, and a prefix for its message.
    auto run = [&](TPartialInterpretation &step, bool on, const std::function<void()> &setParameters,
                   const std::function<void()> &switchOff, const QString &prefix = QString()) {
        step.PseudoDaysIn = previous;
        setParameters();
        if (on && &step != &IDay)
            CompleteInitialPseudoDays();
        try {
            if (on)
                step.Manipulate(messages);
            else
                step.PassThrough();
        } catch (const Exception &e) {
            errors += prefix + e.Message() + lineEnd;
            switchOff();
        }
        if (step.PseudoDaysOut() != previous &&
            std::find(keepMarkers.begin(), keepMarkers.end(), &step) == keepMarkers.end())
            markersAsCalendarDays = false;
        previous = step.PseudoDaysOut();
    };
    auto none = [] {};
    // Settings that can only fail are reported once, and their step does not run.
    auto refuse = [&](const QString &problem, const std::function<void()> &switchOff) {
        if (problem.isEmpty())
            return false;
        errors += problem + lineEnd;
        switchOff();
        return true;
    };

    TRandomErrorAbsoluteInterpretation &random = IRandomErrorAbsoluteInterpretation;
    const QString randomPrefix =
        QStringLiteral("Error while adding a random absolute error to the readings: ");
    const bool randomOn =
        settings->RandomErrorAbsolute() && !refuse(RandomErrorProblem(*settings, randomPrefix),
                                                   [&] { settings->setRandomErrorAbsolute(false); });
    run(
        random, randomOn,
        [&] {
            random.FUpperRange = settings->RandomErrorAbsoluteUpperRange();
            random.FLowerRange = settings->RandomErrorAbsoluteLowerRange();
            random.FStep = settings->RandomErrorAbsoluteStep();
        },
        none, randomPrefix);

    const T3S meterLinear = record.Demographic->IsMeterLinear();
    run(
        ILinear, settings->Linear() == tsYes && meterLinear == tsNo,
        [&] { ILinear.MeterType = record.Demographic->MeterType(); },
        [&] { settings->setLinear(meterLinear); });

    run(
        IMustHaveMeasures, settings->MustHaveMeasures().any(),
        [&] { IMustHaveMeasures.MustHaveMeasures = settings->MustHaveMeasures(); },
        [&] { settings->setMustHaveMeasures(TDFReadingTypes()); });

    run(IWakeBed, settings->WakeBed(), none, [&] { settings->setWakeBed(false); });

    run(
        IExcludeDaysWithFewReadings, settings->ExcludeDaysWithFewReadings(),
        [&] { IExcludeDaysWithFewReadings.ExcludeAt = settings->ExcludeDaysWithFewReadingsAt(); },
        [&] { settings->setExcludeDaysWithFewReadings(false); });

    run(
        ILeftTrimLongOffInterpretation, settings->LeftTrimLongOffs(),
        [&] {
            ILeftTrimLongOffInterpretation.FTrimAt = settings->LeftTrimLongOffsAt();
            ILeftTrimLongOffInterpretation.FLongOffLength = settings->LongOffLength();
        },
        [&] { settings->setLeftTrimLongOffs(false); });

    run(
        ICurbLongRest, settings->CurbLongRest(),
        [&] { ICurbLongRest.CurbLongRestAt = settings->CurbLongRestAt(); },
        [&] { settings->setCurbLongRest(false); });
    run(
        ICurbLongWork, settings->CurbLongWork(),
        [&] { ICurbLongWork.CurbLongWorkAt = settings->CurbLongWorkAt(); },
        [&] { settings->setCurbLongWork(false); });
    run(
        ICurbLongDayShifts, settings->CurbLongDayShifts(),
        [&] { ICurbLongDayShifts.CurbLongDayShiftsAt = settings->CurbLongDayShiftsAt(); },
        [&] { settings->setCurbLongDayShifts(false); });
    run(
        ICurbLongAfternoonShifts, settings->CurbLongAfternoonShifts(),
        [&] { ICurbLongAfternoonShifts.CurbLongAfternoonShiftsAt = settings->CurbLongAfternoonShiftsAt(); },
        [&] { settings->setCurbLongAfternoonShifts(false); });
    run(
        ICurbLongNightShifts, settings->CurbLongNightShifts(),
        [&] { ICurbLongNightShifts.CurbLongNightShiftsAt = settings->CurbLongNightShiftsAt(); },
        [&] { settings->setCurbLongNightShifts(false); });
    run(
        ILeftCurbLongRest, settings->LeftCurbLongRest(),
        [&] { ILeftCurbLongRest.LeftCurbLongRestAt = settings->LeftCurbLongRestAt(); },
        [&] { settings->setLeftCurbLongRest(false); });
    run(
        ILeftCurbLongWork, settings->LeftCurbLongWork(),
        [&] { ILeftCurbLongWork.LeftCurbLongWorkAt = settings->LeftCurbLongWorkAt(); },
        [&] { settings->setLeftCurbLongWork(false); });
    run(
        ICurbWorkDays, settings->CurbWorkDays(),
        [&] { ICurbWorkDays.CurbWorkDaysAt = settings->CurbWorkDaysAt(); },
        [&] { settings->setCurbWorkDays(false); });
    run(
        ICurbRestDays, settings->CurbRestDays(),
        [&] { ICurbRestDays.CurbRestDaysAt = settings->CurbRestDaysAt(); },
        [&] { settings->setCurbRestDays(false); });

    const bool curbOn = settings->CurbReadings() &&
                        !refuse(settings->CurbReadingsAt() <= 0
                                    ? QStringLiteral("Readings can only be curbed to 1 or more a day")
                                    : QString(),
                                [&] { settings->setCurbReadings(false); });
    run(
        ICurbReadings, curbOn, [&] { ICurbReadings.CurbReadingsAt = settings->CurbReadingsAt(); },
        [&] { settings->setCurbReadings(false); });
    // Below 0 the draws would run past a day's last reading.
    const bool curbRandomlyOn =
        settings->CurbReadingsRandomly() &&
        !refuse(settings->CurbReadingsRandomlyAt() < 0
                    ? QStringLiteral("Readings can only be curbed randomly to 0 or more a day")
                    : QString(),
                [&] { settings->setCurbReadingsRandomly(false); });
    run(
        ICurbReadingsRandomly, curbRandomlyOn,
        [&] { ICurbReadingsRandomly.CurbReadingsAt = settings->CurbReadingsRandomlyAt(); },
        [&] { settings->setCurbReadingsRandomly(false); });

    // The day interpretation needs the markers in a valid order: the timeline may know it already.
    IDay.EventOrderKnownValid = markersAsCalendarDays && FInitialMarkersAsTimeline &&
                                record.Timeline->KnowsEventOrder() && record.Timeline->ValidEventOrder();
    run(IDay, settings->Day(), none, [&] { settings->setDay(false); });
    // A day interpretation that did not run or could not passes the calendar days on.
    if (previous == FInitialPseudoDayList.Locked())
        CompleteInitialPseudoDays();
    if (settings->Day() && IDay.Interpreter->WakingReadingProblem())
        settings->setDay(false);

    run(
        ITFT, settings->TFT(), [&] { ITFT.CustomTimelines = record.Demographic->CustomTimelines(); },
        [&] { settings->setTFT(false); });
}

TInterpreterRecord InterpreterRecordOf(const TSpirometryRecordReadOnly &record)
{
    return {record.Timeline(), record.Comments(), record.Demographic()};
}

bool InterpretAlike(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings,
                    const TInterpretationReadOnly &other)
{
    if (settings.RandomErrorAbsolute() || other.RandomErrorAbsolute())
        return false;
    TInterpretationContainer same;
    same.Editable()->Copy(other);
    same.Editable()->setExcludeReadings(settings.ExcludeReadings());
    if (!settings.EqualTo(*same.Locked()))
        return false;
    if (settings.ExcludeReadings() == other.ExcludeReadings())
        return true;
    // Excluding readings leaves out only the readings marked not OK.
    return !record.Timeline()->AnyReadingNotOK();
}
