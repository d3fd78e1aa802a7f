// The background calculations of the record windows: figures of a copy of the record as it was asked,
// shared between owners that ask the same of one version, and never handed over once the record has
// changed, the owner has asked again or has gone.

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpreter.h"
#include "foundation/brackets.h"
#include "foundation/uusermessagesuppress.h"
#include "record/uobjects_record.h"
#include "shell/sharedcalculations.h"
#include "support/calculationdump.h"
#include "support/eventdeadline.h"
#include "support/recordbuilder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Lets the event loop run until the condition holds; false when the deadline passed first.
bool Until(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(EventDeadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool UntilIdle()
{
    return Until([] { return BackgroundCalculations().Idle(); });
}

// What an owner was handed, and how often.
struct THanded
{
    int Times = 0;
    TBackgroundResult Result;

    TBackgroundCalculations::TDone Done()
    {
        return [this](const TBackgroundResult &result) {
            ++Times;
            Result = result;
        };
    }
};

class BackgroundCalculationsTest : public ::testing::Test
{
protected:
    BackgroundCalculationsTest() : Record(TRecordBuilder().Weeks(6).Build()) {}
    ~BackgroundCalculationsTest() override { UntilIdle(); }

    const TInterpretationReadOnly &Settings() const
    {
        return *Record->Locked()->Demographic()->Interpretation();
    }
    int FirstReading() const
    {
        int reading = 0;
        while (!Record->Locked()->Timeline()->getSpirometryReadOnly(reading)->IsReading())
            ++reading;
        return reading;
    }
    float Value(const TSpirometryRecordContainer &of) const
    {
        return of.Locked()->Timeline()->getReadingReadOnly(FirstReading())->getValue(ortPEF);
    }
    void Change(float value)
    {
        const TUpdateBracket updates(*Record->Editable());
        Record->Editable()->Timeline()->getReading(FirstReading())->setValue(ortPEF, value);
    }
    static bool WaitFor(const THanded &handed)
    {
        return Until([&handed] { return handed.Times > 0; });
    }

    std::unique_ptr<TSpirometryRecordContainer> Record;
};

} // namespace

TEST_F(BackgroundCalculationsTest, OwnersAskingTheSameOfOneVersionShareTheFiguresOfOneCopy)
{
    QObject first, second;
    THanded firstHanded, secondHanded;
    TInterpretationContainer other;
    other.Editable()->Copy(Settings());
    other.Editable()->setExcludeRanges(!Settings().ExcludeRanges());
    BackgroundCalculations().Request(first, *Record, {&Settings(), other.Locked()}, firstHanded.Done());
    BackgroundCalculations().Request(second, *Record, {&Settings()}, secondHanded.Done());
    EXPECT_TRUE(BackgroundCalculations().Pending(first));
    ASSERT_TRUE(WaitFor(firstHanded));
    ASSERT_TRUE(WaitFor(secondHanded));
    EXPECT_EQ(firstHanded.Times, 1);
    ASSERT_EQ(firstHanded.Result.size(), 2U);
    ASSERT_EQ(secondHanded.Result.size(), 1U);
    EXPECT_EQ(secondHanded.Result[0], firstHanded.Result[0]) << "one run for both";
    const std::shared_ptr<const TSpirometryRecordContainer> copy = firstHanded.Result[0]->Record;
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), Record.get());
    EXPECT_EQ(firstHanded.Result[1]->Record, copy) << "one copy per version";
    EXPECT_TRUE(firstHanded.Result[1]->Settings.Locked()->EqualTo(*other.Locked()));
    ASSERT_TRUE(firstHanded.Result[0]->Data);
    EXPECT_TRUE(firstHanded.Result[0]->Data->DataValid());
    // Later callers of the shared calculations find them.
    EXPECT_EQ(SharedCalculations().Calculate(*copy, Settings()), firstHanded.Result[0]);
    EXPECT_FALSE(BackgroundCalculations().Pending(first));
}

// Settings that interpret the copy alike (here excluding readings marked not OK, of which the record has
// none) share one run, as they share one calculation on the GUI thread; each owner is handed figures of
// the settings it asked, those of a fresh calculation, or the run's failure when it failed.
TEST_F(BackgroundCalculationsTest, OwnersAskingSettingsAlikeShareOneRun)
{
    TInterpretationContainer alike;
    alike.Editable()->Copy(Settings());
    alike.Editable()->setExcludeReadings(!Settings().ExcludeReadings());
    ASSERT_TRUE(InterpretAlike(*Record->Locked(), Settings(), *alike.Locked()));
    TProcessMessageSupress quiet;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a run that fails" : "a run");
        if (fails) // A bedtime in the year 9999: more days than can be interpreted.
            Record->Editable()->AddEvent(oeGoToBed, EncodeDateTime(9999, 12, 31, 23, 0, 0, 0));
        QObject first, second;
        THanded firstHanded, secondHanded;
        const int before = SharedCalculations().CalculationCount();
        BackgroundCalculations().Request(first, *Record, {&Settings()}, firstHanded.Done());
        BackgroundCalculations().Request(second, *Record, {alike.Locked()}, secondHanded.Done());
        ASSERT_TRUE(WaitFor(firstHanded));
        ASSERT_TRUE(WaitFor(secondHanded));
        EXPECT_EQ(SharedCalculations().CalculationCount(), before + 1);
        ASSERT_EQ(secondHanded.Result.size(), 1U);
        const TSharedCalculation &handed = *secondHanded.Result[0];
        EXPECT_TRUE(handed.Settings.Locked()->EqualTo(*alike.Locked()));
        EXPECT_EQ(handed.Record, firstHanded.Result[0]->Record);
        EXPECT_EQ(SharedCalculations().Calculate(*handed.Record, *alike.Locked()), secondHanded.Result[0]);
        if (fails) {
            EXPECT_FALSE(handed.Data);
            EXPECT_EQ(handed.Error, firstHanded.Result[0]->Error);
            EXPECT_FALSE(handed.Error.isEmpty());
        } else {
            ASSERT_TRUE(handed.Data);
            EXPECT_EQ(CalculationDump(*handed.Data),
                      CalculationDump(*CalculateRecord(*Record->Locked(), *alike.Locked(), quiet)));
        }
    }
}

