#pragma once
// The timeline of a record: its items always in time order, with the wake-up and go-to-bed markers
// tidied against nearby readings after every change; the editing operations (readings and markers,
// inserting and deleting hours, days and years, moving the start, spreading items apart); the
// queries of the analysis (event search, event-order validity, index search); and its XML node.
//
// Multi-item operations run inside one update bracket: they work on the order as it was when they
// started, and the list re-sorts, tidies and announces one batch when the bracket closes.

#include "record/uobjects_selection.h"
#include "record/uobjects_timelineitems.h"

#include <atomic>
#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TWrittenTimeline;

// A set of item kinds; bit n is kind n.
using TelvoEventTypes = std::bitset<16>;
TelvoEventTypes EventTypes(std::initializer_list<TelvoEventType> types);
// Wake up, start work, end work, go to bed, medication.
const TelvoEventTypes &DayMarkerEvents();
// Wake up, start work, end work, go to bed, discontinuity: the markers whose order is checked.
const TelvoEventTypes &OrderMarkerEvents();

// The order of a timeline: by date-time, then wake up, start work, readings, medication, end work,
// go to bed, discontinuity, custom values. Negative when a comes first.
int CompareTDFRecords(const TSpirometryItemReadOnly &a, const TSpirometryItemReadOnly &b);
// The same of two items' containers: their date-times are read from the containers, and the items'
// views only for items at one instant. Inline: sorts and order checks compare every item.
inline int CompareTimelineContainers(const TSpirometryContainer &a, const TSpirometryContainer &b)
{
    if (a.DateTime() < b.DateTime())
        return -1;
    if (a.DateTime() > b.DateTime())
        return 1;
    return CompareTDFRecords(*a.Locked(), *b.Locked());
}

// Walks order markers in timeline order and finds the first that breaks a valid order (see
// TSpirometryListReadOnly::ValidEventOrder).
class TEventOrderCheck
{
public:
    explicit TEventOrderCheck(TDateTime curDT);
    void Next(const TSpirometryItemReadOnly &marker);
    // Call after the last marker.
    void Finish();
    bool Valid() const { return FValid; }
    // The first offending marker's date-time later than curDT; 0 when none.
    TDateTime InvalidDT() const { return FResult; }

private:
    TDateTime FCurDT;
    bool FValid = true;
    bool FFound = false;
    TDateTime FResult = 0;
    TelvoEventTypes FAllowed;
    const TSpirometryItemReadOnly *FLast = nullptr;
};

class TSpirometryListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TSpirometryListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TSpirometryListElectronicMeter;

// The read-only view of a timeline and of a selection of its items alike.
class TSpirometryListReadOnly : public TJarnSupportsReadOnlyObjectListReadOnly
{
public:
    using TJarnSupportsReadOnlyObjectListReadOnly::TJarnSupportsReadOnlyObjectListReadOnly;

