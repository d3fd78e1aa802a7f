/*
 * Runs an operation made of callbacks over one or many open records, and turns the controller's
 * entry points into such runs. Each entry point fills a fresh TDoAll, gives it a mode number and
 * calls Execute, which asks the starter where the mode has one and then takes the list loop or the
 * single-record path. Both paths end in RunFinish, which holds an exception back until both
 * finishing steps have had their turn. A list job works on record pointers copied beforehand, so
 * its loop checks each against the controller again before handling it.
 */
#include "shell/ucontroller_doall.h"

#include "foundation/mainformservices.h"
#include "foundation/sysutils.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/waitbar.h"
#include "shell/ucontroller.h"

namespace {

// An exception from the step passes straight back into the handler that called it.
void RunNow(const TSimpleProc &step)
{
    step();
}

} // namespace

TDoAll::TDoAll(TFileController &controller, IProcessUserMessage &messages)
    : FController(controller), FMessages(messages)
{
}

void TDoAll::Execute()
{
    Cancel = false;
    switch (ToDo) {
    case 0:
        RunList();
        break;
    case 1:
        if (AskStarter(Startermany))
            RunList();
        break;
    case 2:
        RunSingleOrList();
        break;
    case 3: {
        // The same size test as in RunSingleOrList, so the starter asked and the handler run
        // belong together: one record in use takes StarterOne and Single, three take Startermany
        // and Multiple.
        const bool one = PatientList.size() == 1;
        if (AskStarter(one ? std::function<bool()>([this] { return StarterOne(*PatientList.front()); })
                           : std::function<bool()>(Startermany)))
            RunSingleOrList();
        break;
    }
    case 4:
        if (OnePatient)
            RunOne(*OnePatient, Multiple);
        break;
    case 5: {
        // With an empty list and no record given this is null; then no starter is asked and no
        // step runs, the finishing steps included.
        TSpirometryRecordContainer *record =
            UseOnePatient ? OnePatient : (PatientList.empty() ? nullptr : PatientList.front());
        if (record && AskStarter([this, record] { return StarterOne(*record); }))
            RunOne(*record, Multiple);
        break;
    }
    default:
        break;
    }
}

bool TDoAll::AskStarter(const std::function<bool()> &starter)
{
    // A missing starter counts as a refusal, so modes 1, 3 and 5 do nothing unless theirs is set.
    if (!starter)
        return false;
    try {
        ResultStarter = starter();
    } catch (const std::exception &e) {
        FMessages.processUserMessage(QString(), QStringLiteral("Unexpected Error: ") + ExceptionMessage(e),
                                     QString());
        FMessages.addStatus(QStringLiteral("error"));
        ResultStarter = false;
    }
    return ResultStarter;
}

