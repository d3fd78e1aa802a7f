#pragma once
// The batch job over open records: an operation over several records is a set of callbacks, and the job
// runs them in a fixed order: an optional starter that asks the user for options (nothing runs when it
// answers false), a start step, one handler call per record behind the main window's wait bar, and two
// finishing steps. The open-records controller fills a job and runs it (DoOne, DoMany and their
// variants).
//
// The job is a plain object on the main thread: Proc runs its step at once. Cancelling is the wait
// bar's flag, read before each record; the record being treated is finished first.

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class IProcessUserMessage;
class IWaitBar;
class TFileController;
class TSpirometryRecordContainer;

using TSimpleProc = std::function<void()>;
// Runs the step on the main thread; a handler calls through it whatever touches windows or a record's
// notifications.
using TVclProcOfObject = std::function<void(const TSimpleProc &)>;
using TStartFn = std::function<void()>;
using TFinishFn = std::function<void()>;
// A starter answers false to cancel the whole job before anything is done.
using TProcessOnePatientStarter = std::function<bool(TSpirometryRecordContainer &)>;
using TProcessManyPatientsStarter = std::function<bool()>;
// A handler answers false to stop the job after that record.
using TProcessOnePatient =
    std::function<bool(TSpirometryRecordContainer &Patient, const TVclProcOfObject &Proc)>;
using TProcessManyPatients = TProcessOnePatient;

class TDoAll
{
public:
    // A starter that fails is reported to messages.
    TDoAll(TFileController &controller, IProcessUserMessage &messages);

    // Runs the mode in ToDo:
    // 0 the list; 1 the many-record starter, then the list; 2 Single for a list of exactly one record,
    // else the list; 3 the one-record starter for a list of one record, else the many-record starter,
    // then as 2; 4 Multiple with OnePatient alone, without wait bar or update bracket; 5 the one-record
    // starter with OnePatient (the list's first record unless UseOnePatient), then as 4.
    // A failing handler ends the run after the closing steps, and its exception reaches the caller.
    void Execute();

    bool Cancel = false;
    bool ResultStarter = false;
    IWaitBar *bar = nullptr;
    TProcessOnePatient Single;
    TProcessManyPatients Multiple;
    TSpirometryRecordContainer *OnePatient = nullptr;
    bool UseOnePatient = false;
    std::vector<TSpirometryRecordContainer *> PatientList;
    TProcessOnePatientStarter StarterOne;
    TProcessManyPatientsStarter Startermany;
    TStartFn Start;
    TFinishFn VCLFinish;
    TFinishFn Finish;
    uint8_t ToDo = 0;

private:
    void RunList();
    void RunOne(TSpirometryRecordContainer &record, const TProcessOnePatient &handler);
    void RunSingleOrList();
    // The starter's answer; a starter that raises is reported and answers false, so that nothing runs
    // with options the user never confirmed.
    bool AskStarter(const std::function<bool()> &starter);
    // VCLFinish, then Finish, each also when the step before raised; then the first failure goes on.
    void RunFinish(std::exception_ptr failure);
    // A record closed while the job ran is passed over.
    bool StillOpen(const TSpirometryRecordContainer *record) const;

    TFileController &FController;
    IProcessUserMessage &FMessages;
};
