#pragma once
// The container framework on which every data object and every list of them stands.
//
// An object is four roles: a base that holds the data (TJarnBaseListObject), a read-only view and
// an editable view that both point at that one base (TJarnAccessListObject descendants), and a
// container that owns all three (TJarnContainerListObject). Code that is handed the read-only view
// cannot change the object. Every setter of the editable view runs StartEdit, the write, EndEdit.
//
// A list is five roles over one shared inner list of item containers (TList): the policy base
// (duplicate switches and the equality test), the editing base (the edit state and the item copy
// factory), the read-only view (TJarnListReadOnly), the editable view (TJarnList, which owns the
// notifier) and the container (TJarnListContainer) that owns the other four and the inner list.
//
// Edit protocol: an editable view held by an owning list is attached to it (FParentList), so its
// StartEdit/EndEdit become the list's StartEditItem/EndEditItem. For a list that forbids duplicates
// the outermost StartEditItem snapshots the item and the outermost EndEditItem compares it with the
// others: a duplicate is restored from the snapshot and refused. A list with a
// ParentAccessListObject runs every change inside that object's StartEdit/EndEdit, so an edit deep
// inside a record is an edit of the record.
//
// Ownership: an owning list (FreeObjects) takes std::unique_ptr items and frees them; a refused item
// stays with the caller. A list that does not own its items takes raw pointers and never frees them.
//
// Class consistency: each typed container names the classes of its views, its bases and its items.
// An item of another family is refused as it enters (the typed getters cast without a check), and
// CheckClasses checks the whole list.
//
// The lighter grades (single-value, simple, read-only-object, very simple and string lists) are in
// jarnlists_lighter.h and jarnlists_strings.h; the ready-made typed lists in jarntypedlists.h.

#include "foundation/brackets.h"
#include "foundation/sysutils.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

enum TListNotificationType
{
    lntAdd,
    lntEdit,
    lntInsert,
    lntDelete,
    lntBatch,
    lntFreeing
};

TELVO_DECLARE_EXCEPTION(EJarnListException, Exception)
TELVO_DECLARE_EXCEPTION(EJarnListDuplicateException, EJarnListException)
TELVO_DECLARE_EXCEPTION(EJarnListStartEditException, EJarnListException)

// A client of a notifier: one method of one object. Two clients are the same when both the object
// and the method are, so unregistering removes exactly the entry that was registered.
class TListNotificationFunction
{
public:
    // TListNotificationFunction::Of<&TClient::Changed>(client)
    template <auto Method, class T> static TListNotificationFunction Of(T *object)
    {
        using TClass = typename TMethodClass<decltype(Method)>::Type;
        return TListNotificationFunction(
            static_cast<TClass *>(object),
            [](void *target, TListNotificationType type) { (static_cast<TClass *>(target)->*Method)(type); });
    }

    void operator()(TListNotificationType type) const { FCall(FObject, type); }
    bool operator==(const TListNotificationFunction &other) const = default;

private:
    using TCall = void (*)(void *, TListNotificationType);
    template <class M> struct TMethodClass;
    template <class C> struct TMethodClass<void (C::*)(TListNotificationType)>
    {
        using Type = C;
    };

    TListNotificationFunction(void *object, TCall call) : FObject(object), FCall(call) {}

    void *FObject;
    TCall FCall; // one function per method, so it also identifies the method
};

// Carries change announcements to registered clients; holds them back while updates are open.
class TNotifier : public TObject
{
public:
    ~TNotifier() override;
    void RegisterClient(const TListNotificationFunction &client);
    void UnRegisterClient(const TListNotificationFunction &client);
    void BeginUpdates();
    void EndUpdates();
    void FreezeUpdates();
    void UnFreezeUpdates();
    void NotifyClients(TListNotificationType type);
    // Registered as a client of another notifier, passes its announcements on to this one's clients.
    void PropogateNotification(TListNotificationType type);
    int UpdateCount() const { return FUpdateCount; }

private:
    int FUpdateCount = 0;
    std::vector<TListNotificationFunction> FNotifiers;
};

// What a list offers its listeners. A reference to it owns nothing.
class INotifier
{
public:
    virtual void RegisterClient(const TListNotificationFunction &client) = 0;
    virtual void UnRegisterClient(const TListNotificationFunction &client) = 0;
    virtual void BeginUpdates() = 0;
    virtual void EndUpdates() = 0;

protected:
    ~INotifier() = default;
};

