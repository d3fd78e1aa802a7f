// TStringList: the platform's string list, with an object per string, sorting and name=value pairs.

#include "foundation/sysutils.h"

#include <algorithm>

// TStringList

void TStringList::CheckIndex(int index) const
{
    // Valid indexes run from 0 to Count() - 1, so on an empty list every index throws.
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const QString &TStringList::Strings(int index) const
{
    CheckIndex(index);
    return FItems[index].String;
}

// Refused on a sorted list, since a replaced string could break the order that Find relies on.
void TStringList::Put(int index, const QString &value)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    FItems[index].String = value;
}

TObject *TStringList::Objects(int index) const
{
    CheckIndex(index);
    return FItems[index].Object;
}

// Allowed on a sorted list too, because the order depends on the strings alone.
void TStringList::PutObject(int index, TObject *object)
{
    CheckIndex(index);
    FItems[index].Object = object;
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Binary search that needs FItems in CompareStrings order. On a miss, index is where the value
// belongs: in a, c, e a search for d ends with index 2.
bool TStringList::Find(const QString &value, int &index) const
{
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int compared = CompareStrings(FItems[middle].String, value);
        if (compared < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (compared == 0) {
                found = true;
                // With dupAccept the search goes on to the left and ends at the first equal entry.
                // Otherwise low now passes high and the loop stops at this match.
                if (FDuplicates != dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::AddObject(const QString &value, TObject *object)
{
    int index = Count();
    // An unsorted list skips Find, so index stays at Count() and the item is appended with no
    // duplicate check. Under dupIgnore the existing position is returned and the new object is not
    // stored.
    if (FSorted && Find(value, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    FItems.insert(FItems.begin() + index, TItem{value, object});
    return index;
}

void TStringList::InsertObject(int index, const QString &value, TObject *object)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    // An index equal to Count() is allowed and appends, so CheckIndex would be too strict here.
    if (index < 0 || index > Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FItems.insert(FItems.begin() + index, TItem{value, object});
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

int TStringList::IndexOf(const QString &value) const
{
    if (FSorted) {
        int index = 0;
        return Find(value, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(FItems[i].String, value) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        // The first separator counts: a=1=2 has the name a and the value 1=2. Strings without one
        // are skipped.
        const int separator = FItems[i].String.indexOf(QLatin1Char('='));
        if (separator >= 0 && CompareStrings(FItems[i].String.left(separator), name) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Names(int index) const
{
    const QString &text = Strings(index);
    const int separator = text.indexOf(QLatin1Char('='));
    return separator < 0 ? QString() : text.left(separator);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString &text = Strings(index);
    const int separator = text.indexOf(QLatin1Char('='));
    return separator < 0 ? QString() : text.mid(separator + 1);
}

void TStringList::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem &a, const TItem &b) {
        return CompareStrings(a.String, b.String) < 0;
    });
}

void TStringList::CustomSort(int (*compare)(const TStringList &list, int index1, int index2))
{
    // A sorted list is left alone, as another order would break Find.
    if (FSorted || Count() < 2)
        return;
    // The compare reads the list by position: sort positions, then rearrange once.
    std::vector<int> order(FItems.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // FItems stays unchanged until the swap, so the positions passed to compare remain valid;
    // compare must not alter the list.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<TItem> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.push_back(FItems[i]);
    FItems.swap(sorted);
}

void TStringList::setSorted(bool value)
{
    // Switching sorting off keeps the present order.
    if (value && !FSorted)
        Sort();
    FSorted = value;
}

void TStringList::setCaseSensitive(bool value)
{
    FCaseSensitive = value;
    // Find compares by the new case rule at once, so the items must be put in that order.
    if (FSorted)
        Sort();
}

void TStringList::setCommaText(const QString &text)
{
    Clear();
    // Going through AddObject applies the sort order and the duplicate rule.
    for (const QString &item : CommaTextToStrings(text))
        AddObject(item, nullptr);
}

// Carries a plain integer in an object slot. The pointer must not be dereferenced, only turned
// back with IntegerOfObject.
TObject *ObjectOfInteger(intptr_t value)
{
    return reinterpret_cast<TObject *>(value);
}

intptr_t IntegerOfObject(const TObject *object)
{
    return reinterpret_cast<intptr_t>(object);
}
