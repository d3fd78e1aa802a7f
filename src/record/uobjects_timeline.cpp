#include "record/uobjects_timeline.h"

#include "foundation/dates.h"
#include "foundation/objectarena.h"
#include "foundation/sidethreads.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/prefetchitems.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Fewest items worth a piece of a copy of their own: a few tenths of a millisecond of copying, well above
// what handing a piece to a side thread costs.
constexpr int ItemsPerCopyPiece = 4096;

// The rank of each kind among items at one instant; indexed by TelvoEventType.
constexpr int KindRanks[] = {-1, 0, 1, 4, 5, 3, 2, 2, 6, 7};

int KindRank(TelvoEventType type)
{
    if (type <= oeNothing || type > oeCustom)
        throw Exception(QStringLiteral("Invalid record code in CompareTDFRecords"));
    return KindRanks[type];
}

// The markers that may follow a marker of the type in a valid order.
TelvoEventTypes EventsAllowedAfter(TelvoEventType type)
{
    switch (type) {
    case oeWakeUp:
        return EventTypes({oeStartWork, oeGoToBed, oeDiscontinuity});
    case oeStartWork:
        return EventTypes({oeEndWork});
    case oeEndWork:
        return EventTypes({oeStartWork, oeGoToBed});
    case oeGoToBed:
        return EventTypes({oeWakeUp});
    default: // discontinuity
        return EventTypes({oeGoToBed});
    }
}

// "a "Wake Up"", "an "End Work"".
QString EventWithArticle(TelvoEventType type)
{
    const QString name = EventDesc(type);
    const bool vowel = QStringLiteral("AEIOU").contains(name.left(1));
    return (vowel ? QStringLiteral("an \"") : QStringLiteral("a \"")) + name + QLatin1Char('"');
}

// "a "Start Work", a "Go To Bed" or a "Discontinuity in Record"".
QString EventsInWords(const TelvoEventTypes &events)
{
    QStringList names;
    for (TelvoEventType type : {oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeDiscontinuity})
        if (events.test(static_cast<size_t>(type)))
            names << EventWithArticle(type);
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// The day and time of a marker, as a clinician finds it on the data sheet.
QString EventWhen(TDateTime when)
{
    return FormatDateTime(QStringLiteral("dddd dd/mm/yyyy \"at\" hh:nn"), when);
}

int CompareItems(const TObject *a, const TObject *b)
{
    return CompareTDFRecords(StoredView<TSpirometryItemReadOnly>(a), StoredView<TSpirometryItemReadOnly>(b));
}

// A timeline stores its items' containers (every item is checked to be one as it enters). The order is
// checked at every change, over every item.
int CompareContainers(const TObject *a, const TObject *b)
{
    return CompareTimelineContainers(*static_cast<const TSpirometryContainer *>(a),
                                     *static_cast<const TSpirometryContainer *>(b));
}

bool ContainersInOrder(const TObject *a, const TObject *b)
{
    return CompareContainers(a, b) < 0;
}

// Whole milliseconds between two date-times, so that a gap of exactly an hour or a second compares
// as one whatever the rounding of the days.
int64_t MillisecondsBetween(TDateTime from, TDateTime to)
{
    return Round(static_cast<long double>(to - from) * MSecsPerDay);
}

// Same day and the same hour rounded half to even. Two date-times of that hour lie less than an hour
// apart: ones further apart, as nearly every marker and the reading next to it, are answered without
// decoding, within the range in which decoding them raises nothing.
bool InSameHour(TDateTime a, TDateTime b)
{
    constexpr TDateTime DecodedRange = 2147483648.0;
    if (std::fabs(a - b) > 2 * OneHour && std::fabs(a) < DecodedRange && std::fabs(b) < DecodedRange)
        return false;
    return DateOf(a) == DateOf(b) && HourOfTimeOfDay(a) == HourOfTimeOfDay(b);
}

int MinuteOf(TDateTime dt)
{
    return MillisecondOfDay(dt) / 60000 % 60;
}

// The date-time to the whole millisecond, exactly as a file's reader makes it of the written text:
// a marker the tidy moves is then the same after a save and reopen.
TDateTime WholeMilliseconds(TDateTime dt)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(dt, year, month, day, hour, minute, second, msec);
    return EncodeDateTime(year, month, day, hour, minute, second, msec);
}

// Sets the item's date-time; answers whether it changed.
bool MoveTo(TSpirometryContainer &item, TDateTime dt)
{
    const TDateTime to = WholeMilliseconds(dt);
    const bool moved = to != item.DateTime();
    item.setDateTime(to);
    return moved;
}

const TelvoEventTypes AllKinds = EventTypes({oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeMedication,
                                             oeReading, oeInterpretedReading, oeDiscontinuity, oeCustom});

// The pairs of the wake-up and go-to-bed tidy: each reading with the last wake-up before the next
// reading, and with the first go-to-bed after the reading before it. Told the kinds in list order.
class TTidyPairs
{
public:
    struct TPair
    {
        int Marker, Reading;
    };