class TJarnList;

// Frees one role of an object (its base or a view), unless the role lives inside the object's
// container: an object made as often as a timeline item keeps its base and views there, so that it
// costs one allocation instead of four.
class TJarnRoleDeleter
{
public:
    TJarnRoleDeleter() = default;
    // A role made on its own with std::make_unique is freed on its own.
    template <class T> TJarnRoleDeleter(const std::default_delete<T> &) {}
    static TJarnRoleDeleter Inside()
    {
        TJarnRoleDeleter deleter;
        deleter.FInside = true;
        return deleter;
    }
    void operator()(TObject *role) const
    {
        if (!FInside)
            delete role;
    }

private:
    bool FInside = false;
};
template <class T> using TJarnRolePtr = std::unique_ptr<T, TJarnRoleDeleter>;

// Holds an object's data fields; descendants declare them.
class TJarnBaseListObject : public TObject
{
};

// A view of an object. The editable view of an item in an owning list is attached to that list.
class TJarnAccessListObject : public TObject
{
public:
    // Copies every value of the source into this object's base, without an edit bracket.
    virtual void AssignFrom(const TJarnAccessListObject &source) = 0;
    // Runs when the editable view has just been attached to a list.
    virtual void AttachHook() {}
    virtual void StartEdit();
    virtual void EndEdit();
    TJarnList *ParentList() const { return FParentList; }
    TJarnAccessListObject *StoredListView() override { return this; }

private:
    friend class TJarnList;
    TJarnList *FParentList = nullptr;
};

// The base and both views of an object, kept inside its container: made base first, then the
// read-only view, then the editable view.
template <class TBase, class TReadOnlyView, class TEditableView> struct TJarnInsideRoles
{
    TBase Base;
    TReadOnlyView ReadOnly{&Base};
    TEditableView Editable{&Base};
};

// Owns an object's base and both its views. Destroys the read-only view, the editable view, the base.
class TJarnContainerListObject : public TObject
{
public:
    TJarnAccessListObject *ReadOnlyView() const { return FReadOnly.get(); }
    TJarnAccessListObject *EditableView() const { return FEditable.get(); }
    TJarnAccessListObject *StoredListView() override { return ReadOnlyView(); }

protected:
    // Takes roles that a descendant holds as a member; they go with the container.
    template <class TBase, class TReadOnlyView, class TEditableView>
    void UseInsideRoles(TJarnInsideRoles<TBase, TReadOnlyView, TEditableView> &roles)
    {
        FBase = TJarnRolePtr<TJarnBaseListObject>(&roles.Base, TJarnRoleDeleter::Inside());
        FEditable = TJarnRolePtr<TJarnAccessListObject>(&roles.Editable, TJarnRoleDeleter::Inside());
        FReadOnly = TJarnRolePtr<TJarnAccessListObject>(&roles.ReadOnly, TJarnRoleDeleter::Inside());
    }

    TJarnRolePtr<TJarnBaseListObject> FBase;
    TJarnRolePtr<TJarnAccessListObject> FEditable;
    TJarnRolePtr<TJarnAccessListObject> FReadOnly;
};

// A container of one family: creates the base, then the read-only view, then the editable view.
// The simple grade's containers use it too (over TJarnSimpleContainerListObject).
template <class TContainer, class TBase, class TReadOnlyView, class TEditableView>
class TJarnContainerOf : public TContainer
{
public:
    TReadOnlyView *Locked() const { return static_cast<TReadOnlyView *>(this->FReadOnly.get()); }
    TEditableView *Editable() const { return static_cast<TEditableView *>(this->FEditable.get()); }

protected:
    explicit TJarnContainerOf(std::unique_ptr<TBase> base)
    {
        TBase *shared = base.get();
        this->FBase = std::move(base);
        this->FReadOnly = std::make_unique<TReadOnlyView>(shared);
        this->FEditable = std::make_unique<TEditableView>(shared);
    }
    TBase *Base() const { return static_cast<TBase *>(this->FBase.get()); }
};

template <class TBase, class TReadOnlyView, class TEditableView>
class TJarnContainerListObjectOf
    : public TJarnContainerOf<TJarnContainerListObject, TBase, TReadOnlyView, TEditableView>
{
protected:
    using TJarnContainerOf<TJarnContainerListObject, TBase, TReadOnlyView, TEditableView>::TJarnContainerOf;
};

