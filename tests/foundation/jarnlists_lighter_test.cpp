/*
 * Exercises lists of single values, simple and very simple object lists, and lists that hold views
 * of items owned elsewhere. The small item families defined first supply the objects; the tests
 * then compare contents, announcements, exception messages and the number of objects destroyed.
 * destroyedObjects is shared by TCounted and TSimpleValueContainer and carries over between tests,
 * so a test that checks it sets it to zero first. Announcements are checked through a Recorder
 * registered once the list has been filled, so the setup calls are not heard.
 */
#include "foundation/jarnlists_lighter.h"
#include "foundation/jarntypedlists.h"
#include "jarnlists_testing.h"

#include <gtest/gtest.h>

// Outside the anonymous namespace, so that messages name the class plainly.
static int destroyedObjects = 0;

// A value that counts its own destruction, for the simple and very simple grades.
class TCounted : public TObject
{
public:
    explicit TCounted(int value) : FValue(value) {}
    ~TCounted() override { ++destroyedObjects; }
    int FValue;
};

class TCountedList : public TVerySimpleListWithCopy
{
protected:
    // Builds a separate owned TCounted holding the same number, so a change to a copy in the list
    // does not reach the source item.
    std::unique_ptr<TObject> FCreateObjectAndAssign(const TObject &item) const override
    {
        return std::make_unique<TCounted>(CheckedCast<TCounted>(item).FValue);
    }
};

namespace {

// A minimal item family of the simple grade.
class TSimpleValueBase : public TJarnSimpleBaseListObject
{
public:
    int FValue = 0;
};
class TSimpleValueReadOnly : public TJarnSimpleAccessListObject
{
public:
    explicit TSimpleValueReadOnly(TSimpleValueBase *base) : FBase(base) {}
    int Value() const { return FBase->FValue; }

protected:
    // A plain pointer that is not freed here, so the base object must outlive this view.
    TSimpleValueBase *FBase;
};
class TSimpleValue : public TSimpleValueReadOnly
{
public:
    using TSimpleValueReadOnly::TSimpleValueReadOnly;
};
class TSimpleValueContainer
    : public TJarnSimpleContainerListObjectOf<TSimpleValueBase, TSimpleValueReadOnly, TSimpleValue>
{
public:
    // The base object is created first and handed to the parent as a unique_ptr; the value can
    // only be filled in afterwards, through Base().
    explicit TSimpleValueContainer(int value)
        : TJarnSimpleContainerListObjectOf(std::make_unique<TSimpleValueBase>())
    {
        Base()->FValue = value;
    }
    ~TSimpleValueContainer() override { ++destroyedObjects; }
};
// Another family of the simple grade.
class TOtherSimpleContainer
    : public TJarnSimpleContainerListObjectOf<TSimpleValueBase, TSimpleValueReadOnly, TSimpleValue>
{
public:
    // Uses the same three part types as TSimpleValueContainer, so only the container class itself
    // tells the two families apart.
    TOtherSimpleContainer() : TJarnSimpleContainerListObjectOf(std::make_unique<TSimpleValueBase>()) {}
};
class TSimpleValueList : public TJarnSimpleList
{
public:
    using TJarnSimpleList::TJarnSimpleList;
    // The cast is unchecked and relies on the list accepting no container class other than
    // TSimpleValueContainer.
    int getValue(int index) const
    {
        return static_cast<TSimpleValueContainer *>(ItemAt(index))->Locked()->Value();
    }
};
using TSimpleValueListContainer =
    TJarnSimpleListContainerOf<TJarnSimpleListReadOnly, TSimpleValueList, TSimpleValueContainer>;

// A selection of date ranges owned by another list, sorted by their end.
class TDateRangeSelection : public TJarnReadOnlyObjectList
{
public:
    using TJarnReadOnlyObjectList::TJarnReadOnlyObjectList;

protected:
    // Orders by EndDT alone. The static_casts depend on the class check that keeps anything but
    // TJarnDateRangeReadOnly items out of the list.
    void DoSort() override
    {
        SortWith([](const TObject *a, const TObject *b) {
            return CompareValues(static_cast<const TJarnDateRangeReadOnly *>(a)->EndDT(),
                                 static_cast<const TJarnDateRangeReadOnly *>(b)->EndDT());
        });
    }
};
using TDateRangeSelectionContainer =
    TJarnReadOnlyObjectListContainerOf<TJarnDateRangeListBaseReadOnly,
                                       TJarnSupportsReadOnlyObjectListReadOnly, TDateRangeSelection,
                                       TJarnDateRangeReadOnly>;

std::vector<int32_t> Integers(const TIntegerList &list)
{
    std::vector<int32_t> result;
    for (int i = 0; i < list.Count(); ++i)
        result.push_back(list.getInteger(i));
    return result;
}

} // namespace

