#pragma once
// The process's cache of dialogs. A dialog that was used before is handed out again, already built, the
// next time one of exactly its class is wanted; at most MaximumCacheSize dialogs are kept.
//
// The cache owns every form it holds, in use or not. Make a TFormCacheLifetime right after the
// QApplication: the cached dialogs must go before the application does.

#include <QtGlobal>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class TJarnForm;

class TFormCache
{
public:
    TFormCache() = default;
    ~TFormCache();
    TFormCache(const TFormCache &) = delete;
    TFormCache &operator=(const TFormCache &) = delete;

    using TFormMaker = std::function<std::unique_ptr<TJarnForm>()>;

    // A free cached form of exactly that class (the first in the list), or a new one made by make. A new
    // form takes a new entry while the cache has room, else the entry of the least recently released
    // free form of another class (which is freed); when every entry is in use it is not cached at all.
    TJarnForm *CreateForm(const std::type_info &formClass, const TFormMaker &make);
    // Keeps the form for reuse, or frees it when the cache holds more than its maximum; a form the cache
    // does not hold is freed.
    void FreeForm(TJarnForm *form);
    // Frees the form and forgets its entry.
    void ActuallyFreeForm(TJarnForm *form);

    int MaximumCacheSize() const { return FMaximumCacheSize; }
    // Frees free forms, first entries first, until the cache holds no more than the maximum; forms in use
    // stay.
    void setMaximumCacheSize(int size);
    int Count() const { return int(FormList.size()); }
    int ActiveCount() const;

    // Frees every form, in use or not.
    void Clear();

private:
    struct TFormCacheEntry
    {
        // The order of releases (0: never released), so the least recently released form is known.
        quint64 LastFreed = 0;
        std::unique_ptr<TJarnForm> Form;
        bool InUse = false;
    };

    std::vector<TFormCacheEntry>::iterator EntryOf(const TJarnForm *form);

    std::vector<TFormCacheEntry> FormList;
    int FMaximumCacheSize = 10;
    quint64 FReleases = 0;
};

// The cache of the process.
TFormCache &FormCache();

// Empties the process's cache when it goes.
class TFormCacheLifetime
{
public:
    TFormCacheLifetime() = default;
    ~TFormCacheLifetime();
    TFormCacheLifetime(const TFormCacheLifetime &) = delete;
    TFormCacheLifetime &operator=(const TFormCacheLifetime &) = delete;
};