void TDoAll::RunList()
{
    // Runs before the bracket opens and outside the try, so an exception here leaves at once with
    // nothing to close.
    if (Start)
        Start();
    // A failure is kept here rather than thrown on, because the bracket, the wait bar and the
    // finishing steps still have to be dealt with.
    std::exception_ptr failure;
    FController.BeginUpdates();
    bar = GetSingleWaitBar();
    try {
        if (bar)
            bar->StartWait(0, int(PatientList.size()), nullptr, true, true);
        for (TSpirometryRecordContainer *record : PatientList) {
            Cancel = bar && bar->Cancelled();
            if (Cancel)
                break;
            // A handler may close other records. If treating the first of three closes the second,
            // the loop passes over the second and goes on with the third; without the test the
            // handler would get a pointer to a freed record.
            if (!StillOpen(record))
                continue;
            if (!Multiple(*record, RunNow))
                break;
            if (bar)
                bar->StepIt();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Closing the outermost bracket notifies the clients, which can raise too. The separate guard
    // keeps that from skipping EndWait and the finishing steps, and an earlier failure from the
    // loop takes precedence.
    try {
        FController.EndUpdates();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (bar)
        bar->EndWait();
    bar = nullptr;
    RunFinish(failure);
}

void TDoAll::RunOne(TSpirometryRecordContainer &record, const TProcessOnePatient &handler)
{
    if (Start)
        Start();
    std::exception_ptr failure;
    try {
        // The handler's answer is not used: with a single record there is nothing left to stop.
        handler(record, RunNow);
    } catch (...) {
        failure = std::current_exception();
    }
    RunFinish(failure);
}

void TDoAll::RunSingleOrList()
{
    if (PatientList.size() == 1)
        RunOne(*PatientList.front(), Single);
    else
        RunList();
}

void TDoAll::RunFinish(std::exception_ptr failure)
{
    // Each step has its own guard. If the handler raised A and VCLFinish raises B, Finish still
    // runs, A reaches the caller and B is dropped.
    for (const TFinishFn *step : {&VCLFinish, &Finish}) {
        try {
            if (*step)
                (*step)();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool TDoAll::StillOpen(const TSpirometryRecordContainer *record) const
{
    return FController.IndexOfRecord(record) >= 0;
}

// The controller's entry points

namespace {

// A job over the list with the steps every entry point gives.
struct TJobSteps
{
    const TFinishFn &VCLFinish;
    const TFinishFn &Finish;
    const TStartFn &Start;
    const TProcessManyPatients &Handler;
};

void Fill(TDoAll &job, const TJobSteps &steps, uint8_t mode)
{
    // The steps only refer to the entry point's arguments, so the job takes copies here. The
    // handler goes into Multiple even for a single record, which is why modes 4 and 5 call
    // Multiple.
    job.VCLFinish = steps.VCLFinish;
    job.Finish = steps.Finish;
    job.Start = steps.Start;
    job.Multiple = steps.Handler;
    job.ToDo = mode;
}

// A copy, because the list's entries may move or go while handlers run; the records stay owned by
// the list.
std::vector<TSpirometryRecordContainer *> RecordsOf(const TOpenRecordList &list)
{
    std::vector<TSpirometryRecordContainer *> records;
    for (int i = 0; i < list.Count(); ++i)
        records.push_back(list.Record(i));
    return records;
}

} // namespace

// Needs no check of the lists, as the caller names the record, which may be in use or set aside.
void TFileController::DoOne(TSpirometryRecordContainer &record, IProcessUserMessage &messages,
                            const TFinishFn &vclFinish, const TFinishFn &finish,
                            const TProcessOnePatientStarter &starterOne, const TStartFn &start,
                            const TProcessOnePatient &handler)
{
    TDoAll job(*this, messages);
    Fill(job, {vclFinish, finish, start, handler}, 5);
    job.OnePatient = &record;
    job.UseOnePatient = true;
    job.StarterOne = starterOne;
    job.Execute();
}

void TFileController::DoOneNoStart(TSpirometryRecordContainer &record, IProcessUserMessage &messages,
                                   const TFinishFn &vclFinish, const TFinishFn &finish, const TStartFn &start,
                                   const TProcessOnePatient &handler)
{
    TDoAll job(*this, messages);
    Fill(job, {vclFinish, finish, start, handler}, 4);
    job.OnePatient = &record;
    job.UseOnePatient = true;
    job.Execute();
}

bool TFileController::DoMany(IProcessUserMessage &messages, const TFinishFn &vclFinish,
                             const TFinishFn &finish, const TStartFn &start,
                             const TProcessManyPatientsStarter &starterMany,
                             const TProcessManyPatients &handler)
{
    if (!CheckNoDest(messages))
        return false;
    TDoAll job(*this, messages);
    Fill(job, {vclFinish, finish, start, handler}, 1);
    job.PatientList = RecordsOf(FDstList);
    job.Startermany = starterMany;
    job.Execute();
    // True says only that there were records in use; a job whose starter declined ends here as
    // well.
    return true;
}

void TFileController::DoManyNoStart(IProcessUserMessage &messages, const TFinishFn &vclFinish,
                                    const TFinishFn &finish, const TStartFn &start,
                                    const TProcessManyPatients &handler)
{
    if (!CheckNoDest(messages))
        return;
    TDoAll job(*this, messages);
    Fill(job, {vclFinish, finish, start, handler}, 0);
    job.PatientList = RecordsOf(FDstList);
    job.Execute();
}

void TFileController::DoAllNoStart(IProcessUserMessage &messages, const TFinishFn &vclFinish,
                                   const TFinishFn &finish, const TStartFn &start,
                                   const TProcessManyPatients &handler)
{
    if (!CheckNoTotal(messages))
        return;
    TDoAll job(*this, messages);
    Fill(job, {vclFinish, finish, start, handler}, 0);
    // The two lists are joined, not merged: with A and C in use and B set aside, the order is A,
    // C, B.
    job.PatientList = RecordsOf(FDstList);
    const std::vector<TSpirometryRecordContainer *> setAside = RecordsOf(FSrcList);
    job.PatientList.insert(job.PatientList.end(), setAside.begin(), setAside.end());
    job.Execute();
}

void TFileController::DoAnyNoStart(IProcessUserMessage &messages, const TFinishFn &vclFinish,
                                   const TFinishFn &finish, const TStartFn &start,
                                   const TProcessManyPatients &handler, const TProcessOnePatient &single)
{
    if (!CheckNoDest(messages))
        return;
    TDoAll job(*this, messages);
    Fill(job, {vclFinish, finish, start, handler}, 2);
    job.PatientList = RecordsOf(FDstList);
    job.Single = single;
    job.Execute();
}

bool TFileController::DoAny(IProcessUserMessage &messages, const TFinishFn &vclFinish,
                            const TFinishFn &finish, const TStartFn &start,
                            const TProcessManyPatientsStarter &starterMany,
                            const TProcessOnePatientStarter &starterOne, const TProcessManyPatients &handler,
                            const TProcessOnePatient &single)
{
    if (!CheckNoDest(messages))
        return true;
    TDoAll job(*this, messages);
    Fill(job, {vclFinish, finish, start, handler}, 3);
    job.PatientList = RecordsOf(FDstList);
    job.Startermany = starterMany;
    job.StarterOne = starterOne;
    job.Single = single;
    job.Execute();
    return true;
}
