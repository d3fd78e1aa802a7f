#pragma once
// Interpretation settings: how a record's readings are interpreted. Which reading type, whether the
// readings are linear, whether the day interpretation and the 2-5-2 step run, which marked readings
// and ranges are left out, the research filters of the interpreter with their thresholds, and which
// work exposures count as exposure. Only the first few are stored with a record; the research
// filters live in memory alone.

#include "foundation/jarnlists.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_workexposures.h"

#include <QString>

#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;

// Every setting of a set except its work exposures. A new set is all zeros.
struct TInterpretationValues
{
    T3S FLinear = tsNotSure;
    bool FDay = false;
    bool FExcludeRanges = false;
    bool FExcludeReadings = false;
    bool FTFT = false;
    TDFReadingType FReadingType = ortPEF;
    bool FWakeBed = false;
    bool FExcludeDaysWithFewReadings = false;
    int32_t FExcludeDaysWithFewReadingsAt = 0;
    bool FCurbLongRest = false;
    int32_t FCurbLongRestAt = 0;
    bool FCurbLongWork = false;
    int32_t FCurbLongWorkAt = 0;
    bool FCurbLongDayShifts = false;
    int32_t FCurbLongDayShiftsAt = 0;
    bool FCurbLongAfternoonShifts = false;
    int32_t FCurbLongAfternoonShiftsAt = 0;
    bool FCurbLongNightShifts = false;
    int32_t FCurbLongNightShiftsAt = 0;
    bool FLeftCurbLongRest = false;
    int32_t FLeftCurbLongRestAt = 0;
    bool FLeftCurbLongWork = false;
    int32_t FLeftCurbLongWorkAt = 0;
    bool FCurbWorkDays = false;
    int32_t FCurbWorkDaysAt = 0;
    bool FCurbRestDays = false;
    int32_t FCurbRestDaysAt = 0;
    bool FCurbReadings = false;
    int32_t FCurbReadingsAt = 0;
    bool FCurbReadingsRandomly = false;
    int32_t FCurbReadingsRandomlyAt = 0;
    bool FLeftTrimLongOffs = false;
    int32_t FLeftTrimLongOffsAt = 0;
    int32_t FLongOffLength = 0;
    bool FRandomErrorAbsolute = false;
    float FRandomErrorAbsoluteLowerRange = 0;
    float FRandomErrorAbsoluteUpperRange = 0;
    float FRandomErrorAbsoluteStep = 0;
    TDFReadingTypes FMustHaveMeasures;

    bool operator==(const TInterpretationValues &other) const = default;
};

// The data of a set, with the notifier that tells its clients of every change, the change of its
// work-exposure list included.
class TInterpretationBase : public TJarnBaseListObject, public TInterpretationValues, public INotifier
{
public:
    TInterpretationBase();
    ~TInterpretationBase() override;

    void RegisterClient(const TListNotificationFunction &client) override
    {
        FNotifier->RegisterClient(client);
    }
    void UnRegisterClient(const TListNotificationFunction &client) override
    {
        FNotifier->UnRegisterClient(client);
    }
    void BeginUpdates() override { FNotifier->BeginUpdates(); }
    void EndUpdates() override { FNotifier->EndUpdates(); }

    std::unique_ptr<TNotifier> FNotifier;
    std::unique_ptr<TWorkExposureListContainer> FWorkExposures;

private:
    TListNotificationFunction Propagation() const;
};

class TInterpretationReadOnly : public TJarnAccessListObject
{
public:
    explicit TInterpretationReadOnly(TInterpretationBase *base) : FBase(base) {}

