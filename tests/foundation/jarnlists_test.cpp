/*
 * Exercises lists of container objects: how they announce changes, refuse duplicates, track edits
 * of their items and decide who frees them. Date ranges are the usual items, and float points
 * serve as the wrong family. An edit of an item travels from the item to its parent list, which
 * checks it when the outermost edit ends and then tells its clients. Recorders capture those
 * announcements and a parent spy counts the brackets opened around changes. A client must outlive
 * the list or be unregistered first, since a list also announces its own freeing.
 */
#include "foundation/jarnlists.h"
#include "foundation/jarntypedlists.h"
#include "jarnlists_testing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A date range that counts its own destruction, to see who frees it.
int destroyedRanges = 0;
class TrackedRange : public TJarnDateRangeContainer
{
public:
    TrackedRange(TDateTime start, TDateTime end, const QString &description)
        : TJarnDateRangeContainer(start, end, description)
    {
    }
    ~TrackedRange() override { ++destroyedRanges; }
};

class JarnListTest : public ::testing::Test
{
protected:
    // The counter is a global, so it would otherwise carry over the destructions of the test that
    // ran before.
    void SetUp() override { destroyedRanges = 0; }

    // Equal starts give equal items, because end and description are derived from the start: 1
    // becomes the range 1 to 2 named "range 1". Tests use this to build duplicates, as in Fill({1,
    // 1}).
    TJarnDateRangeList *Fill(std::initializer_list<TDateTime> starts)
    {
        for (TDateTime start : starts)
            list().Add(start, start + 1, QStringLiteral("range %1").arg(start));
        return &list();
    }
    TJarnDateRangeList &list() { return *container.Editable(); }
    std::vector<TDateTime> Starts()
    {
        std::vector<TDateTime> result;
        for (int i = 0; i < list().Count(); ++i)
            result.push_back(list().getDateRangeReadOnly(i)->StartDT());
        return result;
    }

    Recorder recorder; // outlives the list, which tells it of its freeing
    TJarnDateRangeListContainer container;
};

// A point list whose container then names other classes, as a typed container that built the wrong
// pieces would.
class TRenamedPointListContainer : public TJarnFloatPointListContainer
{
public:
    // This replaces just the class names that the check compares against. The pieces the container
    // has already built stay as they are, which is what makes the two disagree.
    void Rename(const TJarnViewClasses &views, const TJarnListClasses &classes)
    {
        NameClasses(views, classes);
    }
};

// The message of the class-consistency failure that the action raises; it is of the general class.
QString ClassFailure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        // The handler also catches derived exceptions, so the exact type is compared to make sure
        // that no more specific list exception is raised here.
        EXPECT_EQ(typeid(e), typeid(Exception)) << e.what();
        return e.Message();
    }
    // A readable marker instead of an empty text lets a case without failure be compared like the
    // others.
    return QStringLiteral("<nothing raised>");
}

// The index is the place the item has or would have got. Adding to a list that holds one item
// therefore reports position 1.
QString WrongFamilyAt(int index)
{
    return QStringLiteral("The object at position %1 is of class TJarnFloatPointContainer, but should be of "
                          "TJarnDateRangeContainer")
        .arg(index);
}

} // namespace

TEST(TNotifier, HoldsAnnouncementsWhileUpdatesAreOpenAndSendsOneBatch)
{
    struct Case
    {
        const char *name;
        std::function<void(TNotifier &)> run;
        Heard expected;
    };
    // While updates are open, single announcements are swallowed and the closing call sends one
    // lntBatch, even if nothing changed. Freezing swallows them too but sends nothing when it
    // ends.
    const std::vector<Case> cases = {
        {"plain", [](TNotifier &n) { n.NotifyClients(lntAdd); }, {lntAdd}},
        {"balanced pair without change", [](TNotifier &n) { n.BeginUpdates(), n.EndUpdates(); }, {lntBatch}},
        {"nested pairs",
         [](TNotifier &n) {
             // The inner EndUpdates just lowers the count from 2 to 1, so the edit before it and
             // the add after it both end up in the one batch of the outer call.
             n.BeginUpdates(), n.BeginUpdates(), n.NotifyClients(lntEdit), n.EndUpdates();
             n.NotifyClients(lntAdd), n.EndUpdates();
         },
         {lntBatch}},
        {"freeze drops",
         [](TNotifier &n) { n.FreezeUpdates(), n.NotifyClients(lntAdd), n.UnFreezeUpdates(); },
         {}},
        {"propagated", [](TNotifier &n) { n.PropogateNotification(lntDelete); }, {lntDelete}},
    };
    for (const Case &c : cases) {
        TNotifier notifier;
        Recorder recorder;
        notifier.RegisterClient(recorder.Client());
        c.run(notifier);
        EXPECT_EQ(recorder.heard, c.expected) << c.name;
        EXPECT_EQ(notifier.UpdateCount(), 0) << c.name;
    }
}

