#pragma once
// Watermarks: pictures stamped over a whole page (the half-scale warnings on graphs drawn at half scale).
// A page takes the one whose aspect ratio is nearest its own.
//
// The platform combined a watermark with the page by bitwise AND, which darkens what lies under it and
// leaves the page alone where the watermark is white. Qt's raster operations work on images only, not
// on pictures or PDF, so each bitmap is made once into black with alpha = 255 - its grey level and drawn
// over the page: AND's result on a white page, on every device.

#include "document/jarnreportengine_pagecontent.h"

#include <QImage>
#include <QList>

#include <vector>

// The bitmap as black with alpha = 255 - grey (transparent pixels count as white).
QImage WatermarkForAnd(const QImage &bitmap);

// Draws a watermark made by WatermarkForAnd stretched over its target.
class TJarnReportWatermarkGraphic : public TJarnReportGraphic
{
public:
    explicit TJarnReportWatermarkGraphic(const QImage &mask) : FMask(mask) {}
    QSize Size() const override { return FMask.size(); }
    // Always stretched over a whole page, so its resolution never matters.
    double LayoutDpiX() const override { return 96; }
    double LayoutDpiY() const override { return 96; }
    void DrawPart(QPainter &painter, const QRect &part) const override;

private:
    QImage FMask;
};

class TJarnReportWatermark
{
public:
    // The bitmap must have a width and a height.
    explicit TJarnReportWatermark(const QImage &bitmap);
    // AspectRatio of the bitmap: 0 square, positive wider than high, negative higher than wide.
    float AspectRatio() const { return FAspectRatio; }
    const QImage &Watermark() const { return FWatermark; }
    const QImage &Mask() const { return FMask; }

private:
    float FAspectRatio;
    QImage FWatermark;
    QImage FMask;
};

// Entries are values sharing their images, so copying a list to a page costs no conversion.
class TJarnReportWatermarks
{
public:
    int Count() const { return static_cast<int>(FWatermarks.size()); }
    // An index outside the list raises EListError.
    const TJarnReportWatermark &getByIndex(int index) const;
    void setByIndex(int index, const TJarnReportWatermark &watermark);
    void Add(const TJarnReportWatermark &watermark);
    // A bitmap without width or height is not used as a watermark.
    void Add(const QImage &bitmap);
    void Insert(int index, const TJarnReportWatermark &watermark);
    void Clear() { FWatermarks.clear(); }
    void setWatermarks(const QList<QImage> &bitmaps);
    void setWatermarks(const TJarnReportWatermarks &other) { *this = other; }

    // The entry whose aspect ratio is nearest that of a page w by h, a later one winning a tie; none
    // for an empty list or a page without width or height.
    const TJarnReportWatermark *choose(int w, int h) const;

private:
    std::vector<TJarnReportWatermark> FWatermarks;
};
