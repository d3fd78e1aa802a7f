/*
 * Adds wake, work and bed events to the days of a patient's record and deletes existing ones where
 * the options ask for it. The VCLStart methods obtain the options, InitialiseSetEvents moves end
 * times past midnight, and SetEvents then handles one record per call; SetEventsInfo is the state
 * they share. SetEvents takes its days and presence tests from a calculation on the record, while
 * deletions and additions go to the editable record inside one update bracket.
 */
#include "shell/umultipletdfs.h"

#include "analysis/ucalcobjects.h"
#include "foundation/brackets.h"
#include "foundation/sysutils.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_interpretation.h"
#include "record/uobjects_workexposures.h"
#include "shell/shellquestions.h"

#include <cmath>

namespace {

constexpr double DayMs = 86400000.0;

int64_t Ms(TDateTime value)
{
    // Rounding removes the error of a binary fraction of a day, so sums are made in exact whole
    // milliseconds.
    return std::llround(value * DayMs);
}

// The day plus a time (which may run past midnight) plus minutes, on the millisecond.
TDateTime EventTime(TDateTime day, TDateTime time, int minutes)
{
    // A time of 1.0208333 (00:30 on the next day) with 2 minutes gives 00:32 on the day after day.
    return double(Ms(day) + Ms(time) + int64_t(minutes) * 60000) / DayMs;
}

// Monday = 0 ... Sunday = 6.
int WeekdayIndex(TDateTime day)
{
    // The added second keeps a date a hair under midnight from counting as the day before.
    // DayOfWeek gives 1 for Sunday, so Sunday is (1 + 5) % 7 = 6 and Monday 0.
    return (DayOfWeek(day + 1.0 / 86400) + 5) % 7;
}

// The index of the exposure the start-work events get; 0 for the default.
int ExposureIndex(TSpirometryRecordContainer &Patient, const QString &description)
{
    if (description.isEmpty())
        return 0;
    TWorkExposureList &exposures = *Patient.Editable()->Demographic()->Interpretation()->WorkExposures();
    const TWorkExposureListReadOnly &view =
        *Patient.Locked()->Demographic()->Interpretation()->WorkExposures();
    int index = view.IndexOfDescription(description);
    if (index < 0) {
        exposures.Add(description, true, DefaultColour(view.Count()));
        // Where the list put it.
        index = view.IndexOfDescription(description);
    }
    return index;
}

} // namespace

TSetEventsOptions::TSetEventsOptions()
    : Wake(EncodeTime(8, 0, 0, 0)), StartWork(EncodeTime(9, 0, 0, 0)), EndWork(EncodeTime(17, 0, 0, 0)),
      Bed(EncodeTime(22, 0, 0, 0))
{
}

bool TSetEventsOptions::IsWorkDay(TDateTime day, int n) const
{
    if (WorkDayMethod == wdmDaysOfWeek)
        return WorkDays[size_t(WeekdayIndex(day))];
    // The cycle starts with work at n = 0. With 4 work days and 2 rest days, n = 3 is worked, 4
    // and 5 are rest and 6 is worked again. A period of zero gives no work days and must not reach
    // the modulo.
    const int period = ConsecutiveWorkDays + ConsecutiveRestDays;
    return period > 0 && n % period < ConsecutiveWorkDays;
}

bool TPatients::VCLStartSetEventsMany()
{
    return AskSetEventsOptions && AskSetEventsOptions(SetEventsInfo);
}

bool TPatients::VCLStartSetEventsOne(TSpirometryRecordContainer &)
{
    return VCLStartSetEventsMany();
}

void TPatients::InitialiseSetEvents()
{
    // An end before its start belongs to the next day: work from 22:00 to 06:00 makes EndWork
    // 1.25. Once shifted, the end is the later of the two, so a second call changes nothing.
    if (SetEventsInfo.StartWork > SetEventsInfo.EndWork)
        SetEventsInfo.EndWork += 1;
    if (SetEventsInfo.Wake > SetEventsInfo.Bed)
        SetEventsInfo.Bed += 1;
}

