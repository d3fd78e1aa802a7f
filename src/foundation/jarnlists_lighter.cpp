/*
 * Keeps lists of object pointers under different ownership rules, with checks running before
 * anything is stored. In the single-value grade a box passes Admit, enters the list, and Changed
 * then either re-sorts or notifies clients. The simple and very simple grades funnel insertions
 * through Put, which compares the way an item was handed over with the list's ownership flag. The
 * read-only-object grade only rearranges borrowed pointers. Views in a container share one inner
 * list and policy base, so both must outlive the views, whose destructors may still use them.
 */
#include "foundation/jarnlists_lighter.h"

#include <algorithm>

namespace {

void CheckIndex(const TList &list, int index, bool forInsert = false)
{
    // Inserting allows one position more than reading: with 3 items, reading accepts 0 to 2 and
    // inserting 0 to 3. For an empty list last is -1 when reading, so no index passes, while
    // inserting at 0 still works.
    const int last = static_cast<int>(list.size()) - (forInsert ? 0 : 1);
    if (index < 0 || index > last)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void SortList(TList &list, TListSortCompare compare)
{
    // Stable, so within bounds whatever the compare answers; equal items keep an order the
    // original's quick sort might also have given.
    std::stable_sort(list.begin(), list.end(),
                     [compare](const TObject *a, const TObject *b) { return compare(a, b) < 0; });
}

} // namespace

// Single-value grade

TJarnListSingleValueReadOnly::TJarnListSingleValueReadOnly(TList *list,
                                                           TJarnListSingleValueBase *editableBase,
                                                           TJarnListSingleValueBaseReadOnly *readOnlyBase)
    : FList(list), FReadOnlyBase(readOnlyBase), FEditableBase(editableBase)
{
}

TObject *TJarnListSingleValueReadOnly::BoxAt(int index) const
{
    CheckIndex(*FList, index);
    return (*FList)[index];
}

int TJarnListSingleValueReadOnly::IndexOfItem(const TObject &box, int firstIndex) const
{
    // A negative firstIndex searches from the start, and one at or past Count() skips the loop and
    // gives -1.
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        if (FReadOnlyBase->EqualTo(&box, (*FList)[i]))
            return i;
    return -1;
}

// Compares each pair once through EqualTo and does not rely on sorting, so 4 distinct values cost
// 6 comparisons.
bool TJarnListSingleValueReadOnly::hasDuplicates() const
{
    for (int i = 0; i < Count(); ++i)
        for (int j = i + 1; j < Count(); ++j)
            if (FReadOnlyBase->EqualTo((*FList)[i], (*FList)[j]))
                return true;
    return false;
}

// Order matters: 1, 2 does not equal 2, 1. This list's own EqualTo decides, and two empty lists
// are equal.
bool TJarnListSingleValueReadOnly::EqualItems(const TJarnListSingleValueReadOnly &other) const
{
    if (other.Count() != Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!FReadOnlyBase->EqualTo((*other.FList)[i], (*FList)[i]))
            return false;
    return true;
}

TJarnListSingleValue::TJarnListSingleValue(TList *list, TJarnListSingleValueBase *editableBase,
                                           TJarnListSingleValueBaseReadOnly *readOnlyBase)
    : TJarnListSingleValueReadOnly(list, editableBase, readOnlyBase), FNotifier(std::make_unique<TNotifier>())
{
}

TJarnListSingleValue::~TJarnListSingleValue()
{
    FNotifier->NotifyClients(lntFreeing);
    // The notifier is gone from here on, so the boxes are freed through FreeBoxes and not Clear,
    // which would still call it.
    FNotifier.reset();
    FreeBoxes(); // the container has cleared the list already; nothing may leak if it has not
}

void TJarnListSingleValue::FreeBoxes()
{
    // Swapping first leaves the shared list empty before the first box is destroyed, so it never
    // holds a pointer to a freed box.
    TList boxes;
    boxes.swap(*FList);
    for (TObject *box : boxes)
        delete box;
}

bool TJarnListSingleValue::Admit(int index, std::unique_ptr<TObject> &box)
{
    // The class check comes first because EqualTo is then given the box. The index serves only
    // this check.
    CheckItemClassOf(index, box.get(), ItemClass());
    // The linear search runs only when duplicates are refused; otherwise the first test settles
    // it.
    if (AllowDuplicates() || IndexOfItem(*box) < 0)
        return true;
    box.reset();
    if (DuplicateExceptions())
        throw EJarnListDuplicateException(ClassName() +
                                          QStringLiteral(": This list does not allow duplicates."));
    return false;
}

void TJarnListSingleValue::AddItem(std::unique_ptr<TObject> box)
{
    // A box refused without an exception ends here, so clients hear nothing and the list stays as
    // it was.
    if (!Admit(Count(), box))
        return;
    FList->push_back(box.release());
    Changed(lntAdd);
}

void TJarnListSingleValue::InsertItem(int index, std::unique_ptr<TObject> box)
{
    // Checked before Admit, so a bad index raises while the parameter still owns the box and frees
    // it. In a sorted list the index is only provisional, since Changed sorts afterwards.
    CheckIndex(*FList, index, true);
    if (!Admit(index, box))
        return;
    FList->insert(FList->begin() + index, box.release());
    Changed(lntInsert);
}

void TJarnListSingleValue::Changed(TListNotificationType type)
{
    // A sorted list announces its sort (lntBatch) in place of the change itself.
    if (Sorted())
        Sort();
    else
        FNotifier->NotifyClients(type);
}

// Orders the list once and leaves the Sorted flag alone. Clients get lntBatch after the new order
// is in place.
void TJarnListSingleValue::SortWith(TListSortCompare compare)
{
    SortList(*FList, compare);
    FNotifier->NotifyClients(lntBatch);
}

// Removal cannot disturb a sorted order, so this notifies directly and skips the sort in Changed.
// Clients are told once the list is already shorter.
void TJarnListSingleValue::Delete(int index)
{
    CheckIndex(*FList, index);
    delete (*FList)[index];
    FList->erase(FList->begin() + index);
    FNotifier->NotifyClients(lntDelete);
}

void TJarnListSingleValue::Clear()
{
    FreeBoxes();
    FNotifier->NotifyClients(lntBatch);
}

void TJarnListSingleValue::CopyFrom(const TJarnListSingleValueReadOnly &other)
{
    // A copy of itself, through either view, would clear the values it is about to copy.
    if (other.FList == FList)
        return;
    setDuplicates(other.AllowDuplicates());
    setDuplicateExceptions(other.DuplicateExceptions());
    // Set directly, because setSorted would sort the old values just before they are cleared.
    FReadOnlyBase->FSorted = other.Sorted();
    const TUpdateBracket updates(*this);
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        AddItem(FEditableBase->CreateItemCopy(*other.BoxAt(i)));
}

void TJarnListSingleValue::AddFrom(const TJarnListSingleValueReadOnly &other)
{
    const TUpdateBracket updates(*this);
    // Copy first: adding to itself must not read boxes it is adding.
    std::vector<std::unique_ptr<TObject>> copies;
    // Fixing the set of copies first lets a list 1, 2 that allows duplicates and is unsorted
    // become 1, 2, 1, 2 when added to itself. If AddItem raises on a duplicate, the values already
    // added stay and the vector frees the copies not yet handed over.
    for (int i = 0; i < other.Count(); ++i)
        copies.push_back(FEditableBase->CreateItemCopy(*other.BoxAt(i)));
    for (std::unique_ptr<TObject> &copy : copies)
        AddItem(std::move(copy));
}

// The flag changes before Sort runs. Switching it off leaves the current order in place.
void TJarnListSingleValue::setSorted(bool value)
{
    if (value == Sorted())
        return;
    FReadOnlyBase->FSorted = value;
    if (value)
        Sort();
}

void TJarnListSingleValue::setDuplicates(bool value)
{
    if (value == AllowDuplicates())
        return;
    // Keeps the rule Admit depends on: a list that refuses duplicates holds none to begin with. On
    // a throw the flag is unchanged, and allowing duplicates needs no scan.
    if (!value && hasDuplicates())
        throw EJarnListException(ClassName() +
                                 QStringLiteral(".setDuplicates: List already has duplicates."));
    FReadOnlyBase->FAllowDuplicates = value;
}

// FEditable can be null here if a derived constructor threw before building it. Clearing while the
// view is still alive lets its clients hear of the emptying before they hear of the freeing.
TJarnListSingleValueContainer::~TJarnListSingleValueContainer()
{
    FReadOnly.reset();
    if (FEditable)
        FEditable->Clear();
}

// Simple grade

TJarnSimpleContainerListObjectReadOnly *TJarnSimpleListReadOnly::ItemAt(int index) const
{
    CheckIndex(*FBase->FList, index);
    return static_cast<TJarnSimpleContainerListObjectReadOnly *>((*FBase->FList)[index]);
}

void TJarnSimpleListReadOnly::CheckClasses() const
{
    // The base is checked first because the loop reaches the items through it. Null entries are
    // passed over.
    CheckClassOf(QStringLiteral("FBase"), FBase, ClassRefOf<TJarnSimpleListBase>());
    for (int i = 0; i < Count(); ++i)
        if (const TObject *item = (*FBase->FList)[i])
            CheckItemClassOf(i, item, FItemClass);
}

TJarnSimpleList::~TJarnSimpleList()
{
    // Reads FBase and its inner list, so both must still exist; the container declares them before
    // the views and therefore destroys them later.
    Clear();
}

// The owned flag is true for the unique_ptr overloads and false for the raw pointer ones, and must
// match FreeObjects(). All checks precede the insertion, so a refusal leaves the list unchanged.
void TJarnSimpleList::Put(int index, TJarnSimpleContainerListObjectReadOnly *item, bool owned)
{
    if (owned != FreeObjects())
        throw EJarnListException(ClassName() + (owned ? QStringLiteral(": This list does not own its items")
                                                      : QStringLiteral(": This list owns its items")));
    CheckIndex(*FBase->FList, index, true);
    CheckItemClassOf(index, item, FItemClass);
    FBase->FList->insert(FBase->FList->begin() + index, item);
}

int TJarnSimpleList::AddItem(std::unique_ptr<TJarnSimpleContainerListObjectReadOnly> item)
{
    Put(Count(), item.get(), true);
    // Released only after Put succeeds; if Put throws, the unique_ptr still owns the item and
    // frees it.
    item.release();
    return Count() - 1;
}

int TJarnSimpleList::AddItem(TJarnSimpleContainerListObjectReadOnly *item)
{
    Put(Count(), item, false);
    return Count() - 1;
}

void TJarnSimpleList::InsertItem(int index, std::unique_ptr<TJarnSimpleContainerListObjectReadOnly> item)
{
    Put(index, item.get(), true);
    item.release();
}

void TJarnSimpleList::InsertItem(int index, TJarnSimpleContainerListObjectReadOnly *item)
{
    Put(index, item, false);
}

void TJarnSimpleList::Delete(int index)
{
    // ItemAt also does the bounds check, so a bad index raises before anything is removed.
    TJarnSimpleContainerListObjectReadOnly *item = ItemAt(index);
    FBase->FList->erase(FBase->FList->begin() + index);
    if (FreeObjects())
        delete item;
}

// FreeObjects() is read now, not when the items were added, so changing the switch also decides
// the fate of items already stored.
void TJarnSimpleList::Clear()
{
    TList items;
    items.swap(*FBase->FList);
    if (FreeObjects())
        for (TObject *item : items)
            delete item;
}

// Both views must already be built, which is why the container's constructor calls this last.
// Until then they carry their default item class.
void TJarnSimpleListContainer::NameClasses(const TJarnViewClasses &views, const TJarnClassRef &item)
{
    FViewClasses = views;
    FReadOnly->FItemClass = item;
    FEditable->FItemClass = item;
}

// Read-only-object grade

void TJarnReadOnlyObjectList::AddItem(TJarnAccessListObject *view)
{
    CheckItemClass(Count(), view);
    FList->push_back(view);
}

void TJarnReadOnlyObjectList::InsertItem(int index, TJarnAccessListObject *view)
{
    CheckIndex(*FList, index, true);
    CheckItemClass(index, view);
    FList->insert(FList->begin() + index, view);
}

// The replaced view is only forgotten, not freed, since another list owns its item.
void TJarnReadOnlyObjectList::PutItem(int index, TJarnAccessListObject *view)
{
    CheckIndex(*FList, index);
    CheckItemClass(index, view);
    (*FList)[index] = view;
}

void TJarnReadOnlyObjectList::Delete(int index)
{
    CheckIndex(*FList, index);
    FList->erase(FList->begin() + index);
}

void TJarnReadOnlyObjectList::CopyFrom(const TJarnListReadOnly &other)
{
    // The new selection is built aside and swapped in at the end, so an item of the wrong class
    // leaves the old selection intact, and copying from itself works.
    TList views;
    for (int i = 0; i < other.Count(); ++i) {
        TJarnAccessListObject *view = other.GetItem(i);
        CheckItemClass(i, view);
        views.push_back(view);
    }
    FList->swap(views);
}

void TJarnReadOnlyObjectList::SortWith(TListSortCompare compare)
{
    SortList(*FList, compare);
}

void TJarnReadOnlyObjectList::Sort()
{
    // Puts the mode back to its initial value, so one left by an earlier sort does not carry into
    // DoSort.
    FSortMode = -1;
    DoSort();
}

void TJarnReadOnlyObjectListContainer::NameClasses(const TJarnViewClasses &views,
                                                   const TJarnClassRef &policyBase, const TJarnClassRef &item)
{
    FViewClasses = views;
    // The casts give both views one common type to loop over, so the two always name the same
    // policy base and item class.
    for (TJarnListReadOnly *view : {static_cast<TJarnListReadOnly *>(FReadOnly.get()),
                                    static_cast<TJarnListReadOnly *>(FEditable.get())}) {
        view->FClasses.ReadOnlyBase = policyBase;
        view->FClasses.Item = item;
    }
}

// Very simple grade

TVerySimpleList::~TVerySimpleList()
{
    // A derived override of Clear does not run from here, as the derived part is already
    // destroyed.
    TVerySimpleList::Clear();
}

// An owning list given a raw pointer has owned false against FFreeObjects true and raises "This
// list owns its items". The operation text brings its own leading dot, to follow the class name.
void TVerySimpleList::CheckOwnership(bool owned, const char *operation) const
{
    if (owned != FFreeObjects)
        throw EJarnListException(ClassName() + QLatin1String(operation) +
                                 (owned ? QStringLiteral(": This list does not own its items")
                                        : QStringLiteral(": This list owns its items")));
}

void TVerySimpleList::Put(int index, TObject *item, bool owned, const char *operation)
{
    CheckOwnership(owned, operation);
    CheckIndex(FList, index, true);
    FList.insert(FList.begin() + index, item);
}

void TVerySimpleList::Add(std::unique_ptr<TObject> item)
{
    Put(Count(), item.get(), true, ".Add");
    item.release();
    // DoSort does nothing in this class, so the flag has an effect only where a derived list
    // overrides it.
    if (FSorted)
        DoSort();
}

void TVerySimpleList::Add(TObject *item)
{
    Put(Count(), item, false, ".Add");
    if (FSorted)
        DoSort();
}

// No sort follows, unlike Add, so the item stays at the given index even when FSorted is set.
void TVerySimpleList::Insert(int index, std::unique_ptr<TObject> item)
{
    Put(index, item.get(), true, ".Insert");
    item.release();
}

void TVerySimpleList::Insert(int index, TObject *item)
{
    Put(index, item, false, ".Insert");
}

TObject *TVerySimpleList::GetItem(int index) const
{
    // Raises EJarnListException, not the EListError of CheckIndex. With 3 items, index 5 reports a
    // range of 0 to 2; an empty list reports 0 to -1.
    if (index < 0 || index >= Count())
        throw EJarnListException(QStringLiteral("%1 item %2 is not available, possible range is %3 to %4")
                                     .arg(ClassName())
                                     .arg(index)
                                     .arg(0)
                                     .arg(Count() - 1));
    return FList[index];
}

void TVerySimpleList::Replace(int index, TObject *item, bool owned)
{
    CheckOwnership(owned, ".SetItem");
    // GetItem checks the index before the slot is overwritten, so a failure leaves the old item in
    // place and the new one with the caller.
    TObject *old = GetItem(index);
    FList[index] = item;
    if (FFreeObjects)
        delete old;
}

void TVerySimpleList::SetItem(int index, std::unique_ptr<TObject> item)
{
    Replace(index, item.get(), true);
    item.release();
}

void TVerySimpleList::SetItem(int index, TObject *item)
{
    Replace(index, item, false);
}

void TVerySimpleList::Delete(int index)
{
    TObject *item = GetItem(index);
    FList.erase(FList.begin() + index);
    if (FFreeObjects)
        delete item;
}

void TVerySimpleList::Clear()
{
    TList items;
    items.swap(FList);
    if (FFreeObjects)
        for (TObject *item : items)
            delete item;
}

void TVerySimpleList::Assign(const TVerySimpleList &other)
{
    if (&other == this)
        return;
    // Must run before FFreeObjects is switched off, or the items this list owned would not be
    // freed. Afterwards the other list's items must stay alive for as long as this one uses them.
    Clear();
    FSorted = other.FSorted;
    FFreeObjects = false;
    FList = other.FList;
}

void TVerySimpleList::setSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    if (value)
        DoSort();
}

void TVerySimpleListWithCopy::Assign(const TVerySimpleList &other)
{
    // A list that does not own its items shares pointers as the base class does. An owning one
    // keeps its ownership and its own FSorted flag, so with sorting on, each Add below sorts
    // again.
    if (!FFreeObjects) {
        TVerySimpleList::Assign(other);
        return;
    }
    if (&other == this)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(FCreateObjectAndAssign(*other.GetItem(i)));
}
