#pragma once
// A very simple owning list of analysis objects: it frees what it holds, raises on a bad index and,
// when sorted, keeps its order by the compare function it was given.

#include "foundation/sysutils.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

TELVO_DECLARE_EXCEPTION(EAnalysisListException, Exception)

template <class T> class TOwnedAnalysisList
{
public:
    // Negative, zero or positive, as a before b, equal, or after.
    using TCompare = int (*)(const T &a, const T &b);

    TOwnedAnalysisList(const char *className, TCompare compare = nullptr)
        : FClassName(className), FCompare(compare)
    {
    }

    int Count() const { return static_cast<int>(FItems.size()); }
    T *getByIndex(int index) const { return FItems[CheckedIndex(index)].get(); }
    void setByIndex(int index, std::unique_ptr<T> item) { FItems[CheckedIndex(index)] = std::move(item); }
    T *Add(std::unique_ptr<T> item)
    {
        T *added = item.get();
        FItems.push_back(std::move(item));
        if (FSorted)
            DoSort();
        return added;
    }
    void Insert(int index, std::unique_ptr<T> item)
    {
        if (index < 0 || index > Count())
            RaiseIndexError(index);
        FItems.insert(FItems.begin() + index, std::move(item));
    }
    void Delete(int index) { FItems.erase(FItems.begin() + CheckedIndex(index)); }
    void Clear() { FItems.clear(); }
    // Replaces the items by copies of the other list's items and takes its sorted state.
    void Copy(const TOwnedAnalysisList &other)
    {
        FItems.clear();
        for (const auto &item : other.FItems)
            FItems.push_back(std::make_unique<T>(*item));
        FSorted = other.FSorted;
    }
    bool Sorted() const { return FSorted; }
    void setSorted(bool value)
    {
        if (value == FSorted)
            return;
        FSorted = value;
        if (FSorted)
            DoSort();
    }

private:
    int CheckedIndex(int index) const
    {
        if (index < 0 || index >= Count())
            RaiseIndexError(index);
        return index;
    }
    [[noreturn]] void RaiseIndexError(int index) const
    {
        throw EAnalysisListException(QStringLiteral("%1 item %2 is not available, possible range is %3 to %4")
                                         .arg(QLatin1StringView(FClassName))
                                         .arg(index)
                                         .arg(0)
                                         .arg(Count() - 1));
    }
    void DoSort()
    {
        if (!FCompare)
            return;
        std::stable_sort(FItems.begin(), FItems.end(),
                         [this](const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) {
                             return FCompare(*a, *b) < 0;
                         });
    }

    // A literal: made into text only for a message, as lists are made by the thousand.
    const char *FClassName;
    TCompare FCompare;
    bool FSorted = false;
    std::vector<std::unique_ptr<T>> FItems;
};
