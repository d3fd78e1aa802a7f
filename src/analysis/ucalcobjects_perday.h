#pragma once
// One entry per analysed day: the statistics of its readings, its custom values, the work
// exposures (start of work to end of work) and sleeps (going to bed to waking) it holds. An
// exposure or a sleep still open at the end of a day is closed there and reopened at the start of
// the next, so that each day counts only its own share. The list also keeps the statistics of the
// daily minima, means, maxima and reading counts.

#include "analysis/uinterpobjects_ownedlist.h"
#include "foundation/jarnmath.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"

#include <functional>
#include <memory>

class TSpirometryItemReadOnly;
class TTextFile;
struct TDVTypes;

// The per-day objects are TObjects: made by the thousand in a calculation, they come from its arena.
class TWorkExposureLength : public TObject
{
public:
    int32_t ExposureIndex = 0;
    TDateTime StartDT = 0;
    TDateTime EndDT = 0;
    // Index of the opening start-work and closing end-work marker in the day's records; -1 where the
    // exposure was carried over from or to another day.
    int32_t StartIndex = -1;
    int32_t EndIndex = -1;
    TDateTime TimeWorked() const { return EndDT - StartDT; }
};

class TWorkExposureLengthList : public TOwnedAnalysisList<TWorkExposureLength>
{
public:
    TWorkExposureLengthList() : TOwnedAnalysisList("TWorkExposureLengthList") {}
    TDateTime TotalTimeWorked() const;
};

class TSleepingLength : public TObject
{
public:
    TDateTime StartDT = 0;
    TDateTime EndDT = 0;
    // Index of the opening go-to-bed and closing wake-up marker in the day's records; -1 where the
    // sleep was carried over from or to another day.
    int32_t StartIndex = -1;
    int32_t EndIndex = -1;
    TDateTime TimeSlept() const { return EndDT - StartDT; }
};

class TSleepingLengthList : public TOwnedAnalysisList<TSleepingLength>
{
public:
    TSleepingLengthList() : TOwnedAnalysisList("TSleepingLengthList") {}
    TDateTime TotalTimeSlept() const;
};

class TAverageEverythingByDay : public TObject
{
public:
    explicit TAverageEverythingByDay(int32_t customCount);
    TExtendedMaxMinMeanTotalSDReadOnly *PEF() const { return FPef.Locked(); }
    TExtendedMaxMinMeanTotalSD *EditablePEF() const { return FPef.Editable(); }
    const TWorkExposureLengthList &WorkExposures() const { return FWorkExposures; }
    const TSleepingLengthList &Sleeps() const { return FSleeps; }
    TExtendedMaxMinMeanTotalSDListReadOnly *Customs() const { return FCustoms.Locked(); }
    TExtendedMaxMinMeanTotalSDList *EditableCustoms() const { return FCustoms.Editable(); }

    // A start of work opens an exposure (ending one still open there); an end of work closes the
    // open one, if any.
    void AddWorkEvent(TelvoEventType type, TDateTime time, int32_t exposureIndex, int32_t recordIndex);
    // Going to bed opens a sleep (ending one still open there); waking closes the open one, or on
    // the record's first day adds a sleep from midnight.
    void AddSleepEvent(TelvoEventType type, TDateTime time, int32_t recordIndex, bool firstDay);
    // Closes the open exposure at the time and answers its exposure index; -1 when none was open.
    int32_t CloseOpenExposure(TDateTime t);
    // Opens an exposure carried over from the day before; nothing for exposure index -1.
    void OpenCarriedExposure(int32_t x, TDateTime t);
    // Closes the open sleep at the time; false when none was open.
    bool CloseOpenSleep(TDateTime t);
    void OpenCarriedSleep(TDateTime t);

private:
    TExtendedMaxMinMeanTotalSDContainer FPef;
    TWorkExposureLengthList FWorkExposures;
    TSleepingLengthList FSleeps;
    TExtendedMaxMinMeanTotalSDListContainer FCustoms;
    int32_t WorkExposuresIndex = -1;
    int32_t SleepsIndex = -1;
};

class TAverageEverythingByDayList : public TOwnedAnalysisList<TAverageEverythingByDay>
{
public:
    TAverageEverythingByDayList();
    TExtendedMaxMinMeanTotalSDReadOnly *Maxs() const { return FMaxs.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Means() const { return FMeans.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Mins() const { return FMins.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Readings() const { return FReadings.Locked(); }
    TIntegerMaxMinModeTotalReadOnly *ModeReadings() const { return FModeReadings.Locked(); }
    // The sample variance of the daily means (no square root is taken), days without readings
    // counting with a mean of 0.
    float SampleSD() const { return FSampleSD; }
    // The date of the first day once it has been finalised.
    TDateTime StartDate() const { return FStartDate; }
    // Whole days from the first day to the date's day.
    int32_t DateToIndex(TDateTime date) const;
    // One line per day: its date, day name, reading count and, when it had readings, its minimum,
    // mean, maximum and the diurnal variations dv gives for its index.
    void ToFile(TTextFile &f, const std::function<TDVTypes(int32_t)> &dv) const;

    // Empties the list and makes dayCount entries, each with customCount custom accumulators.
    void Initialise(int32_t dayCount, int32_t customCount);
    void AddReading(int32_t dayIndex, long double value);
    // The day's readings in order, in one run.
    void AddReadings(int32_t dayIndex, std::span<const long double> values);
    void AddCustom(int32_t dayIndex, int32_t customIndex, long double value);
    // The work and then the sleep bookkeeping of a day marker at recordIndex of the day's records.
    void AddEvent(int32_t dayIndex, int32_t recordIndex, const TSpirometryItemReadOnly &item);
    // The same for a marker given by its kind and time (and a start of work's exposure index).
    void AddEvent(int32_t dayIndex, int32_t recordIndex, TelvoEventType type, TDateTime time,
                  int32_t exposureIndex);
    // Finalises the day's figures, feeds them to the list-wide statistics, and carries an open
    // exposure or sleep over to the next day, if there is one, from its start.
    void FinaliseDay(int32_t dayIndex, TDateTime dayStart, TDateTime dayEnd, TDateTime nextDayStart);
    void Finalise();

private:
    TExtendedMaxMinMeanTotalSDContainer FMaxs;
    TExtendedMaxMinMeanTotalSDContainer FMeans;
    TExtendedMaxMinMeanTotalSDContainer FMins;
    TExtendedMaxMinMeanTotalSDContainer FReadings;
    TIntegerMaxMinModeTotalContainer FModeReadings;
    float FSampleSD = 0;
    TDateTime FStartDate = 0;
};
