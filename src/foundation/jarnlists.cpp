/*
 * Keeps lists that can own their items, refuse duplicates, stay sorted and tell registered clients
 * of changes. Adding, replacing and deleting open an edit on the parent item, alter the stored
 * pointers and raise a change count; clients are then told, unless updates are held. An item's
 * StartEdit and EndEdit come back to its list, which keeps a copy of the item while duplicates are
 * forbidden, so that an edit that makes a duplicate can be undone. Begin and end calls must pair
 * up, for updates as well as for edits, because both are counted.
 */
#include "foundation/jarnlists.h"

#include <algorithm>
#include <cassert>

// TNotifier

TNotifier::~TNotifier()
{
    // Open updates here are a caller's bug; a destructor must not throw, so debug builds stop.
    assert(FUpdateCount <= 0 && "Invalid call to TNotifier.Destroy: Update Count is above zero");
}

// A client registered twice is told twice, and each UnRegisterClient takes away one entry.
void TNotifier::RegisterClient(const TListNotificationFunction &client)
{
    FNotifiers.push_back(client);
}

void TNotifier::UnRegisterClient(const TListNotificationFunction &client)
{
    const auto found = std::find(FNotifiers.begin(), FNotifiers.end(), client);
    if (found == FNotifiers.end())
        throw EJarnListException(
            QStringLiteral("TNotifier.UnregisterClient: This client is not in the list"));
    FNotifiers.erase(found);
}

void TNotifier::BeginUpdates()
{
    ++FUpdateCount;
}

// Calls nest, and only the outermost close sends lntBatch. It does so even when nothing changed in
// between.
void TNotifier::EndUpdates()
{
    if (FUpdateCount <= 0)
        throw Exception(QStringLiteral("Invalid call to TNotifier.EndUpdates: Update Count is below zero"));
    --FUpdateCount;
    if (FUpdateCount == 0)
        NotifyClients(lntBatch);
}

// Shares its count with BeginUpdates, but the matching UnFreezeUpdates sends nothing, so whoever
// freezes has to tell the clients, as RunSort does.
void TNotifier::FreezeUpdates()
{
    ++FUpdateCount;
}

void TNotifier::UnFreezeUpdates()
{
    if (FUpdateCount <= 0)
        throw Exception(
            QStringLiteral("Invalid call to TNotifier.UnFreezeUpdates: Update Count is below zero"));
    --FUpdateCount;
}

// A message that comes while updates are held is dropped, not queued; the lntBatch of the closing
// EndUpdates stands in for it.
void TNotifier::NotifyClients(TListNotificationType type)
{
    if (FUpdateCount > 0)
        return;
    // A client may unregister others (or itself) while it is told: call only those still registered.
    const std::vector<TListNotificationFunction> clients = FNotifiers;
    for (const TListNotificationFunction &client : clients)
        if (std::find(FNotifiers.begin(), FNotifiers.end(), client) != FNotifiers.end())
            client(type);
}

void TNotifier::PropogateNotification(TListNotificationType type)
{
    NotifyClients(type);
}

// Item roles

void TJarnAccessListObject::StartEdit()
{
    if (FParentList)
        FParentList->StartEditItem(this);
}

void TJarnAccessListObject::EndEdit()
{
    if (FParentList)
        FParentList->EndEditItem(this);
}

TJarnAccessListObject *ReadOnlyViewOfOther(TObject *stored)
{
    return &const_cast<TJarnAccessListObject &>(CheckedCast<TJarnAccessListObject>(*stored));
}

// Class consistency

namespace {

[[noreturn]] void RaiseWrongClass(const QString &role, const TObject *object, const TJarnClassRef &expected)
{
    const QString actual = object ? object->ClassName() : QStringLiteral("nil");
    throw Exception(role + QStringLiteral(" is of class ") + actual + QStringLiteral(", but should be of ") +
                    expected.Name());
}

} // namespace