    void See(int i, TelvoEventType kind)
    {
        switch (kind) {
        case oeReading:
            if (FReading >= 0 && FWakeUp >= 0)
                FWakeUps.push_back({FWakeUp, FReading});
            if (FGoToBed >= 0)
                FGoToBeds.push_back({FGoToBed, i});
            FReading = i;
            FWakeUp = FGoToBed = -1;
            break;
        case oeWakeUp:
            FWakeUp = i;
            break;
        case oeGoToBed:
            if (FGoToBed < 0)
                FGoToBed = i;
            break;
        default:
            break;
        }
    }
    bool Empty() const { return FWakeUps.empty() && FGoToBeds.empty(); }
    // After the last item.
    void End()
    {
        if (FReading >= 0 && FWakeUp >= 0)
            FWakeUps.push_back({FWakeUp, FReading});
    }
    // The wake-ups are moved from the last back and the bedtimes from the first on, so that a move
    // that fails leaves the same moves done. Answers whether anything moved.
    bool Move(const TSpirometryListElectronicMeter &list) const
    {
        bool moved = false;
        for (auto pair = FWakeUps.rbegin(); pair != FWakeUps.rend(); ++pair) {
            TSpirometryContainer *item = list.getSpirometry(pair->Reading);
            if (InSameHour(item->DateTime(), list.getSpirometry(pair->Marker)->DateTime())) {
                if (MinuteOf(item->DateTime()) == 30)
                    moved |= MoveTo(*item, item->DateTime() + 2 * OneMinute);
                moved |= MoveTo(*list.getSpirometry(pair->Marker), item->DateTime() - OneMinute);
            }
        }
        for (const TPair &pair : FGoToBeds) {
            TSpirometryContainer *item = list.getSpirometry(pair.Reading);
            if (InSameHour(item->DateTime(), list.getSpirometry(pair.Marker)->DateTime())) {
                if (MinuteOf(item->DateTime()) == 30)
                    moved |= MoveTo(*item, item->DateTime() - 2 * OneMinute);
                moved |= MoveTo(*list.getSpirometry(pair.Marker), item->DateTime() + OneMinute);
            }
        }
        return moved;
    }

private:
    std::vector<TPair> FWakeUps, FGoToBeds;
    int FReading = -1, FWakeUp = -1, FGoToBed = -1;
};

// A list's items seen from the first on: whether each is in order after the one before as the sort
// leaves them (the check of std::is_sorted, pair by pair), and the tidy's pairs found on the way, whole
// only for a list in order.
class TOrderSeen
{
public:
    // Answers whether the items so far are in order; the items after one out of order are not looked at.
    bool See(const TSpirometryContainer *item)
    {
        if (!FInOrder)
            return false;
        if (FBefore && ContainersInOrder(item, FBefore)) {
            FInOrder = false;
            return false;
        }
        FPairs.See(FCount++, item->ItemType());
        FBefore = item;
        return true;
    }
    // After the last item.
    void End()
    {
        if (FInOrder)
            FPairs.End();
    }
    bool InOrder() const { return FInOrder; }
    TTidyPairs &Pairs() { return FPairs; }

private:
    TTidyPairs FPairs;
    const TSpirometryContainer *FBefore = nullptr;
    int FCount = 0;
    bool FInOrder = true;
};

// Whether the list is in order as its sort leaves it, finding the tidy's pairs on the way.
bool InOrderFindingPairs(const TSpirometryListElectronicMeter &list, TTidyPairs &pairs)
{
    // Nothing changes the list during the pass: its count is read once.
    const int count = list.Count();
    TOrderSeen order;
    for (int i = 0; i < count; ++i) {
        if (i + PrefetchAhead < count)
            PrefetchItem(list.getSpirometry(i + PrefetchAhead));
        if (!order.See(list.getSpirometry(i)))
            return false;
    }
    order.End();
    pairs = std::move(order.Pairs());
    return true;
}

// Whether the items stand as AddInOrder takes them.
[[maybe_unused]] bool InOrderWithoutReadings(const std::vector<TSpirometryContainer *> &items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->ItemType() == oeReading)
            return false;
        if (i > 0 && CompareContainers(items[i], items[i - 1]) < 0)
            return false;
    }
    return true;
}

} // namespace

struct TSpirometryListElectronicMeter::TReadOrder
{
    TOrderSeen Seen;
    // The list as the read left it; a read that did not end keeps nothing.
    bool Kept = false;
    uint64_t Changes = 0;
    int Count = 0;
};

TelvoEventTypes EventTypes(std::initializer_list<TelvoEventType> types)
{
    TelvoEventTypes set;
    for (TelvoEventType type : types)
        set.set(static_cast<size_t>(type));
    return set;
}

const TelvoEventTypes &DayMarkerEvents()
{
    static const TelvoEventTypes set =
        EventTypes({oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeMedication});
    return set;
}

const TelvoEventTypes &OrderMarkerEvents()
{
    static const TelvoEventTypes set =
        EventTypes({oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeDiscontinuity});
    return set;
}

int CompareTDFRecords(const TSpirometryItemReadOnly &a, const TSpirometryItemReadOnly &b)
{
    // Items at different instants, nearly all, are ordered without asking for their kinds; every item
    // is of a kind that has a rank.
    if (a.DateTime() < b.DateTime())
        return -1;
    if (a.DateTime() > b.DateTime())
        return 1;
    return KindRank(a.ItemType()) - KindRank(b.ItemType());
}