bool TPatients::SetEvents(TSpirometryRecordContainer &Patient, const TVclProcOfObject &Proc)
{
    if (Patient.Locked()->IsReadOnly())
        return true;
    const TSetEventsOptions &options = SetEventsInfo;
    const int exposure = ExposureIndex(Patient, options.WorkExposure);
    // Every presence test reads the days as they were before any change.
    const std::unique_ptr<IProcessUserMessage> popups = ShellQuestions().NewPopupSink();
    // The day list read in the loop comes from this object, which has to stay alive until the loop
    // ends.
    const std::unique_ptr<TCalculateTelvo2bScore> calculation =
        CalculateRecord(*Patient.Locked(), *Patient.Locked()->Demographic()->SolarInterpretation(), *popups);
    TelvoEventTypes deleted;
    deleted.set(oeWakeUp, options.DeleteWake);
    deleted.set(oeStartWork, options.DeleteStartWork);
    deleted.set(oeEndWork, options.DeleteEndWork);
    deleted.set(oeGoToBed, options.DeleteBed);

    TSpirometryRecord &record = *Patient.Editable();
    Proc([&record] { record.BeginUpdates(); });
    // The bracket closes on every road, a failure included.
    const TUpdateBracket updates(record, TAdoptBracket());
    const TPseudoDayListReadOnly &days = *calculation->PseudoDays();
    for (int n = days.Count() - 1; n >= 0; --n) {
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(n);
        const TSpirometryListReadOnly &items = *day.Records();
        const int wake = items.NextEvent(EventTypes({oeWakeUp}), -1);
        const bool hasWake = wake >= 0;
        const bool hasStart = items.NextEvent(EventTypes({oeStartWork}), -1) >= 0;
        const bool hasEnd = items.NextEvent(EventTypes({oeEndWork}), -1) >= 0;
        const bool hasBed = items.NextEvent(EventTypes({oeGoToBed}), -1) >= 0;
        const bool any = hasWake || hasStart || hasEnd || hasBed;
        // Taken before the deletion below, which may remove this very wake event from the record.
        const int64_t wakeMs = hasWake ? MillisecondOfDay(items.getSpirometryReadOnly(wake)->DateTime()) : 0;
        if (deleted.any())
            record.Timeline()->DeleteRecordsByTime(deleted, day.StartDT(), day.EndDT());
        const TDateTime date = DateOf(day.StartDT());
        const bool workDay = options.IsWorkDay(date, n);
        // Both present and any date from before the deletion, so an event deleted in this pass
        // still counts as present.
        const auto allowed = [&](bool present) {
            switch (options.AddIfPresent) {
            case aewAlways:
                return true;
            case aewWhenNoMatchingEvent:
                return !present;
            case aewWhenNoEvents:
                return !any;
            }
            return false;
        };
        // The offsets of -2, -1, 1 and 2 minutes keep wake, start, end and bed in order when their
        // times coincide: all at 08:00 become 07:58, 07:59, 08:01 and 08:02.
        if (options.SetWake && allowed(hasWake))
            record.AddEvent(oeWakeUp, EventTime(date, options.Wake, -2));
        if (options.SetBed && allowed(hasBed))
            record.AddEvent(oeGoToBed, EventTime(date, options.Bed, 2));
        if (workDay && options.SetStartWork && allowed(hasStart)) {
            TDateTime start = EventTime(0, options.StartWork, -1);
            // Work may not start before an existing wake event: 09:00 gives 08:59, but a wake at
            // 09:30 moves the start to 09:31.
            if (hasWake && Ms(start) < wakeMs)
                start = EventTime(0, double(wakeMs) / DayMs, 1);
            record.Timeline()->AddStartWorkEvent(exposure, EventTime(date, start, 0));
        }
        if (workDay && options.SetEndWork && allowed(hasEnd))
            record.AddEvent(oeEndWork, EventTime(date, options.EndWork, 1));
    }
    return true;
}

void TPatients::VCLEndSetEvents()
{
    ShellQuestions().ShowNotice(QStringLiteral("Finished adding events"));
}

void TPatients::FinaliseSetEvents() {}
