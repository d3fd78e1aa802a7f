#pragma once
// Pages of a laid-out report. A page records what is drawn on it into its content (recorded picture
// segments and graphic references, jarnreportengine_pagecontent.h); only the most recently used pages of a
// drawer are active, and an inactive page opens a new segment when it is activated again. The screen page
// is sized by measuring and dispatches mouse events to the cells drawn on it; the printer page is the
// paper less margins and a header and footer band.

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_pagecontent.h"
#include "document/jarnreportengine_styles.h"
#include "document/jarnreportengine_types.h"
#include "document/jarnreportengine_watermarks.h"
#include "document/jarnreporttextmeasurer.h"
#include "foundation/jarnlists_lighter.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPicture>

#include <memory>
#include <vector>

class QObject;
class QPainter;

// The device a drawer lays out for: its resolution, and how text is measured on it.
struct TJarnReportReferenceDevice
{
    double PixelsPerInchX = 96;
    double PixelsPerInchY = 96;
    const IJarnReportTextMeasurer *Measurer = &DefaultTextMeasurer();
};

class TJarnReportPage : public TObject
{
public:
    TJarnReportPage(const TJarnReportReferenceDevice &device, TJarnReportMode mode,
                    const TJarnReportWatermarks &watermarks);
    ~TJarnReportPage() override;
    TJarnReportPage(const TJarnReportPage &) = delete;
    TJarnReportPage &operator=(const TJarnReportPage &) = delete;

    // A new, empty content of the page's size.
    virtual void createCanvas();
    // First activation: the resolution from the reference device, then a new content.
    virtual void initialiseCanvas();
    virtual const TJarnReportReferenceDevice &referenceDevice() const { return FDevice; }
    virtual TJarnReportPageType getPageType() const = 0;
    virtual void addCell(TJarnReportCell *) {}
    virtual int remainingWidth(int x) const = 0;
    virtual int remainingHeight(int y) const = 0;
    virtual int percentageHeight(long double fraction) const = 0;
    virtual int percentageWidth(long double fraction) const = 0;
    virtual bool offPageWidth(int x, int dx) const = 0;
    virtual bool offPageHeight(int y, int dy) const = 0;
    virtual int getMetafileWidth() const = 0;
    virtual int getMetafileHeight() const = 0;

    void ActivateCanvas();
    // Ends the open segment; the page keeps what it recorded.
    void DeactivateCanvas();

    // Brush, pen and font of the style. Each needs an active page (EPageNotActive otherwise).
    void setStyle(const TJarnReportDrawerStyle &style);
    void setBrush(const TJarnReportBrush &brush);
    void setPen(const TPenValues &pen);
    // Sized for this page's vertical resolution, so point sizes come out right on every device.
    void setFont(const TJarnReportFont &font);
    void setWatermarks(const QList<QImage> &bitmaps) { FWatermarks.setWatermarks(bitmaps); }
    void setWatermarks(const TJarnReportWatermarks &watermarks) { FWatermarks = watermarks; }
    const TJarnReportWatermarks &Watermarks() const { return FWatermarks; }

    int centimetresToPixelsH(long double cm) const;
    int centimetresToPixelsV(long double cm) const;

    // The primitives paint only in the drawing mode. A rectangle covers exactly width x height pixels,
    // its pen inside them.
    void Rectangle(int x, int y, int height, int width);
    void DrawGraphic(int x, int y, const std::shared_ptr<const TJarnReportGraphic> &graphic);
    void StretchDrawGraphic(int x, int y, const std::shared_ptr<const TJarnReportGraphic> &graphic,
                            int height, int width);
    // Places another page's content (a printed page's body below its header) by reference.
    void DrawPageContent(int x, int y, const TJarnReportPageContent &content);
    // Marks the page painted in either mode; a bitmap that cannot be drawn raises EOutOfMemory.
    void DrawBitmapSection(const QRect &source, const QRect &destination, const QImage &bitmap);
    // (x, y) is the top-left corner of the text's cell; a solid brush fills the cell behind the text.
    void TextOut(int x, int y, const QString &text);
    // Width and line height (ascent + descent) of the text in the page's font; answers in either mode.
    QSize TextSize(const QString &text) const;
    // The em of the page's font in pixels.
    int FontHeight() const;
    // Stamps the watermark nearest the page's aspect ratio over the whole page.
    void drawWatermark();
    // The page rendered onto a white image of its size (the platform wrote GIF files; Qt writes none).
    QImage getPageAsGIF();

