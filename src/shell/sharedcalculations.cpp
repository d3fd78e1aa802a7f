#include "shell/sharedcalculations.h"

#include "foundation/objectarena.h"
#include "shell/uusermessageaddtostringlist.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Keeps each message whole as well as in lines.
class TKeepingSink : public TProcessMessageInStrings
{
public:
    TKeepingSink(TSharedCalculation &calculation)
        : TProcessMessageInStrings(calculation.Messages, QString()), FSent(calculation.Sent)
    {
    }
    void processUserMessage(const QString &caption, const QString &text, const QString &url) override
    {
        FSent.push_back({caption, text, url});
        TProcessMessageInStrings::processUserMessage(caption, text, url);
    }

private:
    std::vector<TSentMessage> &FSent;
};

// Frees a background copy of a record through SetAside, once the cache has let go of it. The last holder
// of a copy is always on the GUI thread: the workers hand their runs, and the copies in them, back to it.
struct TFreeCopyAside
{
    void operator()(TSpirometryRecordContainer *copy) const
    {
        std::unique_ptr<TSpirometryRecordContainer> owned(copy);
        SharedCalculations().Forget(*copy);
        SetAside().Free(std::move(owned));
    }
};

// Whether a calculation of the extent holds what a caller of the other extent reads.
bool Serves(TCalculationExtent extent, TCalculationExtent asked)
{
    return extent == TCalculationExtent::Everything || extent == asked;
}

} // namespace

TSharedCalculation::~TSharedCalculation()
{
    // The figures point into their record: only those of a copy freed through SetAside go there, ahead of
    // the copy. A record freed elsewhere could go before the figures that point into it.
    if (Data && !SharesFigures && std::get_deleter<TFreeCopyAside>(Record))
        SetAside().Free(std::move(Data));
}

TSharedCalculations::TRecordCalculations &TSharedCalculations::Watch(const TSpirometryRecordContainer &record)
{
    auto found = FRecords.find(&record);
    if (found == FRecords.end()) {
        found = FRecords.emplace(&record, TRecordCalculations{}).first;
        found->second.Subscription = record.Locked()->RegisterClient(this);
    }
    std::erase_if(found->second.Calculations, [](const auto &calculation) { return calculation.expired(); });
    return found->second;
}

std::shared_ptr<const TSharedCalculation>
TSharedCalculations::Calculate(const TSpirometryRecordContainer &record,
                               const TInterpretationReadOnly &settings, TCalculationExtent extent)
{
    // Inside an open bracket the record has changed without saying so yet: nothing is shared then.
    if (record.Locked()->Updating())
        return Run(record, settings, extent);
    TRecordCalculations &known = Watch(record);
    if (extent == TCalculationExtent::Everything) {
        if (!AskedWhole(known.Whole, *record.Locked(), settings)) {
            known.Whole.push_back(std::make_unique<TInterpretationContainer>());
            known.Whole.back()->Editable()->Copy(settings);
        }
    } else if (AskedWhole(known.WholeBefore, *record.Locked(), settings)) {
        extent = TCalculationExtent::Everything;
    }
    std::vector<std::weak_ptr<const TSharedCalculation>> &calculations = known.Calculations;
    std::shared_ptr<const TSharedCalculation> alike;
    for (const auto &watched : calculations) {
        std::shared_ptr<const TSharedCalculation> calculation = watched.lock();
        if (!calculation || !Serves(calculation->Extent, extent))
            continue;
        if (calculation->Settings.Locked()->EqualTo(settings))
            return calculation;
        if (!alike && calculation->Data &&
            InterpretAlike(*record.Locked(), *calculation->Settings.Locked(), settings))
            alike = calculation;
    }
    std::shared_ptr<const TSharedCalculation> calculation =
        alike ? Share(alike, record, settings) : Run(record, settings, extent);
    calculations.push_back(calculation);
    return calculation;
}

void TSharedCalculations::Adopt(const TSpirometryRecordContainer &record,
                                const std::shared_ptr<const TSharedCalculation> &calculation)
{
    Watch(record).Calculations.push_back(calculation);
}

std::shared_ptr<TSharedCalculation> TSharedCalculations::Run(const TSpirometryRecordContainer &record,
                                                             const TInterpretationReadOnly &settings,
                                                             TCalculationExtent extent)
{
    auto calculation = std::make_shared<TSharedCalculation>();
    calculation->Settings.Editable()->Copy(settings);
    calculation->Extent = extent;
    ++FCalculationCount;
    TKeepingSink sink(*calculation);
    try {
        calculation->Data = CalculateRecord(*record.Locked(), settings, sink, extent);
    } catch (const Exception &e) {
        calculation->Error = e.Message();
    } catch (const std::exception &e) {
        calculation->Error = QString::fromLocal8Bit(e.what());
    }
    if (!calculation->Error.isEmpty())
        calculation->Data.reset();
    return calculation;
}