    // Every item was checked to be of the timeline's family as it entered the list, so its view is an
    // item's view; this is asked for on every access.
    const TSpirometryItemReadOnly *getSpirometryReadOnly(int i) const
    {
        return static_cast<const TSpirometryItemReadOnly *>(GetItem(i));
    }
    // The container of the item at i, for a list that refers to the item without owning it; nullptr
    // when this list holds views of items that another list owns.
    TSpirometryContainer *getContainer(int i) const;
    // Typed access; an item of another kind is an invalid cast.
    const TSpirometryReadingReadOnly *getReadingReadOnly(int i) const;
    const TSpirometryEventReadOnly *getEventReadOnly(int i) const;
    const TSpirometryInterpretedReadingReadOnly *getInterpretedReadingReadOnly(int i) const;
    const TSpirometryStartWorkReadOnly *getStartWorkReadOnly(int i) const;

    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TSpirometryItemReadOnly *item, int firstIndex = 0) const
    {
        return IndexOfEqual(item, firstIndex);
    }

    // Calendar days from the first item's to the last item's, both counted; 0 when empty.
    int DayCount() const;
    int ReadingsOnlyCount() const;
    int EventsOnlyCount() const;
    // Of the first and the last item; 0 when empty.
    TDateTime StartDateTime() const;
    TDateTime EndDateTime() const;
    TDateTime StartDate() const;
    TDateTime EndDate() const;

    // Event search; -1 means none. NextEvent looks after startat (from the start when it is -1),
    // PreviousEvent before it (from the end when it is -1). Without a set: the day markers.
    int NextEvent(const TelvoEventTypes &events, int startat) const;
    int NextEvent(int startat) const { return NextEvent(DayMarkerEvents(), startat); }
    int PreviousEvent(const TelvoEventTypes &events, int startat) const;
    int PreviousEvent(int startat) const { return PreviousEvent(DayMarkerEvents(), startat); }
    // The next (previous) such event later (earlier) than dt.
    int NextEventAfterDT(const TelvoEventTypes &events, int startat, TDateTime dt) const;
    int PreviousEventBeforeDT(const TelvoEventTypes &events, int startat, TDateTime dt) const;

    // A valid timeline starts with a wake-up and ends with a go-to-bed, with days of wake up, start
    // and end work pairs, go to bed between; a discontinuity may follow a wake-up and is followed
    // by a go-to-bed.
    bool ValidEventOrder() const;
    // Every calculation asks for the order of the whole timeline: a timeline that owns its items
    // remembers the answer while its editable views, whose notifiers these are, hold no update
    // open; those views forget it at each change (see TSpirometryListElectronicMeter).
    void RememberEventOrderWhileQuiet(const TNotifier *editable, const TNotifier *partner)
    {
        FEditNotifiers[0] = editable;
        FEditNotifiers[1] = partner;
    }
    // The editable view that knows whether the items stand in order and tidied as its last close left
    // them; a list without one never knows.
    void KnowSettledOrderFrom(const TSpirometryListElectronicMeter *editable) { FSettledBy = editable; }
    bool InOrderAndTidied() const;
    void ForgetEventOrder() const
    {
        FKnownOrder.store(koUnknown, std::memory_order_relaxed);
        ForgetReadingsNotOK();
    }
    // An edit that moves no item leaves the order of the markers as it was, but may change a reading's
    // status.
    void ForgetReadingsNotOK() const { FKnownNotOK.store(koUnknown, std::memory_order_relaxed); }
    // Whether ValidEventOrder would answer without a walk over the items.
    bool KnowsEventOrder() const
    {
        return MayRememberEventOrder() && FKnownOrder.load(std::memory_order_relaxed) != koUnknown;
    }
    // A copy of a timeline whose items it holds in the same order: it knows what the timeline knows
    // of its event order, so that the calculations on the copy need not walk it again. Taken also within
    // a bracket, whose close keeps it only while the copies stand as they were taken.
    void TakeEventOrderOf(const TSpirometryListReadOnly &source) const;
    // Whether some reading is marked not OK (what excluding readings leaves out); remembered as the
    // event order is, so that the windows of one change, each asking, walk the timeline once.
    bool AnyReadingNotOK() const;
    // The date-time of the first offending marker later than curDT (the last marker when the
    // timeline does not end with a go-to-bed); 0 when none.
    TDateTime InValidEventDT(bool &validOrder, TDateTime curDT) const;
    TDateTime InValidEventDT(TDateTime curDT) const;
    // The first thing that makes the order invalid, in a sentence that names the events and their day
    // and time; empty when the order is valid.
    QString EventOrderProblem() const;

    // Calls proc for each interpreted reading whose time of day lies after StartDT's and up to
    // EndDT; an EndDT past 1 runs on past midnight up to EndDT's time of day.
    void ProcessValuesInTimeRange(TDateTime StartDT, TDateTime EndDT,
                                  const std::function<void(const TSpirometryItemReadOnly *)> &proc) const;

    // The last item at or before dt; the first item of the trailing run at or after dt; the first
    // item less than a second from dt. -1 when none.
    int IndexBeforeDateTime(TDateTime dt) const;
    int IndexAfterDateTime(TDateTime dt) const;
    int IndexAtDateTime(TDateTime dt) const;

    bool anyBlowData() const;
    // The reading types of which some reading has a value other than 0.
    TDFReadingTypes ReadingTypesAvailable() const;

    // Appends a "timeline" node holding every item's node in list order.
    void AddNodes(pugi::xml_node parent, const TTimelineXMLNames &names) const;