    T3S Linear() const { return FBase->FLinear; }
    bool Day() const { return FBase->FDay; }
    bool ExcludeRanges() const { return FBase->FExcludeRanges; }
    bool ExcludeReadings() const { return FBase->FExcludeReadings; }
    bool TFT() const { return FBase->FTFT; }
    TDFReadingType ReadingType() const { return FBase->FReadingType; }
    bool WakeBed() const { return FBase->FWakeBed; }
    bool ExcludeDaysWithFewReadings() const { return FBase->FExcludeDaysWithFewReadings; }
    int32_t ExcludeDaysWithFewReadingsAt() const { return FBase->FExcludeDaysWithFewReadingsAt; }
    bool CurbLongRest() const { return FBase->FCurbLongRest; }
    int32_t CurbLongRestAt() const { return FBase->FCurbLongRestAt; }
    bool CurbLongWork() const { return FBase->FCurbLongWork; }
    int32_t CurbLongWorkAt() const { return FBase->FCurbLongWorkAt; }
    bool CurbLongDayShifts() const { return FBase->FCurbLongDayShifts; }
    int32_t CurbLongDayShiftsAt() const { return FBase->FCurbLongDayShiftsAt; }
    bool CurbLongAfternoonShifts() const { return FBase->FCurbLongAfternoonShifts; }
    int32_t CurbLongAfternoonShiftsAt() const { return FBase->FCurbLongAfternoonShiftsAt; }
    bool CurbLongNightShifts() const { return FBase->FCurbLongNightShifts; }
    int32_t CurbLongNightShiftsAt() const { return FBase->FCurbLongNightShiftsAt; }
    bool LeftCurbLongRest() const { return FBase->FLeftCurbLongRest; }
    int32_t LeftCurbLongRestAt() const { return FBase->FLeftCurbLongRestAt; }
    bool LeftCurbLongWork() const { return FBase->FLeftCurbLongWork; }
    int32_t LeftCurbLongWorkAt() const { return FBase->FLeftCurbLongWorkAt; }
    bool CurbWorkDays() const { return FBase->FCurbWorkDays; }
    int32_t CurbWorkDaysAt() const { return FBase->FCurbWorkDaysAt; }
    bool CurbRestDays() const { return FBase->FCurbRestDays; }
    int32_t CurbRestDaysAt() const { return FBase->FCurbRestDaysAt; }
    bool CurbReadings() const { return FBase->FCurbReadings; }
    int32_t CurbReadingsAt() const { return FBase->FCurbReadingsAt; }
    bool CurbReadingsRandomly() const { return FBase->FCurbReadingsRandomly; }
    int32_t CurbReadingsRandomlyAt() const { return FBase->FCurbReadingsRandomlyAt; }
    bool LeftTrimLongOffs() const { return FBase->FLeftTrimLongOffs; }
    int32_t LeftTrimLongOffsAt() const { return FBase->FLeftTrimLongOffsAt; }
    int32_t LongOffLength() const { return FBase->FLongOffLength; }
    bool RandomErrorAbsolute() const { return FBase->FRandomErrorAbsolute; }
    float RandomErrorAbsoluteLowerRange() const { return FBase->FRandomErrorAbsoluteLowerRange; }
    float RandomErrorAbsoluteUpperRange() const { return FBase->FRandomErrorAbsoluteUpperRange; }
    float RandomErrorAbsoluteStep() const { return FBase->FRandomErrorAbsoluteStep; }
    TDFReadingTypes MustHaveMeasures() const { return FBase->FMustHaveMeasures; }
    const TWorkExposureListReadOnly *WorkExposures() const { return FBase->FWorkExposures->Locked(); }

    // The switched-on settings in words, joined by ", ".
    QString Description() const;
    // The switched-on settings as short codes, run together ("L1DDERE").
    QString VShortDescription() const;
    // A blank and the name of each reading type in the set, in enumeration order.
    QString MustHaveMeasuresText() const;
    // Every value equal, and the work exposures equal position by position (descriptions exactly).
    bool EqualTo(const TInterpretationReadOnly &other) const;
    bool AsReccomended() const;
    bool AsBasicReccomended() const;
    bool ResearchOnly() const;

    // Copies every value and the work exposures, with no setter, bracket or notification.
    void AssignFrom(const TJarnAccessListObject &source) override;
    // Writes an "interpretation" element: the stored settings only.
    void AddNodes(pugi::xml_node parent) const;

protected:
    // Whether any research filter is switched on.
    bool AnyResearchSwitch() const;

    TInterpretationBase *FBase;
};

class TInterpretation : public TInterpretationReadOnly, public INotifier
{
public:
    using TInterpretationReadOnly::TInterpretationReadOnly;

