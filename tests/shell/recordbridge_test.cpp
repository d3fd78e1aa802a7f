/*
 * Checks when the bridge of a record emits its signals. A signal for one kind of change comes
 * during the edit, while changed waits for the event loop and then comes once, however many edits
 * went before. The tests therefore edit, run the loop with FinishTurn and look at what was heard.
 * Two of them end the life of the window or of the record while a change is still pending.
 */
#include "shell/recordbridge.h"

#include "support/recordbuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes down every signal of a bridge by its name.
class TSignalLog
{
public:
    explicit TSignalLog(TRecordBridge &bridge)
    {
        // Makes the slot for a name: this lambda is called at once and returns the one that is
        // connected. That one keeps a pointer to the log, so the log has to stay in place while
        // the bridge can still emit.
        const auto log = [this](const char *name) {
            return [this, name] { Heard << QString::fromLatin1(name); };
        };
        QObject::connect(&bridge, &TRecordBridge::demographicChanged, log("demographic"));
        QObject::connect(&bridge, &TRecordBridge::timelineChanged, log("timeline"));
        QObject::connect(&bridge, &TRecordBridge::commentChanged, log("comment"));
        QObject::connect(&bridge, &TRecordBridge::batchChanged, log("batch"));
        QObject::connect(&bridge, &TRecordBridge::closing, log("closing"));
        QObject::connect(&bridge, &TRecordBridge::changed, log("changed"));
    }
    QStringList Heard;
};

// Delivers the events posted so far, among them the one that makes a bridge emit changed.
void FinishTurn()
{
    QCoreApplication::processEvents();
}

TEST(RecordBridge, EachKindOfChangeHasItsSignalAndATurnEndsWithOneChanged)
{
    auto record = TRecordBuilder().Build();
    TRecordBridge bridge(*record);
    TSignalLog log(bridge);
    FinishTurn(); // the batch of registering
    EXPECT_EQ(log.Heard, QStringList({"changed"}));

    log.Heard.clear();
    record->Editable()->Demographic()->setID(QStringLiteral("H1"));
    record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Cold"), At(0, 0), At(1, 0),
                                   false);
    // Both signals are there before the event loop has run; changed is not.
    EXPECT_EQ(log.Heard, QStringList({"demographic", "comment"}));
    FinishTurn();
    EXPECT_EQ(log.Heard, QStringList({"demographic", "comment", "changed"}));

    log.Heard.clear();
    for (int day = 0; day < 3; ++day)
        record->Editable()->AddEvent(oeWakeUp, At(day, 6));
    FinishTurn();
    EXPECT_EQ(log.Heard.count("changed"), 1);
    EXPECT_TRUE(log.Heard.contains("timeline"));
    EXPECT_EQ(log.Heard.last(), "changed");
}

TEST(RecordBridge, AWindowThatClosesWithoutUnregisteringIsNotReachedByLaterChanges)
{
    auto record = TRecordBuilder().Days(2).Build();
    int recalculations = 0;
    {
        QObject window;
        // The window is the parent and deletes the bridge at the closing brace. The record
        // outlives both, so the edits after that brace would reach a deleted bridge if it were
        // still registered.
        auto *bridge = new TRecordBridge(*record, &window);
        QObject::connect(bridge, &TRecordBridge::changed, &window, [&] { ++recalculations; });
        FinishTurn();
        EXPECT_EQ(recalculations, 1);
        record->Editable()->Demographic()->setID(QStringLiteral("H1"));
    } // the window closes with a change still pending, and never unregisters by hand
    record->Editable()->Demographic()->setID(QStringLiteral("H2"));
    record->Editable()->Timeline()->DeleteDay(At(0, 0));
    FinishTurn();
    EXPECT_EQ(recalculations, 1);
}

TEST(RecordBridge, ClosingIsTheLastSignalAndDropsAPendingChange)
{
    auto record = TRecordBuilder().Build();
    TRecordBridge bridge(*record);
    FinishTurn();
    // Made after the first turn, so the changed that follows registering is not heard.
    TSignalLog log(bridge);
    record->Editable()->BeginUpdates();
    record->Editable()->AddEvent(oeWakeUp, At(0, 6));
    record.reset(); // closed inside an open update bracket
    EXPECT_EQ(log.Heard, QStringList({"closing"}));
    // The bridge outlives its record here and gives a null pointer from then on.
    EXPECT_EQ(bridge.Record(), nullptr);
    FinishTurn();
    EXPECT_EQ(log.Heard, QStringList({"closing"}));
}

} // namespace