    const TJarnReportPageContent &Content() const { return FContent; }
    TJarnReportPageMode PageMode() const { return FPageMode; }
    TJarnReportMode DrawingMode() const { return FDrawingMode; }
    bool CanvasEmpty() const { return FCanvasEmpty; }
    float PixelsPerInchH() const { return FPixelsPerInchH; }
    float PixelsPerInchV() const { return FPixelsPerInchV; }
    float PixelsPerCMH() const { return FPixelsPerCMH; }
    float PixelsPerCMV() const { return FPixelsPerCMV; }
    int DrawingExtentX() const { return FDrawingExtentX; }
    int DrawingExtentY() const { return FDrawingExtentY; }
    void setDrawingExtentX(int x) { FDrawingExtentX = x; }
    void setDrawingExtentY(int y) { FDrawingExtentY = y; }
    const TJarnReportFont &Font() const { return FFont; }

protected:
    // The area recording is limited to, in page pixels; none when null.
    QRect FClip;
    TJarnReportPageContent FContent;

    // Ends the open segment into the content.
    void closeSegment();
    // Starts an empty content of the page's (new) size, active, and hands back the old one.
    TJarnReportPageContent replaceContent();

private:
    void requireActive(const char *operation) const;
    // The painter of the open segment, opened with the page's clip, font, pen and brush when needed.
    QPainter &canvas(const char *operation);
    void setQtFont(const QFont &font);
    void addGraphic(const std::shared_ptr<const TJarnReportGraphic> &graphic, const QRect &target);

    TJarnReportReferenceDevice FDevice;
    std::unique_ptr<QPicture> FSegment;
    std::unique_ptr<QPainter> FCanvas;
    QRect FSegmentClip;
    // Texts of the open segment, painted after its picture.
    std::vector<TJarnReportPageText> FSegmentTexts;
    qreal FTextAscent = 0;
    int FTextLineHeight = 0;
    TJarnReportWatermarks FWatermarks;
    bool FCanvasEmpty = true;
    TJarnReportPageMode FPageMode = crpmMetafileNil;
    float FPixelsPerCMH = 0;
    float FPixelsPerCMV = 0;
    float FPixelsPerInchH = 0;
    float FPixelsPerInchV = 0;
    int FDrawingExtentX = 0;
    int FDrawingExtentY = 0;
    TJarnReportMode FDrawingMode;
    TJarnReportFont FFont;
    QFont FQtFont;
    // The last fonts made, with their metrics: a page's styles take turns.
    struct TMadeFont
    {
        TJarnReportFont Font;
        QFont QtFont;
        qreal Ascent;
        int LineHeight;
    };
    std::vector<TMadeFont> FMadeFonts;
    // The pen and brush in force with the values they were made of: styles set them for every cell.
    TPenValues FPenValues;
    QPen FPen;
    TJarnReportBrush FBrushValues;
    QBrush FBrush;
};

class TJarnReportScreenPage : public TJarnReportPage
{
public:
    TJarnReportScreenPage(const TJarnReportReferenceDevice &device, TJarnReportMode mode,
                          const TJarnReportWatermarks &watermarks, int approxWidth, int approxHeight);

    TJarnReportPageType getPageType() const override { return crptScreen; }
    void addCell(TJarnReportCell *cell) override;
    int remainingWidth(int x) const override;
    int remainingHeight(int y) const override;
    int percentageHeight(long double fraction) const override;
    int percentageWidth(long double fraction) const override;
    // Nothing is ever off a screen page: screen layout never breaks pages by itself.
    bool offPageWidth(int, int) const override { return false; }
    bool offPageHeight(int, int) const override { return false; }
    int getMetafileWidth() const override { return FApproxWidth; }
    int getMetafileHeight() const override { return FApproxHeight; }

