#pragma once
// A drawer's grid of pages and its most-recently-used cache. The grid owns its pages; the cache lists
// every page of the grid, the most recently activated first, and keeps only the first MaxCacheSize of them
// active.

#include "document/jarnreportengine_pages.h"
#include "foundation/jarnlists_lighter.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

// Pages in some order; does not own them unless told to.
class TJarnReportPageList : public TVerySimpleListOf<TJarnReportPage>
{
public:
    explicit TJarnReportPageList(bool ownsPages = false) { setFreeObjects(ownsPages); }
    using TVerySimpleListOf<TJarnReportPage>::Add;
    using TVerySimpleListOf<TJarnReportPage>::Insert;
    void Add(TJarnReportPage *page) { TVerySimpleList::Add(page); }
    void Insert(int index, TJarnReportPage *page) { TVerySimpleList::Insert(index, page); }
    // -1 when the page is not in the list.
    int IndexOf(const TJarnReportPage *page) const;
};

class TJarnReportPageCacher : public TJarnReportPageList
{
public:
    static constexpr int DefaultMaxCacheSize = 1024;

    // Activates the page and makes it the most recent; the style is applied unless it already was the
    // most recent. A page not in the cache raises EPageCacheError.
    void ActivatePage(TJarnReportPage *page, const TJarnReportDrawerStyle &style);
    void DeactivateAll();
    int MaxCacheSize() const { return FMaxCacheSize; }
    // Below 3 or unchanged is ignored; otherwise the pages beyond the new size are deactivated.
    void setMaxCacheSize(int size);

private:
    int FMaxCacheSize = DefaultMaxCacheSize;
};

class TJarnReportPages
{
public:
    // More pages than this in one pass means something is split across an absurd number of pages; the
    // pass is refused rather than run out of memory. No real report comes near it.
    static constexpr int MaxPagesPerPass = 10000;

    TJarnReportPages() = default;
    ~TJarnReportPages();
    TJarnReportPages(const TJarnReportPages &) = delete;
    TJarnReportPages &operator=(const TJarnReportPages &) = delete;

    int PagesWide() const { return FPagesWide; }
    int PagesLong() const { return FPagesLong; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TJarnReportPageCacher &PageCacher() { return FPageCacher; }
    const TJarnReportPageCacher &PageCacher() const { return FPageCacher; }

    // Frees every page; the grid is 0 x 0 again.
    void Clear();
    void DeactivateAll() { FPageCacher.DeactivateAll(); }
    // Stores the page at the place and appends it to the cache as the least recent; raises EOutOfMemory
    // beyond MaxPagesPerPass.
    TJarnReportPage *addPage(int column, int row, std::unique_ptr<TJarnReportPage> page);
    // Hands the page at the place over to the caller and forgets it; none where no page was made. The
    // grid keeps its size.
    std::unique_ptr<TJarnReportPage> takePage(int column, int row);
    // None outside the grid or where no page was made.
    TJarnReportPage *getPage(int column, int row) const;
    // Every page, rows from the top, each row from the left.
    std::vector<TJarnReportPage *> PagesInReadingOrder() const;
    void activatePage(int column, int row, const TJarnReportDrawerStyle &style);
    void activatePage(TJarnReportPage *page, const TJarnReportDrawerStyle &style);

private:
    // Sparse: a graph far to the right and a table far below make few pages, not their product.
    std::map<std::pair<int, int>, std::unique_ptr<TJarnReportPage>> FPages;
    int FPagesWide = 0;
    int FPagesLong = 0;
    TJarnReportPageCacher FPageCacher;
};
