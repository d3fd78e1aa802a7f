#pragma once
// The steps of the interpreter's chain. Each reads the previous step's pseudo-days and produces its
// own: a step that is switched off passes its input on by reference; a step that only drops whole days
// or items refers to the input's days and items it keeps; any other step that runs ends with its own
// copies, holding only what this run produced.

#include "analysis/uinterpobjects_pseudodaylist.h"
#include "analysis/ukeldrainterpretation.h"

#include "record/tdfexceptions.h"

#include <functional>
#include <memory>

class IProcessUserMessage;
class TCustomTimelineListReadOnly;

TELVO_DECLARE_EXCEPTION(EInterpretationError, ETDFException)

class TPartialInterpretation : public TObject
{
public:
    const TPseudoDayListReadOnly *PseudoDaysIn = nullptr;

    const TPseudoDayListReadOnly *PseudoDaysOut() const;
    // Passes the input on as it is: its pseudo-days and its list data.
    virtual void PassThrough();
    // Copies the input's pseudo-days and its list data.
    virtual void Copy();
    virtual void Manipulate(IProcessUserMessage *messages) = 0;
    // Forgets the pseudo-days it passed on or kept, while their owners still hold them.
    void ForgetReferences();

protected:
    // The owning output made current and emptied, with the input's list data.
    TPseudoDayList *FreshOutput();
    TPseudoDayList *Out() const { return FPseudoDaysOut.Editable(); }
    // The input's days whose flag is true, with the input's list data: the input itself when that is
    // every day, otherwise a list that refers to them. The days are the input's own, never copied: a
    // step that drops days changes nothing inside one.
    void KeepDays(const std::vector<bool> &keep);
    // The input's days, each without the items at the positions that dropped gives for it (ascending):
    // the input itself when no day drops any, otherwise a list that refers to the input's days that
    // drop none and to new days of this step's own that refer to the items kept. A step that drops
    // items changes none.
    void KeepItems(const std::function<std::vector<int>(const TPseudoDayReadOnly &day)> &dropped);

    TPseudoDayListContainer FPseudoDaysOut;
    // The input, or the list of the input's days kept, when the output is not this step's own days;
    // nullptr when it is.
    const TPseudoDayListReadOnly *FPassedOn = nullptr;

private:
    TPseudoDayReadOnlyObjectListContainer FKeptDays;
};

class TRandomErrorAbsoluteInterpretation : public TPartialInterpretation
{
public:
    float FStep = 0;
    float FUpperRange = 0;
    float FLowerRange = 0;
    void Manipulate(IProcessUserMessage *messages) override;
};

class TLineariseInterpretation : public TPartialInterpretation
{
public:
    TelvoMeterType MeterType = omUnknown;
    bool Linearised = false;
    void PassThrough() override;
    void Manipulate(IProcessUserMessage *messages) override;
};

class TMustHaveMeasuresInterpretation : public TPartialInterpretation
{
public:
    TDFReadingTypes MustHaveMeasures;
    void Manipulate(IProcessUserMessage *messages) override;
};

class TWakeBedInterpretation : public TPartialInterpretation
{
public:
    void Manipulate(IProcessUserMessage *messages) override;
};

class TExcludeDaysWithFewReadingsInterpretation : public TPartialInterpretation
{
public:
    int ExcludeAt = 0;
    void Manipulate(IProcessUserMessage *messages) override;
};

class TLeftTrimLongOffInterpretation : public TPartialInterpretation
{
public:
    int FLongOffLength = 0;
    int FTrimAt = 0;
    void Manipulate(IProcessUserMessage *messages) override;
};

// The steps that keep or drop whole days by the kind of day and a limit.
class TDayCurbInterpretation : public TPartialInterpretation
{
public:
    void Manipulate(IProcessUserMessage *messages) override;

protected:
    virtual bool Counts(const TPseudoDayReadOnly &day) const = 0;
    virtual std::vector<bool> Keep(const std::vector<bool> &counted) const = 0;
};

class TCurbLongRestInterpretation : public TDayCurbInterpretation
{
public:
    int CurbLongRestAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TCurbLongWorkInterpretation : public TDayCurbInterpretation
{
public:
    int CurbLongWorkAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TCurbLongDayShiftsInterpretation : public TDayCurbInterpretation
{
public:
    int CurbLongDayShiftsAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TCurbLongAfternoonShiftsInterpretation : public TDayCurbInterpretation
{
public:
    int CurbLongAfternoonShiftsAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TCurbLongNightShiftsInterpretation : public TDayCurbInterpretation
{
public:
    int CurbLongNightShiftsAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TLeftCurbLongRestInterpretation : public TDayCurbInterpretation
{
public:
    int LeftCurbLongRestAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TLeftCurbLongWorkInterpretation : public TDayCurbInterpretation
{
public:
    int LeftCurbLongWorkAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TCurbWorkDaysInterpretation : public TDayCurbInterpretation
{
public:
    int CurbWorkDaysAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TCurbRestDaysInterpretation : public TDayCurbInterpretation
{
public:
    int CurbRestDaysAt = 0;

protected:
    bool Counts(const TPseudoDayReadOnly &day) const override;
    std::vector<bool> Keep(const std::vector<bool> &counted) const override;
};

class TCurbReadingsInterpretation : public TPartialInterpretation
{
public:
    int CurbReadingsAt = 0;
    void Manipulate(IProcessUserMessage *messages) override;
};

class TCurbReadingsRandomlyInterpretation : public TPartialInterpretation
{
public:
    int CurbReadingsAt = 0;
    void Manipulate(IProcessUserMessage *messages) override;
};

class TDayInterpretation : public TPartialInterpretation
{
public:
    TDayInterpretation();
    ~TDayInterpretation() override;
    std::unique_ptr<TKeldraInterpretation> Interpreter;
    // Set when the input's markers are known to stand in a valid order: the step does not check it again.
    bool EventOrderKnownValid = false;
    void Manipulate(IProcessUserMessage *messages) override;
    // Its own days refer to its input's items and to the readings its interpreter created: they must go
    // before either, and after every list that refers to them.
    void ForgetOwnDays();
};

// Scores its input with a calculation of its own and, when that calculation is valid, reshapes the
// days into the 2-5-2 pattern; otherwise it passes its input on.
class T252Interpretation : public TPartialInterpretation
{
public:
    // The record's custom timelines, which its inner calculation needs for the custom values of the
    // days; none when nullptr.
    const TCustomTimelineListReadOnly *CustomTimelines = nullptr;
    void Manipulate(IProcessUserMessage *messages) override;
};

// Whether the markers of the items (in order) follow the valid order of a timeline.
bool EventOrderValid(const TSpirometryItemReferences &items);
