#pragma once
// The canvas a graph measures and draws on: a painter (none while only measuring) and the reference
// device whose resolution and text metrics decide every size. Text is measured through the measurer,
// never against the device being painted: a QPicture reports the primary screen's dpi, not the printer's
// it is recorded for.
//
// Coordinates are those of the graphs' arithmetic, in pixels of the reference device:
// - a text position is the top-left corner of its cell; TextHeight is ascent + descent;
// - a rectangle (l, t, r, b) covers columns l to r - 1 and rows t to b - 1, its pen inside that area;
// - vertical text reads upwards from its position and occupies x to x + its height.
// Pens and brushes are the stored values (colours 0x00BBGGRR); a clear pen or brush paints nothing.

#include "foundation/telvoconstants.h"

#include <QFont>
#include <QLine>
#include <QPen>
#include <QRect>

#include <vector>

class IJarnReportTextMeasurer;
class QPaintDevice;
class QPainter;

// The GDI rectangle (l, t, r, b) as a Qt rectangle of the same pixels.
QRect GdiRect(int left, int top, int right, int bottom);

// A colour from its red, green and blue parts, as stored: 0x00BBGGRR.
constexpr TColor RGBColour(int red, int green, int blue)
{
    return red | (green << 8) | (blue << 16);
}

class TGraphCanvas
{
public:
    // Measures only: drawing raises.
    explicit TGraphCanvas(const QPaintDevice &reference);
    TGraphCanvas(const QPaintDevice &reference, const IJarnReportTextMeasurer &measurer);
    // Draws with the painter, measuring for the reference device (often the painter's own device).
    TGraphCanvas(QPainter &painter, const QPaintDevice &reference);
    TGraphCanvas(QPainter &painter, const QPaintDevice &reference, const IJarnReportTextMeasurer &measurer);
    ~TGraphCanvas();
    TGraphCanvas(const TGraphCanvas &) = delete;
    TGraphCanvas &operator=(const TGraphCanvas &) = delete;

    // LOGPIXELSX and LOGPIXELSY of the reference device.
    int LogPixelsX() const;
    int LogPixelsY() const;
    const QPaintDevice &Reference() const { return FReference; }
    // Null while only measuring. The painter's pen is the canvas's pen (see TextOut).
    QPainter *Painter() const;

    const QFont &Font() const { return FFont; }
    void setFont(const QFont &font);
    TColor FontColor() const { return FFontColor; }
    void setFontColor(TColor color) { FFontColor = color; }
    // The font's size in pixels of the reference device (its em, not its line height).
    int FontHeight() const;
    void setFontHeight(int pixels);
    // The tallest font, from 1 pixel, in which the text fits the width, measured on the reference device;
    // on a screen never below MinimumScreenFontHeight.
    void FitFontToWidth(const QString &text, int maxWidth);
    // The system's smallest readable font in pixels when the reference is a screen, else 1.
    int MinimumScreenFontHeight() const;

    const TPenValues &Pen() const { return FPen; }
    bool PenClear() const { return FPenClear; }
    void setPen(const TPenValues &pen);
    void setPenClear(bool clear);
    const TBrushValues &Brush() const { return FBrush; }
    void setBrush(const TBrushValues &brush);

    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;

    void TextOut(int x, int y, const QString &text);
    void VerticalTextOut(int x, int y, const QString &text);
    // Outline in the pen, filled with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    // The rectangle of the pixels a GdiRect covers.
    void Rectangle(const QRect &rect)
    {
        Rectangle(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
    }
    // The ellipse inside the rectangle (l, t, r, b), outlined in the pen and filled with the brush.
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Each line from its first point to its second, as MoveTo and LineTo would draw them one by one; the
    // pen stays at the last line's end.
    void Lines(const std::vector<QLine> &lines);
    int PenX() const { return FPenPos.x(); }
    int PenY() const { return FPenPos.y(); }

    // Everything painted from now on stays inside the rectangle (device pixels), within the clip already
    // in force; ClipEnd restores the clip before it. Pairs nest.
    void ClipBegin(const QRect &rect);
    void ClipEnd();
    // Where the painter shows anything (its coordinates before any transform; null: everywhere), such as
    // a paint event's rectangle: lines, rectangles, ellipses and texts wholly outside it are not drawn, as
    // they would paint nothing.
    void setShownArea(const QRect &area) { FShownArea = area; }

    // Where what is painted will be kept (the painter's pixels; null: everywhere): texts that cannot
    // reach it are left out, as shaping them costs the most.
    void setKeptArea(const QRect &area) { FKeptArea = area; }
    const QRect &KeptArea() const { return FKeptArea; }
    // The x positions between which a line in the canvas's pen, with the painter's transform as it is,
    // may paint inside the kept area; false when that is anywhere (no kept area, or a transform that is
    // more than a shift).
    bool KeptXRange(qreal &left, qreal &right) const;

    // A font's line height and widest glyph on a device.
    struct TTextExtent
    {
        QFont Font;
        const QPaintDevice *Device;
        qreal Height;
        qreal MaxWidth;
    };

private:
    // The extent of the painter's font on its device, measured once for the last few fonts.
    const TTextExtent &PaintersTextExtent() const;
    // The painter, for drawing anything but a run of texts: a text's pen goes back first.
    QPainter &Painting(const char *operation) const;
    // The painter as a run of texts draws with it.
    QPainter &PaintingText(const char *operation) const;
    void ApplyPen() const;
    void ApplyBrush() const;
    // Puts back the pen a run of texts replaced.
    void EndText() const;
    // The font's ascent on the reference device, measured once per font.
    qreal FontAscent() const;
    // Whether what covers the bounds (the painter's coordinates), with the pen round it, may show.
    bool MayShow(const QRectF &bounds) const;
    bool TextMayShow(int x, int y, const QString &text) const;

    QPainter *FPainter = nullptr;
    const QPaintDevice &FReference;
    const IJarnReportTextMeasurer &FMeasurer;
    QFont FFont;
    // Negative until measured: a text measures a font engine each time otherwise.
    mutable qreal FAscent = -1;
    // Negative until measured: how far a text's glyphs may reach from its cell, and the widest glyph.
    mutable qreal FTextReach = -1;
    mutable qreal FMaxGlyphWidth = 0;
    TColor FFontColor = 0;
    TPenValues FPen;
    // The painter holds a text's pen; FPenBeforeText goes back before anything else is drawn.
    mutable bool FTextPenSet = false;
    mutable QPen FPenBeforeText;
    bool FPenClear = false;
    TBrushValues FBrush;
    QPoint FPenPos;
    // The lines of one Lines call that may show.
    std::vector<QLine> FShownLines;
    int FClipDepth = 0;
    QRect FKeptArea;
    QRect FShownArea;
    mutable std::vector<TTextExtent> FTextExtents;
    // The pen last made for the painter, and of which values.
    mutable QPen FMadePen;
    mutable TPenValues FMadePenOf;
    mutable bool FMadePenValid = false;
};