TEST(TNotifier, UnbalancedEndsRaiseAndLeaveTheCountAtZero)
{
    TNotifier notifier;
    EXPECT_EQ(MessageOf<Exception>([&] { notifier.EndUpdates(); }),
              "Invalid call to TNotifier.EndUpdates: Update Count is below zero");
    EXPECT_EQ(MessageOf<Exception>([&] { notifier.UnFreezeUpdates(); }),
              "Invalid call to TNotifier.UnFreezeUpdates: Update Count is below zero");
    // A refused end must not leave the count at -1, or the next BeginUpdates would merely bring it
    // back to zero and hold nothing.
    EXPECT_EQ(notifier.UpdateCount(), 0);
}

// In debug builds the block runs in a child process that is expected to die. With NDEBUG defined
// it runs in this process as ordinary code, so the destructor must then return normally.
TEST(TNotifierDeathTest, DestroyedWithOpenUpdatesStopsDebugBuildsWithoutThrowing)
{
    // A destructor must not throw: the open bracket is a caller's bug, caught by an assertion.
    EXPECT_DEBUG_DEATH(
        {
            TNotifier notifier;
            notifier.BeginUpdates();
        },
        "Update Count is above zero");
    {
        // The counterpart with a closed bracket shows that the assertion depends on the open
        // count, not on updates having been used.
        TNotifier balanced;
        balanced.BeginUpdates();
        balanced.EndUpdates();
    }
}

TEST(TNotifier, UnregistersExactlyTheEntryOfThatObjectAndMethod)
{
    TNotifier notifier;
    Recorder first, second;
    notifier.RegisterClient(first.Client());
    notifier.RegisterClient(second.Client());
    // The second recorder is registered twice and removed once, so one entry remains and it hears
    // the edit a single time. Removing the first recorder must not disturb these entries.
    notifier.RegisterClient(second.Client());
    notifier.UnRegisterClient(first.Client());
    notifier.UnRegisterClient(second.Client());
    notifier.NotifyClients(lntEdit);
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, Heard{lntEdit});
    EXPECT_EQ(MessageOf<EJarnListException>([&] { notifier.UnRegisterClient(first.Client()); }),
              "TNotifier.UnregisterClient: This client is not in the list");
}

TEST(TNotifier, ForwardsAnotherNotifiersAnnouncements)
{
    TNotifier inner, outer;
    Recorder recorder;
    outer.RegisterClient(recorder.Client());
    // The outer notifier's own method is registered as a client of the inner one. Forwarded
    // announcements thus obey the outer bracket: the insert passes straight through, while the add
    // sent during BeginUpdates arrives as lntBatch.
    inner.RegisterClient(TListNotificationFunction::Of<&TNotifier::PropogateNotification>(&outer));
    inner.NotifyClients(lntInsert);
    outer.BeginUpdates();
    inner.NotifyClients(lntAdd);
    outer.EndUpdates();
    EXPECT_EQ(recorder.heard, (Heard{lntInsert, lntBatch}));
}

TEST_F(JarnListTest, AnnouncesEachChangeAsTheListsRulesSay)
{
    struct Case
    {
        const char *name;
        bool sorted;
        std::function<void(TJarnDateRangeList &)> run;
        Heard expected;
    };
    // The lists start as 3, 1, 2 and are sorted first where a case asks for it. Adding or editing
    // in a sorted list triggers a sort, whose lntBatch is heard before the lntAdd or lntEdit
    // itself; deleting cannot break the order and gives lntDelete alone.
    const std::vector<Case> cases = {
        {"add", false, [](TJarnDateRangeList &l) { l.Add(9, 10, "x"); }, {lntAdd}},
        {"add to sorted list", true, [](TJarnDateRangeList &l) { l.Add(9, 10, "x"); }, {lntBatch, lntAdd}},
        {"insert",
         false,
         [](TJarnDateRangeList &l) {
             auto item = std::make_unique<TJarnDateRangeContainer>(9, 10, "x");
             l.Insert(1, item);
         },
         {lntInsert}},
        {"replace",
         false,
         [](TJarnDateRangeList &l) {
             auto item = std::make_unique<TJarnDateRangeContainer>(9, 10, "x");
             l.setDateRange(0, item);
         },
         {lntEdit}},
        {"delete from sorted list", true, [](TJarnDateRangeList &l) { l.Delete(0); }, {lntDelete}},
        {"clear", false, [](TJarnDateRangeList &l) { l.Clear(); }, {lntBatch}},
        {"sort", false, [](TJarnDateRangeList &l) { l.Sort(); }, {lntBatch}},
        {"becoming sorted", false, [](TJarnDateRangeList &l) { l.setSorted(true); }, {lntBatch}},
        {"item edit",
         false,
         [](TJarnDateRangeList &l) { l.getDateRange(1)->Editable()->setEndDT(50); },
         {lntEdit}},
        {"item edit in sorted list",
         true,
         [](TJarnDateRangeList &l) { l.getDateRange(1)->Editable()->setStartDT(50); },
         {lntBatch, lntEdit}},
        {"bulk adds to sorted list",
         true,
         [](TJarnDateRangeList &l) { l.BeginUpdates(), l.Add(0, 1, "a"), l.Add(9, 10, "b"), l.EndUpdates(); },
         {lntBatch}},
        {"copy",
         false,
         [](TJarnDateRangeList &l) {
             // This source list is gone when the lambda returns. The target owns its items, so it
             // takes copies and does not depend on the source afterwards.
             TJarnDateRangeListContainer other;
             other.Editable()->Add(1, 2, "y");
             l.Copy(*other.Locked());
         },
         {lntBatch}},
        {"silently refused duplicate",
         false,
         [](TJarnDateRangeList &l) {
             // Changing the two switches is silent as well, since nothing at all is expected.
             // Forbidding duplicates works here because the three starting ranges differ.
             l.setDuplicates(false), l.setDuplicateExceptions(false);
             l.Add(l.getDateRangeReadOnly(0)->StartDT(), l.getDateRangeReadOnly(0)->EndDT(),
                   l.getDateRangeReadOnly(0)->Description());
         },
         {}},
    };
    for (const Case &c : cases) {
        TJarnDateRangeListContainer lists;
        TJarnDateRangeList &l = *lists.Editable();
        l.Add(3, 4, "c"), l.Add(1, 2, "a"), l.Add(2, 3, "b");
        // Sorting happens before the recorder is registered, so its batch does not show up in the
        // expected list.
        l.setSorted(c.sorted);
        Recorder recorder;
        l.RegisterClient(recorder.Client());
        c.run(l);
        EXPECT_EQ(recorder.heard, c.expected) << c.name;
        // The recorder is destroyed before the container in this loop, so without this call the
        // list would announce its freeing to a dead client.
        l.UnRegisterClient(recorder.Client());
    }
}