TEST(TJarnListSingleValue, AnnouncesEachChangeAsItsRulesSay)
{
    struct Case
    {
        const char *name;
        bool sorted;
        std::function<void(TIntegerList &)> run;
        Heard expected;
    };
    // Each case starts from the values 3, 1, 2, sorted first when its flag is true. One added
    // value gives lntAdd in an unsorted list but lntBatch in a sorted one, and two adds between
    // BeginUpdates and EndUpdates give a single lntBatch. The refused insert offers 3, which is
    // already present, and with duplicates and their exceptions both off nothing is announced.
    const std::vector<Case> cases = {
        {"add", false, [](TIntegerList &l) { l.Add(9); }, {lntAdd}},
        {"add to sorted list", true, [](TIntegerList &l) { l.Add(9); }, {lntBatch}},
        {"insert", false, [](TIntegerList &l) { l.Insert(0, 9); }, {lntInsert}},
        {"delete", false, [](TIntegerList &l) { l.Delete(0); }, {lntDelete}},
        {"clear", false, [](TIntegerList &l) { l.Clear(); }, {lntBatch}},
        {"sort", false, [](TIntegerList &l) { l.Sort(); }, {lntBatch}},
        {"set value", true, [](TIntegerList &l) { l.setInteger(0, 99); }, {}},
        {"bulk adds",
         true,
         [](TIntegerList &l) { l.BeginUpdates(), l.Add(7), l.Add(8), l.EndUpdates(); },
         {lntBatch}},
        {"copy",
         false,
         [](TIntegerList &l) {
             TIntegerListContainer other;
             other.Editable()->Add(1);
             l.Copy(*other.Locked());
         },
         {lntBatch}},
        {"add another list",
         false,
         [](TIntegerList &l) { l.Add(*static_cast<TJarnListSingleValueReadOnly *>(&l)); },
         {lntBatch}},
        {"refused insert, no exception",
         false,
         [](TIntegerList &l) { l.setDuplicates(false), l.setDuplicateExceptions(false), l.Insert(0, 3); },
         {}},
    };
    for (const Case &c : cases) {
        TIntegerListContainer lists;
        TIntegerList &l = *lists.Editable();
        l.Add(3), l.Add(1), l.Add(2);
        // Done before the recorder is registered, so whatever sorting announces does not end up in
        // the case's result.
        l.setSorted(c.sorted);
        Recorder recorder;
        l.RegisterClient(recorder.Client());
        c.run(l);
        EXPECT_EQ(recorder.heard, c.expected) << c.name;
        // Locals die in reverse order, so the recorder goes before the list, and a container still
        // announces clearing and freeing while it is being destroyed. Without this call the list
        // would keep a client whose recorder is gone.
        l.UnRegisterClient(recorder.Client());
    }
}

TEST(TJarnListSingleValue, ContainerClearsThenFreesItsList)
{
    // Declared outside the block so that it outlives the container and can hear the announcements
    // made during its destruction.
    Recorder recorder;
    {
        TIntegerListContainer lists;
        lists.Editable()->Add(1);
        lists.Editable()->RegisterClient(recorder.Client());
    }
    EXPECT_EQ(recorder.heard, (Heard{lntBatch, lntFreeing}));
}

TEST(TJarnListSingleValue, CopyOntoItselfKeepsEveryValue)
{
    TIntegerListContainer lists;
    TIntegerList &l = *lists.Editable();
    l.Add(1), l.Add(2);
    // Source and target are the same list here, once through the read-only view and once directly.
    // A copy that emptied the target before reading the source would lose both values.
    l.Copy(*lists.Locked());
    l.Copy(l);
    EXPECT_EQ(Integers(l), (std::vector<int32_t>{1, 2}));
}