    int ApproxWidth() const { return FApproxWidth; }
    int ApproxHeight() const { return FApproxHeight; }
    // The measured size; the content takes it too.
    void setApproxSize(int width, int height);

    void addControl(TJarnReportWinControlScreenCell *cell) { FControlsList.push_back(cell); }
    const std::vector<TJarnReportWinControlScreenCell *> &Controls() const { return FControlsList; }
    void positionWinControls(int parentX, int parentY, QObject *parent);
    void freeWinControls();
    void visibleWinControls(bool visible);
    void enableWinControls(bool enabled);

    const TJarnReportCellList &Cells() const { return FCells; }
    TJarnReportCell *MouseCell() const { return FMouseCell; }
    // The first cell drawn at the point, or none; tells the cells the mouse leaves and enters.
    TJarnReportCell *findMouseDisplayObjectAtPosition(int x, int y);
    void Click();
    void DblClick();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseLeave();
    void MouseWheel(Qt::KeyboardModifiers shift, int wheelDelta, const QPoint &mousePos, bool &handled);
    void MouseWheelDown(Qt::KeyboardModifiers shift, const QPoint &mousePos, bool &handled);
    void MouseWheelUp(Qt::KeyboardModifiers shift, const QPoint &mousePos, bool &handled);

private:
    int FApproxHeight;
    int FApproxWidth;
    std::vector<TJarnReportWinControlScreenCell *> FControlsList;
    TJarnReportCell *FMouseCell = nullptr;
    TJarnReportCellList FCells{false};
};

// A printed page's paper and margins in printer pixels.
struct TJarnReportPrinterPageLayout
{
    int PageWidth = 0;
    int PageHeight = 0;
    int HeaderHeight = 0;
    int FooterHeight = 0;
    int MarginLeft = 0;
    int MarginTop = 0;
    int MarginRight = 0;
    int MarginBottom = 0;
    TJarnReportOrientation Orientation = poPortrait;
};

class TJarnReportPrinterPage : public TJarnReportPage
{
public:
    TJarnReportPrinterPage(const TJarnReportReferenceDevice &device, TJarnReportMode mode,
                           const TJarnReportWatermarks &watermarks,
                           const TJarnReportPrinterPageLayout &layout);

    // Then limits drawing to the drawable area.
    void initialiseCanvas() override;
    TJarnReportPageType getPageType() const override { return crptPrinter; }
    int remainingWidth(int x) const override { return FWidth - x; }
    int remainingHeight(int y) const override { return FHeight - y; }
    int percentageHeight(long double fraction) const override;
    int percentageWidth(long double fraction) const override;
    bool offPageWidth(int x, int dx) const override;
    bool offPageHeight(int y, int dy) const override;
    int getMetafileWidth() const override { return FWidth; }
    int getMetafileHeight() const override { return FHeight; }

    // Reopens the page for the whole area inside the margins, for the header and footer, and hands back
    // the body drawn so far; the caller places it below the header. A page never drawn on raises
    // EHeaderFooterError.
    TJarnReportPageContent beginHeaderFooter(int pageNumber);

    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int HeaderHeight() const { return FHeaderHeight; }
    int FooterHeight() const { return FFooterHeight; }
    int PageMarginLeft() const { return FPageMarginLeft; }
    int PageMarginTop() const { return FPageMarginTop; }
    int PageMarginRight() const { return FPageMarginRight; }
    int PageMarginBottom() const { return FPageMarginBottom; }
    TJarnReportOrientation Orientation() const { return FOrientation; }
    int PageIndex() const { return FPageIndex; }

private:
    int FPageWidth;
    int FPageHeight;
    int FWidth;
    int FHeight;
    int FHeaderHeight;
    int FFooterHeight;
    int FPageMarginLeft;
    int FPageMarginTop;
    int FPageMarginRight;
    int FPageMarginBottom;
    TJarnReportOrientation FOrientation;
    int FPageIndex = 0;
};