// A class that a typed list names for one of its roles or for its items. Lists test every item that
// enters them, so the test is cheap: the named class itself, and the last few other classes found to
// be of it (a timeline's items come in several kinds, mixed), need no dynamic_cast.
struct TJarnClassRef
{
    const std::type_info *Type;
    bool (*Holds)(const TObject &object);

    QString Name() const { return ClassNameOf(*Type); }
    bool IsOf(const TObject *object) const { return object && (&typeid(*object) == Type || Holds(*object)); }
};

template <class T> TJarnClassRef ClassRefOf()
{
    return {&typeid(T), [](const TObject &object) {
                if constexpr (std::is_base_of_v<T, TObject>) {
                    return true;
                } else {
                    constexpr int HeldCount = 8;
                    thread_local const std::type_info *held[HeldCount] = {};
                    thread_local int next = 0;
                    const std::type_info *type = &typeid(object);
                    for (const std::type_info *known : held)
                        if (known == type)
                            return true;
                    if (!dynamic_cast<const T *>(&object))
                        return false;
                    held[next] = type;
                    next = (next + 1) % HeldCount;
                    return true;
                }
            }};
}

// Raises the general exception "<role> is of class <actual>, but should be of <expected>" unless the
// object is of the expected class; a missing object is of class nil.
void CheckClassOf(const QString &role, const TObject *object, const TJarnClassRef &expected);
// The same for a list's item, named "The object at position <index>".
[[noreturn]] void RaiseWrongItemClass(int index, const TObject *item, const TJarnClassRef &expected);
inline void CheckItemClassOf(int index, const TObject *item, const TJarnClassRef &expected)
{
    // Every item that enters a list is checked: name it only when it fails.
    if (!expected.IsOf(item))
        RaiseWrongItemClass(index, item, expected);
}

// The classes a typed container names for its two views.
struct TJarnViewClasses
{
    TJarnClassRef ReadOnly;
    TJarnClassRef Editable;
    // Checks both views, then runs the editable view's own check of its bases and items.
    template <class TEditableView> void Check(const TObject *readOnly, const TEditableView *editable) const
    {
        CheckViews(readOnly, editable);
        editable->CheckClasses();
    }

private:
    void CheckViews(const TObject *readOnly, const TObject *editable) const;
};

// The inner list that all roles of one list share; only the container frees it.
using TList = std::vector<TObject *, TObjectAllocator<TObject *>>;
// The inner list as the container holds it: an object, made where the roles are made.
class TListStorage : public TObject, public TList
{
};
// The read-only view of what a list stores: an item container's read-only view, or the view itself
// (lists of the read-only-object grade store views of items that other lists own).
// Lists ask on every access of an item, so the usual case is inline.
TJarnAccessListObject *ReadOnlyViewOfOther(TObject *stored);
inline TJarnAccessListObject *ReadOnlyViewOf(TObject *stored)
{
    if (TJarnAccessListObject *view = stored->StoredListView())
        return view;
    return ReadOnlyViewOfOther(stored);
}
// Negative, zero or positive, as a before b, equal, or after.
using TListSortCompare = int (*)(const TObject *a, const TObject *b);

// Policy base: the duplicate switches and the equality of two items.
class TJarnListBaseReadOnly : public TObject
{
public:
    explicit TJarnListBaseReadOnly(TList *list) : FList(list) {}
    virtual bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const = 0;
    // A search predicate; typed lists store the key they search for and fill it in.
    virtual bool Matches(const TJarnAccessListObject *item) const;

    TList *FList;
    bool FFreeObjects = true;
    bool FAllowDuplicates = true;
    bool FDuplicateExceptions = true;
    bool FSorted = false;
    // Every change made to the items or their order through any view of the list counts one: what a
    // view learnt of the items holds while the count stands.
    uint64_t FChanges = 0;
};

// Editing base: the state of the one edit that may be open, and the item copy factory.
class TJarnListBase : public TObject
{
public:
    explicit TJarnListBase(TList *list) : FList(list) {}
    // A new container holding a copy of the item; the view must be of the list's family.
    virtual std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const = 0;

    TList *FList;
    std::unique_ptr<TJarnContainerListObject> FEditingObject; // snapshot, only while an edit is open
    int FEditingIndex = -1;
    int FEditingUpdateCount = 0;
};