bool TSpirometryListBaseReadOnly::EqualTo(const TJarnAccessListObject *a,
                                          const TJarnAccessListObject *b) const
{
    return CheckedCast<TSpirometryItemReadOnly>(*a).EqualTo(CheckedCast<TSpirometryItemReadOnly>(*b));
}

std::unique_ptr<TJarnContainerListObject>
TSpirometryListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    return TSpirometryContainer::FactoryCreate(CheckedCast<TSpirometryItemReadOnly>(view));
}

// TSpirometryListReadOnly

TSpirometryContainer *TSpirometryListReadOnly::getContainer(int i) const
{
    TObject *stored = StoredAt(i);
    // A view stands for itself; a container stands for its read-only view.
    if (stored->StoredListView() == stored)
        return nullptr;
    return static_cast<TSpirometryContainer *>(stored);
}

namespace {

template <class TView> const TView *OfKind(const TSpirometryItemReadOnly *item, bool isKind)
{
    if (!isKind)
        throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 is not a %2")
                               .arg(item->ClassName(), ClassNameOf(typeid(TView))));
    return static_cast<const TView *>(item);
}

} // namespace

const TSpirometryReadingReadOnly *TSpirometryListReadOnly::getReadingReadOnly(int i) const
{
    const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
    return OfKind<TSpirometryReadingReadOnly>(item, item->ItemType() == oeReading);
}

const TSpirometryEventReadOnly *TSpirometryListReadOnly::getEventReadOnly(int i) const
{
    const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
    return OfKind<TSpirometryEventReadOnly>(item, item->IsEventMarker());
}

const TSpirometryInterpretedReadingReadOnly *
TSpirometryListReadOnly::getInterpretedReadingReadOnly(int i) const
{
    const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
    return OfKind<TSpirometryInterpretedReadingReadOnly>(item, item->ItemType() == oeInterpretedReading);
}

const TSpirometryStartWorkReadOnly *TSpirometryListReadOnly::getStartWorkReadOnly(int i) const
{
    const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
    return OfKind<TSpirometryStartWorkReadOnly>(item, item->ItemType() == oeStartWork);
}

int TSpirometryListReadOnly::DayCount() const
{
    if (Count() == 0)
        return 0;
    return CheckedInt32(Trunc(EndDateTime()) - Trunc(StartDateTime()) + 1);
}

int TSpirometryListReadOnly::ReadingsOnlyCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (getSpirometryReadOnly(i)->IsReading())
            ++count;
    return count;
}

int TSpirometryListReadOnly::EventsOnlyCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (getSpirometryReadOnly(i)->IsEventMarker())
            ++count;
    return count;
}

TDateTime TSpirometryListReadOnly::StartDateTime() const
{
    return Count() == 0 ? 0 : getSpirometryReadOnly(0)->DateTime();
}

TDateTime TSpirometryListReadOnly::EndDateTime() const
{
    return Count() == 0 ? 0 : getSpirometryReadOnly(Count() - 1)->DateTime();
}

TDateTime TSpirometryListReadOnly::StartDate() const
{
    return std::trunc(StartDateTime());
}

TDateTime TSpirometryListReadOnly::EndDate() const
{
    return std::trunc(EndDateTime());
}

bool TSpirometryListReadOnly::IsKindIn(int i, const TelvoEventTypes &events) const
{
    return events.test(static_cast<size_t>(getSpirometryReadOnly(i)->ItemType()));
}

int TSpirometryListReadOnly::NextEvent(const TelvoEventTypes &events, int startat) const
{
    for (int i = std::max(startat + 1, 0); i < Count(); ++i)
        if (IsKindIn(i, events))
            return i;
    return -1;
}

int TSpirometryListReadOnly::PreviousEvent(const TelvoEventTypes &events, int startat) const
{
    if (startat == -1)
        startat = Count();
    for (int i = std::min(startat, Count()) - 1; i >= 0; --i)
        if (IsKindIn(i, events))
            return i;
    return -1;
}

int TSpirometryListReadOnly::NextEventAfterDT(const TelvoEventTypes &events, int startat, TDateTime dt) const
{
    int i = NextEvent(events, startat);
    while (i >= 0 && !(getSpirometryReadOnly(i)->DateTime() > dt))
        i = NextEvent(events, i);
    return i;
}

int TSpirometryListReadOnly::PreviousEventBeforeDT(const TelvoEventTypes &events, int startat,
                                                   TDateTime dt) const
{
    int i = PreviousEvent(events, startat);
    while (i >= 0 && !(getSpirometryReadOnly(i)->DateTime() < dt))
        i = PreviousEvent(events, i);
    return i;
}

TEventOrderCheck::TEventOrderCheck(TDateTime curDT) : FCurDT(curDT), FAllowed(EventTypes({oeWakeUp})) {}

void TEventOrderCheck::Next(const TSpirometryItemReadOnly &marker)
{
    if (!FAllowed.test(static_cast<size_t>(marker.ItemType()))) {
        FValid = false;
        if (!FFound && marker.DateTime() > FCurDT) {
            FResult = marker.DateTime();
            FFound = true;
        }
    }
    FAllowed = EventsAllowedAfter(marker.ItemType());
    FLast = &marker;
}

void TEventOrderCheck::Finish()
{
    if (!FLast || FLast->ItemType() != oeGoToBed) {
        FValid = false;
        if (FLast && !FFound && FLast->DateTime() > FCurDT)
            FResult = FLast->DateTime();
    }
}