TEST_F(JarnListTest, TellsItsClientsWhenItIsFreed)
{
    Recorder recorder;
    {
        // The inner scope destroys the list while the recorder is still alive to hear about it.
        TJarnDateRangeListContainer lists;
        lists.RegisterClient(recorder.Client());
    }
    EXPECT_EQ(recorder.heard, Heard{lntFreeing});
}

TEST_F(JarnListTest, RefusedEditIsRestoredAndRaises)
{
    Fill({1, 2});
    list().setDuplicates(false);
    TJarnDateRange *second = list().getDateRange(1)->Editable();
    // The second range starts as 2 to 3. With the description and the end of the first taken over,
    // just its start differs, so the later change of the start from 2 to 1 is the step that would
    // create a duplicate.
    second->setDescription(list().getDateRangeReadOnly(0)->Description());
    second->setEndDT(2);
    EXPECT_EQ(MessageOf<EJarnListDuplicateException>([&] { second->setStartDT(1); }),
              "TJarnDateRangeList.EndEdit: Duplicates not allowed in this list.");
    EXPECT_EQ(second->StartDT(), 2);

    // With exceptions switched off the same edit is still undone, but the caller gets no error and
    // the clients hear nothing. The value after the setter is the one sign of the refusal.
    list().setDuplicateExceptions(false);
    list().RegisterClient(recorder.Client());
    second->setStartDT(1);
    EXPECT_EQ(second->StartDT(), 2);
    EXPECT_TRUE(recorder.heard.empty());
    second->setStartDT(7);
    EXPECT_EQ(second->StartDT(), 7);
    EXPECT_EQ(recorder.heard, Heard{lntEdit});
}

TEST_F(JarnListTest, NestedEditsCheckOnceAtTheOutermostEnd)
{
    Fill({1, 2});
    list().setDuplicates(false);
    TJarnDateRange *second = list().getDateRange(1)->Editable();
    const TJarnDateRangeReadOnly *first = list().getDateRangeReadOnly(0);

    // Passing through a state equal to the first item is fine while the edit stays open: the nested
    // setter after that finds the item by identity, not the first item by its equal value.
    second->StartEdit();
    second->setStartDT(1);
    second->setEndDT(2);
    second->setDescription(first->Description());
    second->setEndDT(5);
    // The range is now 1 to 5 with the first item's description. It differs from 1 to 2 in its
    // end, so the check passes although an earlier state was equal.
    second->EndEdit();
    EXPECT_EQ(second->EndDT(), 5);

    // Ending equal to the first item restores the state before the outermost StartEdit.
    second->StartEdit();
    second->setEndDT(2);
    EXPECT_THROW(second->EndEdit(), EJarnListDuplicateException);
    EXPECT_EQ(second->EndDT(), 5);
    // The shared description survives the rollback because it belongs to the previous, accepted
    // edit. Rolling back restores one outermost edit, not the item's original state.
    EXPECT_EQ(second->Description(), first->Description());
}

TEST_F(JarnListTest, EditingASecondItemWhileTheFirstIsOpenRaisesAndLeavesTheFirstEditIntact)
{
    Fill({1, 2});
    list().setDuplicates(false);
    TJarnDateRange *first = list().getDateRange(0)->Editable();
    TJarnDateRange *second = list().getDateRange(1)->Editable();
    first->StartEdit();
    // A setter opens an edit of its own, so a single setter call on the second item is enough to
    // collide with the open one.
    EXPECT_EQ(
        MessageOf<EJarnListStartEditException>([&] { second->setEndDT(9); }),
        "TJarnDateRangeList.StartEdit: Attempt to edit an object in the list while there are still open "
        "updates on another");
    // The first edit must still be open and usable after the refusal; once it has ended, the same
    // setter on the second item succeeds.
    first->setEndDT(8);
    first->EndEdit();
    second->setEndDT(9);
    EXPECT_EQ(first->EndDT(), 8);
    EXPECT_EQ(second->EndDT(), 9);
}