TEST(TJarnListSingleValue, AddingAListToItselfDoublesIt)
{
    TIntegerListContainer lists;
    TIntegerList &l = *lists.Editable();
    l.Add(1), l.Add(2);
    // The source grows while it is being read, so the add has to stop after the original two
    // values; a loop that kept asking for the current count would not end.
    l.Add(*lists.Locked());
    EXPECT_EQ(Integers(l), (std::vector<int32_t>{1, 2, 1, 2}));
}

TEST(TJarnSimpleList, OwningListFreesItsItemsAndBorrowingListDoesNot)
{
    destroyedObjects = 0;
    TSimpleValueContainer borrowed(7);
    {
        TSimpleValueListContainer owning;
        EXPECT_EQ(owning.Editable()->AddItem(std::make_unique<TSimpleValueContainer>(1)), 0);
        owning.Editable()->InsertItem(0, std::make_unique<TSimpleValueContainer>(2));
        EXPECT_EQ(owning.Editable()->getValue(0), 2);
        // The insert at 0 made the order 2, 1, so this frees the container holding 2 and brings
        // the count to 1.
        owning.Editable()->Delete(0);
        EXPECT_EQ(destroyedObjects, 1);
        // An owning list refuses a plain pointer; had it accepted this one, it would later free a
        // local variable.
        EXPECT_THROW(owning.Editable()->AddItem(&borrowed), EJarnListException);

        TSimpleValueListContainer borrowing;
        // Must come before the plain pointer is added, because a list that frees its objects would
        // throw as above.
        borrowing.Editable()->setFreeObjects(false);
        borrowing.Editable()->AddItem(&borrowed);
        borrowing.Editable()->Clear();
        // Adding the same object after Clear relies on Clear having left it alive.
        borrowing.Editable()->AddItem(&borrowed);
        EXPECT_EQ(borrowing.Count(), 1);
    }
    // The second destruction is the container holding 1, freed with the owning list. The borrowed
    // object is still alive here and is counted only when the test ends.
    EXPECT_EQ(destroyedObjects, 2);
}

TEST(TJarnReadOnlyObjectList, HoldsViewsOfItemsOwnedElsewhere)
{
    TJarnDateRangeListContainer owner;
    owner.Editable()->Add(1, 5, "a");
    owner.Editable()->Add(2, 3, "b");
    TDateRangeSelectionContainer selection;
    selection.Editable()->CopyFrom(*owner.Locked());
    // Compares pointers, not values: the selection holds the very objects the owner hands out.
    EXPECT_EQ(selection.Locked()->GetItem(1), owner.Locked()->GetItem(1));
    selection.Editable()->Sort();
    // The ends are 5 and 3, so sorting moves the owner's second range to the front and its first
    // range to index 1.
    EXPECT_EQ(selection.Editable()->GetItem(0), owner.Locked()->GetItem(1));
    EXPECT_EQ(selection.Locked()->IndexOfEqual(owner.Locked()->GetItem(0)), 1);
    selection.Editable()->Delete(0);
    // The view just deleted from the selection can be added again because deleting it there left
    // the owner's item in place.
    selection.Editable()->AddItem(owner.Locked()->GetItem(1));
    EXPECT_EQ(selection.Count(), 2);
    EXPECT_EQ(owner.Count(), 2);
}

