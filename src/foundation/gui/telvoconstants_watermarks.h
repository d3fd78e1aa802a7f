#pragma once
// The watermark pictures stamped over graphs drawn at half scale, so that nobody takes their sizes for
// full scale: grey words on white in eight shapes from tall to wide. The start-up draws them once;
// graphs and report pages pick the one that suits their area and draw it with DrawWatermark.

#include <QImage>
#include <QList>

// The eight pictures, tallest first and widest last.
QList<QImage> DrawHalfScaleBitmaps();

// The pictures of the run; empty until the start-up sets them.
const QList<QImage> &HalfScaleBitmaps();
void setHalfScaleBitmaps(const QList<QImage> &bitmaps);

// The picture whose aspect (AspectRatio) is nearest that of the area; of two equally near, the
// earlier. Raises Exception "No half scale bitmap could be found" when there are none, and
// AspectRatio's error for an area with a zero side.
const QImage &HalfScaleBitmap(int width, int height);