TEST_F(JarnListTest, EndEditOutOfStepRaisesWithTheListsNameAndLeavesTheListIdle)
{
    struct Case
    {
        const char *name;
        std::function<void(TJarnDateRangeList &, TJarnDateRange &)> run;
        QString message;
    };
    // The three cases end an edit that was never opened, one whose duplicate rule changed halfway,
    // and one whose item is no longer where the edit began.
    const std::vector<Case> cases = {
        {"no StartEdit", [](TJarnDateRangeList &, TJarnDateRange &item) { item.EndEdit(); },
         "TJarnDateRangeList.EndEdit: FEditingObject not created. Probably missing call to StartEdit."},
        {"duplicates allowed during the edit",
         [](TJarnDateRangeList &l, TJarnDateRange &item) {
             item.StartEdit();
             l.setDuplicates(true);
             item.EndEdit();
         },
         "TJarnDateRangeList.EndEdit: FEditingObject created but duplicates allowed."},
        {"edited item moved by a delete",
         [](TJarnDateRangeList &l, TJarnDateRange &item) {
             // The item is edited at position 1. Deleting position 0 moves it to 0, so the
             // position remembered by the list no longer leads to it.
             item.StartEdit();
             l.Delete(0);
             item.EndEdit();
         },
         "TJarnDateRangeList.EndEdit: FEditingIndex invalid."},
    };
    for (const Case &c : cases) {
        TJarnDateRangeListContainer lists;
        TJarnDateRangeList &l = *lists.Editable();
        l.Add(1, 2, "a"), l.Add(3, 4, "b");
        l.setDuplicates(false);
        // This reference stays valid in each case: the one that deletes removes the other item, at
        // position 0.
        TJarnDateRange &last = *l.getDateRange(1)->Editable();
        EXPECT_EQ(MessageOf<EJarnListException>([&] { c.run(l, last); }), c.message) << c.name;
        // The failed edit is closed: the next one is checked and accepted as usual.
        l.setDuplicates(false);
        last.setDescription("c");
        EXPECT_EQ(last.Description(), "c") << c.name;
        l.Add(7, 8, "x");
        // The added range is looked up from the end because a case may have deleted an item, which
        // puts it at position 1 instead of 2. Taking over its values would make two equal items,
        // so the copy is refused and the start stays 3.
        EXPECT_THROW(last.Copy(*l.getDateRangeReadOnly(l.Count() - 1)), EJarnListDuplicateException)
            << c.name;
        EXPECT_EQ(last.StartDT(), 3) << c.name;
    }
}

TEST_F(JarnListTest, DetachedItemEditsFreely)
{
    // Without a parent list there is no duplicate check to pass and nobody to notify, so the
    // setter simply takes effect.
    TJarnDateRangeContainer range(1, 2, "a");
    range.Editable()->setStartDT(0);
    EXPECT_EQ(range.Locked()->StartDT(), 0);
    EXPECT_EQ(range.Editable()->ParentList(), nullptr);
}

TEST_F(JarnListTest, EveryChangeRunsInsideTheOwnersBracket)
{
    ParentSpy parent;
    Fill({1, 2});
    list().setDuplicates(false);
    list().setParentAccessListObject(&parent);
    TJarnDateRange *item = list().getDateRange(0)->Editable();

    item->StartEdit();
    item->setEndDT(3);
    // One bracket is still open, the one from StartEdit. The setter opened and closed its own
    // inside it, which is why two starts are counted in the end.
    EXPECT_EQ(parent.open, 1);
    item->EndEdit();
    EXPECT_EQ(parent.starts, 2);

    parent.starts = 0;
    list().Add(5, 6, "e");
    list().Delete(0);
    list().Sort();
    EXPECT_THROW(list().Add(5, 6, "e"), EJarnListDuplicateException);
    auto equal = std::make_unique<TJarnDateRangeContainer>(5, 6, "e");
    // After the delete, position 0 holds the range 2 to 3 and position 1 the range 5 to 6.
    // Replacing the former with another 5 to 6 "e" would therefore create a duplicate.
    EXPECT_THROW(list().setDateRange(0, equal), EJarnListDuplicateException);
    list().Clear();
    EXPECT_EQ(parent.open, 0);
    EXPECT_EQ(parent.starts, 5); // the refused add never opened the bracket; the refused replace did
}

TEST_F(JarnListTest, RefusedItemsStayWithTheCaller)
{
    Fill({1});
    list().setDuplicates(false);
    // Equal in value to the item made by Fill, although it is a different object of a derived
    // class.
    auto twin = std::make_unique<TrackedRange>(1, 2, "range 1");
    EXPECT_EQ(MessageOf<EJarnListDuplicateException>([&] { list().AddItem(twin); }),
              "TJarnDateRangeList: This list does not allow duplicates.");
    EXPECT_THROW(list().InsertItem(0, twin), EJarnListDuplicateException);
    EXPECT_EQ(MessageOf<EJarnListDuplicateException>([&] { list().SetObject(0, twin); }),
              "TJarnDateRangeList.SetObject: This class does not allow duplicates");
    list().setDuplicateExceptions(false);
    list().AddItem(twin);
    // The pointer is dereferenced next, so the test has to stop here if the list took the item
    // despite refusing it.
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->Editable()->ParentList(), nullptr);
    EXPECT_EQ(list().Count(), 1);
    EXPECT_EQ(destroyedRanges, 0);
}