// The classes a typed list names for its bases and its items; its container tells them to the views.
struct TJarnListClasses
{
    TJarnClassRef ReadOnlyBase = ClassRefOf<TJarnListBaseReadOnly>();
    TJarnClassRef EditableBase = ClassRefOf<TJarnListBase>();
    TJarnClassRef Item = ClassRefOf<TJarnContainerListObject>();
};

class TJarnListReadOnly : public TObject
{
public:
    TJarnListReadOnly(TList *list, TJarnListBase *editableBase, TJarnListBaseReadOnly *readOnlyBase);

    // The read-only view of the item at the index.
    virtual TJarnAccessListObject *GetItem(int index) const;
    int Count() const { return FList ? static_cast<int>(FList->size()) : 0; }
    bool FreeObjects() const { return FReadOnlyBase->FFreeObjects; }
    bool AllowDuplicates() const { return FReadOnlyBase->FAllowDuplicates; }
    bool DuplicateExceptions() const { return FReadOnlyBase->FDuplicateExceptions; }
    bool Sorted() const { return FReadOnlyBase->FSorted; }
    uint64_t ChangeCount() const { return FReadOnlyBase->FChanges; }

    int IndexOfEqual(const TJarnAccessListObject *item, int firstIndex = 0) const;
    int IndexOfMatch(int firstIndex = 0) const;
    int PointerIndexOf(const TJarnContainerListObject *container, int firstIndex = 0) const;
    int PointerIndexOfReadOnly(const TJarnAccessListObject *view, int firstIndex = 0) const;
    bool hasDuplicates() const;
    bool EqualItems(const TJarnListReadOnly &other) const;
    // Raises the general exception when the editing base (if any), the policy base or a stored item is
    // not of the class this list names.
    virtual void CheckClasses() const;

protected:
    friend class TJarnList;
    friend class TJarnListContainer;
    friend class TJarnReadOnlyObjectListContainer;
    // The stored object at the index; an index outside the list raises EListError.
    TObject *StoredAt(int index) const
    {
        if (index < 0 || index >= Count())
            RaiseIndexOutOfBounds(index);
        return (*FList)[index];
    }
    // Raises EListError "List index out of bounds (<index>)".
    [[noreturn]] static void RaiseIndexOutOfBounds(int index);
    TJarnContainerListObject *ContainerAt(int index) const
    {
        return static_cast<TJarnContainerListObject *>(StoredAt(index));
    }
    // Refuses an item of another family before it can enter the list at the index: the typed
    // getters rely on every stored item being of the family the list names.
    void CheckItemClass(int index, const TObject *item) const
    {
        CheckItemClassOf(index, item, FClasses.Item);
    }

    TList *FList;
    TJarnListBaseReadOnly *FReadOnlyBase;
    TJarnListBase *FEditableBase;
    TJarnListClasses FClasses;
};

class TJarnList : public TJarnListReadOnly, public INotifier
{
public:
    TJarnList(TList *list, TJarnListReadOnly *readOnlyList, TJarnListBase *editableBase,
              TJarnListBaseReadOnly *readOnlyBase);
    ~TJarnList() override;

    // An owning list takes an accepted item out of `item`; a refused item stays there. A list that
    // does not own its items leaves `item` as it is and only refers to it.
    void AddItem(std::unique_ptr<TJarnContainerListObject> &item);
    void InsertItem(int index, std::unique_ptr<TJarnContainerListObject> &item);
    void SetObject(int index, std::unique_ptr<TJarnContainerListObject> &item);
    template <class T> void AddItem(std::unique_ptr<T> &item)
    {
        LendOwner(item, [&](std::unique_ptr<TJarnContainerListObject> &owner) { AddItem(owner); });
    }
    template <class T> void InsertItem(int index, std::unique_ptr<T> &item)
    {
        LendOwner(item, [&](std::unique_ptr<TJarnContainerListObject> &owner) { InsertItem(index, owner); });
    }
    template <class T> void SetObject(int index, std::unique_ptr<T> &item)
    {
        LendOwner(item, [&](std::unique_ptr<TJarnContainerListObject> &owner) { SetObject(index, owner); });
    }
    // For a list that does not own its items: refers to an item owned elsewhere.
    void AddItem(TJarnContainerListObject *item);
    void InsertItem(int index, TJarnContainerListObject *item);
    void SetObject(int index, TJarnContainerListObject *item);
    // For a list that does not own its items: refers to each of them after the last, as AddItem would,
    // in one update bracket (listeners hear one batch) and one edit of the owning object. An item of
    // another family is refused before any is added.
    void AddItems(const std::vector<TJarnContainerListObject *> &items);
    // Adds each of them after the last as AddItem would, item by item, in one update bracket (listeners
    // hear one batch) and one edit of the owning object: an owning list takes each accepted item out
    // of `items`. An item of another family raises with the items before it added and it and the rest
    // left in `items`.
    void AddItems(std::vector<std::unique_ptr<TJarnContainerListObject>> &items);

