/*
 * Checks how ChooseRecordPatients turns a chooser's answer into child sinks, or into an error on
 * the sink it was given. A scripted chooser first ticks two of three names; then one lambda
 * holding the cancelled expectations runs twice, with a chooser that answers nothing and with none
 * registered. The choosers sit in blocks of their own, because the last case needs them gone.
 */
#include "integration/choosepatients.h"

#include "foundation/uusermessagestoreinmemory.h"

#include "scriptedchooser.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Titles in index order, so comparing the list checks the order of the children as well as their
// names.
QStringList ChildTitles(const TProcessUserMessagesStoreInMemory &store)
{
    QStringList titles;
    for (int i = 0; i < store.childProcessorCount(); ++i)
        titles << store.getChildProcessor(i)->GetTitle();
    return titles;
}

} // namespace

// OK: one child sink per chosen name in the order chosen, no message; Cancel, and a process with no
// chooser registered: "Cancelled by user" with the status "error" and no child.
TEST(ChooseRecordPatients, ChildSinksOnOKAndCancelledByUser)
{
    const QStringList names{"Smith, Ann", "Jones, Bob", "Brown, Cy"};
    {
        TScriptedChooser chooser(QStringList{"Smith, Ann", "Brown, Cy"});
        TProcessUserMessagesStoreInMemory sink(QStringLiteral("file"));
        const auto chosen = ChooseRecordPatients(sink, "Caption", "Title", names);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, (QStringList{"Smith, Ann", "Brown, Cy"}));
        EXPECT_EQ(chooser.Asked, QStringList({"Caption", "Title"}) + names);
        EXPECT_EQ(ChildTitles(sink), (QStringList{"Smith, Ann", "Brown, Cy"}));
        EXPECT_TRUE(sink.UserMessages().isEmpty());
        EXPECT_FALSE(sink.anyChildHasStatus("error"));
    }
    const auto cancelled = [&names] {
        TProcessUserMessagesStoreInMemory sink(QStringLiteral("file"));
        EXPECT_FALSE(ChooseRecordPatients(sink, "Caption", "Title", names));
        // Stops before first() is called on an empty list; the return leaves only the lambda, not
        // the test.
        ASSERT_EQ(sink.UserMessages().size(), 1);
        EXPECT_EQ(sink.UserMessages().first().MessageText(), QStringLiteral("Cancelled by user"));
        EXPECT_TRUE(sink.hasStatus("error"));
        EXPECT_EQ(sink.childProcessorCount(), 0);
    };
    {
        TScriptedChooser chooser(std::nullopt);
        cancelled();
    }
    // The scripted chooser's block has closed, so this run is the one without a chooser.
    cancelled();
}