TEST_F(JarnListTest, OwningListAttachesAndFreesItsItems)
{
    {
        TJarnDateRangeListContainer lists;
        auto item = std::make_unique<TrackedRange>(1, 2, "a");
        // The raw pointer is kept because handing the item over empties the unique_ptr.
        TrackedRange *kept = item.get();
        lists.Editable()->AddItem(item);
        EXPECT_EQ(item, nullptr);
        EXPECT_EQ(kept->Editable()->ParentList(), lists.Editable());
        auto replacement = std::make_unique<TrackedRange>(3, 4, "b");
        lists.Editable()->SetObject(0, replacement);
        // Replacing an item frees the old one, here "a".
        EXPECT_EQ(destroyedRanges, 1);
        auto another = std::make_unique<TrackedRange>(5, 6, "c");
        lists.Editable()->InsertItem(0, another);
        lists.Editable()->Delete(0);
        // Range "c" went in at position 0 and is freed by the delete that follows, which leaves
        // "b" in the list.
        EXPECT_EQ(destroyedRanges, 2);
    }
    // The last one, "b", is freed together with its list.
    EXPECT_EQ(destroyedRanges, 3);
}

TEST_F(JarnListTest, ListThatDoesNotOwnNeitherAttachesNorFrees)
{
    // These live on the stack, so a list that freed them would corrupt memory. Declared before the
    // list, they also outlive it.
    TrackedRange first(1, 2, "a"), second(3, 4, "b");
    {
        TJarnDateRangeListContainer lists;
        TJarnDateRangeList &borrowing = *lists.Editable();
        // Ownership must be off before plain pointers are added; the last line of the test shows
        // that an owning list refuses them.
        borrowing.setFreeObjects(false);
        borrowing.AddItem(&first);
        borrowing.InsertItem(0, &second);
        // The list now holds the second range at both positions, and the first one has left it.
        // Clearing must cope with the repeated pointer without freeing it.
        borrowing.SetObject(1, &second);
        EXPECT_EQ(first.Editable()->ParentList(), nullptr);
        EXPECT_EQ(second.Editable()->ParentList(), nullptr);
        borrowing.Clear();
    }
    // The list is gone; its items still edit freely.
    first.Editable()->setStartDT(0);
    EXPECT_EQ(destroyedRanges, 0);
    EXPECT_THROW(list().AddItem(&first), EJarnListException);
}

TEST_F(JarnListTest, SharedItemsAddedTogetherKeepTheirOrderInOneBatchAndOneEditOfTheOwner)
{
    TrackedRange first(1, 2, "a"), second(5, 6, "b"), third(3, 4, "c"), fourth(7, 8, "d");
    ParentSpy parent;
    Recorder heard; // outlives the list, which tells it of its freeing
    TJarnDateRangeListContainer lists;
    TJarnDateRangeList &shared = *lists.Editable();
    shared.setFreeObjects(false);
    shared.AddItem(&first);
    // The first item went in before the parent and the recorder were attached, so the counts below
    // belong to the bulk calls alone.
    shared.setParentAccessListObject(&parent);
    shared.RegisterClient(heard.Client());
    const auto descriptions = [&] {
        QString all;
        for (int i = 0; i < shared.Count(); ++i)
            all += shared.getDateRangeReadOnly(i)->Description();
        return all;
    };

    shared.AddItems({&second, &third});
    // An empty set opens no bracket and sends no batch: the checks below still see one of each.
    shared.AddItems({});
    EXPECT_EQ(descriptions(), "abc");
    EXPECT_EQ(heard.heard, Heard{lntBatch});
    EXPECT_EQ(parent.starts, 1);
    EXPECT_EQ(parent.open, 0);
    EXPECT_EQ(second.Editable()->ParentList(), nullptr);

    // Duplicates meet the list's policy, item by item.
    shared.setDuplicates(false);
    EXPECT_THROW(shared.AddItems({&first}), EJarnListDuplicateException);
    shared.setDuplicateExceptions(false);
    // The second range is already in the list and is passed over, but the call goes on and adds
    // the fourth, giving "abcd".
    shared.AddItems({&second, &fourth});
    EXPECT_EQ(descriptions(), "abcd");
    EXPECT_EQ(parent.open, 0);

    TJarnDateRangeListContainer owning;
    // An owning list cannot accept a borrowed object, since it would later free something that
    // belongs to the caller. The refusal comes before the list changes.
    EXPECT_THROW(owning.Editable()->AddItems({&first}), EJarnListException);
    EXPECT_EQ(owning.Count(), 0);
}

