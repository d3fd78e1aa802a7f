#pragma once
// The lighter list grades, each dropping machinery its users do not need:
// - single-value lists of boxed values: duplicate policy, sorting and notifier, but no item edits
//   and no parent bracket; the list always owns its boxes;
// - simple lists: roles and an ownership switch only;
// - read-only-object lists: a selection of read-only views of items that other lists own;
// - very simple lists: one object list that may own its objects.

#include "foundation/jarnlists.h"

// Single-value grade

class TJarnListSingleValueBaseReadOnly : public TObject
{
public:
    explicit TJarnListSingleValueBaseReadOnly(TList *list) : FList(list) {}
    virtual bool EqualTo(const TObject *a, const TObject *b) const = 0;

    TList *FList;
    bool FAllowDuplicates = true;
    bool FDuplicateExceptions = true;
    bool FSorted = false;
};

class TJarnListSingleValueBase : public TObject
{
public:
    explicit TJarnListSingleValueBase(TList *list) : FList(list) {}
    // A new box holding the same value; a box of another type is an invalid cast.
    virtual std::unique_ptr<TObject> CreateItemCopy(const TObject &box) const = 0;

    TList *FList;
};

class TJarnListSingleValueReadOnly : public TObject
{
public:
    TJarnListSingleValueReadOnly(TList *list, TJarnListSingleValueBase *editableBase,
                                 TJarnListSingleValueBaseReadOnly *readOnlyBase);
    int Count() const { return static_cast<int>(FList->size()); }
    bool AllowDuplicates() const { return FReadOnlyBase->FAllowDuplicates; }
    bool DuplicateExceptions() const { return FReadOnlyBase->FDuplicateExceptions; }
    bool Sorted() const { return FReadOnlyBase->FSorted; }
    // The first index from firstIndex on whose box holds a value equal to the box's; -1 when none.
    int IndexOfItem(const TObject &box, int firstIndex = 0) const;
    bool hasDuplicates() const;
    bool EqualItems(const TJarnListSingleValueReadOnly &other) const;

protected:
    friend class TJarnListSingleValue;
    // The box at the index; an index outside the list raises EListError.
    TObject *BoxAt(int index) const;

    TList *FList;
    TJarnListSingleValueBaseReadOnly *FReadOnlyBase;
    TJarnListSingleValueBase *FEditableBase;
};

class TJarnListSingleValue : public TJarnListSingleValueReadOnly, public INotifier
{
public:
    TJarnListSingleValue(TList *list, TJarnListSingleValueBase *editableBase,
                         TJarnListSingleValueBaseReadOnly *readOnlyBase);
    ~TJarnListSingleValue() override;

    // A refused box is freed; the exception follows when DuplicateExceptions is set.
    void AddItem(std::unique_ptr<TObject> box);
    void InsertItem(int index, std::unique_ptr<TObject> box);
    virtual void Changed(TListNotificationType type);
    void SortWith(TListSortCompare compare);
    void Delete(int index);
    void Clear();
    void CopyFrom(const TJarnListSingleValueReadOnly &other);
    void AddFrom(const TJarnListSingleValueReadOnly &other);
    // Growing adds the type's default value through the duplicate policy; shrinking deletes from the end.
    virtual void SetCount(int count) = 0;
    virtual void Sort() = 0;

    void setSorted(bool value);
    void setDuplicates(bool value);
    void setDuplicateExceptions(bool value) { FReadOnlyBase->FDuplicateExceptions = value; }
    TNotifier *Notifier() const { return FNotifier.get(); }

    void RegisterClient(const TListNotificationFunction &client) override
    {
        FNotifier->RegisterClient(client);
    }
    void UnRegisterClient(const TListNotificationFunction &client) override
    {
        FNotifier->UnRegisterClient(client);
    }
    void BeginUpdates() override { FNotifier->BeginUpdates(); }
    void EndUpdates() override { FNotifier->EndUpdates(); }

protected:
    // The box class of a typed list; only its boxes may enter, since its setters rely on it.
    virtual TJarnClassRef ItemClass() const { return ClassRefOf<TObject>(); }

private:
    // Answers true when the box is of the list's class and the policy lets it in at the index; a
    // refusal frees the box and may raise.
    bool Admit(int index, std::unique_ptr<TObject> &box);
    void FreeBoxes();

