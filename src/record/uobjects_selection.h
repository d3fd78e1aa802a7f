#pragma once
// Selections: lists of views of items owned by another list (the record's comments not deleted, the
// items of an interpreted day). A selection never frees, polices or announces anything.

#include "foundation/jarnlists_lighter.h"

// The read-only view of a stored item: a container's view, or the view a selection stores.
template <class TView> const TView &StoredView(const TObject *stored)
{
    return static_cast<const TView &>(*ReadOnlyViewOf(const_cast<TObject *>(stored)));
}

template <class TView> class TReadOnlyObjectListOf : public TJarnReadOnlyObjectList
{
public:
    using TJarnReadOnlyObjectList::TJarnReadOnlyObjectList;

    void Add(const TView *item) { AddItem(const_cast<TView *>(item)); }
    void Insert(int index, const TView *item) { InsertItem(index, const_cast<TView *>(item)); }
    const TView *getByIndex(int i) const { return &CheckedCast<TView>(*GetItem(i)); }
    void setByIndex(int i, const TView *item) { PutItem(i, const_cast<TView *>(item)); }
};