    // Each writer stores a value that differs from the current one inside an edit bracket.
    void setLinear(T3S value) { SetValue(&TInterpretationValues::FLinear, value); }
    void setDay(bool value) { SetValue(&TInterpretationValues::FDay, value); }
    void setExcludeRanges(bool value) { SetValue(&TInterpretationValues::FExcludeRanges, value); }
    void setExcludeReadings(bool value) { SetValue(&TInterpretationValues::FExcludeReadings, value); }
    void setTFT(bool value) { SetValue(&TInterpretationValues::FTFT, value); }
    void setReadingType(TDFReadingType value) { SetValue(&TInterpretationValues::FReadingType, value); }
    void setWakeBed(bool value) { SetValue(&TInterpretationValues::FWakeBed, value); }
    void setExcludeDaysWithFewReadings(bool value)
    {
        SetValue(&TInterpretationValues::FExcludeDaysWithFewReadings, value);
    }
    void setExcludeDaysWithFewReadingsAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FExcludeDaysWithFewReadingsAt, value);
    }
    void setCurbLongRest(bool value) { SetValue(&TInterpretationValues::FCurbLongRest, value); }
    void setCurbLongRestAt(int32_t value) { SetValue(&TInterpretationValues::FCurbLongRestAt, value); }
    void setCurbLongWork(bool value) { SetValue(&TInterpretationValues::FCurbLongWork, value); }
    void setCurbLongWorkAt(int32_t value) { SetValue(&TInterpretationValues::FCurbLongWorkAt, value); }
    void setCurbLongDayShifts(bool value) { SetValue(&TInterpretationValues::FCurbLongDayShifts, value); }
    void setCurbLongDayShiftsAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FCurbLongDayShiftsAt, value);
    }
    void setCurbLongAfternoonShifts(bool value)
    {
        SetValue(&TInterpretationValues::FCurbLongAfternoonShifts, value);
    }
    void setCurbLongAfternoonShiftsAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FCurbLongAfternoonShiftsAt, value);
    }
    void setCurbLongNightShifts(bool value) { SetValue(&TInterpretationValues::FCurbLongNightShifts, value); }
    void setCurbLongNightShiftsAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FCurbLongNightShiftsAt, value);
    }
    void setLeftCurbLongRest(bool value) { SetValue(&TInterpretationValues::FLeftCurbLongRest, value); }
    void setLeftCurbLongRestAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FLeftCurbLongRestAt, value);
    }
    void setLeftCurbLongWork(bool value) { SetValue(&TInterpretationValues::FLeftCurbLongWork, value); }
    void setLeftCurbLongWorkAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FLeftCurbLongWorkAt, value);
    }
    void setCurbWorkDays(bool value) { SetValue(&TInterpretationValues::FCurbWorkDays, value); }
    void setCurbWorkDaysAt(int32_t value) { SetValue(&TInterpretationValues::FCurbWorkDaysAt, value); }
    void setCurbRestDays(bool value) { SetValue(&TInterpretationValues::FCurbRestDays, value); }
    void setCurbRestDaysAt(int32_t value) { SetValue(&TInterpretationValues::FCurbRestDaysAt, value); }
    void setCurbReadings(bool value) { SetValue(&TInterpretationValues::FCurbReadings, value); }
    void setCurbReadingsAt(int32_t value) { SetValue(&TInterpretationValues::FCurbReadingsAt, value); }
    void setCurbReadingsRandomly(bool value)
    {
        SetValue(&TInterpretationValues::FCurbReadingsRandomly, value);
    }
    void setCurbReadingsRandomlyAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FCurbReadingsRandomlyAt, value);
    }
    void setLeftTrimLongOffs(bool value) { SetValue(&TInterpretationValues::FLeftTrimLongOffs, value); }
    void setLeftTrimLongOffsAt(int32_t value)
    {
        SetValue(&TInterpretationValues::FLeftTrimLongOffsAt, value);
    }
    void setLongOffLength(int32_t value) { SetValue(&TInterpretationValues::FLongOffLength, value); }
    void setRandomErrorAbsolute(bool value) { SetValue(&TInterpretationValues::FRandomErrorAbsolute, value); }
    void setRandomErrorAbsoluteLowerRange(float value)
    {
        SetValue(&TInterpretationValues::FRandomErrorAbsoluteLowerRange, value);
    }
    void setRandomErrorAbsoluteUpperRange(float value)
    {
        SetValue(&TInterpretationValues::FRandomErrorAbsoluteUpperRange, value);
    }
    void setRandomErrorAbsoluteStep(float value)
    {
        SetValue(&TInterpretationValues::FRandomErrorAbsoluteStep, value);
    }
    void setMustHaveMeasures(TDFReadingTypes value)
    {
        SetValue(&TInterpretationValues::FMustHaveMeasures, value);
    }

    TNotifier *Notifier() const { return FBase->FNotifier.get(); }
    TWorkExposureList *WorkExposures() const { return FBase->FWorkExposures->Editable(); }
    const TWorkExposureListReadOnly *WorkExposuresReadOnly() const { return FBase->FWorkExposures->Locked(); }
    TWorkExposureListContainer *WorkExposuresContainer() const { return FBase->FWorkExposures.get(); }

    // The inherited bracket, then one edit announcement to the set's clients.
    void EndEdit() override;

    // Every value and the work exposures; the clients hear one batch.
    void Copy(const TInterpretationReadOnly &source);
    // Every value through its writer; this set's exposures stay, each taking the included flag of
    // the source's exposure that matches it. The clients hear one batch.
    void CopyKeepWorkExposures(const TInterpretationReadOnly &source);
    void setAsReccomended();
    // As recommended, but without the day interpretation and exclusions, and every exposure included.
    void setAsSolar();

    // Reads an "interpretation" element through the writers; absent elements leave values as they
    // are, and the work exposures are replaced (an "Unknown Exposure" when none are read).
    void ReadFromXML(const pugi::xml_node &node, IProcessUserMessage &sink);

    void RegisterClient(const TListNotificationFunction &client) override
    {
        Notifier()->RegisterClient(client);
    }
    void UnRegisterClient(const TListNotificationFunction &client) override
    {
        Notifier()->UnRegisterClient(client);
    }
    void BeginUpdates() override { Notifier()->BeginUpdates(); }
    void EndUpdates() override { Notifier()->EndUpdates(); }

private:
    template <class T> void SetValue(T TInterpretationValues::*field, const T &value)
    {
        if (FBase->*field == value)
            return;
        const TEditBracket edit(*this);
        FBase->*field = value;
    }
    // The presets' common part; Day and the two exclusions take the given value.
    void SetResearchDefaults();
    // Runs the change inside an update bracket and an edit bracket, both closed also on failure.
};

class TInterpretationContainer
    : public TJarnContainerListObjectOf<TInterpretationBase, TInterpretationReadOnly, TInterpretation>
{
public:
    TInterpretationContainer();
};
