/*
 * Turns the library's structures and integer arrays into TROValue trees and back. A structure
 * lists its fields once, in VisitFields; ToValue runs that list with a writer and ReadFrom with a
 * reader, so both directions share the same names. Arrays go item by item and keep a capacity
 * figure of their own beside the vector.
 */
#include "protocol/telvo_intf_types.h"

#include "protocol/roexceptions.h"

namespace {

// Appends one item per visited field, so the order within VisitFields becomes the order of the
// written structure. It holds only a reference, so the value must outlive it.
class TFieldWriter : public TROFieldVisitor
{
public:
    explicit TFieldWriter(TROValue &value) : FValue(value) {}
    void Field(const char *name, QString &value) override
    {
        FValue.Add(TROValue::AnsiString(QString::fromLatin1(name), value));
    }
    void Field(const char *name, int32_t &value) override
    {
        FValue.Add(TROValue::Integer(QString::fromLatin1(name), value));
    }
    void DateTimeField(const char *name, TDateTime &value) override
    {
        FValue.Add(TROValue::DateTime(QString::fromLatin1(name), value));
    }

private:
    TROValue &FValue;
};

// Looks fields up by name, so the items may arrive in another order than VisitFields has.
class TFieldReader : public TROFieldVisitor
{
public:
    explicit TFieldReader(const TROValue &value) : FValue(value) {}
    void Field(const char *name, QString &value) override { value = Item(name).AsAnsiString(); }
    void Field(const char *name, int32_t &value) override { value = Item(name).AsInteger(); }
    void DateTimeField(const char *name, TDateTime &value) override { value = Item(name).AsDateTime(); }

private:
    // Found without a text made of the name for each field of each element of a long array.
    const TROValue &Item(const char *name) const
    {
        const QLatin1StringView field(name);
        // The first item of that name wins if there are duplicates.
        for (const TROValue &item : FValue.Items())
            if (item.Name() == field)
                return item;
        // Reached only when no item matched; a QString of the name is made only here.
        return FValue.Required(QString::fromLatin1(name));
    }
    const TROValue &FValue;
};

} // namespace

TROValue TROComplexType::ToValue(const QString &name) const
{
    TROValue value = TROValue::Struct(name, TypeName());
    TFieldWriter writer(value);
    // Visiting only reads the fields here; the visitor's one signature serves writing and reading.
    const_cast<TROComplexType *>(this)->VisitFields(writer);
    return value;
}

void TROComplexType::ReadFrom(const TROValue &value)
{
    // Checked before any field is touched, so a value of the wrong kind does not leave the object
    // half read.
    value.CheckStruct();
    TFieldReader reader(value);
    VisitFields(reader);
}

void ttelvologininfo::VisitFields(TROFieldVisitor &visitor)
{
    visitor.Field("sessionid", sessionid);
    visitor.Field("userid", userid);
    visitor.Field("roles", roles);
    visitor.Field("messageforuser", messageforuser);
    visitor.Field("urlforuser", urlforuser);
}

void ttelvosays::VisitFields(TROFieldVisitor &visitor)
{
    visitor.Field("text", text);
    visitor.Field("url", url);
}

void ttelvoopenfile::VisitFields(TROFieldVisitor &visitor)
{
    visitor.Field("recordid", recordid);
    visitor.DateTimeField("startdate", startdate);
    visitor.DateTimeField("enddate", enddate);
}

void ttelvopersonaldetailsfilebackup::VisitFields(TROFieldVisitor &visitor)
{
    visitor.Field("backupid", backupid);
    visitor.DateTimeField("backupdate", backupdate);
    visitor.Field("backupdescription", backupdescription);
}

void ttelvouseractivity::VisitFields(TROFieldVisitor &visitor)
{
    visitor.Field("username", username);
    visitor.Field("userid", userid);
    visitor.Field("useremail", useremail);
    visitor.Field("numspirometryrecords", numspirometryrecords);
    visitor.Field("numauditrecords", numauditrecords);
    visitor.DateTimeField("dateoffirstrecord", dateoffirstrecord);
    visitor.DateTimeField("dateoflastrecord", dateoflastrecord);
}

// Grows in steps that widen with size: from 0 the capacities run 4, 8, 12, 28, 44, 60, 76, 95, the
// last being 76 + 76 / 4.
int GrowArrayCapacity(int capacity)
{
    if (capacity > 64)
        return capacity + capacity / 4;
    if (capacity > 8)
        return capacity + 16;
    return capacity + 4;
}

void TROArray::CheckIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw ERangeError(QStringLiteral("Array index out of bounds (%1).").arg(index));
}

void TROArray::CheckDeleteIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw ERangeError(QStringLiteral("Invalid index %1").arg(index));
}

// Expects the count before the new item is added: with count 4 and capacity 4 it raises the figure
// to 8.
void TROArray::GrowForAdd(int count)
{
    if (count >= FCapacity)
        FCapacity = GrowArrayCapacity(FCapacity);
}

int32_t integers::Items(int index) const
{
    CheckIndex(index, Count());
    return FItems[index];
}

void integers::setItems(int index, int32_t value)
{
    CheckIndex(index, Count());
    FItems[index] = value;
}

int integers::Add(int32_t value)
{
    GrowForAdd(Count());
    FItems.push_back(value);
    return Count() - 1;
}

void integers::Delete(int index)
{
    CheckDeleteIndex(index, Count());
    FItems.erase(FItems.begin() + index);
    // The capacity figure shrinks with each deletion: 3 items at capacity 4 become 2 at 3.
    --FCapacity;
}

void integers::Clear()
{
    FItems.clear();
    FCapacity = 0;
}

// A negative count empties the array, and added items are zero. An unchanged count returns early
// and leaves the capacity alone.
void integers::Resize(int count)
{
    if (count == Count())
        return;
    FItems.resize(std::max(count, 0), 0);
    FCapacity = Count();
}

void integers::Assign(const integers &source)
{
    FItems = source.FItems;
    FCapacity = Count();
}

// A negative startIndex searches from the beginning; -1 means not found.
int integers::IndexOf(int32_t value, int startIndex) const
{
    for (int i = std::max(startIndex, 0); i < Count(); ++i)
        if (FItems[i] == value)
            return i;
    return -1;
}

TROValue integers::ToValue(const QString &name) const
{
    TROValue value = TROValue::Array(name, TypeName());
    for (const int32_t item : FItems)
        value.Add(TROValue::Integer(ElementName(), item));
    return value;
}

// Keeps a missing array (nullptr) apart from an empty one.
std::unique_ptr<integers> integers::FromValue(const TROValue *value)
{
    if (!value)
        return nullptr;
    value->CheckArray();
    auto array = std::make_unique<integers>();
    for (const TROValue &item : value->Items())
        array->FItems.push_back(item.AsInteger());
    // The loop bypasses Add, so the capacity is set to the exact count here.
    array->FCapacity = array->Count();
    return array;
}