TEST_F(JarnListTest, OwnedItemsAddedTogetherAreTakenInOrderInOneBatchAndOneEditOfTheOwner)
{
    ParentSpy parent;
    Fill({1});
    list().setParentAccessListObject(&parent);
    list().RegisterClient(recorder.Client());
    using Items = std::vector<std::unique_ptr<TJarnContainerListObject>>;
    // The ranges follow the same pattern as those of Fill, so an equal start means an equal item:
    // a later 1 duplicates the item the list began with.
    const auto ranges = [](std::initializer_list<TDateTime> starts) {
        Items items;
        for (TDateTime start : starts)
            items.push_back(
                std::make_unique<TrackedRange>(start, start + 1, QStringLiteral("range %1").arg(start)));
        return items;
    };

    Items added = ranges({5, 3});
    // The slot in the vector is emptied by the call, so the object is remembered here to check its
    // parent afterwards.
    const TJarnContainerListObject *first = added[0].get();
    list().AddItems(added);
    EXPECT_EQ(Starts(), (std::vector<TDateTime>{1, 5, 3}));
    EXPECT_EQ(added[0], nullptr);
    EXPECT_EQ(added[1], nullptr);
    EXPECT_EQ(first->EditableView()->ParentList(), &list());
    EXPECT_EQ(recorder.heard, Heard{lntBatch});
    EXPECT_EQ(parent.starts, 1);
    EXPECT_EQ(parent.open, 0);

    // A duplicate refused silently stays with the caller; one refused with an exception stops there.
    list().setDuplicates(false);
    list().setDuplicateExceptions(false);
    // The 5 is already in the list and stays in its slot, while the 7 is taken. A silent refusal
    // does not stop the rest of the set.
    Items twins = ranges({5, 7});
    list().AddItems(twins);
    ASSERT_NE(twins[0], nullptr);
    EXPECT_EQ(twins[0]->EditableView()->ParentList(), nullptr);
    EXPECT_EQ(twins[1], nullptr);
    list().setDuplicateExceptions(true);
    // The 8 is taken, the 1 raises, and the 9 is not reached. What was added before the exception
    // stays in the list, so a caller must look at the slots to see which items it still holds.
    Items raising = ranges({8, 1, 9});
    EXPECT_THROW(list().AddItems(raising), EJarnListDuplicateException);
    EXPECT_EQ(Starts(), (std::vector<TDateTime>{1, 5, 3, 7, 8}));
    EXPECT_NE(raising[1], nullptr);
    EXPECT_NE(raising[2], nullptr);

    // An item of another family raises at its place, with the items before it added.
    Items mixed = ranges({10});
    mixed.push_back(std::make_unique<TJarnFloatPointContainer>(3, 4));
    mixed.push_back(std::make_unique<TrackedRange>(11, 12, "b"));
    // The list has five items, so the 10 goes to position 5 and the point would have gone to 6,
    // the position named in the message.
    EXPECT_EQ(ClassFailure([&] { list().AddItems(mixed); }), WrongFamilyAt(6));
    EXPECT_EQ(Starts(), (std::vector<TDateTime>{1, 5, 3, 7, 8, 10}));
    EXPECT_NE(mixed[1], nullptr);
    EXPECT_NE(mixed[2], nullptr);
    EXPECT_EQ(parent.open, 0);
    EXPECT_EQ(destroyedRanges, 0);
}

TEST_F(JarnListTest, ItemTakenOutOfAListNoLongerReachesIt)
{
    Fill({1, 2});
    // Fetched before the delete, because the list will no longer lead to this item afterwards.
    TJarnDateRangeContainer *taken = list().getDateRange(0);
    // With ownership off, Delete takes the item out without freeing it. The item must lose its
    // link to the list all the same, or later edits would reach a list it has left.
    list().setFreeObjects(false);
    list().Delete(0);
    EXPECT_EQ(taken->Editable()->ParentList(), nullptr);
    delete taken;
    // Ownership is switched back on so that the range still in the list is freed with it.
    list().setFreeObjects(true);
}

TEST_F(JarnListTest, CopyIntoOwningListMakesIndependentCopies)
{
    Fill({2, 1});
    list().setDuplicates(false);
    list().setSorted(true);
    TJarnDateRangeListContainer copy;
    copy.Editable()->Copy(*container.Locked());
    EXPECT_TRUE(copy.Locked()->Equal(*container.Locked()));
    // The copy takes over the rules of its source along with the items: no duplicates, and sorted.
    EXPECT_FALSE(copy.AllowDuplicates());
    EXPECT_TRUE(copy.Locked()->Sorted());
    copy.Editable()->getDateRange(0)->Editable()->setDescription("changed");
    // The sort put the range starting at 1 in front in both lists, so position 0 is its
    // counterpart. Its unchanged description proves that the items are separate objects.
    EXPECT_EQ(list().getDateRangeReadOnly(0)->Description(), "range 1");
}

TEST_F(JarnListTest, CopyOntoItselfKeepsEveryItem)
{
    Fill({1, 2});
    list().RegisterClient(recorder.Client());
    // The list is passed once through its read-only view and once through its editable one. Copy
    // has to recognise itself in either form, since clearing the target first would also empty the
    // source.
    list().Copy(*container.Locked());
    list().Copy(list());
    EXPECT_EQ(Starts(), (std::vector<TDateTime>{1, 2}));
    EXPECT_EQ(destroyedRanges, 0);
    list().UnRegisterClient(recorder.Client());
}

