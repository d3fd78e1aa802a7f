#pragma once
// The preview of the text page printer: a scroll area that shows one recorded page at a time, scaled by a
// zoom percentage, on a shaded background with a drop shadow and the margins outlined. It owns its page
// printer, whose pages and settings it shows, and the "Print Progress" dialog its prints show.

#include "document/pageprnt.h"

#include <QColor>
#include <QScrollArea>

#include <memory>

class TPagePrinterProgressDialog;

enum TZoomLocation
{
    zlTopLeft,
    zlTopCenter,
    zlCenter
};

class TPagePrinterPreview : public QScrollArea
{
    Q_OBJECT

public:
    explicit TPagePrinterPreview(QWidget *parent = nullptr);
    ~TPagePrinterPreview() override;

    TPagePrinter &PagePrinter() { return *FPagePrinter; }
    const TPagePrinter &PagePrinter() const { return *FPagePrinter; }

    // Kept within 1 % and 1000 %.
    int ZoomPercent() const { return FZoomPercent; }
    void setZoomPercent(int value);
    TZoomLocation ZoomLocation() const { return FZoomLocation; }
    void setZoomLocation(TZoomLocation value);
    const QColor &ShadowColor() const { return FShadowColor; }
    void setShadowColor(const QColor &value);
    unsigned ShadowOffset() const { return FShadowOffset; }
    void setShadowOffset(unsigned value);
    bool ShowMargins() const { return FShowMargins; }
    void setShowMargins(bool value);
    bool GradientBackground() const { return FGradientBackground; }
    void setGradientBackground(bool value);
    // The background, and the bottom of the gradient.
    const QColor &Color() const { return FColor; }
    void setColor(const QColor &value);

    // The page shown, from 1; 0 without pages. Another value raises EPagePrinter while pages exist.
    int PageNumber() const { return FPageNumber; }
    void setPageNumber(int value);
    int PageCount() const { return FPagePrinter->PageCount(); }

    void ZoomToFit();
    void ZoomToWidth();
    void ZoomToHeight();

    // While updates are held, the preview does not repaint; the last EndUpdate repaints once.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // The page as the preview shows it, in screen pixels, and the scroll ranges around it (the page, its
    // shadow on both sides and a pixel more each way).
    QSize PreviewPageSize() const;
    int HorzRange() const;
    int VertRange() const;
    // The area the page is painted on; it scrolls inside the viewport.
    QWidget *PaintBox() const { return FPaintBox; }

    QSize sizeHint() const override { return {89, 115}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TPagePrinterPaintBox;

    // Screen pixels of a length in the page printer's measure unit at the zoom.
    int PreviewPixelsH(double length) const;
    int PreviewPixelsV(double length) const;
    // The printer's resolution over the screen's; 1 without a usable printer.
    double RatioH() const;
    double RatioV() const;
    // The physical page in printer pixels, or in screen pixels without a usable printer.
    QSize PhysicalPixels() const;
    // The client area of the design: inside the frame, scroll bars included.
    QSize ClientSize() const;

    void PagesChanged();
    void LayOut();
    void Invalidate();
    void Paint(QPainter &painter) const;

    std::unique_ptr<TPagePrinter> FPagePrinter;
    std::unique_ptr<TPagePrinterProgressDialog> FProgress;
    QWidget *FPaintBox;
    int FZoomPercent = 25;
    TZoomLocation FZoomLocation = zlTopLeft;
    QColor FShadowColor;
    unsigned FShadowOffset = 5;
    bool FShowMargins = true;
    bool FGradientBackground = true;
    QColor FColor;
    int FPageNumber = 0;
    int FUpdateCount = 0;
};