private:
    bool IsKindIn(int i, const TelvoEventTypes &events) const;
    bool MayRememberEventOrder() const;

    enum TKnownOrder : signed char
    {
        koUnknown,
        koValid,
        koInvalid
    };
    // The answer kept in known while it may be remembered, else answered afresh.
    bool Remembered(std::atomic<TKnownOrder> &known, const std::function<bool()> &answer) const;
    mutable std::atomic<TKnownOrder> FKnownOrder{koUnknown};
    // koValid: some reading is not OK.
    mutable std::atomic<TKnownOrder> FKnownNotOK{koUnknown};
    const TNotifier *FEditNotifiers[2] = {nullptr, nullptr};
    const TSpirometryListElectronicMeter *FSettledBy = nullptr;
};

// The editable timeline as meter imports use it; changes made here reach no record client.
class TSpirometryListElectronicMeter : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TSpirometryContainer *getSpirometry(int i) const
    {
        return static_cast<TSpirometryContainer *>(GetContainer(i));
    }
    // The editable view of the item at i, typed without a check: the caller knows the kind.
    TSpirometryReading *getReading(int i) const;
    TSpirometryInterpretedReading *getInterpretedReading(int i) const;
    TSpirometryStartWork *getStartWork(int i) const;

    // Append an item dated dt without the date check.
    void AddEvent(TelvoEventType ItemType, TDateTime dt);
    void AddStartWorkEvent(int32_t ExposureIndex, TDateTime dt);
    void AddCustom(int32_t CustomIndex, float Value, TDateTime dt);

    // Reads a "timeline" node. An item that cannot be read or is dated before 1900 is reported to
    // the sink and left out; the rest of the timeline is read.
    void ReadFromXML(const pugi::xml_node &timeline, const TTimelineXMLNames &names,
                     IProcessUserMessage &sink);
    // The same for a timeline in the writer's plainest form, read from the file's bytes: it reads as
    // its element reads.
    void ReadFromWritten(TWrittenTimeline &timeline, const TTimelineXMLNames &names,
                         IProcessUserMessage &sink);

    // Fills the empty list with borrowed items that stand in its order (no item compares before the one
    // ahead of it), none of them a reading, whose neighbouring markers the tidy moves: the close takes
    // them as settled without a pass over them. A list that holds items takes them as AddItems does.
    void AddInOrder(const std::vector<TSpirometryContainer *> &items);
    // Sorts, tidies the wake-up and go-to-bed markers with notifications held, then sorts again and
    // announces the change.
    void Changed(TListNotificationType type) override;
    // The items stand in order and tidied as the last close of a bracket left them, and no bracket is
    // open.
    bool Settled() const { return Notifier()->UpdateCount() == 0 && StillSettled(); }

    // The other editable view over the same items. An item tells the view that added it of its
    // edits, so this view's brackets and tidy hold the other view's announcements too: otherwise an
    // item added through the other view would re-sort the list under an operation that works by
    // index, and such an operation would move some items twice and others not at all.
    void setPartner(TSpirometryListElectronicMeter *partner) { FPartner = partner; }
    void BeginUpdates() override;
    void EndUpdates() override;
    void Delete(int index) override;

protected:
    void DoSort() override;
    void ItemEditStarting(const TJarnAccessListObject &item, int depth) override;
    void ItemEditEnded(const TJarnAccessListObject &item) override;
    const TSpirometryListReadOnly &Queries() const
    {
        return *static_cast<TSpirometryListReadOnly *>(FReadOnlyList);
    }
    // Takes the items as they stand for in order and tidied, as a close of a bracket leaves them; what
    // was known of their event order is forgotten.
    void Settle();