    // The item container at the index.
    TJarnContainerListObject *GetContainer(int index) const { return ContainerAt(index); }
    virtual void Delete(int index);
    void Clear();
    void CopyFrom(const TJarnListReadOnly &source);
    void Sort();
    void RunSort();
    void SortWith(TListSortCompare compare);
    virtual void Changed(TListNotificationType type);
    void NotifyChange(TListNotificationType type);

    void setSorted(bool value);
    void setFreeObjects(bool value);
    void setDuplicates(bool value);
    void setDuplicateExceptions(bool value);
    void setParentAccessListObject(TJarnAccessListObject *value) { FParentAccessListObject = value; }
    TNotifier *Notifier() const { return &FNotifier; }

    void RegisterClient(const TListNotificationFunction &client) override;
    void UnRegisterClient(const TListNotificationFunction &client) override;
    void BeginUpdates() override;
    void EndUpdates() override;

protected:
    // Refers to borrowed items after the last as AddItems does, in a list whose item class the items'
    // type vouches for (a typed list adding its own kind): no item is tested on the way in.
    template <class TItem> void AddItemsOfItemClass(const std::vector<TItem *> &items)
    {
        static_assert(std::is_base_of_v<TJarnContainerListObject, TItem>);
        if (!AllowDuplicates() || std::find(items.begin(), items.end(), nullptr) != items.end()) {
            AddItems(std::vector<TJarnContainerListObject *>(items.begin(), items.end()));
            return;
        }
        RequireBorrowing(".AddItems");
        if (items.empty())
            return;
        const TUpdateBracket updates(*this);
        const TEditBracket parent(FParentAccessListObject);
        ++FReadOnlyBase->FChanges;
        FList->insert(FList->end(), items.begin(), items.end());
    }
    // Each typed list sorts itself with its compare function (chosen by FSortMode when it has several).
    virtual void DoSort() = 0;
    // Told as an edit of an item opens, at every depth (1 for the outermost), and as the outermost edit
    // ends well, before the list hears of the change: a list may note what the edit changed.
    virtual void ItemEditStarting(const TJarnAccessListObject & /*item*/, int /*depth*/) {}
    virtual void ItemEditEnded(const TJarnAccessListObject & /*item*/) {}
    // Appends a copy of each of the source's items to `copies`, in order, each made by the editing base's
    // factory, so that the copies made before a failure are there. A list that knows the source's items to
    // be of its family may make them without the factory's check of each.
    virtual void CopyItemsOf(const TJarnListReadOnly &source,
                             std::vector<std::unique_ptr<TJarnContainerListObject>> &copies) const;

    TJarnListReadOnly *FReadOnlyList;
    // Part of the list, not made apart: a record's analysis makes thousands of small lists.
    mutable TNotifier FNotifier;
    TJarnAccessListObject *FParentAccessListObject = nullptr;
    int FSortMode = -1;

private:
    friend class TJarnAccessListObject;
    void StartEditItem(TJarnAccessListObject *item);
    void EndEditItem(TJarnAccessListObject *item);

    template <class T, class Op> static void LendOwner(std::unique_ptr<T> &item, Op op)
    {
        std::unique_ptr<TJarnContainerListObject> owner(item.release());
        try {
            op(owner);
        } catch (...) {
            item.reset(static_cast<T *>(owner.release()));
            throw;
        }
        item.reset(static_cast<T *>(owner.release()));
    }

    // The halves of the edit bracket of the object that owns this list, for the edit of an item, which
    // opens and closes it in two calls; everything else takes a TEditBracket on FParentAccessListObject.
    void StartParentEdit();
    void EndParentEdit();
    // Answers true when the policy lets the item in; false for a silent refusal.
    bool PassesDuplicatePolicy(const TJarnContainerListObject *item, const QString &refusal) const;
    void PutItem(int index, TJarnContainerListObject *item, std::unique_ptr<TJarnContainerListObject> *owner,
                 TListNotificationType type);
    void ReplaceItem(int index, TJarnContainerListObject *item,
                     std::unique_ptr<TJarnContainerListObject> *owner);
    void RequireBorrowing(const char *operation) const;
    void Attach(TJarnContainerListObject *item);
    void Release(TObject *item);
    void ClearItems();
    void CheckInsertIndex(int index) const;
    int IndexOfEditedItem(const TJarnAccessListObject *item) const;
    void AbandonEdit();
};

