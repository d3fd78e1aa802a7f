#pragma once
// The one builder of records for the tests and the benchmarks. A record in a few lines:
//   auto record = TRecordBuilder().Patient("Ann", "Lee", "H1").Days(3).Build();
// or, for the analysis, used in place with the interpretation settings a record window would hold:
//   TRecordBuilder record;
//   record.Weeks(4);
//   interpreter.setInterpretation(*record.Settings.Locked(), record.View());
// Times come from At (day 0 is Monday 4 March 2024). The record starts with a linear mini-Wright meter;
// the settings, kept apart from the record's own, start with the day interpretation on and two work
// exposures, "Work" (included) and "Home" (not).

#include "record/uobjects_interpretation.h"
#include "record/uobjects_record.h"
#include "support/testdates.h"

#include <QStringList>

#include <functional>
#include <memory>

class TRecordBuilder
{
public:
    TRecordBuilder();

    TRecordBuilder &Patient(const QString &first, const QString &family, const QString &id);
    TRecordBuilder &Body(TSex sex, int age, float height);
    // Six significant digits are kept in files: a value with more does not read back exactly.
    TRecordBuilder &Predicted(TDFReadingType type, float value);
    TRecordBuilder &Meter(TelvoMeterType type);
    TRecordBuilder &File(const QString &filename);

    // A PEF reading, as the record takes one in.
    TRecordBuilder &Reading(TDateTime dt, float pef);
    TRecordBuilder &Event(TelvoEventType type, TDateTime dt);
    TRecordBuilder &StartWork(TDateTime dt, int exposure);
    TRecordBuilder &Custom(int index, float value, TDateTime dt);
    TRecordBuilder &Comment(const QString &text, TDateTime start, TDateTime end,
                            bool excludeReadings = false);
    TRecordBuilder &Opinion(const QString &text, TExpertScore score);

    // Runs the day's additions for days 0 to days - 1 inside one update bracket, so that the timeline
    // sorts once.
    TRecordBuilder &Diary(int days, const std::function<void(TRecordBuilder &, int day)> &addDay);
    // Every day: wake 06:00, work 08:00-16:00 on exposure 0, bed 23:00, readings every two hours from
    // 06:10 to 20:10, 430 at work and 500 otherwise; the first day is At's day firstDay.
    TRecordBuilder &Days(int days, int firstDay = 0);
    // Wake 06:00, readings every two hours from 06:10 to 22:10, bed 23:00; work on weekdays from 08:00
    // to 16:00 (or the hours given, ending by 23:00) on exposure 0, with readings of 430 after work
    // starts and 500 otherwise.
    TRecordBuilder &Weeks(int weeks, int startHour = 8, int endHour = 16);

    // The record as it is now, still the builder's.
    const TSpirometryRecordReadOnly &View() const { return *FRecord->Locked(); }
    TSpirometryRecordContainer &Record() const { return *FRecord; }
    TSpirometryRecord &Editable() const { return *FRecord->Editable(); }
    TSpirometryList &Timeline() const { return *Editable().Timeline(); }
    TDemographic &Demographic() const { return *Editable().Demographic(); }
    // Hands the record over, not modified and not asking before its first save. Every record handed
    // over must read back as it was saved (SaveAndReopenProblem), else this raises: a record that
    // breaks the rules on purpose, as a damaged file would leave it, is used in place.
    std::unique_ptr<TSpirometryRecordContainer> Build();

    TInterpretationContainer Settings;

private:
    std::unique_ptr<TSpirometryRecordContainer> FRecord = std::make_unique<TSpirometryRecordContainer>();
};

// The record's own settings take work exposures of these descriptions, all included, in place of its own.
void SetWorkExposures(TSpirometryRecordContainer &record, const QStringList &descriptions);
// The descriptions of the settings' work exposures, in order.
QStringList WorkExposureDescriptions(const TInterpretationReadOnly &settings);
