#pragma once
// A one-pixel image that reports the resolution given: a reference device of that dpi for measuring and
// recording graphs and pages without a printer.

#include "foundation/sysutils.h"

#include <QImage>

inline QImage ReferenceImage(int dpi)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(RoundInt(dpi / 0.0254L));
    image.setDotsPerMeterY(RoundInt(dpi / 0.0254L));
    return image;
}