TEST_F(JarnListTest, CopyIntoBorrowingListSharesTheItems)
{
    Fill({1, 2});
    TJarnDateRangeListContainer shared;
    shared.Editable()->setFreeObjects(false);
    shared.Editable()->Copy(*container.Locked());
    // Comparing pointers, not values, shows that a list without ownership refers to the very
    // objects of the source. This local list is destroyed before the fixture's list, which owns
    // them.
    EXPECT_EQ(shared.Editable()->getDateRange(1), list().getDateRange(1));
    EXPECT_EQ(shared.Locked()->PointerIndexOfReadOnly(list().getDateRangeReadOnly(1)), 1);
}

TEST_F(JarnListTest, ForbiddingDuplicatesWhenThereAreSomeRaisesAndKeepsTheSwitch)
{
    Fill({1, 1});
    EXPECT_TRUE(list().hasDuplicates());
    EXPECT_EQ(MessageOf<EJarnListException>([&] { list().setDuplicates(false); }),
              "TJarnDateRangeList.setDuplicates: List already has duplicates.");
    // The refused call must leave the old setting in force; otherwise the list would forbid
    // duplicates while still holding two equal items.
    EXPECT_TRUE(list().AllowDuplicates());
}

TEST_F(JarnListTest, SortedListSortsOnceWhenUpdatesClose)
{
    Fill({3, 1, 2});
    list().BeginUpdates();
    // Setting the property inside an open bracket does not reorder the items yet. The sort waits
    // for the closing call, so several changes cost one sort.
    list().setSorted(true);
    EXPECT_EQ(Starts(), (std::vector<TDateTime>{3, 1, 2}));
    list().EndUpdates();
    EXPECT_EQ(Starts(), (std::vector<TDateTime>{1, 2, 3}));
    list().Delete(0);
    list().Add(0, 1, "zero");
    // Deleting the 1 leaves 2 and 3. The new range is appended and then sorted to the front
    // without further calls.
    EXPECT_EQ(Starts(), (std::vector<TDateTime>{0, 2, 3}));
}

TEST_F(JarnListTest, SearchesAndIndexErrors)
{
    Fill({1, 2, 1});
    const TJarnDateRangeReadOnly *last = list().getDateRangeReadOnly(2);
    // Positions 0 and 2 hold equal ranges. IndexOf compares by value and therefore finds 0 first,
    // then 2 when it starts from 1; a start beyond the last item gives -1 and no exception.
    EXPECT_EQ(list().IndexOf(last), 0);
    EXPECT_EQ(list().IndexOf(last, 1), 2);
    EXPECT_EQ(list().IndexOf(last, 3), -1);
    EXPECT_EQ(list().IndexOfMatch(0), -1);
    // This search goes by identity, so it skips the equal item at position 0.
    EXPECT_EQ(list().PointerIndexOf(list().getDateRange(2)), 2);
    EXPECT_THROW(list().getDateRangeReadOnly(3), EListError);
    EXPECT_THROW(list().Delete(-1), EListError);
    auto item = std::make_unique<TJarnDateRangeContainer>(1, 2, "x");
    // Three items leave no place for position 4. The item must stay with the caller when the index
    // is refused.
    EXPECT_THROW(list().InsertItem(4, item), EListError);
    EXPECT_NE(item, nullptr);
}

TEST_F(JarnListTest, ItemCopyOfAnotherFamilyIsAnInvalidCast)
{
    TJarnFloatPointContainer point(1, 2);
    Fill({1});
    // The call compiles with a view of another family, so the mismatch can be noticed no earlier
    // than at run time.
    EXPECT_THROW(list().getDateRange(0)->Editable()->AssignFrom(*point.Locked()), EInvalidCast);
}