    std::unique_ptr<TNotifier> FNotifier;
};

// Owns a single-value list. Destroys the read-only view, clears the editable view (one lntBatch),
// destroys it (lntFreeing), then the policy base, the editing base and the inner list.
class TJarnListSingleValueContainer : public TObject
{
public:
    ~TJarnListSingleValueContainer() override;
    int Count() const { return FEditable->Count(); }

protected:
    std::unique_ptr<TListStorage> FList;
    std::unique_ptr<TJarnListSingleValueBase> FEditableBase;
    std::unique_ptr<TJarnListSingleValueBaseReadOnly> FReadOnlyBase;
    std::unique_ptr<TJarnListSingleValue> FEditable;
    std::unique_ptr<TJarnListSingleValueReadOnly> FReadOnly;
};

// Built in the fixed order: inner list, policy base, editing base, editable view, read-only view.
template <class TPolicyBase, class TEditingBase, class TReadOnlyList, class TEditableList>
class TJarnListSingleValueContainerOf : public TJarnListSingleValueContainer
{
public:
    TJarnListSingleValueContainerOf()
    {
        FList = std::make_unique<TListStorage>();
        FReadOnlyBase = std::make_unique<TPolicyBase>(FList.get());
        FEditableBase = std::make_unique<TEditingBase>(FList.get());
        FEditable = std::make_unique<TEditableList>(FList.get(), FEditableBase.get(), FReadOnlyBase.get());
        FReadOnly = std::make_unique<TReadOnlyList>(FList.get(), FEditableBase.get(), FReadOnlyBase.get());
    }
    TReadOnlyList *Locked() const { return static_cast<TReadOnlyList *>(FReadOnly.get()); }
    TEditableList *Editable() const { return static_cast<TEditableList *>(FEditable.get()); }
};

// Simple grade

class TJarnSimpleBaseListObject : public TObject
{
};

class TJarnSimpleAccessListObject : public TObject
{
};

class TJarnSimpleContainerListObjectReadOnly : public TObject
{
};

// Owns an item's base and views; destroys the read-only view, the editable view, the base.
class TJarnSimpleContainerListObject : public TJarnSimpleContainerListObjectReadOnly
{
protected:
    std::unique_ptr<TJarnSimpleBaseListObject> FBase;
    std::unique_ptr<TJarnSimpleAccessListObject> FEditable;
    std::unique_ptr<TJarnSimpleAccessListObject> FReadOnly;
};

template <class TBase, class TReadOnlyView, class TEditableView>
class TJarnSimpleContainerListObjectOf
    : public TJarnContainerOf<TJarnSimpleContainerListObject, TBase, TReadOnlyView, TEditableView>
{
protected:
    using TJarnContainerOf<TJarnSimpleContainerListObject, TBase, TReadOnlyView,
                           TEditableView>::TJarnContainerOf;
};

class TJarnSimpleListBase : public TObject
{
public:
    explicit TJarnSimpleListBase(TList *list) : FList(list) {}

    TList *FList;
    bool FFreeObjects = true;
};

class TJarnSimpleListReadOnly : public TObject
{
public:
    explicit TJarnSimpleListReadOnly(TJarnSimpleListBase *base) : FBase(base) {}
    int Count() const { return static_cast<int>(FBase->FList->size()); }
    bool FreeObjects() const { return FBase->FFreeObjects; }
    // Raises the general exception when the base or a stored item is not of the class this list names.
    virtual void CheckClasses() const;

protected:
    friend class TJarnSimpleListContainer;
    // The item at the index; an index outside the list raises EListError.
    TJarnSimpleContainerListObjectReadOnly *ItemAt(int index) const;

    TJarnSimpleListBase *FBase;
    // Only items of this class may enter: the typed getters rely on it.
    TJarnClassRef FItemClass = ClassRefOf<TJarnSimpleContainerListObjectReadOnly>();
};

