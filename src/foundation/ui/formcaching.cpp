/*
 * Lends dialogs out as bare pointers and takes them back. CreateForm marks an entry as in use;
 * FreeForm marks it free for the next request of that class, and ActuallyFreeForm destroys it.
 * Both find the entry by the form's address, so a form that never got an entry is recognised by
 * its absence from the list and deleted.
 */
#include "foundation/ui/formcaching.h"

#include "foundation/ui/ujarnform.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

TFormCache::~TFormCache()
{
    // Widgets cannot be freed once the application is gone: a cache not emptied in time leaks them
    // rather than crash at exit.
    if (!QCoreApplication::instance()) {
        for (TFormCacheEntry &entry : FormList)
            (void)entry.Form.release();
        return;
    }
    Clear();
}

std::vector<TFormCache::TFormCacheEntry>::iterator TFormCache::EntryOf(const TJarnForm *form)
{
    return std::find_if(FormList.begin(), FormList.end(),
                        [form](const TFormCacheEntry &entry) { return entry.Form.get() == form; });
}

TJarnForm *TFormCache::CreateForm(const std::type_info &formClass, const TFormMaker &make)
{
    TFormCacheEntry *candidate = nullptr;
    quint64 oldest = std::numeric_limits<quint64>::max();
    for (TFormCacheEntry &entry : FormList) {
        if (entry.InUse)
            continue;
        // typeid looks at the object itself, so a form of a derived class does not match. The
        // cache resets nothing: a reused form comes back as its last user left it.
        if (typeid(*entry.Form) == formClass) {
            entry.InUse = true;
            return entry.Form.get();
        }
        // With free entries released as 3, 1 and 2, the one with 1 becomes the candidate. The scan
        // still goes on, since a later entry may match the class.
        if (entry.LastFreed < oldest) {
            candidate = &entry;
            oldest = entry.LastFreed;
        }
    }
    std::unique_ptr<TJarnForm> form = make();
    // Taken before the moves below, which leave the unique_ptr empty.
    TJarnForm *made = form.get();
    if (Count() < FMaximumCacheSize) {
        FormList.push_back({0, std::move(form), true});
    } else if (candidate) {
        candidate->Form = std::move(form);
        candidate->LastFreed = 0;
        candidate->InUse = true;
    } else {
        // Every entry is in use: the form goes uncached and FreeForm frees it.
        (void)form.release();
    }
    return made;
}

void TFormCache::FreeForm(TJarnForm *form)
{
    const auto entry = EntryOf(form);
    if (entry == FormList.end()) {
        delete form;
        return;
    }
    // Happens once the maximum was lowered under forms in use: with five out and a maximum of 3,
    // the first two released are destroyed and the other three kept.
    if (Count() > FMaximumCacheSize) {
        FormList.erase(entry);
        return;
    }
    entry->InUse = false;
    entry->LastFreed = ++FReleases;
}

void TFormCache::ActuallyFreeForm(TJarnForm *form)
{
    const auto entry = EntryOf(form);
    if (entry == FormList.end())
        delete form;
    else
        FormList.erase(entry);
}

void TFormCache::setMaximumCacheSize(int size)
{
    FMaximumCacheSize = size;
    for (auto entry = FormList.begin(); entry != FormList.end() && Count() > FMaximumCacheSize;) {
        if (entry->InUse)
            ++entry;
        else
            entry = FormList.erase(entry);
    }
}

int TFormCache::ActiveCount() const
{
    return int(std::count_if(FormList.begin(), FormList.end(),
                             [](const TFormCacheEntry &entry) { return entry.InUse; }));
}

void TFormCache::Clear()
{
    // A form's destruction may hand another form back to the cache: empty the list first.
    std::vector<TFormCacheEntry> entries;
    entries.swap(FormList);
    entries.clear();
}

TFormCache &FormCache()
{
    static TFormCache cache;
    return cache;
}

TFormCacheLifetime::~TFormCacheLifetime()
{
    FormCache().Clear();
}