TEST_F(BackgroundCalculationsTest, AChangeDropsTheRequestsOfTheRecordAsItWas)
{
    QObject stale, current;
    THanded staleHanded, currentHanded;
    BackgroundCalculations().Request(stale, *Record, {&Settings()}, staleHanded.Done());
    Change(333);
    EXPECT_FALSE(BackgroundCalculations().Pending(stale));
    BackgroundCalculations().Request(current, *Record, {&Settings()}, currentHanded.Done());
    ASSERT_TRUE(WaitFor(currentHanded));
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(staleHanded.Times, 0);
    EXPECT_EQ(Value(*currentHanded.Result[0]->Record), 333);
}

TEST_F(BackgroundCalculationsTest, AnOwnersNewRequestReplacesItsLastAndAFreedOwnerIsNotCalled)
{
    QObject owner;
    THanded older, newer, gone;
    TInterpretationContainer other;
    other.Editable()->Copy(Settings());
    other.Editable()->setExcludeRanges(!Settings().ExcludeRanges());
    BackgroundCalculations().Request(owner, *Record, {&Settings()}, older.Done());
    BackgroundCalculations().Request(owner, *Record, {other.Locked()}, newer.Done());
    {
        QObject freed;
        BackgroundCalculations().Request(freed, *Record, {&Settings()}, gone.Done());
    }
    ASSERT_TRUE(WaitFor(newer));
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(older.Times, 0);
    EXPECT_EQ(gone.Times, 0);
    EXPECT_TRUE(newer.Result[0]->Settings.Locked()->EqualTo(*other.Locked()));
}

TEST_F(BackgroundCalculationsTest, FinishHandsTheFiguresOverBeforeItReturns)
{
    QObject owner;
    THanded handed;
    Change(444);
    BackgroundCalculations().Request(owner, *Record, {&Settings()}, handed.Done());
    BackgroundCalculations().Finish(owner);
    ASSERT_EQ(handed.Times, 1);
    EXPECT_EQ(Value(*handed.Result[0]->Record), 444);
    EXPECT_FALSE(BackgroundCalculations().Pending(owner));
}

// The copy goes with the last figures of it, and the record may close while its figures are made.
TEST_F(BackgroundCalculationsTest, TheRecordMayCloseWhileItsCopyIsCalculated)
{
    QObject owner;
    THanded handed;
    BackgroundCalculations().Request(owner, *Record, {&Settings()}, handed.Done());
    Record.reset();
    EXPECT_FALSE(BackgroundCalculations().Pending(owner));
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(handed.Times, 0);
}

// Figures replaced by newer ones go with their copy (on a thread of their own, while the owner goes on);
// the newer are shared as before and equal a fresh calculation of the record as it is.
TEST_F(BackgroundCalculationsTest, ReplacedFiguresGoWithTheirCopyAndTheNewestEqualAFreshCalculation)
{
    QObject owner;
    THanded handed;
    BackgroundCalculations().Request(owner, *Record, {&Settings()}, handed.Done());
    ASSERT_TRUE(WaitFor(handed));
    const std::weak_ptr<const TSharedCalculation> oldFigures = handed.Result[0];
    const std::weak_ptr<const TSpirometryRecordContainer> oldCopy = handed.Result[0]->Record;
    // A calculation the cache made of the old copy, as the chart makes of its solar settings.
    TInterpretationContainer other;
    other.Editable()->Copy(Settings());
    other.Editable()->setExcludeRanges(!Settings().ExcludeRanges());
    std::shared_ptr<const TSharedCalculation> ofOldCopy =
        SharedCalculations().Calculate(*handed.Result[0]->Record, *other.Locked());
    for (const float value : {301.0F, 302.0F, 303.0F}) {
        Change(value);
        handed.Times = 0;
        BackgroundCalculations().Request(owner, *Record, {&Settings()}, handed.Done());
        ASSERT_TRUE(WaitFor(handed));
        ofOldCopy.reset();
    }
    EXPECT_TRUE(oldFigures.expired());
    EXPECT_TRUE(oldCopy.expired());
    const std::shared_ptr<const TSharedCalculation> newest = handed.Result[0];
    EXPECT_EQ(Value(*newest->Record), 303);
    EXPECT_EQ(SharedCalculations().Calculate(*newest->Record, Settings()), newest);
    TProcessMessageSupress quiet;
    ASSERT_TRUE(newest->Data);
    EXPECT_EQ(CalculationDump(*newest->Data),
              CalculationDump(*CalculateRecord(*Record->Locked(), Settings(), quiet)));
}