class TJarnSimpleList : public TJarnSimpleListReadOnly
{
public:
    using TJarnSimpleListReadOnly::TJarnSimpleListReadOnly;
    ~TJarnSimpleList() override;
    // An owning list takes the item; one that does not own its items takes a pointer to it.
    int AddItem(std::unique_ptr<TJarnSimpleContainerListObjectReadOnly> item);
    int AddItem(TJarnSimpleContainerListObjectReadOnly *item);
    void InsertItem(int index, std::unique_ptr<TJarnSimpleContainerListObjectReadOnly> item);
    void InsertItem(int index, TJarnSimpleContainerListObjectReadOnly *item);
    void Delete(int index);
    void Clear();
    void setFreeObjects(bool value) { FBase->FFreeObjects = value; }

private:
    void Put(int index, TJarnSimpleContainerListObjectReadOnly *item, bool owned);
};

// Destroys the read-only view, the editable view, the base and the inner list.
class TJarnSimpleListContainer : public TObject
{
public:
    int Count() const { return FReadOnly->Count(); }
    // Raises the general exception when a view is not of the class this container names, then runs
    // the editable view's check.
    virtual void CheckClasses() const { FViewClasses.Check(FReadOnly.get(), FEditable.get()); }

protected:
    // Names the classes of this typed list: its two views and its items.
    void NameClasses(const TJarnViewClasses &views, const TJarnClassRef &item);

    std::unique_ptr<TListStorage> FList;
    std::unique_ptr<TJarnSimpleListBase> FBase;
    std::unique_ptr<TJarnSimpleList> FEditable;
    std::unique_ptr<TJarnSimpleListReadOnly> FReadOnly;
    TJarnViewClasses FViewClasses{ClassRefOf<TJarnSimpleListReadOnly>(), ClassRefOf<TJarnSimpleList>()};
};

// TItem is the item class the list holds; only items of that class may enter it.
template <class TReadOnlyList, class TEditableList, class TItem = TJarnSimpleContainerListObjectReadOnly>
class TJarnSimpleListContainerOf : public TJarnSimpleListContainer
{
public:
    TJarnSimpleListContainerOf()
    {
        FList = std::make_unique<TListStorage>();
        FBase = std::make_unique<TJarnSimpleListBase>(FList.get());
        FReadOnly = std::make_unique<TReadOnlyList>(FBase.get());
        FEditable = std::make_unique<TEditableList>(FBase.get());
        NameClasses({ClassRefOf<TReadOnlyList>(), ClassRefOf<TEditableList>()}, ClassRefOf<TItem>());
    }
    TReadOnlyList *Locked() const { return static_cast<TReadOnlyList *>(FReadOnly.get()); }
    TEditableList *Editable() const { return static_cast<TEditableList *>(FEditable.get()); }
};

// Read-only-object grade

// Serves as the read-only view of a selection of views and of an ordinary full-grade list alike.
class TJarnSupportsReadOnlyObjectListReadOnly : public TJarnListReadOnly
{
public:
    TJarnSupportsReadOnlyObjectListReadOnly(TList *list, TJarnListBaseReadOnly *readOnlyBase)
        : TJarnListReadOnly(list, nullptr, readOnlyBase)
    {
        FClasses.Item = ClassRefOf<TJarnAccessListObject>();
    }
    TJarnSupportsReadOnlyObjectListReadOnly(TList *list, TJarnListBase *editableBase,
                                            TJarnListBaseReadOnly *readOnlyBase)
        : TJarnListReadOnly(list, editableBase, readOnlyBase)
    {
    }
    TJarnAccessListObject *GetItem(int index) const final { return ReadOnlyViewOf(StoredAt(index)); }
};

// Changes only the selection: nothing is freed, policed or announced.
class TJarnReadOnlyObjectList : public TJarnSupportsReadOnlyObjectListReadOnly
{
public:
    using TJarnSupportsReadOnlyObjectListReadOnly::TJarnSupportsReadOnlyObjectListReadOnly;
    void AddItem(TJarnAccessListObject *view);
    void InsertItem(int index, TJarnAccessListObject *view);
    void PutItem(int index, TJarnAccessListObject *view);
    void Delete(int index);
    void Clear() { FList->clear(); }
    void CopyFrom(const TJarnListReadOnly &other);
    void SortWith(TListSortCompare compare);
    void Sort();

protected:
    virtual void DoSort() = 0;
    int FSortMode = -1;
};

