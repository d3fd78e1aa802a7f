#pragma once
// The calculations of the record windows. A window asks for the calculation of its record with its
// interpretation settings; windows that ask the same of the same record, before the record changes
// again, share one calculation, so that a change to a record costs one calculation per set of
// settings however many windows show it. Settings that interpret the record alike (the data sheet's
// and the report's solar settings differ only in excluding readings marked not OK, which most records
// have none of) share one calculation's figures, each window seeing its own settings.
//
// Ownership: the windows own their calculations (shared); the cache only watches them, and forgets
// every calculation of a record as soon as the record changes or closes, because an interpreted
// reading refers to the record's own reading and is valid only until the record's next change.
//
// Windows that must not hold the typing up calculate in the background instead: on a copy of the
// record taken at the change, which the calculation owns, so that its readings stay valid whatever
// the record does meanwhile.

#include "analysis/ucalcobjects.h"
#include "record/uobjects_interpretation.h"
#include "record/uobjects_record.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A message as the calculation sent it.
struct TSentMessage
{
    QString Caption, Text, Url;
};

// One calculation of a record: nullptr when the calculation raised, with the reason in Error.
//
// A calculation of a background copy is freed, with the copy once no calculation holds it, on a thread
// of its own (SetAside): freeing the figures of a long record costs as much as a good part of making them,
// and would otherwise hold up the GUI thread, where calculations are let go, when newer figures arrive.
struct TSharedCalculation
{
    TSharedCalculation() = default;
    ~TSharedCalculation();
    TSharedCalculation(const TSharedCalculation &) = delete;
    TSharedCalculation &operator=(const TSharedCalculation &) = delete;

    std::unique_ptr<TCalculateTelvo2bScore> Data;
    // What the calculation reported to its sink, one line each.
    QStringList Messages;
    // The same messages whole, for a caller that passes them on to a sink of its own.
    std::vector<TSentMessage> Sent;
    QString Error;
    // The settings asked for.
    TInterpretationContainer Settings;
    // The copy of the record a background calculation ran on, which its readings point into; nullptr
    // for a calculation of the record itself.
    std::shared_ptr<const TSpirometryRecordContainer> Record;
    // How much of the calculation was asked for; it serves any caller that asks for as much or less.
    TCalculationExtent Extent = TCalculationExtent::Everything;
    // Data is seen through another calculation's figures, which it keeps alive: it is freed where it is
    // let go, so that the other calculation never ends on the thread that frees figures.
    bool SharesFigures = false;
};

class TSharedCalculations : private ISerialSpirometryRecordClient
{
public:
    // The calculation of the record with the settings, of at least the extent: one shared with an
    // earlier caller that asked the same since the record last changed, else a new one. Never raises.
    std::shared_ptr<const TSharedCalculation>
    Calculate(const TSpirometryRecordContainer &record, const TInterpretationReadOnly &settings,
              TCalculationExtent extent = TCalculationExtent::Everything);
    // A calculation made elsewhere of a record (a background calculation of its copy), for later
    // callers to share.
    void Adopt(const TSpirometryRecordContainer &record,
               const std::shared_ptr<const TSharedCalculation> &calculation);
    // The calculation of the settings made of one whose settings interpret its record alike (see
    // InterpretAlike): its figures, with the settings' own interpreter; its failure when it failed.
    static std::shared_ptr<const TSharedCalculation>
    Alike(const std::shared_ptr<const TSharedCalculation> &alike, const TInterpretationReadOnly &settings);
    // How many calculations ran, for the benchmarks.
    int CalculationCount() const { return FCalculationCount; }
    // Forgets the calculations of a record that is about to be freed on another thread, which then tells
    // the cache nothing.
    void Forget(const TSpirometryRecordContainer &record) { FRecords.erase(&record); }
    // The calculation of the record with the settings, without sharing; any thread may call it for a
    // record no other thread changes.
    std::shared_ptr<TSharedCalculation> Run(const TSpirometryRecordContainer &record,
                                            const TInterpretationReadOnly &settings,
                                            TCalculationExtent extent = TCalculationExtent::Everything);

private:
    struct TRecordCalculations
    {
        TRecordSubscription Subscription;
        std::vector<std::weak_ptr<const TSharedCalculation>> Calculations;
        // The settings of the whole calculations asked for since the record's last change, and before
        // it: windows ask again after each change, in the order they were bound, so a caller that asks
        // for part of what another reads whole takes the whole calculation, to be shared with that one.
        std::vector<std::unique_ptr<TInterpretationContainer>> Whole, WholeBefore;
    };
    static bool AskedWhole(const std::vector<std::unique_ptr<TInterpretationContainer>> &asked,
                           const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings);
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override;
    TRecordCalculations &Watch(const TSpirometryRecordContainer &record);
    // The calculation of the settings made of one whose settings interpret the record alike: its figures,
    // with the settings' own interpreter.
    static std::shared_ptr<const TSharedCalculation>
    Share(const std::shared_ptr<const TSharedCalculation> &alike, const TSpirometryRecordContainer &record,
          const TInterpretationReadOnly &settings);

