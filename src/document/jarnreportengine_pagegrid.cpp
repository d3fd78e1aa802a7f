/*
 * Keeps a sparse grid that owns its pages beside a cache list that only orders them by last use.
 * Each page of the grid stands in the list once, so adding, replacing, taking and clearing change
 * both together. Canvases are open only among the first pages of the list.
 */
#include "document/jarnreportengine_pagegrid.h"

#include "document/jarnreportengine_exceptions.h"

#include <algorithm>

int TJarnReportPageList::IndexOf(const TJarnReportPage *page) const
{
    for (int i = 0; i < Count(); ++i)
        if (getByIndex(i) == page)
            return i;
    return -1;
}

void TJarnReportPageCacher::ActivatePage(TJarnReportPage *page, const TJarnReportDrawerStyle &style)
{
    const int n = IndexOf(page);
    if (n < 0)
        throw EPageCacheError(QStringLiteral("This page is not in the cache."));
    // The canvas opens before the style is set, as the page's setters refuse an inactive page.
    page->ActivateCanvas();
    if (n == 0)
        return;
    page->setStyle(style);
    Delete(n);
    Insert(0, page);
    // One page at most has just crossed the limit. With a size of 3 and A, B, C, D listed,
    // activating D gives D, A, B, C, and C at index 3 is closed.
    if (Count() > FMaxCacheSize)
        getByIndex(FMaxCacheSize)->DeactivateCanvas();
}

void TJarnReportPageCacher::DeactivateAll()
{
    const int last = std::min(Count(), FMaxCacheSize);
    for (int i = 0; i < last; ++i)
        getByIndex(i)->DeactivateCanvas();
}

void TJarnReportPageCacher::setMaxCacheSize(int size)
{
    if (size == FMaxCacheSize || size < 3)
        return;
    FMaxCacheSize = size;
    for (int i = size; i < Count(); ++i)
        getByIndex(i)->DeactivateCanvas();
}

TJarnReportPages::~TJarnReportPages()
{
    Clear();
}

void TJarnReportPages::Clear()
{
    // The list goes first, so it never points at freed pages.
    FPageCacher.Clear();
    FPages.clear();
    FPagesWide = 0;
    FPagesLong = 0;
}

TJarnReportPage *TJarnReportPages::addPage(int column, int row, std::unique_ptr<TJarnReportPage> page)
{
    // Checked before the map is touched, so a refused page leaves the grid unchanged.
    if (PageCount() >= MaxPagesPerPass)
        throw EOutOfMemory(QStringLiteral("This report contains something that is split across a very large "
                                          "number of pages. This is causing Telvo problems so it is refusing "
                                          "to carry on."));
    TJarnReportPage *added = page.get();
    std::unique_ptr<TJarnReportPage> &place = FPages[{column, row}];
    // A replaced page leaves the list before the assignment below frees it.
    if (place)
        FPageCacher.Delete(FPageCacher.IndexOf(place.get()));
    place = std::move(page);
    FPagesWide = std::max(FPagesWide, column + 1);
    FPagesLong = std::max(FPagesLong, row + 1);
    FPageCacher.Add(added);
    return added;
}

std::unique_ptr<TJarnReportPage> TJarnReportPages::takePage(int column, int row)
{
    const auto found = FPages.find({column, row});
    if (found == FPages.end())
        return nullptr;
    // Moved out first, as erasing the entry would free the page.
    std::unique_ptr<TJarnReportPage> page = std::move(found->second);
    FPages.erase(found);
    FPageCacher.Delete(FPageCacher.IndexOf(page.get()));
    return page;
}

TJarnReportPage *TJarnReportPages::getPage(int column, int row) const
{
    const auto found = FPages.find({column, row});
    return found == FPages.end() ? nullptr : found->second.get();
}

std::vector<TJarnReportPage *> TJarnReportPages::PagesInReadingOrder() const
{
    std::vector<std::pair<std::pair<int, int>, TJarnReportPage *>> places;
    // The map sorts by column first, so the key is turned round to (row, column): column 1 of row
    // 0 then comes before column 0 of row 1.
    for (const auto &[place, page] : FPages)
        places.push_back({{place.second, place.first}, page.get()});
    std::sort(places.begin(), places.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<TJarnReportPage *> pages;
    for (const auto &entry : places)
        pages.push_back(entry.second);
    return pages;
}

void TJarnReportPages::activatePage(int column, int row, const TJarnReportDrawerStyle &style)
{
    // A place without a page gives null, which the cache does not find, so EPageCacheError is
    // raised.
    activatePage(getPage(column, row), style);
}

void TJarnReportPages::activatePage(TJarnReportPage *page, const TJarnReportDrawerStyle &style)
{
    FPageCacher.ActivatePage(page, style);
}
