#include "foundation/brackets.h"

#include "foundation/jarnlists_strings.h"
#include "foundation/jarntypedlists.h"
#include "jarnlists_testing.h"

#include <gtest/gtest.h>

namespace {

struct TFailure
{
};

// A list of three date ranges that refuses duplicates and tells the recorder of its changes.
class BracketTest : public ::testing::Test
{
protected:
    BracketTest()
    {
        List().setDuplicates(false);
        List().Add(1, 2, QStringLiteral("a"));
        List().Add(3, 4, QStringLiteral("b"));
        List().Add(5, 6, QStringLiteral("c"));
        List().setParentAccessListObject(&Parent);
        List().RegisterClient(Listener.Client());
    }
    ~BracketTest() override { List().UnRegisterClient(Listener.Client()); }

    TJarnDateRangeList &List() { return *Ranges.Editable(); }
    TJarnDateRange &Item(int index) { return *List().getDateRange(index)->Editable(); }

    TJarnDateRangeListContainer Ranges;
    ParentSpy Parent;
    Recorder Listener;
};

TEST_F(BracketTest, AnUpdateBracketClosesWhenTheChangeRaisesAndTellsOneBatch)
{
    EXPECT_THROW(
        {
            const TUpdateBracket updates(List());
            List().Delete(0);
            List().Delete(0);
            throw TFailure();
        },
        TFailure);
    EXPECT_EQ(List().Notifier()->UpdateCount(), 0);
    EXPECT_EQ(Listener.heard, Heard({lntBatch}));
    // Still heard: the list was not left silent.
    List().Delete(0);
    EXPECT_EQ(Listener.heard, Heard({lntBatch, lntDelete}));
}

TEST_F(BracketTest, AnEditBracketClosesWhenTheChangeRaises)
{
    EXPECT_THROW(
        {
            const TEditBracket edit(Item(0));
            Item(0).setDescription(QStringLiteral("z"));
            throw TFailure();
        },
        TFailure);
    EXPECT_EQ(Parent.open, 0);
    EXPECT_EQ(List().getDateRangeReadOnly(0)->Description(), "z");
    // The list's edit is closed: another item can be edited.
    Item(1).setDescription(QStringLiteral("y"));
    EXPECT_EQ(List().getDateRangeReadOnly(1)->Description(), "y");
    EXPECT_EQ(Parent.open, 0);
}

TEST_F(BracketTest, AFreezeBracketClosesWhenTheChangeRaisesAndTellsNothing)
{
    EXPECT_THROW(
        {
            const TFreezeBracket frozen(List().Notifier());
            List().Delete(0);
            throw TFailure();
        },
        TFailure);
    EXPECT_EQ(List().Notifier()->UpdateCount(), 0);
    EXPECT_TRUE(Listener.heard.empty());
    List().Delete(0);
    EXPECT_EQ(Listener.heard, Heard({lntDelete}));
}

TEST_F(BracketTest, AStringListsUpdateBracketClosesWhenTheChangeRaises)
{
    TJarnStringListContainer strings;
    Recorder stringsHeard;
    strings.RegisterClient(stringsHeard.Client());
    EXPECT_THROW(
        {
            const TUpdateBracket updates(*strings.Editable());
            strings.Editable()->Add(QStringLiteral("x"));
            throw TFailure();
        },
        TFailure);
    // Changes of a string list are told at once; the closing bracket adds its batch.
    EXPECT_EQ(stringsHeard.heard, Heard({lntAdd, lntBatch}));
    strings.UnregisterClient(stringsHeard.Client());
}

TEST_F(BracketTest, AFailingCloseRaisesOnANormalExitButNotOverAnotherFailure)
{
    // The edit makes the item equal to another: the close restores it and refuses. When the scope
    // ends with a failure of its own, that failure is the one that goes on.
    const auto editToADuplicate = [&](bool failInside) {
        const TEditBracket edit(Item(0));
        Item(0).setStartDT(3);
        Item(0).setEndDT(4);
        Item(0).setDescription(QStringLiteral("b"));
        if (failInside)
            throw TFailure();
    };
    EXPECT_THROW(editToADuplicate(false), EJarnListDuplicateException);
    EXPECT_EQ(List().getDateRangeReadOnly(0)->Description(), "a");
    EXPECT_THROW(editToADuplicate(true), TFailure);
    EXPECT_EQ(List().getDateRangeReadOnly(0)->Description(), "a");
    EXPECT_EQ(Parent.open, 0);
}

TEST_F(BracketTest, AnAdoptedBracketIsOnlyClosed)
{
    List().BeginUpdates();
    {
        const TUpdateBracket closing(List(), AdoptBracket);
        EXPECT_EQ(List().Notifier()->UpdateCount(), 1);
    }
    EXPECT_EQ(List().Notifier()->UpdateCount(), 0);
    EXPECT_EQ(Listener.heard, Heard({lntBatch}));
}

TEST(NullBrackets, ANullViewOrNotifierBracketsNothing)
{
    {
        const TEditBracket edit(static_cast<TJarnAccessListObject *>(nullptr));
        const TFreezeBracket frozen(nullptr);
    }
    SUCCEED();
}

} // namespace