TEST(LighterGrades, RefuseItemsOfAnotherFamilyAndLeaveTheListAsItWas)
{
    // Builds the expected message; the index is the position the refused object would have taken.
    // The two class names go in with one arg call, so a percent sign in the first cannot be taken
    // for a placeholder.
    auto wrongAt = [](int index, const std::type_info &actual, const std::type_info &expected) {
        return QStringLiteral("The object at position %1 is of class %2, but should be of %3")
            .arg(index)
            .arg(ClassNameOf(actual), ClassNameOf(expected));
    };

    // Single-value: the setters write into the box they expect.
    TIntegerListContainer integers;
    TIntegerList &numbers = *integers.Editable();
    numbers.Add(1);
    // The list holds one number, so an added item would land at position 1, while the insert below
    // reports the position it was given.
    EXPECT_EQ(MessageOf<Exception>([&] { numbers.AddItem(std::make_unique<TExtendedObject>(2.5)); }),
              wrongAt(1, typeid(TExtendedObject), typeid(TIntegerObject)));
    EXPECT_EQ(MessageOf<Exception>([&] { numbers.InsertItem(0, std::make_unique<TBooleanObject>(true)); }),
              wrongAt(0, typeid(TBooleanObject), typeid(TIntegerObject)));
    EXPECT_EQ(Integers(numbers), std::vector<int32_t>{1});

    // Simple grade.
    TSimpleValueListContainer simple;
    simple.Editable()->AddItem(std::make_unique<TSimpleValueContainer>(1));
    TOtherSimpleContainer other;
    // Needed so that the plain pointer to the local object gets as far as the class check instead
    // of being refused for ownership.
    simple.Editable()->setFreeObjects(false);
    EXPECT_EQ(MessageOf<Exception>([&] { simple.Editable()->InsertItem(0, &other); }),
              wrongAt(0, typeid(TOtherSimpleContainer), typeid(TSimpleValueContainer)));
    // Ownership is switched back on so that the item added at the start is freed with the list.
    simple.Editable()->setFreeObjects(true);
    EXPECT_EQ(simple.Count(), 1);
    EXPECT_NO_THROW(simple.CheckClasses());

    // Read-only-object grade: a selection of date ranges takes no points, one by one or copied.
    TJarnDateRangeListContainer ranges;
    ranges.Editable()->Add(1, 2, "a");
    TJarnFloatPointListContainer points;
    auto point = std::make_unique<TJarnFloatPointContainer>(1, 2);
    points.Editable()->Add(point);
    TDateRangeSelectionContainer selection;
    selection.Editable()->CopyFrom(*ranges.Locked());
    EXPECT_EQ(MessageOf<Exception>([&] { selection.Editable()->AddItem(points.Locked()->GetItem(0)); }),
              wrongAt(1, typeid(TJarnFloatPointReadOnly), typeid(TJarnDateRangeReadOnly)));
    // The position is 0, not 1, because a copy replaces the contents from the start. The range
    // already held must survive the refusal, so the classes have to be checked before the old
    // items are dropped.
    EXPECT_EQ(MessageOf<Exception>([&] { selection.Editable()->CopyFrom(*points.Locked()); }),
              wrongAt(0, typeid(TJarnFloatPointReadOnly), typeid(TJarnDateRangeReadOnly)));
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.Locked()->GetItem(0), ranges.Locked()->GetItem(0));
    EXPECT_NO_THROW(selection.CheckClasses());
}

TEST(TVerySimpleList, IndexOutsideTheListNamesTheClassAndTheRange)
{
    TCountedList list;
    // The upper bound is the count minus one, which gives -1 for an empty list and 2 for three
    // items.
    EXPECT_EQ(MessageOf<EJarnListException>([&] { list.GetItem(0); }),
              "TCountedList item 0 is not available, possible range is 0 to -1");
    for (int i = 0; i < 3; ++i)
        list.Add(std::make_unique<TCounted>(i));
    EXPECT_EQ(MessageOf<EJarnListException>([&] { list.GetItem(5); }),
              "TCountedList item 5 is not available, possible range is 0 to 2");
}

TEST(TVerySimpleList, AssignSharesWithoutOwningAndTheCopyingListCopies)
{
    destroyedObjects = 0;
    TCountedList source;
    source.Add(std::make_unique<TCounted>(1));
    source.Add(std::make_unique<TCounted>(2));
    {
        TVerySimpleList shared;
        shared.Assign(source);
        // Assign switched ownership off by itself, so the end of this block destroys neither
        // source item.
        EXPECT_FALSE(shared.FreeObjects());
        EXPECT_EQ(shared.GetItem(1), source.GetItem(1));
    }
    EXPECT_EQ(destroyedObjects, 0);

    TCountedList copy;
    for (int i = 0; i < 3; ++i)
        copy.Add(std::make_unique<TCounted>(10 + i));
    copy.Assign(source);
    // The three old items, 10 to 12, are freed as the two copies replace them.
    EXPECT_EQ(destroyedObjects, 3);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.GetItem(0), source.GetItem(0));
    static_cast<TCounted *>(copy.GetItem(0))->FValue = 99;
    EXPECT_EQ(static_cast<TCounted *>(source.GetItem(0))->FValue, 1);
    copy.SetItem(1, std::make_unique<TCounted>(5));
    copy.Delete(0);
    // SetItem frees the copy it replaces and Delete frees the other one, taking the count from 3
    // to 5.
    EXPECT_EQ(destroyedObjects, 5);
    // The source still owns this object; if the copying list took it as well, both would free it.
    EXPECT_THROW(copy.Add(source.GetItem(0)), EJarnListException);
}
