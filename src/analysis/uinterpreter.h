#pragma once
// The interpreter: splits a record's timeline into calendar pseudo-days and passes them through a fixed
// chain of filter steps. A step that fails is switched off in the interpreter's own copy of the
// settings and its message collected; the chain always runs to its end.

#include "analysis/uinterpreter_selection.h"
#include "analysis/uinterpreter_steps.h"

#include "record/uobjects_demographic.h"
#include "record/uobjects_interpretation.h"
#include "record/uobjects_record.h"

class IProcessUserMessage;

// What the interpreter reads of a record.
struct TInterpreterRecord
{
    const TSpirometryListReadOnly *Timeline;
    const TTelvoCommentListReadOnly *Comments;
    const TDemographicReadOnly *Demographic;
};

// A whole record reads through its timeline, its comments not deleted and its header.
TInterpreterRecord InterpreterRecordOf(const TSpirometryRecordReadOnly &record);

// True when the two settings interpret the record into the same pseudo-days, step for step: they differ
// at most in excluding the readings marked not OK, and the record has no such reading. Settings with a
// random error never do (each run draws its own).
bool InterpretAlike(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings,
                    const TInterpretationReadOnly &other);

// The longest record the interpreter takes, in calendar days: 100 years, far beyond any real record
// (a few thousand days at most). A date typed far in the future would otherwise make millions of
// pseudo-days and take minutes and gigabytes.
constexpr int MaxInterpretedDays = 36525;

class TInterpreter : public TObject
{
public:
    TInterpreter();
    ~TInterpreter() override;

    // Copies the settings and weakens what the record cannot support.
    void setInterpretation(const TInterpretationReadOnly &settings, const TInterpreterRecord &record);
    // A record whose timeline spans more than MaxInterpretedDays is refused with an Exception that says
    // so and names its first and last dates, for the user to mend in the data sheet.
    void Interpret(const TInterpreterRecord &record, IProcessUserMessage *messages);
    void setInterpretation(const TInterpretationReadOnly &settings, const TSpirometryRecordReadOnly &record)
    {
        setInterpretation(settings, InterpreterRecordOf(record));
    }
    void Interpret(const TSpirometryRecordReadOnly &record, IProcessUserMessage *messages)
    {
        Interpret(InterpreterRecordOf(record), messages);
    }
    // From the record's meter and the reading type of the interpreter's own settings.
    slaLineartypes LinearTypesAvailable(const TInterpreterRecord &record) const;

    // Until the next run, answers with the results of an interpreter that ran on the same record with
    // settings that interpret it alike (InterpretAlike), and keeps its own settings and weakenings. The
    // other interpreter must outlive this one.
    void ShowResultsOf(const TInterpreter &other) { FResultsOf = &other.Results(); }

    // The last step's pseudo-days, with the record's comments marked on them; they belong to the steps
    // and live until the next run. nil before the first run.
    const TPseudoDayListReadOnly *PseudoDays() const
    {
        return Results().FPseudoDaysOut ? Results().FPseudoDaysOut->Locked() : nullptr;
    }
    TInterpretation *Interpretation() const { return FInterpretation.Editable(); }
    const TInterpretationReadOnly *InterpretationReadOnly() const { return FInterpretation.Locked(); }
    const TKeldraInterpretation *DayInterpreter() const { return Results().IDay.Interpreter.get(); }
    const QString &ErrorMessage() const { return Results().FErrorMessage; }
    // Why setInterpretation weakened the settings it was given, a sentence each; empty when it took them
    // as they were.
    const QStringList &Weakenings() const { return FWeakenings; }

private:
    const TInterpreter &Results() const { return FResultsOf ? *FResultsOf : *this; }
    void ForgetStepReferences();
    void BuildInitialPseudoDays(const TInterpreterRecord &record);
    // The calendar days' shifts and wakings: the day interpretation reads only the days' items, so with
    // it on they are set only once another step is to read the days or the days are the result.
    void CompleteInitialPseudoDays();
    static void CompleteDay(TPseudoDay *day);
    TSpirometryContainer *KeepInitialItem(std::unique_ptr<TSpirometryContainer> item);
    void RunChain(const TInterpreterRecord &record, IProcessUserMessage *messages, QString &errors);

    TInterpretationContainer FInterpretation;
    TLineariseInterpretation ILinear;
    TDayInterpretation IDay;
    T252Interpretation ITFT;
    TCurbLongRestInterpretation ICurbLongRest;
    TCurbLongWorkInterpretation ICurbLongWork;
    TCurbLongDayShiftsInterpretation ICurbLongDayShifts;
    TCurbLongAfternoonShiftsInterpretation ICurbLongAfternoonShifts;
    TCurbLongNightShiftsInterpretation ICurbLongNightShifts;
    TLeftCurbLongRestInterpretation ILeftCurbLongRest;
    TLeftCurbLongWorkInterpretation ILeftCurbLongWork;
    TCurbWorkDaysInterpretation ICurbWorkDays;
    TCurbRestDaysInterpretation ICurbRestDays;
    TCurbReadingsInterpretation ICurbReadings;
    TCurbReadingsRandomlyInterpretation ICurbReadingsRandomly;
    TLeftTrimLongOffInterpretation ILeftTrimLongOffInterpretation;
    TWakeBedInterpretation IWakeBed;
    TExcludeDaysWithFewReadingsInterpretation IExcludeDaysWithFewReadings;
    TMustHaveMeasuresInterpretation IMustHaveMeasures;
    TRandomErrorAbsoluteInterpretation IRandomErrorAbsoluteInterpretation;
    // The items of the first pseudo-days that the record does not hold as they are: the interpreted
    // readings, and copies of items of a timeline that holds views. The days refer to these and to the
    // record's other items.
    std::vector<std::unique_ptr<TSpirometryContainer>> FInitialItems;
    TPseudoDayListContainer FInitialPseudoDayList;
    bool FInitialPseudoDaysComplete = false;
    // The calendar days hold every order marker of the timeline, each day's items and the days in the
    // timeline's order: their markers then walk as the timeline's own do.
    bool FInitialMarkersAsTimeline = false;
    std::unique_ptr<TPseudoDayListContainer> FPseudoDaysOut;
    QString FErrorMessage;
    QStringList FWeakenings;
    // Whose results this interpreter shows; nullptr: its own.
    const TInterpreter *FResultsOf = nullptr;
};
