#pragma once
// The record server's data types: five structures and four arrays, as the service's operations carry
// them. A structure writes its fields in declared order; the binary format sorts them alphabetically on
// the wire, the SOAP format keeps the declared order, and both read fields by name.
//
// Ownership: a structure array owns its elements (a place may be empty); a structure or array read from
// an answer belongs to whoever receives it; one given as an in-parameter stays the caller's.

#include "foundation/sysutils.h"
#include "protocol/rovalue.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// What a structure tells about its fields, in declared order; writing and reading both walk them.
class TROFieldVisitor
{
public:
    virtual ~TROFieldVisitor() = default;
    virtual void Field(const char *name, QString &value) = 0;
    virtual void Field(const char *name, int32_t &value) = 0;
    virtual void DateTimeField(const char *name, TDateTime &value) = 0;
};

// A remotable structure.
class TROComplexType : public TObject
{
public:
    virtual QString TypeName() const = 0;
    // The structure as a value of that name, its fields in declared order.
    TROValue ToValue(const QString &name) const;
    // Reads every field by name from a structure value; a field that is missing or cannot be read
    // raises EROReadError naming it.
    void ReadFrom(const TROValue &value);

    // The base holds no data: structures compare field by field.
    bool operator==(const TROComplexType &) const { return true; }

protected:
    virtual void VisitFields(TROFieldVisitor &visitor) = 0;
};

// The answer "logininfo" of "login".
class ttelvologininfo : public TROComplexType
{
public:
    QString TypeName() const override { return QStringLiteral("ttelvologininfo"); }
    bool operator==(const ttelvologininfo &) const = default;

    QString sessionid;
    // The user's identifier, as text here (an Integer in ttelvouseractivity).
    QString userid;
    QString roles;
    QString messageforuser;
    QString urlforuser;

protected:
    void VisitFields(TROFieldVisitor &visitor) override;
};

// The server's message to the user and its link, in the answer of every "servicetelvo" operation.
class ttelvosays : public TROComplexType
{
public:
    QString TypeName() const override { return QStringLiteral("ttelvosays"); }
    bool operator==(const ttelvosays &) const = default;

    QString text;
    QString url;

protected:
    void VisitFields(TROFieldVisitor &visitor) override;
};

// One record found by a search.
class ttelvoopenfile : public TROComplexType
{
public:
    QString TypeName() const override { return QStringLiteral("ttelvoopenfile"); }
    bool operator==(const ttelvoopenfile &) const = default;

    int32_t recordid = 0;
    TDateTime startdate = 0;
    TDateTime enddate = 0;

protected:
    void VisitFields(TROFieldVisitor &visitor) override;
};

// One backup of the patient-details file held by the server.
class ttelvopersonaldetailsfilebackup : public TROComplexType
{
public:
    QString TypeName() const override { return QStringLiteral("ttelvopersonaldetailsfilebackup"); }
    bool operator==(const ttelvopersonaldetailsfilebackup &) const = default;

    int32_t backupid = 0;
    TDateTime backupdate = 0;
    QString backupdescription;

protected:
    void VisitFields(TROFieldVisitor &visitor) override;
};

// One server user's activity.
class ttelvouseractivity : public TROComplexType
{
public:
    QString TypeName() const override { return QStringLiteral("ttelvouseractivity"); }
    bool operator==(const ttelvouseractivity &) const = default;

    QString username;
    int32_t userid = 0;
    QString useremail;
    int32_t numspirometryrecords = 0;
    int32_t numauditrecords = 0;
    TDateTime dateoffirstrecord = 0;
    TDateTime dateoflastrecord = 0;

protected:
    void VisitFields(TROFieldVisitor &visitor) override;
};

// The capacity after Add has found a storage of this capacity full: a quarter more above 64, 16 more
// above 8, 4 more otherwise.
int GrowArrayCapacity(int capacity);

// A remotable array: a count and a storage whose capacity is at least the count. The capacity follows
// the growth rule and has no other effect.
class TROArray : public TObject
{
public:
    int Capacity() const { return FCapacity; }

protected:
    // Raise "Array index out of bounds (%d)." for an index outside 0 to count − 1.
    static void CheckIndex(int index, int count);
    // Raise "Invalid index %d" for Delete.
    static void CheckDeleteIndex(int index, int count);
    // Before appending to a storage holding count items.
    void GrowForAdd(int count);

    int FCapacity = 0;
};

// Walks an array from before its first element.
template <class TArray> class TROArrayEnumerator
{
public:
    explicit TROArrayEnumerator(const TArray &array) : fArray(&array) {}
    bool MoveNext()
    {
        if (fCurrentIndex >= fArray->Count() - 1)
            return false;
        ++fCurrentIndex;
        return true;
    }
    auto Current() const { return fArray->Items(fCurrentIndex); }

private:
    const TArray *fArray;
    int fCurrentIndex = -1;
};

// An array of Integer.
class integers : public TROArray
{
public:
    QString TypeName() const { return QStringLiteral("integers"); }
    // The name of each element in a SOAP message.
    static QString ElementName() { return QStringLiteral("integer"); }

    int Count() const { return static_cast<int>(FItems.size()); }
    int32_t Items(int index) const;
    void setItems(int index, int32_t value);
    int Add(int32_t value);
    void Delete(int index);
    void Clear();
    // New places hold 0.
    void Resize(int count);
    void Assign(const integers &source);
    // The first index from startIndex on that holds the value; -1 when none does.
    int IndexOf(int32_t value, int startIndex = 0) const;
    int GetIndex(int32_t value, int startIndex = 0) const { return IndexOf(value, startIndex); }
    TROArrayEnumerator<integers> GetEnumerator() const { return TROArrayEnumerator<integers>(*this); }