std::shared_ptr<const TSharedCalculation>
TSharedCalculations::Share(const std::shared_ptr<const TSharedCalculation> &alike,
                           const TSpirometryRecordContainer &record, const TInterpretationReadOnly &settings)
{
    auto calculation = std::make_shared<TSharedCalculation>();
    calculation->Settings.Editable()->Copy(settings);
    // The same pseudo-days send the same messages.
    calculation->Messages = alike->Messages;
    calculation->Sent = alike->Sent;
    calculation->Extent = alike->Extent;
    calculation->Data = CalculateRecordAlike({alike, alike->Data.get()}, *record.Locked(), settings);
    calculation->SharesFigures = true;
    calculation->Record = alike->Record;
    return calculation;
}

std::shared_ptr<const TSharedCalculation>
TSharedCalculations::Alike(const std::shared_ptr<const TSharedCalculation> &alike,
                           const TInterpretationReadOnly &settings)
{
    if (alike->Data)
        return Share(alike, *alike->Record, settings);
    auto failed = std::make_shared<TSharedCalculation>();
    failed->Settings.Editable()->Copy(settings);
    failed->Messages = alike->Messages;
    failed->Sent = alike->Sent;
    failed->Error = alike->Error;
    failed->Extent = alike->Extent;
    failed->Record = alike->Record;
    return failed;
}

bool TSharedCalculations::AskedWhole(const std::vector<std::unique_ptr<TInterpretationContainer>> &asked,
                                     const TSpirometryRecordReadOnly &record,
                                     const TInterpretationReadOnly &settings)
{
    return std::any_of(asked.begin(), asked.end(), [&](const auto &whole) {
        return whole->Locked()->EqualTo(settings) || InterpretAlike(record, *whole->Locked(), settings);
    });
}

void TSharedCalculations::RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change)
{
    const auto found = FRecords.find(record);
    if (found == FRecords.end())
        return;
    if (change == cClosing) {
        FRecords.erase(found);
        return;
    }
    TRecordCalculations &known = found->second;
    // Once windows have asked since the last change, what they asked is what the next round will ask;
    // several changes before the windows ask again leave it as it was.
    if (!known.Calculations.empty()) {
        known.WholeBefore = std::move(known.Whole);
        known.Whole.clear();
    }
    known.Calculations.clear();
}

TSharedCalculations &SharedCalculations()
{
    static TSharedCalculations calculations;
    return calculations;
}

TSetAside::TSetAside() : FWorker([this] { Work(); }) {}

TSetAside::~TSetAside()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FWorker.join();
}

void TSetAside::Free(std::unique_ptr<TCalculateTelvo2bScore> figures)
{
    Add({std::move(figures), nullptr});
}

void TSetAside::Free(std::unique_ptr<TSpirometryRecordContainer> copy)
{
    Add({nullptr, std::move(copy)});
}

void TSetAside::Add(TItem item)
{
    {
        const std::lock_guard lock(FMutex);
        FItems.push_back(std::move(item));
    }
    FWake.notify_one();
}

void TSetAside::Work()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStopping || !FItems.empty(); });
        // What is left when the process ends is freed too.
        if (FItems.empty())
            return;
        TItem item = std::move(FItems.front());
        FItems.pop_front();
        lock.unlock();
        item.Figures.reset();
        item.Copy.reset();
        lock.lock();
    }
}

TSetAside &SetAside()
{
    static TSetAside aside;
    return aside;
}

// One calculation of a copy with one set of settings, done by a worker or, for a print, by the GUI
// thread. State and Result are guarded by the service's mutex.
struct TBackgroundCalculations::TRun
{
    enum TState
    {
        Queued,
        Running,
        Finished
    };
    std::shared_ptr<const TSpirometryRecordContainer> Copy;
    TInterpretationContainer Settings;
    TState State = Queued;
    std::shared_ptr<TSharedCalculation> Result;

    void Calculate()
    {
        std::shared_ptr<TSharedCalculation> result = SharedCalculations().Run(*Copy, *Settings.Locked());
        result->Record = Copy;
        Result = std::move(result);
    }
};

