#pragma once
// A pseudo-day: one stretch of a record's timeline that the analysis treats as a unit (a calendar
// day, a waking-to-bed span or a rest or work period), holding copies of its timeline items, its
// readings as interpreted readings, the wakings found in it, its shift and its flags.

#include "foundation/jarnlists.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_timeline.h"

#include <memory>
#include <vector>

// One wake-up of a pseudo-day and its waking reading.
class TWaking
{
public:
    bool WRExists = false;
    int WIndex = 0;
    TDateTime WDT = 0;
    int WRIndex = -1;
    TDateTime WRDT = 0;
    float WakingReading = 0;
    T3S CreatedWR = tsNotSure;
    T3S WRAtWork = tsNotSure;

    void Copy(const TWaking &source) { *this = source; }
    // A shared record, made where the pseudo-days are made (the calculation's arena).
    static std::shared_ptr<TWaking> Make()
    {
        return std::allocate_shared<TWaking>(TObjectAllocator<TWaking>());
    }
    static std::shared_ptr<TWaking> Make(const TWaking &source)
    {
        return std::allocate_shared<TWaking>(TObjectAllocator<TWaking>(), source);
    }
};
using TReadOnlyWaking = const TWaking;

// The wakings of a pseudo-day. Copies of a pseudo-day share the same waking records, so a change made
// through one (linearisation rewrites the waking readings) is seen by all of them.
class TWakingList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TWaking *getByIndex(int index) const { return FItems.at(index).get(); }
    void setByIndex(int index, std::shared_ptr<TWaking> waking) { FItems.at(index) = std::move(waking); }
    TWaking *Add(std::shared_ptr<TWaking> waking)
    {
        FItems.push_back(std::move(waking));
        return FItems.back().get();
    }
    void Insert(int index, std::shared_ptr<TWaking> waking) { FItems.insert(FItems.begin() + index, waking); }
    // Shares the source's records.
    void Copy(const TWakingList &source) { FItems = source.FItems; }

private:
    std::vector<std::shared_ptr<TWaking>, TObjectAllocator<std::shared_ptr<TWaking>>> FItems;
};

// Items and comments held elsewhere: the pseudo-day refers to them and never frees them.
using TSpirometryItemReferences = std::vector<const TSpirometryItemReadOnly *>;
// The same, kept by a pseudo-day: made where the pseudo-day is made.
using TDayItemReferences =
    std::vector<const TSpirometryItemReadOnly *, TObjectAllocator<const TSpirometryItemReadOnly *>>;
using TTelvoCommentReferences = std::vector<const TTelvoCommentReadOnly *>;

enum TPseudoDayType
{
    pdtDay,
    pdt252
};
struct TPseudoDayTypes
{
    bool Day = false;
    bool TFT = false;
    bool Empty() const { return !Day && !TFT; }
    bool operator==(const TPseudoDayTypes &) const = default;
};

// A pseudo-day's items. One that refers to items it does not own (a record's markers, readings its
// interpreter keeps) lets go of them without touching them: a record's items are gone once the record
// has changed, and its calculations may be freed only then.
class TPseudoDayItemsContainer : public TSpirometryListContainer
{
public:
    ~TPseudoDayItemsContainer() override;
};

class TPseudoDayBase : public TJarnBaseListObject
{
public:
    TPseudoDayItemsContainer FList;
    TDayItemReferences FAllExcludedExposuresList;
    TWakingList FWakings;
    TelvoShiftType FShift = osBlank;
    TelvoShiftType FOriginalShift = osBlank;
    bool FExcluded = false;
    TTelvoCommentReferences FComments;
    int FDaySequence = 0;
    int F252PeriodLength = 0;
    int F252DaysUsed = 0;
    TDateTime FStartDT = 0;
    TDateTime FEndDT = 0;
};

// The shift of a list of items from its work markers (a discontinuity makes it blank, events without
// work make it a rest).
TelvoShiftType ShiftTypeOfEvents(const TDayItemReferences &items);
TelvoShiftType ShiftTypeOfEvents(const TSpirometryListReadOnly &items);