// Destroys the editable view, the read-only view, the policy base and the inner list; never the items.
class TJarnReadOnlyObjectListContainer : public TObject
{
public:
    int Count() const { return static_cast<int>(FList->size()); }
    // Raises the general exception when a view is not of the class this container names, then runs
    // the editable view's check of the policy base and the items.
    virtual void CheckClasses() const { FViewClasses.Check(FReadOnly.get(), FEditable.get()); }

protected:
    // Names the classes of this typed list: its two views, its policy base and its items.
    void NameClasses(const TJarnViewClasses &views, const TJarnClassRef &policyBase,
                     const TJarnClassRef &item);

    std::unique_ptr<TListStorage> FList;
    std::unique_ptr<TJarnListBaseReadOnly> FReadOnlyBase;
    std::unique_ptr<TJarnSupportsReadOnlyObjectListReadOnly> FReadOnly;
    std::unique_ptr<TJarnReadOnlyObjectList> FEditable;
    TJarnViewClasses FViewClasses{ClassRefOf<TJarnSupportsReadOnlyObjectListReadOnly>(),
                                  ClassRefOf<TJarnReadOnlyObjectList>()};
};

// TView is the read-only view class the selection holds; only views of that class may enter it.
template <class TPolicyBase, class TReadOnlyList, class TEditableList, class TView = TJarnAccessListObject>
class TJarnReadOnlyObjectListContainerOf : public TJarnReadOnlyObjectListContainer
{
public:
    TJarnReadOnlyObjectListContainerOf()
    {
        FList = std::make_unique<TListStorage>();
        FReadOnlyBase = std::make_unique<TPolicyBase>(FList.get());
        FReadOnly = std::make_unique<TReadOnlyList>(FList.get(), FReadOnlyBase.get());
        FEditable = std::make_unique<TEditableList>(FList.get(), FReadOnlyBase.get());
        NameClasses({ClassRefOf<TReadOnlyList>(), ClassRefOf<TEditableList>()}, ClassRefOf<TPolicyBase>(),
                    ClassRefOf<TView>());
    }
    TReadOnlyList *Locked() const { return static_cast<TReadOnlyList *>(FReadOnly.get()); }
    TEditableList *Editable() const { return static_cast<TEditableList *>(FEditable.get()); }
};

// Very simple grade

class TVerySimpleList : public TObject
{
public:
    ~TVerySimpleList() override;
    // An owning list takes the item; one that does not own its items takes a pointer to it.
    void Add(std::unique_ptr<TObject> item);
    void Add(TObject *item);
    void Insert(int index, std::unique_ptr<TObject> item);
    void Insert(int index, TObject *item);
    TObject *GetItem(int index) const;
    void SetItem(int index, std::unique_ptr<TObject> item);
    void SetItem(int index, TObject *item);
    void Delete(int index);
    virtual void Clear();
    // Empties this list and shares the other's items without owning them.
    virtual void Assign(const TVerySimpleList &other);
    int Count() const { return static_cast<int>(FList.size()); }
    bool FreeObjects() const { return FFreeObjects; }
    void setFreeObjects(bool value) { FFreeObjects = value; }
    bool Sorted() const { return FSorted; }
    void setSorted(bool value);

protected:
    virtual void DoSort() {}
    void CheckOwnership(bool owned, const char *operation) const;

    TList FList;
    bool FFreeObjects = true;
    bool FSorted = false;

private:
    void Put(int index, TObject *item, bool owned, const char *operation);
    void Replace(int index, TObject *item, bool owned);
};

// A very simple list of one class of items, handed out typed.
template <class T> class TVerySimpleListOf : public TVerySimpleList
{
public:
    T *getByIndex(int index) const { return static_cast<T *>(GetItem(index)); }
    void setByIndex(int index, std::unique_ptr<T> item)
    {
        SetItem(index, std::unique_ptr<TObject>(std::move(item)));
    }
    void Add(std::unique_ptr<T> item) { TVerySimpleList::Add(std::unique_ptr<TObject>(std::move(item))); }
    void Insert(int index, std::unique_ptr<T> item)
    {
        TVerySimpleList::Insert(index, std::unique_ptr<TObject>(std::move(item)));
    }
    // Shares the other's items without owning them.
    void Copy(const TVerySimpleListOf &other) { Assign(other); }
};

class TVerySimpleListWithCopy : public TVerySimpleList
{
public:
    // An owning list takes independent copies of the other's items.
    void Assign(const TVerySimpleList &other) override;

protected:
    virtual std::unique_ptr<TObject> FCreateObjectAndAssign(const TObject &item) const = 0;
};