void CheckClassOf(const QString &role, const TObject *object, const TJarnClassRef &expected)
{
    if (!expected.IsOf(object))
        RaiseWrongClass(role, object, expected);
}

void RaiseWrongItemClass(int index, const TObject *item, const TJarnClassRef &expected)
{
    RaiseWrongClass(QStringLiteral("The object at position ") + QString::number(index), item, expected);
}

void TJarnViewClasses::CheckViews(const TObject *readOnly, const TObject *editable) const
{
    CheckClassOf(QStringLiteral("FReadonly"), readOnly, ReadOnly);
    CheckClassOf(QStringLiteral("FEditable"), editable, Editable);
}

// With this answer IndexOfMatch finds nothing and gives -1.
bool TJarnListBaseReadOnly::Matches(const TJarnAccessListObject *) const
{
    return false;
}

// TJarnListReadOnly

TJarnListReadOnly::TJarnListReadOnly(TList *list, TJarnListBase *editableBase,
                                     TJarnListBaseReadOnly *readOnlyBase)
    : FList(list), FReadOnlyBase(readOnlyBase), FEditableBase(editableBase)
{
}

void TJarnListReadOnly::RaiseIndexOutOfBounds(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TJarnAccessListObject *TJarnListReadOnly::GetItem(int index) const
{
    return ContainerAt(index)->ReadOnlyView();
}

// A negative firstIndex counts as 0, and one at or past Count finds nothing. To walk through all
// equal items, search again from the last answer plus 1.
int TJarnListReadOnly::IndexOfEqual(const TJarnAccessListObject *item, int firstIndex) const
{
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        if (FReadOnlyBase->EqualTo(item, GetItem(i)))
            return i;
    return -1;
}

int TJarnListReadOnly::IndexOfMatch(int firstIndex) const
{
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        if (FReadOnlyBase->Matches(GetItem(i)))
            return i;
    return -1;
}

// Compares addresses, not contents: another object that is equal to the container is not found.
int TJarnListReadOnly::PointerIndexOf(const TJarnContainerListObject *container, int firstIndex) const
{
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        if ((*FList)[i] == container)
            return i;
    return -1;
}

int TJarnListReadOnly::PointerIndexOfReadOnly(const TJarnAccessListObject *view, int firstIndex) const
{
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        if (GetItem(i) == view)
            return i;
    return -1;
}

// Compares every pair and does not rely on the sort order: 1000 items without a duplicate take
// 499500 comparisons.
bool TJarnListReadOnly::hasDuplicates() const
{
    for (int i = 0; i < Count(); ++i)
        for (int j = i + 1; j < Count(); ++j)
            if (FReadOnlyBase->EqualTo(GetItem(i), GetItem(j)))
                return true;
    return false;
}

// Compares place by place, by this list's own EqualTo, so the same items in another order are not
// equal.
bool TJarnListReadOnly::EqualItems(const TJarnListReadOnly &other) const
{
    if (other.Count() != Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!FReadOnlyBase->EqualTo(other.GetItem(i), GetItem(i)))
            return false;
    return true;
}

void TJarnListReadOnly::CheckClasses() const
{
    // The read-only-object grade has no editing base.
    if (FEditableBase)
        CheckClassOf(QStringLiteral("FEditableBase"), FEditableBase, FClasses.EditableBase);
    CheckClassOf(QStringLiteral("FReadOnlyBase"), FReadOnlyBase, FClasses.ReadOnlyBase);
    // A null slot has no class to check and is passed over.
    for (int i = 0; i < Count(); ++i)
        if (const TObject *item = (*FList)[i])
            CheckItemClassOf(i, item, FClasses.Item);
}

// TJarnList

TJarnList::TJarnList(TList *list, TJarnListReadOnly *readOnlyList, TJarnListBase *editableBase,
                     TJarnListBaseReadOnly *readOnlyBase)
    : TJarnListReadOnly(list, editableBase, readOnlyBase), FReadOnlyList(readOnlyList)
{
}

TJarnList::~TJarnList()
{
    // The parent is let go first, so that nothing the clients or items do during the teardown
    // opens an edit on it. Clients then hear lntFreeing while the items still exist.
    FParentAccessListObject = nullptr;
    FNotifier.NotifyClients(lntFreeing);
    ClearItems();
}

void TJarnList::StartParentEdit()
{
    if (FParentAccessListObject)
        FParentAccessListObject->StartEdit();
}

void TJarnList::EndParentEdit()
{
    if (FParentAccessListObject)
        FParentAccessListObject->EndEdit();
}

// Searches the list as it stands, so it has to run before the item is stored, or the item would
// find itself. False means a duplicate to be left out quietly; with DuplicateExceptions it raises
// instead.
bool TJarnList::PassesDuplicatePolicy(const TJarnContainerListObject *item, const QString &refusal) const
{
    if (AllowDuplicates() || IndexOfEqual(item->ReadOnlyView(), 0) < 0)
        return true;
    if (DuplicateExceptions())
        throw EJarnListDuplicateException(ClassName() + refusal);
    return false;
}

// A bare pointer hands over no ownership. A list that deletes its items would later delete one
// that its caller still counts as his own.
void TJarnList::RequireBorrowing(const char *operation) const
{
    if (FreeObjects())
        throw EJarnListException(ClassName() + QLatin1String(operation) +
                                 QStringLiteral(": This list owns its items; hand over the item's owner"));
}

// An index equal to Count is allowed and puts the item at the end.
void TJarnList::CheckInsertIndex(int index) const
{
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Called for owned items only; a borrowed item keeps whatever parent list it already has.
void TJarnList::Attach(TJarnContainerListObject *item)
{
    TJarnAccessListObject *editable = item->EditableView();
    editable->FParentList = this;
    editable->AttachHook();
}

// Deletes an owned item. A borrowed one is only cut loose, and only when its parent is this list,
// since it may belong to another.
void TJarnList::Release(TObject *item)
{
    if (FreeObjects()) {
        delete item;
        return;
    }
    // An item that outlives its place in this list must not reach back into it.
    TJarnAccessListObject *editable = static_cast<TJarnContainerListObject *>(item)->EditableView();
    if (editable->FParentList == this)
        editable->FParentList = nullptr;
}

void TJarnList::ClearItems()
{
    // The pointers move to a local list first, so that code run by an item's destructor finds this
    // list empty rather than full of deleted items. Telling the clients is left to the callers.
    TList items;
    items.swap(*FList);
    ++FReadOnlyBase->FChanges;
    for (TObject *item : items)
        Release(item);
}

// The checks come before the parent's edit is opened, so a refused item leaves both list and
// parent untouched. After a quiet refusal the owner pointer is still set.
void TJarnList::PutItem(int index, TJarnContainerListObject *item,
                        std::unique_ptr<TJarnContainerListObject> *owner, TListNotificationType type)
{
    CheckInsertIndex(index);
    CheckItemClass(index, item);
    if (!PassesDuplicatePolicy(item, QStringLiteral(": This list does not allow duplicates.")))
        return;
    const TEditBracket parent(FParentAccessListObject);
    FList->insert(FList->begin() + index, item);
    // The owner lets go only once the insert has succeeded; if the insert fails, the item is still
    // the caller's.
    if (FreeObjects()) {
        owner->release();
        Attach(item);
    }
    NotifyChange(type);
}

// A list that only borrows does not empty the pointer: the caller goes on owning the item and must
// keep it alive while it is listed.
void TJarnList::AddItem(std::unique_ptr<TJarnContainerListObject> &item)
{
    PutItem(Count(), item.get(), &item, lntAdd);
}

// In a sorted list the index is only a first place, as the sort that follows may move the item.
void TJarnList::InsertItem(int index, std::unique_ptr<TJarnContainerListObject> &item)
{
    PutItem(index, item.get(), &item, lntInsert);
}

void TJarnList::AddItem(TJarnContainerListObject *item)
{
    RequireBorrowing(".AddItem");
    PutItem(Count(), item, nullptr, lntAdd);
}

void TJarnList::AddItems(const std::vector<TJarnContainerListObject *> &items)
{
    RequireBorrowing(".AddItems");
    if (items.empty())
        return;
    const int first = Count();
    // Every class is checked before anything is added, so one wrong item leaves the list as it
    // was.
    for (size_t i = 0; i < items.size(); ++i)
        CheckItemClass(first + static_cast<int>(i), items[i]);
    // The whole group costs one sort and one lntBatch instead of one of each per item.
    const TUpdateBracket updates(*this);
    const TEditBracket parent(FParentAccessListObject);
    // Counted before the items go in, so that it also holds when a duplicate raises half way
    // through.
    ++FReadOnlyBase->FChanges;
    if (AllowDuplicates()) {
        FList->insert(FList->end(), items.begin(), items.end());
        return;
    }
    // Each accepted item is in the list before the next is checked, so duplicates within the group
    // are caught too: A, B, A added to an empty list leaves A and B, or raises at the second A.
    for (TJarnContainerListObject *item : items)
        if (PassesDuplicatePolicy(item, QStringLiteral(": This list does not allow duplicates.")))
            FList->push_back(item);
}

// Items are checked one by one: when one raises, those before it stay in the list and the rest
// stay with the caller. In an owning list the accepted entries become null, while those refused
// quietly keep their item.
void TJarnList::AddItems(std::vector<std::unique_ptr<TJarnContainerListObject>> &items)
{
    if (items.empty())
        return;
    const TUpdateBracket updates(*this);
    const TEditBracket parent(FParentAccessListObject);
    const bool unique = !AllowDuplicates();
    ++FReadOnlyBase->FChanges;
    for (std::unique_ptr<TJarnContainerListObject> &item : items) {
        CheckItemClass(Count(), item.get());
        if (unique &&
            !PassesDuplicatePolicy(item.get(), QStringLiteral(": This list does not allow duplicates.")))
            continue;
        // Stored before it is released: if push_back fails, the vector still owns the item.
        FList->push_back(item.get());
        if (FreeObjects())
            Attach(item.release());
    }
}

void TJarnList::InsertItem(int index, TJarnContainerListObject *item)
{
    RequireBorrowing(".InsertItem");
    PutItem(index, item, nullptr, lntInsert);
}

void TJarnList::ReplaceItem(int index, TJarnContainerListObject *item,
                            std::unique_ptr<TJarnContainerListObject> *owner)
{
    CheckItemClass(index, item);
    const TEditBracket parent(FParentAccessListObject);
    TObject *old = StoredAt(index);
    // The search takes in the item being replaced: replacing an item by its equal is refused too.
    if (!PassesDuplicatePolicy(item, QStringLiteral(".SetObject: This class does not allow duplicates")))
        return;
    (*FList)[index] = item;
    // The slot already holds the new item, so the list does not point at a deleted one while the
    // old item goes.
    Release(old);
    if (FreeObjects()) {
        owner->release();
        Attach(item);
    }
    NotifyChange(lntEdit);
}

void TJarnList::SetObject(int index, std::unique_ptr<TJarnContainerListObject> &item)
{
    ReplaceItem(index, item.get(), &item);
}

void TJarnList::SetObject(int index, TJarnContainerListObject *item)
{
    RequireBorrowing(".SetObject");
    ReplaceItem(index, item, nullptr);
}

// Taking an item out cannot disturb the order, so this goes straight to the notifier without the
// sort that NotifyChange may run. An owned item is already deleted when clients hear lntDelete.
void TJarnList::Delete(int index)
{
    const TEditBracket parent(FParentAccessListObject);
    TObject *item = StoredAt(index);
    FList->erase(FList->begin() + index);
    ++FReadOnlyBase->FChanges;
    Release(item);
    FNotifier.NotifyClients(lntDelete);
}

void TJarnList::Clear()
{
    const TEditBracket parent(FParentAccessListObject);
    // Makes one lntBatch of the clearing; within CopyFrom the outer bracket holds that one back as
    // well.
    const TUpdateBracket updates(*this);
    ClearItems();
}

// An owning list fills itself with new copies, a borrowing one with the source's own items.
// FreeObjects is not taken over from the source, so this choice remains the list's own.
void TJarnList::CopyFrom(const TJarnListReadOnly &source)
{
    // A copy of itself, through either view, would clear the items it is about to copy.
    if (source.FList == FList)
        return;
    // Shared items must be of this list's family; refuse before anything is cleared. Owned items are
    // new copies made by this list's own factory.
    if (!FreeObjects())
        for (int i = 0; i < source.Count(); ++i)
            CheckItemClass(i, source.StoredAt(i));
    const TEditBracket parent(FParentAccessListObject);
    const TUpdateBracket updates(*this);
    Clear();
    if (FreeObjects()) {
        // Added together, as AddItem would add each: a record's copy holds tens of thousands. Copies
        // made before a failure are added, as they would have been one by one.
        std::vector<std::unique_ptr<TJarnContainerListObject>> copies;
        copies.reserve(static_cast<size_t>(source.Count()));
        FList->reserve(static_cast<size_t>(source.Count()));
        try {
            CopyItemsOf(source, copies);
        } catch (...) {
            AddItems(copies);
            throw;
        }
        AddItems(copies);
    } else {
        for (int i = 0; i < source.Count(); ++i) {
            FList->push_back(source.StoredAt(i));
            ++FReadOnlyBase->FChanges;
        }
    }
    // The updates are still held here, so setSorted only stores the flag; the sort runs once, when
    // the outermost bracket closes.
    setDuplicates(source.AllowDuplicates());
    setDuplicateExceptions(source.DuplicateExceptions());
    setSorted(source.Sorted());
}

// Fills the caller's vector rather than returning one, so that the copies made before a failure
// are still there for CopyFrom to add.
void TJarnList::CopyItemsOf(const TJarnListReadOnly &source,
                            std::vector<std::unique_ptr<TJarnContainerListObject>> &copies) const
{
    for (int i = 0; i < source.Count(); ++i)
        copies.push_back(FEditableBase->CreateItemCopy(*source.GetItem(i)));
}

void TJarnList::Sort()
{
    FSortMode = -1;
    RunSort();
}

void TJarnList::RunSort()
{
    // One batch when the sort is done; none when it fails.
    {
        // DoSort may end in SortWith, which sends an lntBatch of its own; the freeze swallows it.
        const TFreezeBracket frozen(&FNotifier);
        DoSort();
    }
    FNotifier.NotifyClients(lntBatch);
}

// A compare result below 0 puts a before b. A result of 0 leaves two items in the order they had,
// and the change count rises only when the order is not already right.
void TJarnList::SortWith(TListSortCompare compare)
{
    const TEditBracket parent(FParentAccessListObject);
    // A stable sort is one of the orders the original's quick sort may give, and it stays within
    // bounds whatever the compare function answers.
    const auto before = [compare](const TObject *a, const TObject *b) { return compare(a, b) < 0; };
    // A list in order stays as it is: checked in one pass, as most lists are when sorted again.
    if (!std::is_sorted(FList->begin(), FList->end(), before)) {
        ++FReadOnlyBase->FChanges;
        std::stable_sort(FList->begin(), FList->end(), before);
    }
    FNotifier.NotifyClients(lntBatch);
}

// Sorts before telling, so that a client that reads the list on hearing the message finds it in
// order.
void TJarnList::Changed(TListNotificationType type)
{
    if (Sorted())
        DoSort();
    FNotifier.NotifyClients(type);
}

void TJarnList::NotifyChange(TListNotificationType type)
{
    // Every change of one item (an addition, a replacement, an edit) ends here, told or held.
    ++FReadOnlyBase->FChanges;
    // While updates are held neither the sort nor the message happens here; the outermost
    // EndUpdates makes up for both.
    if (FNotifier.UpdateCount() == 0)
        Changed(type);
}

// Switching sorting off leaves the items in their present order. Switching it on while updates are
// held only sets the flag, and EndUpdates does the sort.
void TJarnList::setSorted(bool value)
{
    if (value == Sorted())
        return;
    const TEditBracket parent(FParentAccessListObject);
    FReadOnlyBase->FSorted = value;
    if (value && FNotifier.UpdateCount() == 0)
        DoSort();
}

// Items already in the list are not attached or detached. Release goes by the value at the time an
// item leaves, so after a change to true the items once borrowed are deleted by this list.
void TJarnList::setFreeObjects(bool value)
{
    const TEditBracket parent(FParentAccessListObject);
    FReadOnlyBase->FFreeObjects = value;
}

void TJarnList::setDuplicates(bool value)
{
    if (value == AllowDuplicates())
        return;
    const TEditBracket parent(FParentAccessListObject);
    // Raised before the flag is changed, so the list goes on allowing duplicates when it already
    // holds some.
    if (!value && hasDuplicates())
        throw EJarnListException(ClassName() +
                                 QStringLiteral(".setDuplicates: List already has duplicates."));
    FReadOnlyBase->FAllowDuplicates = value;
}

void TJarnList::setDuplicateExceptions(bool value)
{
    const TEditBracket parent(FParentAccessListObject);
    FReadOnlyBase->FDuplicateExceptions = value;
}

void TJarnList::RegisterClient(const TListNotificationFunction &client)
{
    FNotifier.RegisterClient(client);
}

void TJarnList::UnRegisterClient(const TListNotificationFunction &client)
{
    FNotifier.UnRegisterClient(client);
}

void TJarnList::BeginUpdates()
{
    FNotifier.BeginUpdates();
}

void TJarnList::EndUpdates()
{
    // Closing the outermost bracket re-sorts once; its own announcement is still held back, and the
    // notifier then sends the one lntBatch. The bracket closes also when the re-sort fails, or the list
    // would stay silent for good.
    const bool outermost = FNotifier.UpdateCount() == 1;
    // Takes over the count opened by the caller's BeginUpdates instead of adding one.
    const TUpdateBracket closing(FNotifier, AdoptBracket);
    if (outermost)
        Changed(lntBatch);
}

// TJarnListContainer

void TJarnListContainer::NameClasses(const TJarnViewClasses &views, const TJarnListClasses &classes)
{
    FViewClasses = views;
    // Both views get the same expected classes, so CheckClasses tests against the same set through
    // either.
    FReadOnly->FClasses = classes;
    FEditable->FClasses = classes;
}

// Edit protocol

int TJarnList::IndexOfEditedItem(const TJarnAccessListObject *item) const
{
    // By identity: an earlier item equal to the edited one must not be taken for it.
    for (int i = 0; i < Count(); ++i) {
        const TJarnContainerListObject *container = ContainerAt(i);
        // The caller may hold either view of the item, so both are compared.
        if (container->EditableView() == item || container->ReadOnlyView() == item)
            return i;
    }
    return -1;
}

// Leaves FEditingUpdateCount alone; EndEditItem has already set it to 0 when it calls this.
void TJarnList::AbandonEdit()
{
    FEditableBase->FEditingObject.reset();
    FEditableBase->FEditingIndex = -1;
}

// Edits of one item may nest. Only the first call makes the copy, so a refused edit goes back to
// the state before the outermost StartEdit.
void TJarnList::StartEditItem(TJarnAccessListObject *item)
{
    StartParentEdit();
    ++FEditableBase->FEditingUpdateCount;
    ItemEditStarting(*item, FEditableBase->FEditingUpdateCount);
    // Where duplicates are allowed no edit is undone, so no copy is kept, the item's place is not
    // looked up and edits of different items may overlap.
    if (AllowDuplicates())
        return;
    // With the item at 3 open, a start on the item at 5 raises the count to 2 and is refused,
    // which brings the count back to 1; a second start on the item at 3 is accepted.
    const int index = IndexOfEditedItem(item);
    QString refusal;
    if (index < 0)
        refusal = QStringLiteral(".StartEdit: This object is not in the list");
    else if (FEditableBase->FEditingUpdateCount > 1 && index != FEditableBase->FEditingIndex)
        refusal = QStringLiteral(".StartEdit: Attempt to edit an object in the list while there are still "
                                 "open updates on another");
    if (!refusal.isEmpty()) {
        // The caller's EndEdit does not run after a failed StartEdit: close what this call opened.
        --FEditableBase->FEditingUpdateCount;
        EndParentEdit();
        if (index < 0)
            throw EJarnListException(ClassName() + refusal);
        throw EJarnListStartEditException(ClassName() + refusal);
    }
    if (FEditableBase->FEditingUpdateCount == 1) {
        FEditableBase->FEditingObject = FEditableBase->CreateItemCopy(*ContainerAt(index)->ReadOnlyView());
        FEditableBase->FEditingIndex = index;
    }
}

// Closes one StartEditItem. Inner closes only lower the count and close the parent's edit; the
// last one looks for a duplicate, restores the item if there is one, and otherwise tells the
// clients.
void TJarnList::EndEditItem(TJarnAccessListObject *item)
{
    // The item may have changed, whatever the close finds.
    ++FReadOnlyBase->FChanges;
    --FEditableBase->FEditingUpdateCount;
    if (FEditableBase->FEditingUpdateCount > 0) {
        EndParentEdit();
        return;
    }
    // An EndEdit without its StartEdit takes the count to -1; back at 0, the next edit starts
    // properly at 1.
    FEditableBase->FEditingUpdateCount = 0;

    // Faults are noted here and raised further down, after the copy is dropped and the parent's
    // edit closed; raising at once would leave both open.
    QString fault;
    bool duplicate = false;
    if (AllowDuplicates()) {
        if (FEditableBase->FEditingObject)
            fault = QStringLiteral(".EndEdit: FEditingObject created but duplicates allowed.");
    } else if (!FEditableBase->FEditingObject) {
        fault = QStringLiteral(".EndEdit: FEditingObject not created. Probably missing call to StartEdit.");
    } else if (FEditableBase->FEditingIndex < 0 || FEditableBase->FEditingIndex >= Count()) {
        fault = QStringLiteral(".EndEdit: FEditingIndex invalid.");
    } else {
        // The edited place is skipped, or the item would match itself. In A, B, C with B edited to
        // equal C, place 1 is passed over, place 2 matches, and B gets its old contents back.
        for (int i = 0; i < Count() && !duplicate; ++i)
            duplicate = i != FEditableBase->FEditingIndex && FReadOnlyBase->EqualTo(item, GetItem(i));
        if (duplicate)
            item->AssignFrom(*FEditableBase->FEditingObject->ReadOnlyView());
    }
    AbandonEdit();
    EndParentEdit();

    if (!fault.isEmpty())
        throw EJarnListException(ClassName() + fault);
    // The item is as it was before the edit, so clients are told nothing, whether or not an
    // exception follows.
    if (duplicate) {
        if (DuplicateExceptions())
            throw EJarnListDuplicateException(
                ClassName() + QStringLiteral(".EndEdit: Duplicates not allowed in this list."));
        return;
    }
    ItemEditEnded(*item);
    // The edit may have changed what the list is sorted by, so a sorted list is sorted again
    // before clients hear of it.
    NotifyChange(lntEdit);
}
