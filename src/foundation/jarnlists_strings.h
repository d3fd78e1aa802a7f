#pragma once
// The string grade: a platform string list behind read-only and editable views, with name=value
// pairs whose names and values may hold "=", an object per string, and change announcements that
// go out at once. A change runs inside the edit bracket of the object that owns the list.
//
// Escaping: inside a name or a value "&" is stored as "&#38;" and "=" as "&#61;", so that the
// platform's name=value split still works and every text comes back as given. A text without "&"
// is stored as the earlier files have it ("=" as "&#61;"), and such files read back unchanged.

#include "foundation/jarnlists.h"

// The stored form of a name or a value, and back.
QString EscapeNameValue(const QString &text);
QString UnescapeNameValue(const QString &text);

class TJarnStringListBase : public TObject
{
public:
    ~TJarnStringListBase() override;
    // Frees the objects of the strings when the list owns them.
    void FreeObjectsOf(int first, int last);

    TStringList RecordList;
    bool FFreeObjects = false;
    TJarnAccessListObject *FParentAccessListObject = nullptr;
};

enum TStringListLookupOption
{
    sllCaseInsensitive = 1,
    sllPartialKey = 2
};

class TJarnStringListReadOnly : public TObject
{
public:
    explicit TJarnStringListReadOnly(TJarnStringListBase *base) : FBase(base) {}
    const QString &getByIndex(int index) const { return FBase->RecordList.Strings(index); }
    TObject *getObject(int index) const { return FBase->RecordList.Objects(index); }
    // Booleans and integers are kept in the object slot: 0 is false, anything else true.
    bool getBoolObject(int index) const { return getObject(index) != nullptr; }
    int getIntegerObject(int index) const { return static_cast<int>(IntegerOfObject(getObject(index))); }
    QString getName(int index) const { return UnescapeNameValue(FBase->RecordList.Names(index)); }
    QString getValue(int index) const { return UnescapeNameValue(FBase->RecordList.ValueFromIndex(index)); }
    QString getValueByName(const QString &name) const;
    // The first index from firstIndex on whose string equals the text, under the lookup options
    // (a combination of TStringListLookupOption); -1 when none.
    int IndexOf(const QString &text, int firstIndex = 0, int options = 0) const;
    int IndexOfName(const QString &name) const
    {
        return FBase->RecordList.IndexOfName(EscapeNameValue(name));
    }
    // The same strings with the same objects, in the same order.
    bool EqualTo(const TJarnStringListReadOnly &other) const;
    // The strings joined by ", " (nothing quoted).
    QString CommaText() const;

    bool FreeObjects() const { return FBase->FFreeObjects; }
    TDuplicates Duplicates() const { return FBase->RecordList.Duplicates(); }
    bool Sorted() const { return FBase->RecordList.Sorted(); }
    bool CaseSensitive() const { return FBase->RecordList.CaseSensitive(); }
    int Count() const { return FBase->RecordList.Count(); }
    TJarnAccessListObject *ParentAccessListObject() const { return FBase->FParentAccessListObject; }
    bool SharesBaseWith(const TJarnStringListReadOnly &other) const { return FBase == other.FBase; }

protected:
    TJarnStringListBase *FBase;
};

class TJarnStringList : public TJarnStringListReadOnly
{
public:
    TJarnStringList(TJarnStringListBase *base, TJarnStringListReadOnly *locked)
        : TJarnStringListReadOnly(base), FLocked(locked)
    {
    }

    int Add(const QString &text) { return AddObject(text, nullptr); }
    int AddObject(const QString &text, TObject *object);
    int AddnameValuePair(const QString &name, const QString &value);
    void Insert(int index, const QString &text) { InsertObject(index, text, nullptr); }
    void InsertObject(int index, const QString &text, TObject *object);
    void setByIndex(int index, const QString &text);
    void setObject(int index, TObject *object);
    void setBoolObject(int index, bool value);
    void setIntegerObject(int index, int value);
    void setValue(int index, const QString &value);
    // Sets the value of the named pair; a name not in the list adds the pair.
    void setValueByName(const QString &name, const QString &value);
    void setCommaText(const QString &text);
    void setDuplicates(TDuplicates value);
    void setCaseSensitive(bool value);
    void setSorted(bool value);
    void Delete(int index);
    void Clear();
    void Sort();
    // By the integer objects; equal integers in descending case-insensitive text order.
    void SortIntegersAsc();
    // The exact reverse of SortIntegersAsc.
    void SortIntegersDesc();
    // Takes the other's strings and objects; the objects are then shared, so this list stops owning them.
    void Copy(const TJarnStringListReadOnly &other);
    void CopyTo(TStringList &target) const;
    void setFreeObjects(bool value);
    void setParentAccessListObject(TJarnAccessListObject *value);
    void BeginUpdates() { ++FUpdateCount; }
    void EndUpdates();

private:
    friend class TJarnStringListContainer;
    // Every change is made inside the edit bracket of the list's owner, and told to every client
    // once that bracket has closed.
    void NotifyClients(TListNotificationType type);

    int FUpdateCount = 0;
    std::vector<TListNotificationFunction> FNotifiers;
    TJarnStringListReadOnly *FLocked;
};

// Destroys the read-only view, the editable view and the base.
class TJarnStringListContainer : public TObject
{
public:
    TJarnStringListContainer();
    TJarnStringListReadOnly *Locked() const { return FReadOnly.get(); }
    TJarnStringList *Editable() const { return FEditable.get(); }
    int Count() const { return FReadOnly->Count(); }
    void RegisterClient(const TListNotificationFunction &client);
    void UnregisterClient(const TListNotificationFunction &client);

private:
    std::unique_ptr<TJarnStringListBase> FBase;
    std::unique_ptr<TJarnStringList> FEditable;
    std::unique_ptr<TJarnStringListReadOnly> FReadOnly;
};