private:
    // What a read into the empty list saw of its items' order as it added them, while they were at
    // hand: the close of the read's bracket then needs no pass of its own over tens of thousands of
    // items. It holds while the list's count of changes stands where the read left it.
    struct TReadOrder;
    // Frees it where it is defined.
    struct TReadOrderDelete
    {
        void operator()(TReadOrder *order) const;
    };
    using TReadOrderPtr = std::unique_ptr<TReadOrder, TReadOrderDelete>;
    // The items read by readAll, which hands them on a few dozen at a time to the function it is given
    // and may leave the last of them in the vector: one bracket and one arena for the read, the order
    // seen as the items are added.
    using TReadItems = std::vector<std::unique_ptr<TJarnContainerListObject>>;
    void
    ReadItems(const std::function<void(TReadItems &, const std::function<void(TReadItems &)> &)> &readAll);
    // A read into the empty list starts seeing the order; a read into a list that held items already
    // leaves it to the close of its bracket.
    void StartReadOrder();
    // Adds the items read, as AddItems does, and lets the order see them.
    void AddReadItems(std::vector<std::unique_ptr<TJarnContainerListObject>> &items);
    // After the last item: the order holds from here on.
    void KeepReadOrder();
    // The kept order, when it still holds; taken out of the list either way.
    TReadOrderPtr TakeReadOrder();

    // A reading in the same hour just before a wake-up (just after a go-to-bed) ends up after
    // waking (before bed), one minute from the marker. Answers whether anything moved.
    bool TidyWakeBedMarkers();
    // One round over the markers; answers whether anything moved.
    bool TidyWakeBedMarkersOnce();
    TNotifier *PartnerNotifier() const { return FPartner ? FPartner->Notifier() : nullptr; }

    // What the last close of a bracket left: the list in order and tidied, at its count of changes. Each
    // later edit of an item counts two changes; one that moved no item leaves the list as it was, so
    // the next close need not look at tens of thousands of items again. Anything else (an item added,
    // deleted or moved, an edit inside another) makes the close check the whole list.
    struct TSettledOrder
    {
        bool Known = false;
        bool Moved = false;
        uint64_t Changes = 0;
        uint64_t Edits = 0;
        const TJarnAccessListObject *Editing = nullptr;
        TDateTime EditingFrom = 0;
    };
    // Both views over the items note every edit, whichever view the item tells.
    void NoteEditStarting(const TJarnAccessListObject &item, int depth);
    void NoteEditEnded(const TJarnAccessListObject &item);
    bool StillSettled() const;
    // The edits since the last close moved no item: the items stand as it left them.
    void StaySettled();

    TSpirometryListElectronicMeter *FPartner = nullptr;
    TReadOrderPtr FReadOrder;
    TSettledOrder FSettled;
};

class TSpirometryList : public TSpirometryListElectronicMeter
{
public:
    using TSpirometryListElectronicMeter::TSpirometryListElectronicMeter;

    // Raises "Dates before 1900 are not allowed." for an earlier date-time and "Dates after 9999 are
    // not allowed." for a later one, and keeps nothing.
    void Add(std::unique_ptr<TSpirometryContainer> &container);
    template <class T> void Add(std::unique_ptr<T> &container)
    {
        // A refused item goes back to the caller.
        std::unique_ptr<TSpirometryContainer> item(container.release());
        try {
            Add(item);
        } catch (...) {
            container.reset(static_cast<T *>(item.release()));
            throw;
        }
        container.reset(static_cast<T *>(item.release()));
    }
    // A reading with a value per reading type and a meter quality per reading type; more values or
    // qualities than reading types is a range error and nothing is added.
    void AddReading(TDateTime dt, const std::vector<float> &values, uint8_t NBlows,
                    const std::vector<TDFReadingType> &readingTypes, const std::vector<T3S> &meterQualities);
    void Insert(int index, std::unique_ptr<TSpirometryContainer> &container) { InsertItem(index, container); }
    void setSpirometry(int i, std::unique_ptr<TSpirometryContainer> &container) { SetObject(i, container); }
    // Replaces the items by copies of the other timeline's.
    void Copy(const TJarnListReadOnly &other);

    // Every item at or after FromDT moves one hour, day or year later.
    void InsertHour(TDateTime FromDT);
    void InsertDay(TDateTime FromDT);
    void InsertYear(TDateTime FromDT);
    // The items of the hour, day or year from FromDT are deleted and the later ones move back by as
    // much.
    void DeleteHour(TDateTime FromDT);
    void DeleteDay(TDateTime FromDT);
    void DeleteYear(TDateTime FromDT);
    // Every item moves by the whole days between the first item's day and newdate's day.
    void MoveStartDate(TDateTime newdate);

