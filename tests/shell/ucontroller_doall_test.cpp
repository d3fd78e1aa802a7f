/*
 * Runs batch jobs over five open records and compares the logged steps with the expected order. A
 * job asks its starter first, then runs the start step, the handler for one record after another
 * and the two finish steps. A no or an error from the starter ends it before anything else runs,
 * but once started it reaches both finish steps even after a cancel or a failing handler. The wait
 * bar plugs itself in as the main form, which is how the job finds it.
 */
#include "shell/ucontroller_doall.h"

#include "foundation/mainformservices.h"
#include "foundation/sysutils.h"
#include "foundation/waitbar.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "shelltesting.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

// The main window's wait bar, whose user cancels once the bar has stepped CancelAfter times.
class TWaitBarWindow : public IWaitBar, public IMainForm
{
public:
    // The bar is a local of the tests that use it, so it has to be unplugged on destruction; a
    // later test would otherwise reach a destroyed object.
    TWaitBarWindow() { MainFormPoint.Plug(this); }
    ~TWaitBarWindow() override { MainFormPoint.Plug(nullptr); }
    void StartWait(int, int max, TJarnThread *thread, bool, bool showCancel) override
    {
        Started = true;
        Max = max;
        CancelShown = showCancel;
        ThreadGiven = thread != nullptr;
    }
    void StepIt() override { ++Steps; }
    void EndWait() override { Ended = true; }
    // A negative CancelAfter means no cancel. With 2 the answer turns true after the second step
    // and stays so, because Steps is never reset.
    bool Cancelled() const override { return CancelAfter >= 0 && Steps >= CancelAfter; }
    void SetHint(const QString &) override {}
    IWaitBar *getSingleWaitBar() override { return this; }
    void SetEnabled(bool) override {}

    int CancelAfter = -1;
    bool Started = false;
    int Max = 0;
    bool CancelShown = false;
    bool ThreadGiven = false;
    int Steps = 0;
    bool Ended = false;
};

class BatchJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"Ann", "Bob", "Cy", "Di", "Ed"}) {
            TRecordSpec spec;
            spec.First = QString::fromLatin1(name);
            auto record = MakeRecord(spec);
            // The raw pointer is taken before ownership moves to the controller. The record itself
            // stays where it is, so the pointer is usable as long as the controller keeps the
            // record.
            Records.push_back(record.get());
            Controller.AddToDst(std::move(record));
        }
        Controller.NotifyClientsOpenRecordsChanged();
    }
    // Every step writes its name; the handler the first name of its record's patient.
    TStartFn Step(const QString &name)
    {
        return [this, name] { Log << name; };
    }
    TProcessManyPatients Handler(int stopAfter = -1)
    {
        return [this, stopAfter](TSpirometryRecordContainer &record, const TVclProcOfObject &proc) {
            proc([&] { Log << record.Locked()->Demographic()->FirstName(); });
            // The limit is compared with the whole log, not with the number of records handled.
            // With 2, the entries start and Ann already reach it, so the handler answers false at
            // the first record.
            return stopAfter < 0 || Log.size() < stopAfter;
        };
    }
    TProcessManyPatientsStarter Starter(bool answer)
    {
        return [this, answer] {
            Log << QStringLiteral("starter");
            return answer;
        };
    }

    TPatients Patients;
    TFileController Controller{Patients};
    std::vector<TSpirometryRecordContainer *> Records;
    TRecordingSink Messages;
    QStringList Log;
};

} // namespace

TEST_F(BatchJobTest, CancelAfterTheSecondOfFiveLeavesTheRestAndStillFinishes)
{
    TWaitBarWindow bar;
    bar.CancelAfter = 2;
    // A cancel isn't a refusal: the call still returns true, as the job did start.
    EXPECT_TRUE(Controller.DoMany(Messages, Step("vcl finish"), Step("finish"), Step("start"), Starter(true),
                                  Handler()));
    EXPECT_EQ(Log, (QStringList{"starter", "start", "Ann", "Bob", "vcl finish", "finish"}));
    EXPECT_EQ(bar.Max, 5);
    EXPECT_TRUE(bar.CancelShown);
    EXPECT_FALSE(bar.ThreadGiven) << "no Cancel Now";
    EXPECT_TRUE(bar.Ended);
    EXPECT_EQ(Controller.UpdateCount(), 0);
}

