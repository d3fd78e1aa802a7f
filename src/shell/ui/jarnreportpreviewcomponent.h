#pragma once
// The preview of a report laid out by the printer drawer: TJarnReportPrintPreview shows one printed page
// as a sheet of paper with a border, an outline and a drop shadow at a zoom, and TCRPreview is the
// scroll area that holds it and keeps it centred.
//
// Sizes are the drawer's printer pixels: a page is its recorded body area plus its margins, never the
// bounds of what was drawn on it, and a zoom of 100 % shows the paper at its own size on the screen. The
// control is as large as the zoomed page (an A4 page at 500 % is far larger than any buffer), so it paints
// only what the scroll area shows, through one off-screen pixmap of that size.

#include <QColor>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>

class TJarnReportPrinterDrawer;
class TJarnReportPrinterPage;

enum TJarnReportZoomType
{
    cztPercentage,
    cztWidth,
    cztHeight,
    cztPage
};

class TJarnReportPrintPreview : public QWidget
{
    Q_OBJECT

public:
    explicit TJarnReportPrintPreview(QWidget *parent = nullptr);

    // Lays the control out again: the page number clamped, the zoom worked out, the control sized to the
    // zoomed page and its frame. Only with both a drawer and a scroll area.
    void Refresh();

    // The scroll area the control lies in, whose viewport is the room the zoom fits to.
    QScrollArea *ScrollingWinControl() const { return FScrollingWinControl; }
    void setScrollingWinControl(QScrollArea *control);
    // The drawer whose pages show; not owned.
    TJarnReportPrinterDrawer *Drawer() const { return FDrawer; }
    void setDrawer(TJarnReportPrinterDrawer *drawer);
    int ZoomPercent() const { return FZoomPercent; }
    // Also makes the zoom a percentage.
    void setZoomPercent(int percent);
    TJarnReportZoomType ZoomType() const { return FZoomType; }
    void setZoomType(TJarnReportZoomType zoomType);
    // From 0.
    int PageNumber() const { return FPageNumber; }
    // With a drawer only: clamped to the document (below the page count at least 0, anything else the
    // last page); another page than the one shown scrolls back to the top left.
    void setPageNumber(int page);
    int PageCount() const;
    // The scale of the last layout.
    double Zoom() const { return FZoom; }

    // The page shown, with its margins, in printer pixels; 1 by 1 without a page.
    int PageWidth() const;
    int PageHeight() const;
    // Border, outline and shadow around the page: 2 x (border + outline) + shadow.
    int FrameWidth() const;
    int FrameHeight() const { return FrameWidth(); }
    // The control's size at the zoom.
    int DisplayWidth() const;
    int DisplayHeight() const;

    const QColor &PaperColor() const { return FPaperColor; }
    void setPaperColor(const QColor &color) { FPaperColor = color; }
    int BorderSize() const { return FBorderSize; }
    void setBorderSize(int size) { FBorderSize = size; }
    const QColor &BorderColor() const { return FBorderColor; }
    void setBorderColor(const QColor &color) { FBorderColor = color; }
    int OutlineSize() const { return FOutlineSize; }
    void setOutlineSize(int size) { FOutlineSize = size; }
    const QColor &OutlineColor() const { return FOutlineColor; }
    void setOutlineColor(const QColor &color) { FOutlineColor = color; }
    int ShadowSize() const { return FShadowSize; }
    void setShadowSize(int size) { FShadowSize = size; }
    const QColor &ShadowColor() const { return FShadowColor; }
    void setShadowColor(const QColor &color) { FShadowColor = color; }

    // Paints the sheet over the control's whole area; the painter's clip limits the work.
    void PaintPage(QPainter &painter) const;
    // The off-screen pixmap of the last paint: the size of the area painted.
    const QPixmap &OffscreenBitmap() const { return Bmp; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The page shown, or nullptr.
    const TJarnReportPrinterPage *Page() const;
    int ClampedPage(int page) const;
    double ComputeZoom() const;
    // Screen pixels for one pixel of the page: a zoom of 100 % is the paper's own size.
    double ScreenPixelsPerPagePixel() const;

    QPixmap Bmp;
    QScrollArea *FScrollingWinControl = nullptr;
    int FZoomPercent = 25;
    TJarnReportZoomType FZoomType = cztPage;
    int FPageNumber = 0;
    TJarnReportPrinterDrawer *FDrawer = nullptr;
    double FZoom = 0;
    QColor FPaperColor = Qt::white;
    int FBorderSize = 20;
    QColor FBorderColor;
    int FOutlineSize = 1;
    QColor FOutlineColor = Qt::black;
    int FShadowSize = 4;
    QColor FShadowColor;
    // The size the scroll area settles on may need a second layout (its scroll bars come and go).
    bool FLayingOut = false;
    bool FLayOutAgain = false;
};

// A scroll area holding one preview control, centred when it is smaller than the area; the control lays
// itself out again whenever the room changes.
class TCRPreview : public QScrollArea
{
    Q_OBJECT

public:
    explicit TCRPreview(QWidget *parent = nullptr);

    // The preview control.
    TJarnReportPrintPreview *Drawer() const { return FDrawer; }

protected:
    // Also when the viewport alone changes, as scroll bars come and go.
    void resizeEvent(QResizeEvent *event) override;

private:
    TJarnReportPrintPreview *FDrawer;
};