namespace {

// Makes what a record keeps lazily, so that other threads may read it at once.
void PrepareForThreads(const TSpirometryRecordContainer &record)
{
    const TSpirometryRecordReadOnly &copied = *record.Locked();
    // The settings the user interface mode forces are stored as they are first read.
    copied.Demographic()->Interpretation();
    int cursor = 0;
    copied.Comments()->Excluded(cursor, 0);
    cursor = 0;
    copied.AllComments()->Excluded(cursor, 0);
}

std::shared_ptr<const TSpirometryRecordContainer> CopyOf(const TSpirometryRecordContainer &record)
{
    // The copy never changes: its items come from an arena of their own, quicker to make and to free one
    // by one, whose memory goes with the last of them.
    TObjectArenaOwner items;
    const TObjectArenaScope arena(items);
    std::shared_ptr<TSpirometryRecordContainer> copy(new TSpirometryRecordContainer, TFreeCopyAside());
    copy->Editable()->Copy(*record.Locked(), false);
    PrepareForThreads(*copy);
    return copy;
}

} // namespace

TBackgroundCalculations::TBackgroundCalculations()
{
    // The cache and SetAside outlive the service, which frees the last copies as it ends.
    SetAside();
    SharedCalculations();
    // The report and the chart each ask two settings at once; the GUI thread keeps a core of its own.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned workers = std::clamp(cores > 1 ? cores - 1 : 1U, 1U, 2U);
    for (unsigned i = 0; i < workers; ++i)
        FWorkers.emplace_back([this] { Work(); });
}

TBackgroundCalculations::~TBackgroundCalculations()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
        FQueue.clear();
    }
    FWake.notify_all();
    for (std::thread &worker : FWorkers)
        worker.join();
    QCoreApplication::removePostedEvents(&FContext);
}

void TBackgroundCalculations::Request(QObject &owner, const TSpirometryRecordContainer &record,
                                      const std::vector<const TInterpretationReadOnly *> &settings,
                                      TDone done)
{
    auto found = FVersions.find(&record);
    if (found == FVersions.end()) {
        TVersion version;
        // Registering tells of a change at once, which would drop a version already there.
        version.Subscription = record.Locked()->RegisterClient(this);
        version.Copy = CopyOf(record);
        found = FVersions.emplace(&record, std::move(version)).first;
    }
    Submit(owner, found->second.Copy, found->second.Runs, settings, std::move(done));
}

void TBackgroundCalculations::Request(QObject &owner, std::shared_ptr<const TSpirometryRecordContainer> copy,
                                      const std::vector<const TInterpretationReadOnly *> &settings,
                                      TDone done)
{
    PrepareForThreads(*copy);
    std::vector<std::shared_ptr<TRun>> unshared;
    Submit(owner, copy, unshared, settings, std::move(done));
}

void TBackgroundCalculations::Submit(QObject &owner,
                                     const std::shared_ptr<const TSpirometryRecordContainer> &copy,
                                     std::vector<std::shared_ptr<TRun>> &shared,
                                     const std::vector<const TInterpretationReadOnly *> &settings, TDone done)
{
    Cancel(owner);
    TRequest request{&owner, {}, std::move(done), {}};
    std::vector<std::shared_ptr<TRun>> queued;
    for (const TInterpretationReadOnly *asked : settings) {
        const auto same =
            std::find_if(shared.begin(), shared.end(), [asked](const std::shared_ptr<TRun> &run) {
                return run->Settings.Locked()->EqualTo(*asked);
            });
        // Settings that interpret the copy alike share a run too, as they share a calculation on the GUI
        // thread: the request is handed figures of its own settings made of the run's.
        const auto alike =
            same != shared.end()
                ? same
                : std::find_if(shared.begin(), shared.end(), [&](const std::shared_ptr<TRun> &run) {
                      return InterpretAlike(*copy->Locked(), *run->Settings.Locked(), *asked);
                  });
        if (alike != shared.end()) {
            request.Runs.push_back(*alike);
            request.Alike.push_back(alike == same ? nullptr : std::make_unique<TInterpretationContainer>());
            if (request.Alike.back())
                request.Alike.back()->Editable()->Copy(*asked);
            continue;
        }
        auto run = std::make_shared<TRun>();
        run->Copy = copy;
        run->Settings.Editable()->Copy(*asked);
        shared.push_back(run);
        queued.push_back(run);
        request.Runs.push_back(std::move(run));
        request.Alike.push_back(nullptr);
    }
    FRequests[&owner] = std::move(request);
    if (queued.empty()) {
        // Every run was asked before; those finished already are handed over in this turn's end.
        QMetaObject::invokeMethod(
            &FContext, [this] { Deliver(); }, Qt::QueuedConnection);
        return;
    }
    {
        const std::lock_guard lock(FMutex);
        FQueue.insert(FQueue.end(), queued.begin(), queued.end());
    }
    FWake.notify_all();
}

void TBackgroundCalculations::Cancel(const QObject &owner)
{
    const auto found = FRequests.find(&owner);
    if (found == FRequests.end())
        return;
    const std::vector<std::shared_ptr<TRun>> runs = std::move(found->second.Runs);
    FRequests.erase(found);
    Unqueue(runs);
}

