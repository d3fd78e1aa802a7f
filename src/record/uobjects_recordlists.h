#pragma once
// Lists of records: an owning list of record containers (the records of a batch, the open records)
// and a selection of read-only views of records owned elsewhere (the records chosen for combining).
// Both compare records by the record's EqualTo, search by file stub, identifier and the record
// server's patient identifier, and sort in four orders.

#include "foundation/jarnlists_lighter.h"
#include "record/uobjects_record.h"

enum TSpirometryRecordSearchMode
{
    srsmFileStub,
    srsmID,
    srsmInternetPatientId
};

enum TRecordSortMode
{
    rsmNamePidDateAsc,  // first name, ID and family name (a to z taken as A to Z), then earlier first
    rsmNamePidDateDesc, // the same names, then later first
    rsmDateAsc,
    rsmDateDesc
};

// Negative when a comes first; the stored objects are record containers or record views.
int CompareRecords(TRecordSortMode mode, const TObject *a, const TObject *b);

// The key of the last search is kept here.
class TSpirometryRecordListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
    bool Matches(const TJarnAccessListObject *item) const override;

    TSpirometryRecordSearchMode FSearchMode = srsmFileStub;
    QString FFileStub;
    QString FID;
    int FInternetPatientId = -1;
};

class TSpirometryRecordListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    // A new record that copies the view; it keeps the source's read-only flag and ends modified.
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TSpirometryRecordListReadOnly : public TJarnSupportsReadOnlyObjectListReadOnly
{
public:
    using TJarnSupportsReadOnlyObjectListReadOnly::TJarnSupportsReadOnlyObjectListReadOnly;

    const TSpirometryRecordReadOnly *getSpirometryRecordReadOnly(int i) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TSpirometryRecordReadOnly *record, int firstIndex = 0) const
    {
        return IndexOfEqual(record, firstIndex);
    }
    // The first record from firstIndex on whose file name without folder and extension is the stub,
    // exactly; -1 when none.
    int IndexOfFilename(const QString &fileStub, int firstIndex = 0) const;
    // By the header's ID, exactly.
    int IndexOfID(const QString &id, int firstIndex = 0) const;
    int IndexOfInternetPatientID(int id, int firstIndex = 0) const;

private:
    TSpirometryRecordListBaseReadOnly *Policy() const
    {
        return static_cast<TSpirometryRecordListBaseReadOnly *>(FReadOnlyBase);
    }
};

class TSpirometryRecordList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TSpirometryRecordContainer *getSpirometryRecordContainer(int i) const;
    void setSpirometryRecordContainer(int i, std::unique_ptr<TSpirometryRecordContainer> &container)
    {
        SetObject(i, container);
    }
    // Raises "This record is read only." for a read-only record.
    TSpirometryRecord *getSpirometryRecord(int i) const;
    const TSpirometryRecordReadOnly *getSpirometryRecordReadOnly(int i) const;
    void Copy(const TJarnListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TSpirometryRecordContainer> &container) { AddItem(container); }
    void Insert(int index, std::unique_ptr<TSpirometryRecordContainer> &container)
    {
        InsertItem(index, container);
    }
    // Keeps the mode and sorts once, announcing one batch.
    void Sort(TRecordSortMode mode);

protected:
    void DoSort() override;
};

class TSpirometryRecordListContainer
    : public TJarnListContainerOf<TSpirometryRecordListBaseReadOnly, TSpirometryRecordListBase,
                                  TSpirometryRecordListReadOnly, TSpirometryRecordList,
                                  TSpirometryRecordContainer>
{
};

class TSpirometryRecordReadOnlyObjectListReadOnly : public TSpirometryRecordListReadOnly
{
public:
    using TSpirometryRecordListReadOnly::TSpirometryRecordListReadOnly;
};

class TSpirometryRecordReadOnlyObjectList : public TJarnReadOnlyObjectList
{
public:
    using TJarnReadOnlyObjectList::TJarnReadOnlyObjectList;

    void Add(const TSpirometryRecordReadOnly *record) { AddItem(View(record)); }
    void Insert(int index, const TSpirometryRecordReadOnly *record) { InsertItem(index, View(record)); }
    const TSpirometryRecordReadOnly *getByIndex(int i) const;
    void setByIndex(int i, const TSpirometryRecordReadOnly *record) { PutItem(i, View(record)); }
    // Selects the read-only view of every record of the list.
    void Copy(const TSpirometryRecordListReadOnly &list) { CopyFrom(list); }
    // Keeps the mode and sorts; nothing is announced.
    void Sort(TRecordSortMode mode);

protected:
    void DoSort() override;

private:
    // The selection never changes a record through the views it holds.
    static TJarnAccessListObject *View(const TSpirometryRecordReadOnly *record)
    {
        return const_cast<TSpirometryRecordReadOnly *>(record);
    }
};

class TSpirometryRecordReadOnlyObjectListContainer
    : public TJarnReadOnlyObjectListContainerOf<
          TSpirometryRecordListBaseReadOnly, TSpirometryRecordReadOnlyObjectListReadOnly,
          TSpirometryRecordReadOnlyObjectList, TSpirometryRecordReadOnly>
{
public:
    const TSpirometryRecordReadOnly *getByIndex(int i) const { return Editable()->getByIndex(i); }
};