bool TSpirometryListReadOnly::MayRememberEventOrder() const
{
    // A list that refers to items owned elsewhere is not told of their edits.
    if (!FEditNotifiers[0] || !FreeObjects())
        return false;
    for (const TNotifier *notifier : FEditNotifiers)
        if (notifier && notifier->UpdateCount() > 0)
            return false;
    return true;
}

bool TSpirometryListReadOnly::Remembered(std::atomic<TKnownOrder> &known,
                                         const std::function<bool()> &answer) const
{
    const bool remember = MayRememberEventOrder();
    if (remember) {
        const TKnownOrder kept = known.load(std::memory_order_relaxed);
        if (kept != koUnknown)
            return kept == koValid;
    }
    const bool yes = answer();
    if (remember)
        known.store(yes ? koValid : koInvalid, std::memory_order_relaxed);
    return yes;
}

bool TSpirometryListReadOnly::ValidEventOrder() const
{
    return Remembered(FKnownOrder, [this] {
        bool valid = false;
        InValidEventDT(valid, 0);
        return valid;
    });
}

void TSpirometryListReadOnly::TakeEventOrderOf(const TSpirometryListReadOnly &source) const
{
    // Also within a bracket: a record's copy holds one.
    if (source.KnowsEventOrder() && FEditNotifiers[0] && FreeObjects())
        FKnownOrder.store(source.FKnownOrder.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

bool TSpirometryListReadOnly::InOrderAndTidied() const
{
    // Neither editable view holds a bracket open.
    return FSettledBy && MayRememberEventOrder() && FSettledBy->Settled();
}

bool TSpirometryListReadOnly::AnyReadingNotOK() const
{
    return Remembered(FKnownNotOK, [this] {
        for (int i = 0; i < Count(); ++i) {
            const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
            if (item->ItemType() == oeReading && item->AsReading()->Status() == rcsNotOK)
                return true;
        }
        return false;
    });
}

TDateTime TSpirometryListReadOnly::InValidEventDT(bool &validOrder, TDateTime curDT) const
{
    TEventOrderCheck check(curDT);
    for (int i = NextEvent(OrderMarkerEvents(), -1); i >= 0; i = NextEvent(OrderMarkerEvents(), i))
        check.Next(*getSpirometryReadOnly(i));
    check.Finish();
    validOrder = check.Valid();
    return check.InvalidDT();
}

TDateTime TSpirometryListReadOnly::InValidEventDT(TDateTime curDT) const
{
    bool valid = false;
    return InValidEventDT(valid, curDT);
}

QString TSpirometryListReadOnly::EventOrderProblem() const
{
    const TSpirometryItemReadOnly *last = nullptr;
    TelvoEventTypes allowed = EventTypes({oeWakeUp});
    for (int i = NextEvent(OrderMarkerEvents(), -1); i >= 0; i = NextEvent(OrderMarkerEvents(), i)) {
        const TSpirometryItemReadOnly *marker = getSpirometryReadOnly(i);
        if (!allowed.test(static_cast<size_t>(marker->ItemType()))) {
            if (!last)
                return QStringLiteral("The record starts with %1 on %2: it must start with a \"Wake Up\".")
                    .arg(EventWithArticle(marker->ItemType()), EventWhen(marker->DateTime()));
            return QStringLiteral("The \"%1\" on %2 is followed by %3 on %4: after %5 comes %6.")
                .arg(EventDesc(last->ItemType()), EventWhen(last->DateTime()),
                     EventWithArticle(marker->ItemType()), EventWhen(marker->DateTime()),
                     EventWithArticle(last->ItemType()), EventsInWords(allowed));
        }
        allowed = EventsAllowedAfter(marker->ItemType());
        last = marker;
    }
    if (!last)
        return QStringLiteral("The record has no \"Wake Up\" or \"Go To Bed\" events.");
    if (last->ItemType() != oeGoToBed)
        return QStringLiteral("The record ends with %1 on %2: it must end with a \"Go To Bed\".")
            .arg(EventWithArticle(last->ItemType()), EventWhen(last->DateTime()));
    return QString();
}

void TSpirometryListReadOnly::ProcessValuesInTimeRange(
    TDateTime StartDT, TDateTime EndDT,
    const std::function<void(const TSpirometryItemReadOnly *)> &proc) const
{
    const TDateTime a = TimeOf(StartDT);
    const TDateTime b = TimeOf(EndDT);
    for (int i = 0; i < Count(); ++i) {
        const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
        if (item->ItemType() != oeInterpretedReading)
            continue;
        const TDateTime t = TimeOf(item->DateTime());
        if ((t > a && t <= EndDT) || (EndDT > 1 && t < b))
            proc(item);
    }
}

int TSpirometryListReadOnly::IndexBeforeDateTime(TDateTime dt) const
{
    int i = 0;
    while (i < Count() && getSpirometryReadOnly(i)->DateTime() <= dt)
        ++i;
    return i - 1;
}

int TSpirometryListReadOnly::IndexAfterDateTime(TDateTime dt) const
{
    int i = Count() - 1;
    while (i >= 0 && getSpirometryReadOnly(i)->DateTime() >= dt)
        --i;
    return i + 1 < Count() ? i + 1 : -1;
}

int TSpirometryListReadOnly::IndexAtDateTime(TDateTime dt) const
{
    for (int i = 0; i < Count(); ++i)
        if (std::abs(MillisecondsBetween(dt, getSpirometryReadOnly(i)->DateTime())) < 1000)
            return i;
    return -1;
}

bool TSpirometryListReadOnly::anyBlowData() const
{
    for (int i = 0; i < Count(); ++i) {
        const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
        if (item->ItemType() == oeReading && item->AsReading()->Blows()->Count() > 0)
            return true;
    }
    return false;
}

TDFReadingTypes TSpirometryListReadOnly::ReadingTypesAvailable() const
{
    TDFReadingTypes types;
    for (int i = 0; i < Count(); ++i) {
        const TSpirometryItemReadOnly *item = getSpirometryReadOnly(i);
        if (item->ItemType() != oeReading)
            continue;
        for (int type = ortPEF; type <= ortPIF; ++type)
            if (item->AsReading()->getValue(static_cast<TDFReadingType>(type)) != 0)
                types.set(static_cast<size_t>(type));
    }
    return types;
}

// TSpirometryListElectronicMeter

TSpirometryReading *TSpirometryListElectronicMeter::getReading(int i) const
{
    return getSpirometry(i)->AsReading()->Editable();
}

TSpirometryInterpretedReading *TSpirometryListElectronicMeter::getInterpretedReading(int i) const
{
    return getSpirometry(i)->AsInterpretedReading()->Editable();
}

TSpirometryStartWork *TSpirometryListElectronicMeter::getStartWork(int i) const
{
    return getSpirometry(i)->AsStartWork()->Editable();
}

void TSpirometryListElectronicMeter::AddEvent(TelvoEventType ItemType, TDateTime dt)
{
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(ItemType);
    item->StoreDateTime(dt);
    AddItem(item);
}

void TSpirometryListElectronicMeter::AddStartWorkEvent(int32_t ExposureIndex, TDateTime dt)
{
    auto item = std::make_unique<TSpirometryStartWorkContainer>();
    item->StoreDateTime(dt);
    item->Editable()->setExposureIndex(ExposureIndex);
    AddItem(item);
}

void TSpirometryListElectronicMeter::AddCustom(int32_t CustomIndex, float Value, TDateTime dt)
{
    auto item = std::make_unique<TSpirometryCustomContainer>();
    item->StoreDateTime(dt);
    item->Editable()->setCustomIndex(CustomIndex);
    item->Editable()->setValue(Value);
    AddItem(item);
}

void TSpirometryListElectronicMeter::TReadOrderDelete::operator()(TReadOrder *order) const
{
    delete order;
}

void TSpirometryListElectronicMeter::StartReadOrder()
{
    FReadOrder.reset(Count() == 0 ? new TReadOrder : nullptr);
}

void TSpirometryListElectronicMeter::AddReadItems(
    std::vector<std::unique_ptr<TJarnContainerListObject>> &items)
{
    const int first = Count();
    AddItems(items);
    if (!FReadOrder)
        return;
    // Seen as they were added, while they are still in the cache.
    for (int i = first; i < Count(); ++i)
        FReadOrder->Seen.See(getSpirometry(i));
}

void TSpirometryListElectronicMeter::KeepReadOrder()
{
    if (!FReadOrder)
        return;
    FReadOrder->Seen.End();
    FReadOrder->Kept = true;
    FReadOrder->Changes = ChangeCount();
    FReadOrder->Count = Count();
}

TSpirometryListElectronicMeter::TReadOrderPtr TSpirometryListElectronicMeter::TakeReadOrder()
{
    TReadOrderPtr order = std::move(FReadOrder);
    if (order && (!order->Kept || order->Changes != ChangeCount() || order->Count != Count()))
        order.reset();
    return order;
}

void TSpirometryListElectronicMeter::DoSort()
{
    Queries().ForgetEventOrder();
    SortWith(CompareContainers);
}

void TSpirometryListElectronicMeter::AddInOrder(const std::vector<TSpirometryContainer *> &items)
{
    if (Count() > 0) {
        AddItemsOfItemClass(items);
        return;
    }
    assert(InOrderWithoutReadings(items));
    const TUpdateBracket updates(*this);
    AddItemsOfItemClass(items);
    Settle();
}

void TSpirometryListElectronicMeter::Changed(TListNotificationType type)
{
    // While its announcements are held and no owner hears of its edits (a read, any bracketed edit),
    // nothing but this call changes the list: a list already in order is then checked once. Sorting
    // leaves it as it is, so does a tidy that moves nothing, and the base's sort would only check it
    // again and announce nothing.
    const bool held = FNotifier.UpdateCount() > 0 && !FParentAccessListObject;
    const bool settled = StillSettled();
    // Every change ends here, or in a bracket that ends here, before anyone is told of it. Edits that
    // moved no item since the last close (a reading's values) leave the markers in their order: the
    // event order holds as it was, and the check need not walk tens of thousands of items again.
    if (held && settled)
        Queries().ForgetReadingsNotOK();
    else
        Queries().ForgetEventOrder();
    // Known again only once this call ends well.
    FSettled.Known = false;
    // The pass that checks the order also finds the tidy's pairs: each item is reached once, where
    // the items of a long timeline are spread over megabytes.
    TTidyPairs pairs;
    bool inOrder = false;
    if (const TReadOrderPtr read = TakeReadOrder(); read && held) {
        // A read has just seen the order of every item, as they came.
        inOrder = read->Seen.InOrder();
        pairs = std::move(read->Seen.Pairs());
    } else if (held && settled) {
        // In order and tidied, as the last close left it: the pass would find pairs that move nothing.
        StaySettled();
        FNotifier.NotifyClients(type);
        return;
    } else {
        inOrder = held && InOrderFindingPairs(*this, pairs);
    }
    // In order with nothing to tidy (every list of interpreted readings): nothing moves.
    if (inOrder && pairs.Empty()) {
        Settle();
        FNotifier.NotifyClients(type);
        return;
    }
    if (!inOrder)
        DoSort();
    bool moved = false;
    {
        const TFreezeBracket frozen(&FNotifier);
        const TFreezeBracket partnerFrozen(PartnerNotifier());
        // For a list in order, the pairs found are those of the tidy's first round.
        if (inOrder && pairs.Move(*this)) {
            DoSort();
            TidyWakeBedMarkers();
            moved = true;
        } else if (!inOrder) {
            moved = TidyWakeBedMarkers();
        }
    }
    // Sorted, and tidied until nothing moves: a pass now would find it in order with nothing to move.
    Settle();
    if (moved) {
        TJarnList::Changed(type);
        return;
    }
    // The list is in order: the base's sort would only check it again. What it tells the owner and
    // the listeners is kept.
    if (!inOrder && Sorted()) {
        const TEditBracket parent(FParentAccessListObject);
        FNotifier.NotifyClients(lntBatch);
    }
    FNotifier.NotifyClients(type);
}

void TSpirometryListElectronicMeter::ItemEditStarting(const TJarnAccessListObject &item, int depth)
{
    NoteEditStarting(item, depth);
    if (FPartner)
        FPartner->NoteEditStarting(item, depth);
}

void TSpirometryListElectronicMeter::ItemEditEnded(const TJarnAccessListObject &item)
{
    NoteEditEnded(item);
    if (FPartner)
        FPartner->NoteEditEnded(item);
}

void TSpirometryListElectronicMeter::NoteEditStarting(const TJarnAccessListObject &item, int depth)
{
    if (depth == 1) {
        FSettled.Editing = &item;
        FSettled.EditingFrom = static_cast<const TSpirometryItemReadOnly &>(item).DateTime();
    } else if (&item != FSettled.Editing) {
        FSettled.Moved = true;
    }
}

void TSpirometryListElectronicMeter::NoteEditEnded(const TJarnAccessListObject &item)
{
    // A date-time that is not a number equals nothing: such an edit counts as a move.
    if (&item != FSettled.Editing ||
        !(static_cast<const TSpirometryItemReadOnly &>(item).DateTime() == FSettled.EditingFrom))
        FSettled.Moved = true;
    FSettled.Editing = nullptr;
    ++FSettled.Edits;
}

bool TSpirometryListElectronicMeter::StillSettled() const
{
    // An edit counts one change as it ends and one as the list hears of it; any other change (an
    // addition, a deletion, a sort, an edit refused or inside another) leaves the count elsewhere.
    return FSettled.Known && !FSettled.Moved && ChangeCount() == FSettled.Changes + 2 * FSettled.Edits;
}

void TSpirometryListElectronicMeter::Settle()
{
    Queries().ForgetEventOrder();
    StaySettled();
}

void TSpirometryListElectronicMeter::StaySettled()
{
    FSettled = TSettledOrder{};
    FSettled.Known = true;
    FSettled.Changes = ChangeCount();
    // The other view sees the same items, and hears of the same edits from here on.
    if (FPartner)
        FPartner->FSettled = FSettled;
}

void TSpirometryListElectronicMeter::Delete(int index)
{
    // A deletion tells its listeners without re-sorting: it does not pass through Changed.
    Queries().ForgetEventOrder();
    TJarnList::Delete(index);
}

void TSpirometryListElectronicMeter::BeginUpdates()
{
    // Nothing is remembered while the bracket is open, and its close decides what still holds.
    Queries().ForgetReadingsNotOK();
    TJarnList::BeginUpdates();
    if (TNotifier *partner = PartnerNotifier())
        partner->FreezeUpdates();
}

void TSpirometryListElectronicMeter::EndUpdates()
{
    // An unbalanced call raises as it always does, before the partner is touched.
    if (Notifier()->UpdateCount() <= 0) {
        TJarnList::EndUpdates();
        return;
    }
    // The partner's items stay quiet until this view has sorted and tidied, also when that fails.
    const TFreezeBracket thaw(PartnerNotifier(), AdoptBracket);
    TJarnList::EndUpdates();
}

bool TSpirometryListElectronicMeter::TidyWakeBedMarkers()
{
    // A marker moved past one reading can land in the hour of the reading before it: the rule is
    // applied until nothing moves, so that opening a saved record never moves a marker again. Each
    // round moves wake-ups only earlier and bedtimes only later, so the rounds come to an end.
    bool moved = false;
    while (TidyWakeBedMarkersOnce()) {
        moved = true;
        DoSort();
    }
    return moved;
}

bool TSpirometryListElectronicMeter::TidyWakeBedMarkersOnce()
{
    TTidyPairs pairs;
    for (int i = 0; i < Count(); ++i)
        pairs.See(i, getSpirometry(i)->ItemType());
    pairs.End();
    return pairs.Move(*this);
}

// TSpirometryList

void TSpirometryList::Copy(const TJarnListReadOnly &other)
{
    // Copies of the items of a timeline in order and tidied, taken in its order, are in order and
    // tidied: the close of this list's bracket then needs no pass over them.
    const auto *timeline = dynamic_cast<const TSpirometryListReadOnly *>(&other);
    const bool settled = timeline && timeline->InOrderAndTidied();
    {
        const TUpdateBracket updates(*this);
        CopyFrom(other);
        if (settled && Count() == other.Count())
            Settle();
    }
    // The close left the copies in the timeline's order.
    if (settled && Count() == other.Count())
        Queries().TakeEventOrderOf(*timeline);
}

void TSpirometryList::CopyItemsOf(const TJarnListReadOnly &source,
                                  std::vector<std::unique_ptr<TJarnContainerListObject>> &copies) const
{
    // The items of a timeline, or of a selection of one, were checked to be of the family as they entered
    // it: a record's copy makes tens of thousands, each without a cast.
    const auto *timeline = dynamic_cast<const TSpirometryListReadOnly *>(&source);
    if (!timeline) {
        TSpirometryListElectronicMeter::CopyItemsOf(source, copies);
        return;
    }
    const int count = timeline->Count();
    const int pieces = std::min<int>(count / ItemsPerCopyPiece, static_cast<int>(SideThreads().Count()) + 1);
    if (pieces <= 1) {
        for (int i = 0; i < count; ++i)
            copies.push_back(TSpirometryContainer::FactoryCreate(*timeline->getSpirometryReadOnly(i)));
        return;
    }
    // A long timeline is copied in pieces of consecutive items side by side, each placed where it
    // belongs. The items copied are only read meanwhile.
    const size_t first = copies.size();
    copies.resize(first + static_cast<size_t>(count));
    const bool arena = ObjectArenaOpen();
    std::vector<std::function<void()>> work;
    for (int piece = 0; piece < pieces; ++piece)
        work.emplace_back([&, begin = count * piece / pieces, end = count * (piece + 1) / pieces] {
            // Objects made by a piece come from an arena when the caller's would.
            TObjectArenaOwner owner;
            std::optional<TObjectArenaScope> scope;
            if (arena)
                scope.emplace(owner);
            for (int i = begin; i < end; ++i)
                copies[first + static_cast<size_t>(i)] =
                    TSpirometryContainer::FactoryCreate(*timeline->getSpirometryReadOnly(i));
        });
    try {
        SideThreads().Run(work);
    } catch (...) {
        // The copies before the first item not copied stay, as they would one by one.
        copies.erase(std::find(copies.begin() + static_cast<std::ptrdiff_t>(first), copies.end(), nullptr),
                     copies.end());
        throw;
    }
}

void TSpirometryList::Add(std::unique_ptr<TSpirometryContainer> &container)
{
    if (IsDateBefore1900(container->DateTime()))
        throw Exception(QStringLiteral("Dates before 1900 are not allowed."));
    if (IsDateAfter9999(container->DateTime()))
        throw Exception(QStringLiteral("Dates after 9999 are not allowed."));
    AddItem(container);
}

void TSpirometryList::AddReading(TDateTime dt, const std::vector<float> &values, uint8_t NBlows,
                                 const std::vector<TDFReadingType> &readingTypes,
                                 const std::vector<T3S> &meterQualities)
{
    auto item = std::make_unique<TSpirometryReadingContainer>();
    item->setDateTime(dt);
    TSpirometryReading *reading = item->Editable();
    reading->setNBlows(NBlows);
    if (values.size() > readingTypes.size() || meterQualities.size() > readingTypes.size())
        throw ERangeError(QStringLiteral("Range check error"));
    for (size_t k = 0; k < values.size(); ++k)
        reading->setValue(readingTypes[k], values[k]);
    for (size_t k = 0; k < meterQualities.size(); ++k)
        reading->setMeterQuality(readingTypes[k], meterQualities[k]);
    Add(item);
}

void TSpirometryList::IncrementDateTime(int months, int years, TDateTime days, TDateTime FromDT)
{
    const int shift = CheckedAdd(months, CheckedMul(12, years));
    const TUpdateBracket updates(*this);
    for (int i = 0; i < Count(); ++i) {
        TSpirometryContainer *item = getSpirometry(i);
        if (item->DateTime() >= FromDT)
            item->setDateTime(IncMonth(item->DateTime() + days, shift));
    }
}

void TSpirometryList::IncrementDateTime(TDateTime incdt, TDateTime FromDT)
{
    const TUpdateBracket updates(*this);
    for (int i = 0; i < Count(); ++i) {
        TSpirometryContainer *item = getSpirometry(i);
        if (item->DateTime() >= FromDT)
            item->setDateTime(item->DateTime() + incdt);
    }
}

void TSpirometryList::InsertHour(TDateTime FromDT)
{
    IncrementDateTime(0, 0, OneHour, FromDT);
}

void TSpirometryList::InsertDay(TDateTime FromDT)
{
    IncrementDateTime(0, 0, 1, FromDT);
}

void TSpirometryList::InsertYear(TDateTime FromDT)
{
    IncrementDateTime(0, 1, 0, FromDT);
}

// Every kind of the span goes, custom values included: left in place they would be moved back to
// before FromDT with the rest.
void TSpirometryList::DeleteHour(TDateTime FromDT)
{
    const TUpdateBracket updates(*this);
    DeleteRecordsByTime(AllKinds, FromDT, FromDT + OneHour);
    IncrementDateTime(0, 0, -OneHour, FromDT);
}

void TSpirometryList::DeleteDay(TDateTime FromDT)
{
    const TUpdateBracket updates(*this);
    DeleteRecordsByTime(AllKinds, FromDT, FromDT + 1);
    IncrementDateTime(0, 0, -1, FromDT);
}

void TSpirometryList::DeleteYear(TDateTime FromDT)
{
    const TUpdateBracket updates(*this);
    DeleteRecordsByTime(AllKinds, FromDT, IncMonth(FromDT, 12));
    IncrementDateTime(0, -1, 0, FromDT);
}

void TSpirometryList::MoveStartDate(TDateTime newdate)
{
    if (Count() == 0)
        return;
    const TDateTime first = getSpirometry(0)->DateTime();
    IncrementDateTime(std::trunc(newdate) - std::trunc(first), first - 1);
}

void TSpirometryList::DeleteInSpan(TDateTime FromDT, TDateTime ToDT,
                                   const std::function<bool(const TSpirometryItemReadOnly *)> &test)
{
    const TUpdateBracket updates(*this);
    int first = Count();
    while (first > 0 && !(getSpirometry(first - 1)->DateTime() < FromDT))
        --first;
    // The doomed items go to the end, the others keeping their order, so that each deletion takes
    // the last item and a span of any length is deleted in one pass.
    const auto doomed = std::stable_partition(FList->begin() + first, FList->end(), [&](TObject *stored) {
        const TSpirometryItemReadOnly &item = StoredView<TSpirometryItemReadOnly>(stored);
        return !(item.DateTime() < ToDT && test(&item));
    });
    for (int i = Count() - 1; i >= static_cast<int>(doomed - FList->begin()); --i)
        Delete(i);
}

void TSpirometryList::DeleteRecordsByTime(bool events, bool readings, TDateTime FromDT, TDateTime ToDT)
{
    DeleteInSpan(FromDT, ToDT, [&](const TSpirometryItemReadOnly *item) {
        return (events && item->IsEventMarker()) || (readings && item->IsReading());
    });
}

void TSpirometryList::DeleteRecordsByTime(int months, int years, TDateTime days, TDateTime FromDT,
                                          bool events, bool readings)
{
    const TDateTime ToDT = IncMonth(FromDT + days, CheckedAdd(months, CheckedMul(12, years)));
    DeleteRecordsByTime(events, readings, FromDT, ToDT);
}

void TSpirometryList::DeleteRecordsByTime(const TelvoEventTypes &events, TDateTime FromDT, TDateTime ToDT)
{
    DeleteInSpan(FromDT, ToDT, [&](const TSpirometryItemReadOnly *item) {
        return events.test(static_cast<size_t>(item->ItemType()));
    });
}

void TSpirometryList::DistributeRecords()
{
    constexpr int64_t HourMs = 3600000;
    const TUpdateBracket updates(*this);
    TDateTime lastMarker = 0, lastOther = 0, last = 0;
    for (int i = 0; i < Count(); ++i) {
        TSpirometryContainer *item = getSpirometry(i);
        TDateTime &lastOfKind = item->Locked()->IsEventMarker() ? lastMarker : lastOther;
        if (std::isnan(item->DateTime()) || MillisecondsBetween(lastOfKind, item->DateTime()) <= HourMs)
            item->setDateTime(lastOfKind + OneHour + OneSecond);
        if (MillisecondsBetween(last, item->DateTime()) <= 0)
            item->setDateTime(last + OneMinute);
        lastOfKind = last = item->DateTime();
    }
}

// TSpirometryListContainer

TSpirometryListContainer::TSpirometryListContainer()
{
    UseInsideRoles(FRoles.List, FRoles.ReadOnlyBase, FRoles.EditableBase, FRoles.ReadOnly, FRoles.Editable);
    NameClasses({ClassRefOf<TSpirometryListReadOnly>(), ClassRefOf<TSpirometryList>()},
                {ClassRefOf<TSpirometryListBaseReadOnly>(), ClassRefOf<TSpirometryListBase>(),
                 ClassRefOf<TSpirometryContainer>()});
    ShareClassesWith(FRoles.Meter);
    // Empty, with no owner and no listener yet: sorted as it stands (timelines are made by the thousand).
    FReadOnlyBase->FSorted = true;
    FRoles.Meter.setPartner(Editable());
    Editable()->setPartner(&FRoles.Meter);
    FRoles.ReadOnly.RememberEventOrderWhileQuiet(FRoles.Editable.Notifier(), FRoles.Meter.Notifier());
    FRoles.ReadOnly.KnowSettledOrderFrom(&FRoles.Editable);
}

TSpirometryListContainer::~TSpirometryListContainer()
{
    Editable()->setPartner(nullptr);
}

// TSpirometryItemReadOnlyObjectList

void TSpirometryItemReadOnlyObjectList::DoSort()
{
    SortWith(CompareItems);
}