void TBackgroundCalculations::Unqueue(const std::vector<std::shared_ptr<TRun>> &runs)
{
    // A run that no request waits for any more need not start.
    std::vector<std::shared_ptr<TRun>> dropped;
    for (const std::shared_ptr<TRun> &run : runs) {
        const bool wanted = std::any_of(FRequests.begin(), FRequests.end(), [&run](const auto &entry) {
            return std::find(entry.second.Runs.begin(), entry.second.Runs.end(), run) !=
                   entry.second.Runs.end();
        });
        if (!wanted)
            dropped.push_back(run);
    }
    {
        const std::lock_guard lock(FMutex);
        std::erase_if(FQueue, [&dropped](const std::shared_ptr<TRun> &run) {
            return std::find(dropped.begin(), dropped.end(), run) != dropped.end();
        });
        // Those under way or done may still serve a later request of their version; those that will never
        // run may not.
        std::erase_if(dropped, [](const std::shared_ptr<TRun> &run) { return run->State != TRun::Queued; });
    }
    for (auto &[record, version] : FVersions)
        std::erase_if(version.Runs, [&dropped](const std::shared_ptr<TRun> &run) {
            return std::find(dropped.begin(), dropped.end(), run) != dropped.end();
        });
}

void TBackgroundCalculations::RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType)
{
    DropVersion(record);
}

void TBackgroundCalculations::DropVersion(const TSpirometryRecordContainer *record)
{
    const auto found = FVersions.find(record);
    if (found == FVersions.end())
        return;
    const std::vector<std::shared_ptr<TRun>> runs = std::move(found->second.Runs);
    // The subscription ends with the version, while the record tells its clients: that is allowed.
    FVersions.erase(found);
    std::erase_if(FRequests, [&runs](const auto &entry) {
        return !entry.second.Runs.empty() &&
               std::find(runs.begin(), runs.end(), entry.second.Runs.front()) != runs.end();
    });
    Unqueue(runs);
}

void TBackgroundCalculations::Work()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
        if (FStopping)
            return;
        std::shared_ptr<TRun> run = std::move(FQueue.front());
        FQueue.pop_front();
        run->State = TRun::Running;
        lock.unlock();
        run->Calculate();
        lock.lock();
        run->State = TRun::Finished;
        FFinished.notify_all();
        // The GUI thread frees the run: its copy tells the cache of its end there.
        QMetaObject::invokeMethod(
            &FContext, [this, finished = std::move(run)] { Deliver(); }, Qt::QueuedConnection);
    }
}

bool TBackgroundCalculations::Done(const TRequest &request) const
{
    const std::lock_guard lock(FMutex);
    return std::all_of(request.Runs.begin(), request.Runs.end(),
                       [](const std::shared_ptr<TRun> &run) { return run->State == TRun::Finished; });
}

void TBackgroundCalculations::Deliver()
{
    for (auto entry = FRequests.begin(); entry != FRequests.end();) {
        if (!entry->second.Owner) {
            entry = FRequests.erase(entry);
            continue;
        }
        if (!Done(entry->second)) {
            ++entry;
            continue;
        }
        TRequest request = std::move(entry->second);
        FRequests.erase(entry);
        TBackgroundResult result;
        for (std::size_t i = 0; i < request.Runs.size(); ++i) {
            const std::shared_ptr<TRun> &run = request.Runs[i];
            SharedCalculations().Adopt(*run->Copy, run->Result);
            if (!request.Alike[i]) {
                result.push_back(run->Result);
                continue;
            }
            result.push_back(TSharedCalculations::Alike(run->Result, *request.Alike[i]->Locked()));
            SharedCalculations().Adopt(*run->Copy, result.back());
        }
        // The owner may ask again, or free other requests, while it is told: the walk starts over.
        request.Done(result);
        entry = FRequests.begin();
    }
}

void TBackgroundCalculations::Finish(const QObject &owner)
{
    const auto found = FRequests.find(&owner);
    if (found == FRequests.end())
        return;
    const std::vector<std::shared_ptr<TRun>> runs = found->second.Runs;
    for (const std::shared_ptr<TRun> &run : runs) {
        std::unique_lock lock(FMutex);
        if (run->State == TRun::Queued) {
            std::erase(FQueue, run);
            run->State = TRun::Running;
            lock.unlock();
            run->Calculate();
            lock.lock();
            run->State = TRun::Finished;
        }
        FFinished.wait(lock, [&run] { return run->State == TRun::Finished; });
    }
    Deliver();
}

TBackgroundCalculations &BackgroundCalculations()
{
    static TBackgroundCalculations calculations;
    return calculations;
}