class TPseudoDayReadOnly : public TJarnAccessListObject
{
public:
    explicit TPseudoDayReadOnly(TPseudoDayBase *base) : FBase(base) {}

    const TSpirometryListReadOnly *Records() const { return FBase->FList.Locked(); }
    const TDayItemReferences &AllExposures() const { return FBase->FAllExcludedExposuresList; }
    const TWakingList &Wakings() const { return FBase->FWakings; }
    TelvoShiftType Shift() const { return FBase->FShift; }
    TelvoShiftType OriginalShift() const { return FBase->FOriginalShift; }
    TDateTime StartDT() const { return FBase->FStartDT; }
    TDateTime EndDT() const { return FBase->FEndDT; }
    bool Excluded() const { return FBase->FExcluded; }
    const TTelvoCommentReferences &Comments() const { return FBase->FComments; }
    int DaySequence() const { return FBase->FDaySequence; }
    int TFTPeriodLength() const { return FBase->F252PeriodLength; }
    int TFTDaysUsed() const { return FBase->F252DaysUsed; }

    // Copies everything: records item by item, references and wakings shared.
    void AssignFrom(const TJarnAccessListObject &source) override;
    // Records, references to all exposures and the scalar fields; wakings and comments are not compared.
    bool EqualTo(const TPseudoDayReadOnly &other) const;

    T3S IsShiftWorking() const;
    QString ShiftDescription() const;
    QString ShiftDescriptionLong() const;
    QString Describe(const TPseudoDayTypes &dayTypes, TDFReadingType readingType) const;
    bool AnyMissingWRs() const;
    bool AnyCreatedWRs() const;
    bool isWakingReadingIndex(int index) const;
    // The first reading after the wake-up at that index, when less than 1 h 30 min after it; -1 otherwise.
    int WakingReadingIndex(int wakeIndex) const;

protected:
    // Every field but the records, references and wakings shared.
    void AssignAllButRecords(const TPseudoDayReadOnly &day);

    TPseudoDayBase *FBase;
};

class TPseudoDay : public TPseudoDayReadOnly
{
public:
    using TPseudoDayReadOnly::TPseudoDayReadOnly;

    TSpirometryList *Records() const { return FBase->FList.Editable(); }
    TDayItemReferences &AllExposures() const { return FBase->FAllExcludedExposuresList; }
    TWakingList &Wakings() const { return FBase->FWakings; }
    TTelvoCommentReferences &Comments() const { return FBase->FComments; }
    void setShift(TelvoShiftType value);
    void setOriginalShift(TelvoShiftType value);
    void setStartDT(TDateTime value);
    void setEndDT(TDateTime value);
    void setExcluded(bool value);
    void setDaySequence(int value);
    void setTFTPeriodLength(int value);
    void setTFTDaysUsed(int value);

    void Copy(const TPseudoDayReadOnly &source);
    // Copies everything but the records, which refer to the items given (in order) without owning them.
    void CopyReferringTo(const TPseudoDayReadOnly &source,
                         const std::vector<TJarnContainerListObject *> &items);
    // Edits of the records are edits of this pseudo-day.
    void AttachHook() override;
    void SetWakingData();
    void SetShiftFromRecords();
    // Both in one pass over the records, as one edit.
    void SetShiftAndWakingData();
    void SetOriginalShiftFromAllExposures();
    void SetStartEndFromRecords();
    void UpdateWakingReadingFromIndex();
};

// Made by the thousand in every calculation: its base and views live inside it, one allocation.
class TPseudoDayContainer : public TJarnContainerListObject
{
public:
    TPseudoDayContainer();
    explicit TPseudoDayContainer(const TPseudoDayReadOnly &source);
    TPseudoDayReadOnly *Locked() const { return static_cast<TPseudoDayReadOnly *>(FReadOnly.get()); }
    TPseudoDay *Editable() const { return static_cast<TPseudoDay *>(FEditable.get()); }

private:
    TJarnInsideRoles<TPseudoDayBase, TPseudoDayReadOnly, TPseudoDay> FRoles;
};