// Owns the inner list and the four roles of one list. Destroys the editable view, the read-only view,
// the policy base, the editing base and the inner list, in that order.
class TJarnListContainer : public TObject
{
public:
    int Count() const { return FReadOnly->Count(); }
    bool FreeObjects() const { return FReadOnly->FreeObjects(); }
    bool AllowDuplicates() const { return FReadOnly->AllowDuplicates(); }
    bool DuplicateExceptions() const { return FReadOnly->DuplicateExceptions(); }
    void RegisterClient(const TListNotificationFunction &client) { FEditable->RegisterClient(client); }
    void UnregisterClient(const TListNotificationFunction &client) { FEditable->UnRegisterClient(client); }
    // Raises the general exception when a view is not of the class this container names, then runs
    // the editable view's check.
    virtual void CheckClasses() const { FViewClasses.Check(FReadOnly.get(), FEditable.get()); }

protected:
    // Names the classes of this typed list: its two views, its two bases and its items.
    void NameClasses(const TJarnViewClasses &views, const TJarnListClasses &classes);
    // A further view over the same list (a hand-built container's) checks items as its own views do.
    void ShareClassesWith(TJarnListReadOnly &view) const { view.FClasses = FEditable->FClasses; }
    // Takes roles that a descendant holds as members; they go with the descendant, which must then
    // destroy them in the order above.
    void UseInsideRoles(TListStorage &list, TJarnListBaseReadOnly &readOnlyBase, TJarnListBase &editableBase,
                        TJarnListReadOnly &readOnly, TJarnList &editable)
    {
        FList = TJarnRolePtr<TListStorage>(&list, TJarnRoleDeleter::Inside());
        FReadOnlyBase = TJarnRolePtr<TJarnListBaseReadOnly>(&readOnlyBase, TJarnRoleDeleter::Inside());
        FEditableBase = TJarnRolePtr<TJarnListBase>(&editableBase, TJarnRoleDeleter::Inside());
        FReadOnly = TJarnRolePtr<TJarnListReadOnly>(&readOnly, TJarnRoleDeleter::Inside());
        FEditable = TJarnRolePtr<TJarnList>(&editable, TJarnRoleDeleter::Inside());
    }

    TJarnRolePtr<TListStorage> FList;
    TJarnRolePtr<TJarnListBase> FEditableBase;
    TJarnRolePtr<TJarnListBaseReadOnly> FReadOnlyBase;
    TJarnRolePtr<TJarnListReadOnly> FReadOnly;
    TJarnRolePtr<TJarnList> FEditable;
    TJarnViewClasses FViewClasses{ClassRefOf<TJarnListReadOnly>(), ClassRefOf<TJarnList>()};
};

// The container of one typed list, built in the fixed order: inner list, policy base, editing base,
// read-only view, editable view. TItem is the item container class the list holds; only items of
// that family may enter it.
template <class TPolicyBase, class TEditingBase, class TReadOnlyList, class TEditableList,
          class TItem = TJarnContainerListObject>
class TJarnListContainerOf : public TJarnListContainer
{
public:
    TJarnListContainerOf()
    {
        FList = std::make_unique<TListStorage>();
        FReadOnlyBase = std::make_unique<TPolicyBase>(FList.get());
        FEditableBase = std::make_unique<TEditingBase>(FList.get());
        FReadOnly = std::make_unique<TReadOnlyList>(FList.get(), FEditableBase.get(), FReadOnlyBase.get());
        FEditable = std::make_unique<TEditableList>(FList.get(), FReadOnly.get(), FEditableBase.get(),
                                                    FReadOnlyBase.get());
        NameClasses({ClassRefOf<TReadOnlyList>(), ClassRefOf<TEditableList>()},
                    {ClassRefOf<TPolicyBase>(), ClassRefOf<TEditingBase>(), ClassRefOf<TItem>()});
    }
    TReadOnlyList *Locked() const { return static_cast<TReadOnlyList *>(FReadOnly.get()); }
    TEditableList *Editable() const { return static_cast<TEditableList *>(FEditable.get()); }
};
