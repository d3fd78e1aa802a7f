/*
 * Checks sorting, searching, copying and read-only handling in a list of spirometry records, then
 * the same sorts and searches in a selection that refers to records held elsewhere. The fixture's
 * constructor fills one list with four records, whose names, identifiers and dates give a
 * different sequence for each sort mode tested. Tests change the list through Editable() and read
 * it through Locked(). They name records by file stub, which stands at first as ann5, ann1, bob,
 * emile.
 */
#include "record/uobjects_recordlists.h"

#include "recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support/scriptedanswers.h"

#include <gtest/gtest.h>

namespace {

struct TBatchCounter
{
    int Batches = 0;
    void Changed(TListNotificationType type)
    {
        if (type == lntBatch)
            ++Batches;
    }
};

class RecordListTest : public ::testing::Test
{
protected:
    RecordListTest()
    {
        // Two records of one patient apart from letter case, and two others.
        Add(TRecordBuilder().Patient("Ann", "Lee", "H1").File("/d/ann5.txf").Reading(At(5, 8), 450));
        Add(TRecordBuilder().Patient("ann", "LEE", "h1").File("/d/ann1.txf").Reading(At(1, 8), 450));
        Add(TRecordBuilder().Patient("Bob", "Ray", "H2").File("/d/bob.txf").Reading(At(0, 8), 450));
        Add(TRecordBuilder()
                .Patient(QStringLiteral("Émile"), "Zola", "H3")
                .File("/d/emile.txf")
                .Reading(At(2, 8), 450));
        List.Editable()->getSpirometryRecord(2)->Demographic()->setInternetPatientID(77);
    }

    // The builder arrives as an lvalue reference: the chained setters hand one back, and the
    // temporary behind it lives until the call ends.
    void Add(TRecordBuilder &builder)
    {
        std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
        List.Editable()->Add(record);
    }

    template <class TList> static QStringList Stubs(const TList &list)
    {
        QStringList stubs;
        for (int i = 0; i < list.Count(); ++i)
            stubs << FileNameWithoutExtension(list.getSpirometryRecordReadOnly(i)->Filename());
        return stubs;
    }

    TSpirometryRecordListContainer List;
};

TEST_F(RecordListTest, FourSortOrders)
{
    const struct
    {
        TRecordSortMode Mode;
        QStringList Order;
    } cases[] = {
        // Names compare a to z as A to Z and nothing else: É comes after every plain letter.
        {rsmNamePidDateAsc, {"ann1", "ann5", "bob", "emile"}},
        {rsmNamePidDateDesc, {"ann5", "ann1", "bob", "emile"}},
        {rsmDateAsc, {"bob", "ann1", "emile", "ann5"}},
        {rsmDateDesc, {"ann5", "emile", "ann1", "bob"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        // Each case sorts the order left by the case before it, so a result can't depend on the
        // order of insertion alone.
        List.Editable()->Sort(c.Mode);
        EXPECT_EQ(Stubs(*List.Locked()), c.Order);
    }
}

TEST_F(RecordListTest, SortingAnnouncesOneBatchEvenWhenNothingMoves)
{
    // This first sort puts the records in date order before the client listens, so the counted
    // sort has nothing to move.
    List.Editable()->Sort(rsmDateDesc);
    TBatchCounter counter;
    const auto client = TListNotificationFunction::Of<&TBatchCounter::Changed>(&counter);
    List.RegisterClient(client);
    List.Editable()->Sort(rsmDateDesc);
    EXPECT_EQ(counter.Batches, 1);
    // The list belongs to the fixture and outlives the local counter, so the client must go before
    // the counter does.
    List.UnregisterClient(client);
}

TEST_F(RecordListTest, SearchesCompareExactly)
{
    const TSpirometryRecordListReadOnly &list = *List.Locked();
    EXPECT_EQ(list.IndexOfFilename(QStringLiteral("bob")), 2);
    EXPECT_EQ(list.IndexOfFilename(QStringLiteral("Bob")), -1);
    // The search starts at index 3, past bob at 2, and does not wrap round.
    EXPECT_EQ(list.IndexOfFilename(QStringLiteral("bob"), 3), -1);
    // The search passes over "H1" at index 0, as identifiers differing in case are different here.
    EXPECT_EQ(list.IndexOfID(QStringLiteral("h1")), 1);
    EXPECT_EQ(list.IndexOfInternetPatientID(77), 2);
    EXPECT_EQ(list.IndexOfInternetPatientID(78), -1);
    EXPECT_EQ(list.IndexOf(list.getSpirometryRecordReadOnly(3)), 3);
}

TEST_F(RecordListTest, ReadOnlyRecordsAreRefusedForEditingAndCopiedAsTheyAre)
{
    List.Editable()->getSpirometryRecord(0)->setIsReadOnly(true);
    // Once the flag is set, the editable getter raises, while the read-only getter below still
    // gives the record.
    EXPECT_EQ(RaisedMessage([&] { List.Editable()->getSpirometryRecord(0); }), "This record is read only.");
    EXPECT_EQ(List.Locked()->getSpirometryRecordReadOnly(0)->Demographic()->FirstName(), "Ann");

    TSpirometryRecordListContainer copy;
    copy.Editable()->Copy(*List.Locked());
    EXPECT_TRUE(copy.Locked()->Equal(*List.Locked()));
    EXPECT_TRUE(copy.Locked()->getSpirometryRecordReadOnly(0)->IsReadOnly());
    EXPECT_TRUE(copy.Locked()->getSpirometryRecordReadOnly(1)->Modified());
    EXPECT_NE(copy.Locked()->getSpirometryRecordReadOnly(1), List.Locked()->getSpirometryRecordReadOnly(1));
}

TEST_F(RecordListTest, ASelectionHoldsTheViewsAndSortsSilently)
{
    TSpirometryRecordReadOnlyObjectListContainer selection;
    selection.Editable()->Copy(*List.Locked());
    ASSERT_EQ(selection.Count(), 4);
    // The same address in both lists shows that the selection refers to the owner's records and
    // holds no copies.
    EXPECT_EQ(selection.getByIndex(3), List.Locked()->getSpirometryRecordReadOnly(3));
    selection.Editable()->Sort(rsmDateAsc);
    EXPECT_EQ(Stubs(*selection.Locked()), QStringList({"bob", "ann1", "emile", "ann5"}));
    EXPECT_EQ(Stubs(*List.Locked()),
              QStringList({"ann5", "ann1", "bob", "emile"})); // the owner's order stays
    EXPECT_EQ(selection.Locked()->IndexOfID(QStringLiteral("H3")), 2);
}

} // namespace