TEST_F(BatchJobTest, AStarterThatSaysNoOrFailsRunsNothingAtAll)
{
    struct Case
    {
        const char *What;
        bool Raises;
        uint8_t Mode;
    };
    for (const Case &c :
         {Case{"many, no", false, 1}, Case{"many, fails", true, 1}, Case{"any, no", false, 3},
          Case{"any, fails", true, 3}, Case{"one, no", false, 5}, Case{"one, fails", true, 5}}) {
        SCOPED_TRACE(c.What);
        Log.clear();
        TRecordingSink messages;
        TDoAll job(Controller, messages);
        // Both the list and the single record are filled in, so a missing step can't come from a
        // mode that found nothing to work on.
        job.PatientList = Records;
        job.OnePatient = Records[0];
        job.UseOnePatient = true;
        const auto starter = [this, raises = c.Raises] {
            Log << QStringLiteral("starter");
            if (raises)
                throw Exception(QStringLiteral("the dialog went wrong"));
            return false;
        };
        job.Startermany = starter;
        job.StarterOne = [starter](TSpirometryRecordContainer &) { return starter(); };
        job.Start = Step("start");
        job.VCLFinish = Step("vcl finish");
        job.Finish = Step("finish");
        job.Multiple = job.Single = Handler();
        job.ToDo = c.Mode;
        job.Execute();
        EXPECT_EQ(Log, QStringList{"starter"});
        // An error in the starter is caught and becomes a message, while a plain no is silent. An
        // error in a handler goes on to the caller instead, as the next test shows.
        EXPECT_EQ(messages.Messages,
                  c.Raises ? QStringList{"Unexpected Error: the dialog went wrong"} : QStringList{});
    }
}

TEST_F(BatchJobTest, AHandlerThatSaysNoStopsTheRunAndOneThatFailsStillClosesIt)
{
    TWaitBarWindow bar;
    Controller.DoManyNoStart(Messages, Step("vcl finish"), Step("finish"), Step("start"), Handler(2));
    EXPECT_EQ(Log, (QStringList{"start", "Ann", "vcl finish", "finish"}));
    EXPECT_EQ(bar.Steps, 0) << "no step for the record that stopped the run";

    Log.clear();
    const TProcessManyPatients failing = [](TSpirometryRecordContainer &, const TVclProcOfObject &) -> bool {
        throw Exception(QStringLiteral("broken"));
    };
    EXPECT_THROW(
        Controller.DoAllNoStart(Messages, Step("vcl finish"), Step("finish"), Step("start"), failing),
        Exception);
    EXPECT_EQ(Log, (QStringList{"start", "vcl finish", "finish"}));
    EXPECT_EQ(Controller.UpdateCount(), 0);
    EXPECT_TRUE(bar.Ended);
}

TEST_F(BatchJobTest, TheEntryPointsCheckForRecordsAndDoOneRunsWithoutAWaitBar)
{
    TWaitBarWindow bar;
    Controller.DoOne(
        *Records[2], Messages, Step("vcl finish"), Step("finish"),
        [this](TSpirometryRecordContainer &record) {
            Log << "starter " + record.Locked()->Demographic()->FirstName();
            return true;
        },
        Step("start"), Handler());
    EXPECT_EQ(Log, (QStringList{"starter Cy", "start", "Cy", "vcl finish", "finish"}));
    EXPECT_FALSE(bar.Started);

    // A single record in use goes to the single handler.
    Log.clear();
    // Indices 1 to 4 are Bob to Ed, which leaves Ann as the one record in use.
    Controller.MoveEntries(Controller.DstList(), {1, 2, 3, 4}, Controller.SrcList());
    Controller.DoAnyNoStart(Messages, Step("vcl finish"), Step("finish"), Step("start"), Handler(),
                            [this](TSpirometryRecordContainer &, const TVclProcOfObject &) {
                                Log << QStringLiteral("single");
                                return true;
                            });
    EXPECT_EQ(Log, (QStringList{"start", "single", "vcl finish", "finish"}));

    Log.clear();
    Controller.MoveAll(Controller.DstList(), Controller.SrcList());
    // With no record in use neither call asks its starter, and each adds one message. Their
    // results differ, false from DoMany and true from DoAny, so true from DoAny doesn't mean that
    // a job ran.
    EXPECT_FALSE(Controller.DoMany(Messages, Step("vcl finish"), Step("finish"), Step("start"), Starter(true),
                                   Handler()));
    EXPECT_TRUE(Controller.DoAny(
        Messages, Step("vcl finish"), Step("finish"), Step("start"), Starter(true),
        [](TSpirometryRecordContainer &) { return true; }, Handler(), Handler()));
    EXPECT_TRUE(Log.isEmpty());
    ASSERT_EQ(Messages.Messages.size(), 2);
    EXPECT_TRUE(Messages.Messages[0].startsWith("You have not selected any files"));

    // Every open record, those in use first.
    Controller.MoveEntries(Controller.SrcList(), {4}, Controller.DstList());
    // Empty step functions are accepted, so the log holds just the five names. Ed comes first
    // because he was moved back into use.
    Controller.DoAllNoStart(Messages, {}, {}, {}, Handler());
    EXPECT_EQ(Log.size(), 5);
    EXPECT_EQ(Log.first(), "Ed");
}