    // Every item at or after FromDT moves to (its date-time + days) shifted by whole calendar months.
    void IncrementDateTime(int months, int years, TDateTime days, TDateTime FromDT);
    void IncrementDateTime(TDateTime incdt, TDateTime FromDT);

    // Delete the markers (events) and the readings (readings) with FromDT <= date-time < ToDT.
    void DeleteRecordsByTime(bool events, bool readings, TDateTime FromDT, TDateTime ToDT);
    void DeleteRecordsByTime(int months, int years, TDateTime days, TDateTime FromDT, bool events,
                             bool readings);
    // Deletes the items of those kinds with FromDT <= date-time < ToDT.
    void DeleteRecordsByTime(const TelvoEventTypes &events, TDateTime FromDT, TDateTime ToDT);
    void DeleteTimeRange(bool events, bool readings, TDateTime FromDT, TDateTime ToDT)
    {
        DeleteRecordsByTime(events, readings, FromDT, ToDT);
    }
    void DeleteTimeRange(const TelvoEventTypes &events, TDateTime FromDT, TDateTime ToDT)
    {
        DeleteRecordsByTime(events, FromDT, ToDT);
    }

    // Spreads items apart: consecutive markers and consecutive other items end up more than an hour
    // apart, and every item later than the one before it.
    void DistributeRecords();

protected:
    void CopyItemsOf(const TJarnListReadOnly &source,
                     std::vector<std::unique_ptr<TJarnContainerListObject>> &copies) const override;

private:
    // Deletes each item of the span for which the test holds. Only the items from the last one
    // earlier than FromDT on are looked at, and each is moved at most once.
    void DeleteInSpan(TDateTime FromDT, TDateTime ToDT,
                      const std::function<bool(const TSpirometryItemReadOnly *)> &test);
};

// Made for every pseudo-day of a calculation: its roles live inside it, one allocation.
class TSpirometryListContainer : public TJarnListContainer
{
public:
    TSpirometryListContainer();
    ~TSpirometryListContainer() override;

    TSpirometryListReadOnly *Locked() const
    {
        return static_cast<TSpirometryListReadOnly *>(FReadOnly.get());
    }
    TSpirometryList *Editable() const { return static_cast<TSpirometryList *>(FEditable.get()); }
    TSpirometryListElectronicMeter *ForMeters() const { return &FRoles.Meter; }

private:
    // Destroyed from the last: the meters' view, which frees the items, then the editable view, the
    // read-only view, the policy base, the editing base and the inner list.
    struct TRoles
    {
        TListStorage List;
        TSpirometryListBase EditableBase{&List};
        TSpirometryListBaseReadOnly ReadOnlyBase{&List};
        TSpirometryListReadOnly ReadOnly{&List, &EditableBase, &ReadOnlyBase};
        TSpirometryList Editable{&List, &ReadOnly, &EditableBase, &ReadOnlyBase};
        TSpirometryListElectronicMeter Meter{&List, &ReadOnly, &EditableBase, &ReadOnlyBase};
    };
    mutable TRoles FRoles;
};

// A selection of items owned by a timeline, in an order of its own; it never frees them. Every query
// of the timeline works on it.
class TSpirometryItemReadOnlyObjectListReadOnly : public TSpirometryListReadOnly
{
public:
    using TSpirometryListReadOnly::TSpirometryListReadOnly;
};

class TSpirometryItemReadOnlyObjectList : public TReadOnlyObjectListOf<TSpirometryItemReadOnly>
{
public:
    using TReadOnlyObjectListOf::TReadOnlyObjectListOf;
    // Every item of the timeline (or selection), in its order.
    void Copy(const TSpirometryListReadOnly &timeline) { CopyFrom(timeline); }

protected:
    // The order of a timeline.
    void DoSort() override;
};

class TSpirometryItemReadOnlyObjectListContainer
    : public TJarnReadOnlyObjectListContainerOf<TSpirometryListBaseReadOnly,
                                                TSpirometryItemReadOnlyObjectListReadOnly,
                                                TSpirometryItemReadOnlyObjectList, TSpirometryItemReadOnly>
{
public:
    const TSpirometryItemReadOnly *getByIndex(int i) const { return Editable()->getByIndex(i); }
};