    std::map<const TSpirometryRecordContainer *, TRecordCalculations> FRecords;
    std::atomic<int> FCalculationCount = 0;
};

// The cache of the process. It holds only watching references, so its end with the process frees
// nothing of the program's.
TSharedCalculations &SharedCalculations();

// Frees, on a thread of its own and in the order handed over, the figures of replaced background
// calculations and the copies of records they were made of. Only the GUI thread hands things over; what
// it hands over no other thread touches any more, except to read a copy whose figures are still queued.
class TSetAside
{
public:
    TSetAside();
    ~TSetAside();

    void Free(std::unique_ptr<TCalculateTelvo2bScore> figures);
    void Free(std::unique_ptr<TSpirometryRecordContainer> copy);

private:
    struct TItem
    {
        std::unique_ptr<TCalculateTelvo2bScore> Figures;
        std::unique_ptr<TSpirometryRecordContainer> Copy;
    };
    void Add(TItem item);
    void Work();

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TItem> FItems;
    bool FStopping = false;
    std::thread FWorker;
};

TSetAside &SetAside();

// The figures of one version of a record, calculated in the background: a calculation for each of the
// settings asked, in their order, all of the same copy of the record (each calculation's Record).
using TBackgroundResult = std::vector<std::shared_ptr<const TSharedCalculation>>;

// The background calculations of the process. A window asks for the calculations of its record as it is
// now; they run on worker threads on a copy of the record, and the window hears of them on the GUI
// thread once all are done. The newest request wins: a change of the record drops every request of the
// version before it (the runs not started never start, the results of those under way are thrown
// away), and a window's new request replaces its last one. Windows that ask the same settings of the
// same version share one run and one copy.
//
// Ownership: the requests, the copies and the runs are the service's until a result is handed over; a
// window holds its result, which holds its copy. Only the GUI thread calls in; the workers touch nothing
// but their run's copy, settings and result.
class TBackgroundCalculations : private ISerialSpirometryRecordClient
{
public:
    using TDone = std::function<void(const TBackgroundResult &)>;

    TBackgroundCalculations();
    ~TBackgroundCalculations();

    // Calculates the record with each of the settings in the background, then calls done on the GUI
    // thread, unless the record changed or closed first, the owner asked again, cancelled or was freed.
    void Request(QObject &owner, const TSpirometryRecordContainer &record,
                 const std::vector<const TInterpretationReadOnly *> &settings, TDone done);
    // The same of a copy that no one changes, which the results keep alive.
    void Request(QObject &owner, std::shared_ptr<const TSpirometryRecordContainer> copy,
                 const std::vector<const TInterpretationReadOnly *> &settings, TDone done);
    void Cancel(const QObject &owner);
    bool Pending(const QObject &owner) const { return FRequests.contains(&owner); }
    // No request waits for its figures.
    bool Idle() const { return FRequests.empty(); }
    // Ends the owner's request now: runs what has not started on this thread and waits for what is
    // under way, then calls done. Nothing when the owner has no request.
    void Finish(const QObject &owner);

private:
    struct TRun;
    struct TVersion
    {
        std::shared_ptr<const TSpirometryRecordContainer> Copy;
        std::vector<std::shared_ptr<TRun>> Runs;
        TRecordSubscription Subscription;
    };
    struct TRequest
    {
        QPointer<QObject> Owner;
        std::vector<std::shared_ptr<TRun>> Runs;
        TDone Done;
        // Beside each run, the settings asked when they only interpret the copy alike to the run's;
        // nullptr when the run's are those asked.
        std::vector<std::unique_ptr<TInterpretationContainer>> Alike;
    };

    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override;
    void Submit(QObject &owner, const std::shared_ptr<const TSpirometryRecordContainer> &copy,
                std::vector<std::shared_ptr<TRun>> &shared,
                const std::vector<const TInterpretationReadOnly *> &settings, TDone done);
    // Drops the version's requests and the runs no one else waits for.
    void DropVersion(const TSpirometryRecordContainer *record);
    void Unqueue(const std::vector<std::shared_ptr<TRun>> &runs);
    void Work();
    // Hands every request whose runs are all done to its owner.
    void Deliver();
    bool Done(const TRequest &request) const;

    QObject FContext;
    std::map<const TSpirometryRecordContainer *, TVersion> FVersions;
    std::map<const QObject *, TRequest> FRequests;
    // Shared with the workers.
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FFinished;
    std::deque<std::shared_ptr<TRun>> FQueue;
    bool FStopping = false;
    std::vector<std::thread> FWorkers;
};

TBackgroundCalculations &BackgroundCalculations();
