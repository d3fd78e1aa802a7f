#pragma once
// The printer drawer: lays a report out on printed pages (the paper less the page set-up's margins and a
// header and footer band, in portrait or landscape page by page), then draws every page's header and
// footer with its page number and the page count, and prints the pages with a range, copies, collation
// and reverse order onto a print target (a printer or a PDF file).
//
// A layout that failed prints nothing: the error went to the messages sink, and Print answers that no
// page was sent rather than start an empty job.

#include "document/jarnreportengine_drawer.h"

#include <QPageLayout>
#include <QSize>

#include <optional>

class QPainter;
class TJarnReportDocument;
class TPrintTarget;

class TJarnReportPrinterDrawer : public TJarnReportDrawer
{
public:
    // The target and the sink stay the caller's and must outlive the drawer. Text is measured with the
    // measurer given, or with the fonts' own metrics.
    TJarnReportPrinterDrawer(TPrintTarget &printer, IProcessUserMessage &messages,
                             const IJarnReportTextMeasurer *measurer = nullptr);

    // A page of the paper of the drawer's current orientation.
    std::unique_ptr<TJarnReportPage> newPage(int column, int row) override;
    // The print target's resolution.
    const TJarnReportReferenceDevice &referenceDevice() const override { return FDevice; }
    // Pages made from now on take the orientation; margins that leave no room raise EInvalidPageMargins.
    void setOrientation(TJarnReportPosition &position, TJarnReportOrientation orientation) override;
    // The page number and count too, while headers and footers are drawn.
    QString ExpandLogicalFields(const QString &text) const override;

    // Lays the body out with the page set-up's margins on the target's paper, in its current orientation
    // to begin with, then draws the headers and footers. Margins that leave no room for the header, the
    // footer and a body raise EInvalidPageMargins and leave no pages; an error in the body is reported
    // and leaves the layout failed.
    void DrawDocument(TJarnReportDocument &document, TJarnReportStyle *style, const QPageLayout &PageSetup);
    // Whether the pages are the whole layout of the document with the style and the page set-up on the
    // target as it is now (its resolution, paper and orientation): laying it out again would make the same
    // pages.
    bool LaidOut(const TJarnReportDocument &document, const TJarnReportStyle *style,
                 const QPageLayout &pageSetup) const;
    // The body area of a page in the target's current orientation, header and footer measured.
    QSize getDrawablePageSize(TJarnReportDocument &document, TJarnReportStyle *style,
                              const QPageLayout &PageSetup);
    // The height the objects take laid out from the top of a page of the target's paper in its current
    // orientation, measured as the header and footer are.
    int MeasureHeight(TJarnReportDocumentObjectList &objects, TJarnReportStyle *style,
                      const QPageLayout &pageSetup);
    // The target's paper in the orientation less the page set-up's margins, in the target's pixels: a
    // page's area before its header and footer, as the drawer lays it out. The page set-up's own paper
    // does not count: pages are always the target's.
    static QSize PrintableArea(const TPrintTarget &printer, const QPageLayout &pageSetup,
                               QPageLayout::Orientation orientation);
    // Prints pages FromPage to ToPage (from 1 in reading order; FromPage -1 means the first, ToPage -1 or
    // beyond the last means the last), Copies times, collated or page by page, in reverse when asked.
    // Each page gets its own orientation, set on the target before its sheet starts; a refusal is reported
    // and printing goes on. PrintSafe is kept for the callers and changes nothing. Answers whether pages
    // were sent: nothing is printed after a failed layout, for an empty range, or when the target cannot
    // start the job (which is reported).
    bool Print(bool PrintSafe, int FromPage, int ToPage, int Copies, bool Collate, bool Reverse);

    // None where there is no page.
    TJarnReportPrinterPage *getPrinterPage(int column, int row) const;
    // An index outside the pages with content raises EListError.
    TJarnReportPrinterPage *getPrinterSequentialPage(int index) const;

    int PageMarginLeft() const { return FPageMarginLeft; }
    int PageMarginTop() const { return FPageMarginTop; }
    int PageMarginRight() const { return FPageMarginRight; }
    int PageMarginBottom() const { return FPageMarginBottom; }
    int HeaderHeight(TJarnReportOrientation orientation) const;
    int FooterHeight(TJarnReportOrientation orientation) const;
    // The paper in printer pixels.
    QSize PageSize(TJarnReportOrientation orientation) const;
    TJarnReportOrientation Orientation() const { return FOrientation; }
    TJarnReportPassType Pass() const { return FPass; }
    bool PrintSafe() const { return FPrintSafe; }

private:
    // What a layout was made of and for.
    struct TLayoutBasis
    {
        const TJarnReportDocument *Document = nullptr;
        const TJarnReportStyle *Style = nullptr;
        QPageLayout PageSetup;
        int PixelsPerInchX = 0;
        int PixelsPerInchY = 0;
        QSize PortraitPaper;
        QPageLayout::Orientation Orientation = QPageLayout::Portrait;
        bool operator==(const TLayoutBasis &) const = default;
    };
    TLayoutBasis basis(const TJarnReportDocument &document, const TJarnReportStyle *style,
                       const QPageLayout &pageSetup) const;
    // Resolution, margins and paper from the target and the page set-up.
    void readPageSetUp(const QPageLayout &pageSetup);
    // The header and footer heights in both orientations.
    void measureBands(TJarnReportDocument &document, TJarnReportStyle *style);
    int measureBand(TJarnReportDocumentObjectList &band, TJarnReportStyle *style,
                    TJarnReportOrientation orientation);
    bool marginsFit(TJarnReportOrientation orientation, int header, int footer) const;
    void checkMargins() const;
    void drawHeadersAndFooters(TJarnReportDocument &document);
    void drawHeaderAndFooter(TJarnReportDocument &document, TJarnReportPrinterPage &page);
    void printPage(QPainter &painter, int number) const;
    void setTargetOrientation(TJarnReportOrientation orientation);
    TJarnReportOrientation targetOrientation() const;

    TPrintTarget &FPrinter;
    TJarnReportReferenceDevice FDevice;
    int FPageMarginLeft = 0;
    int FPageMarginTop = 0;
    int FPageMarginRight = 0;
    int FPageMarginBottom = 0;
    int FFooterHeightPortrait = 0;
    int FHeaderHeightPortrait = 0;
    int FFooterHeightLandscape = 0;
    int FHeaderHeightLandscape = 0;
    int FPageWidthPortrait = 0;
    int FPageHeightPortrait = 0;
    int FPageWidthLandscape = 0;
    int FPageHeightLandscape = 0;
    // Header and footer are measured on pages without bands, the whole area inside the margins.
    bool FMeasuringBands = false;
    TJarnReportOrientation FOrientation = poPortrait;
    TJarnReportPassType FPass = crpInnerPage;
    bool FPrintSafe = false;
    bool FPrintedSafe = false;
    // Of the pages as they are; none when there are no pages of a whole layout.
    std::optional<TLayoutBasis> FLaidOut;
};