TEST(CheckClasses, NamesTheRoleAndBothClassesOfWhatItRefuses)
{
    const TJarnViewClasses pointViews{ClassRefOf<TJarnFloatPointListReadOnly>(),
                                      ClassRefOf<TJarnFloatPointList>()};
    const TJarnListClasses pointClasses{ClassRefOf<TJarnFloatPointListBaseReadOnly>(),
                                        ClassRefOf<TJarnFloatPointListBase>(),
                                        ClassRefOf<TJarnFloatPointContainer>()};
    // Starts from the names that fit a point list and swaps in the date range class for the chosen
    // views, so a case differs from the good state just where it says so.
    auto views = [&](bool readOnly, bool editable) {
        TJarnViewClasses result = pointViews;
        if (readOnly)
            result.ReadOnly = ClassRefOf<TJarnDateRangeListReadOnly>();
        if (editable)
            result.Editable = ClassRefOf<TJarnDateRangeList>();
        return result;
    };
    // The role is passed as a pointer to member, which lets one helper replace whichever of the
    // three names a case is about.
    auto classes = [&](TJarnClassRef TJarnListClasses::*role, TJarnClassRef named) {
        TJarnListClasses result = pointClasses;
        result.*role = named;
        return result;
    };
    struct Case
    {
        const char *name;
        TJarnViewClasses views;
        TJarnListClasses classes;
        QString message;
    };
    // In the messages, the first class is the one really built and the second is the one named by
    // the case. The last case has two wrong names and must report the view, which fixes the order
    // of the checks.
    const std::vector<Case> cases = {
        {"as built", pointViews, pointClasses, "<nothing raised>"},
        {"read-only view", views(true, false), pointClasses,
         "FReadonly is of class TJarnFloatPointListReadOnly, but should be of TJarnDateRangeListReadOnly"},
        {"editable view", views(false, true), pointClasses,
         "FEditable is of class TJarnFloatPointList, but should be of TJarnDateRangeList"},
        {"editing base", pointViews,
         classes(&TJarnListClasses::EditableBase, ClassRefOf<TJarnDateRangeListBase>()),
         "FEditableBase is of class TJarnFloatPointListBase, but should be of TJarnDateRangeListBase"},
        {"policy base", pointViews,
         classes(&TJarnListClasses::ReadOnlyBase, ClassRefOf<TJarnDateRangeListBaseReadOnly>()),
         "FReadOnlyBase is of class TJarnFloatPointListBaseReadOnly, but should be of "
         "TJarnDateRangeListBaseReadOnly"},
        {"item", pointViews, classes(&TJarnListClasses::Item, ClassRefOf<TJarnDateRangeContainer>()),
         WrongFamilyAt(0)},
        {"views checked first", views(false, true),
         classes(&TJarnListClasses::Item, ClassRefOf<TJarnDateRangeContainer>()),
         "FEditable is of class TJarnFloatPointList, but should be of TJarnDateRangeList"},
    };
    for (const Case &c : cases) {
        TRenamedPointListContainer points;
        // The item check needs an object to look at: its message names position 0.
        auto point = std::make_unique<TJarnFloatPointContainer>(1, 2);
        points.Editable()->Add(point);
        points.Rename(c.views, c.classes);
        EXPECT_EQ(ClassFailure([&] { points.CheckClasses(); }), c.message) << c.name;
    }

    // A missing base must end in the same kind of message, with "nil" as the class, and not in a
    // null dereference.
    TJarnSimpleListReadOnly withoutBase(nullptr);
    EXPECT_EQ(ClassFailure([&] { withoutBase.CheckClasses(); }),
              "FBase is of class nil, but should be of TJarnSimpleListBase");
}

TEST(TJarnList, ItemOfAnotherFamilyIsRefusedWhereverItEntersAndStaysWithTheCaller)
{
    TJarnFloatPointListContainer points;
    // Two points fill the source list for the copy case, whose first item is already of the wrong
    // family.
    for (long double x : {1.0L, 2.0L}) {
        auto point = std::make_unique<TJarnFloatPointContainer>(x, 0);
        points.Editable()->Add(point);
    }
    using Item = std::unique_ptr<TJarnFloatPointContainer>;
    struct Case
    {
        const char *name;
        bool owning;
        std::function<void(TJarnDateRangeList &, Item &)> run;
        QString message;
    };
    const std::vector<Case> cases = {
        {"add", true, [](TJarnDateRangeList &l, Item &p) { l.AddItem(p); }, WrongFamilyAt(1)},
        {"insert", true, [](TJarnDateRangeList &l, Item &p) { l.InsertItem(0, p); }, WrongFamilyAt(0)},
        {"replace", true, [](TJarnDateRangeList &l, Item &p) { l.SetObject(0, p); }, WrongFamilyAt(0)},
        {"add shared", false, [](TJarnDateRangeList &l, Item &p) { l.AddItem(p.get()); }, WrongFamilyAt(1)},
        {"replace shared", false, [](TJarnDateRangeList &l, Item &p) { l.SetObject(0, p.get()); },
         WrongFamilyAt(0)},
        {"add several shared", false, [](TJarnDateRangeList &l, Item &p) { l.AddItems({p.get()}); },
         WrongFamilyAt(1)},
        {"copy shared", false, [&](TJarnDateRangeList &l, Item &) { l.Copy(*points.Locked()); },
         WrongFamilyAt(0)},
    };
    for (const Case &c : cases) {
        Recorder recorder; // outlives the list, which tells it of its freeing
        TJarnDateRangeListContainer lists;
        TJarnDateRangeList &l = *lists.Editable();
        l.Add(1, 2, "a");
        // Ownership is set after the first range is in, because the cases that pass a plain
        // pointer need a list that does not own its items.
        l.setFreeObjects(c.owning);
        l.RegisterClient(recorder.Client());
        Item point = std::make_unique<TJarnFloatPointContainer>(3, 4);

        EXPECT_EQ(ClassFailure([&] { c.run(l, point); }), c.message) << c.name;
        // Stops the loop here if the list took the point, since the next line dereferences it.
        ASSERT_NE(point, nullptr) << c.name;
        EXPECT_EQ(point->Editable()->ParentList(), nullptr) << c.name;
        // This matters most for the copy: the list must still hold its old range, so the source's
        // items have to be checked before the existing contents are dropped.
        ASSERT_EQ(l.Count(), 1) << c.name;
        EXPECT_EQ(l.getDateRangeReadOnly(0)->Description(), "a") << c.name;
        EXPECT_TRUE(recorder.heard.empty()) << c.name;
        EXPECT_NO_THROW(lists.CheckClasses()) << c.name;
        l.setFreeObjects(true); // frees the range added while it owned its items
    }
}