    TROValue ToValue(const QString &name) const;
    // Nothing for an absent value, an empty array for a present one without elements.
    static std::unique_ptr<integers> FromValue(const TROValue *value);

    bool operator==(const integers &other) const { return FItems == other.FItems; }

private:
    std::vector<int32_t> FItems;
};

// An array of structures, each owned by it; a place may be empty.
template <class T> class TROStructArray : public TROArray
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    T *Items(int index) const
    {
        CheckIndex(index, Count());
        return FItems[index].get();
    }
    // Frees the element the place held.
    void setItems(int index, std::unique_ptr<T> value)
    {
        CheckIndex(index, Count());
        FItems[index] = std::move(value);
    }
    int Add(std::unique_ptr<T> value)
    {
        GrowForAdd(Count());
        FItems.push_back(std::move(value));
        return Count() - 1;
    }
    // Appends a new empty element and returns it.
    T *Add()
    {
        auto element = std::make_unique<T>();
        T *result = element.get();
        Add(std::move(element));
        return result;
    }
    void Delete(int index)
    {
        CheckDeleteIndex(index, Count());
        FItems.erase(FItems.begin() + index);
        --FCapacity;
    }
    void Clear()
    {
        FItems.clear();
        FCapacity = 0;
    }
    // Frees the elements beyond a smaller count; fills the places of a larger one with new empty elements.
    void Resize(int count)
    {
        if (count == Count())
            return;
        const int old = Count();
        FItems.resize(std::max(count, 0));
        for (int i = old; i < count; ++i)
            FItems[i] = std::make_unique<T>();
        FCapacity = Count();
    }
    // Independent copies of the source's elements (an empty place stays empty).
    void Assign(const TROStructArray &source)
    {
        if (&source == this)
            return;
        Clear();
        for (const auto &element : source.FItems)
            Add(element ? std::make_unique<T>(*element) : nullptr);
    }
    TROArrayEnumerator<TROStructArray> GetEnumerator() const
    {
        return TROArrayEnumerator<TROStructArray>(*this);
    }

    // The array as a value of that name; an empty place travels as nil.
    TROValue ToValue(const QString &name, const QString &typeName) const
    {
        TROValue value = TROValue::Array(name, typeName);
        const QString elementName = T().TypeName();
        for (const auto &element : FItems)
            value.Add(element ? element->ToValue(elementName) : TROValue::Nil(elementName));
        return value;
    }
    void ReadFrom(const TROValue &value)
    {
        value.CheckArray();
        Clear();
        for (const TROValue &item : value.Items()) {
            std::unique_ptr<T> element;
            if (!item.IsNil()) {
                element = std::make_unique<T>();
                element->ReadFrom(item);
            }
            FItems.push_back(std::move(element));
        }
        FCapacity = Count();
    }

    bool operator==(const TROStructArray &other) const
    {
        if (Count() != other.Count())
            return false;
        for (int i = 0; i < Count(); ++i)
            if (FItems[i] ? !other.FItems[i] || !(*FItems[i] == *other.FItems[i]) : bool(other.FItems[i]))
                return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// Gives each structure array its type name and the reading of an optional value.
template <class TSelf, class T> class TROTypedStructArray : public TROStructArray<T>
{
public:
    TROValue ToValue(const QString &name) const
    {
        return TROStructArray<T>::ToValue(name, TSelf::StaticTypeName());
    }
    // Nothing for an absent value, an empty array for a present one without elements.
    static std::unique_ptr<TSelf> FromValue(const TROValue *value)
    {
        if (!value)
            return nullptr;
        auto array = std::make_unique<TSelf>();
        array->ReadFrom(*value);
        return array;
    }
};

class ttelvoopenfiles : public TROTypedStructArray<ttelvoopenfiles, ttelvoopenfile>
{
public:
    static QString StaticTypeName() { return QStringLiteral("ttelvoopenfiles"); }
};

class ttelvopersonaldetailsfilebackups
    : public TROTypedStructArray<ttelvopersonaldetailsfilebackups, ttelvopersonaldetailsfilebackup>
{
public:
    static QString StaticTypeName() { return QStringLiteral("ttelvopersonaldetailsfilebackups"); }
};

class ttelvouseractivities : public TROTypedStructArray<ttelvouseractivities, ttelvouseractivity>
{
public:
    static QString StaticTypeName() { return QStringLiteral("ttelvouseractivities"); }
};

using integersEnumerator = TROArrayEnumerator<integers>;
using ttelvoopenfilesEnumerator = TROArrayEnumerator<TROStructArray<ttelvoopenfile>>;
using ttelvopersonaldetailsfilebackupsEnumerator =
    TROArrayEnumerator<TROStructArray<ttelvopersonaldetailsfilebackup>>;
using ttelvouseractivitiesEnumerator = TROArrayEnumerator<TROStructArray<ttelvouseractivity>>;

// A structure read from an optional value: nothing when the value is absent or nil.
template <class T> std::unique_ptr<T> ROStructFromValue(const TROValue *value)
{
    if (!value)
        return nullptr;
    auto structure = std::make_unique<T>();
    structure->ReadFrom(*value);
    return structure;
}
