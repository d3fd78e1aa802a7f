#include "foundation/gui/jarnsysutils_drawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

QColor TColorToQColor(TColor colour)
{
    const auto value = static_cast<uint32_t>(colour);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TColor QColorToTColor(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

QColor ContrastingTextColour(const QColor &background)
{
    const QColor rgb = background.toRgb();
    const int luma = (299 * rgb.red() + 587 * rgb.green() + 114 * rgb.blue()) / 1000;
    return luma >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

namespace {

int TextWidth(const QFont &font, const QPaintDevice *device, const QString &text)
{
    // QFontMetrics takes a non-const device only to read its resolution.
    const QFontMetrics metrics =
        device ? QFontMetrics(font, const_cast<QPaintDevice *>(device)) : QFontMetrics(font);
    return metrics.horizontalAdvance(text);
}

// The font's height in pixels of the device; a font sized in points is converted at the device's dpi.
int PixelHeight(const QFont &font, const QPaintDevice *device)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const double dpi = device ? device->logicalDpiY() : 96.0;
    return std::max(1, int(std::lround(font.pointSizeF() * dpi / 72.0)));
}

// The search itself: every height it tries makes a font engine and shapes the text.
void SearchFontHeight(QFont &font, const QPaintDevice *device, const QString &text, int maxWidth)
{
    int height = std::clamp(std::abs(PixelHeight(font, device)), 1, MaximumFittedFontHeight);
    const auto measureAt = [&](int pixels) {
        font.setPixelSize(pixels);
        return TextWidth(font, device, text);
    };
    int width = measureAt(height);
    // Bisection between the tallest height known to fit and the shortest known not to.
    int lo = 0;
    int hi = MaximumFittedFontHeight + 1;
    for (;;) {
        if (width > maxWidth) {
            --height;
            if (height <= 1) {
                measureAt(1);
                return;
            }
            width = measureAt(height);
            if (width <= maxWidth)
                return;
            hi = height;
        } else {
            lo = height;
            if (lo + 1 >= hi)
                return;
        }
        // A text that measures nothing (only zero-width characters) may take the tallest height.
        const double guessed = width > 0 ? double(maxWidth) / width * height : double(hi);
        int guess = guessed >= double(hi) ? hi : int(std::lround(guessed));
        if (guess <= lo)
            guess = lo + 1;
        if (guess >= hi)
            guess = hi - 1;
        height = guess;
        width = measureAt(height);
    }
}

// What a fitting found, per font, device resolution (all a measurement depends on), text and width. The
// font is kept as its key: a font kept past the application would outlive the font engines it refers to.
struct TFittedFont
{
    QString Font;
    int Dpi;
    QString Text;
    int MaxWidth;
    bool operator==(const TFittedFont &) const = default;
};

size_t qHash(const TFittedFont &key, size_t seed = 0)
{
    return qHashMulti(seed, key.Font, key.Dpi, key.Text, key.MaxWidth);
}

} // namespace

void FitFontToWidth(QFont &font, const QPaintDevice *device, const QString &text, int maxWidth)
{
    // An empty text never stops fitting: it would grow the font without end.
    if (text.isEmpty() || maxWidth <= 0)
        return;
    // The graphs fit the same few fonts each time they are measured and again when drawn. The screen's
    // resolution may change, so only fittings for a device are kept.
    if (!device) {
        SearchFontHeight(font, device, text, maxWidth);
        return;
    }
    static QMutex guard;
    static QHash<TFittedFont, int> found;
    TFittedFont key{font.key(), device->logicalDpiY(), text, maxWidth};
    {
        const QMutexLocker locker(&guard);
        const auto known = found.constFind(key);
        if (known != found.constEnd()) {
            font.setPixelSize(known.value());
            return;
        }
    }
    SearchFontHeight(font, device, text, maxWidth);
    const QMutexLocker locker(&guard);
    // Windows resized again and again fit to ever new widths: the memo starts afresh now and then.
    if (found.size() >= 4096)
        found.clear();
    found.insert(std::move(key), font.pixelSize());
}

void FitFontToWidth(QPainter &canvas, const QString &text, int maxWidth)
{
    QFont font = canvas.font();
    FitFontToWidth(font, canvas.device(), text, maxWidth);
    canvas.setFont(font);
}

QImage WatermarkMask(const QImage &picture)
{
    static QMutex guard;
    static QHash<qint64, QImage> made;
    const QMutexLocker locker(&guard);
    const auto found = made.constFind(picture.cacheKey());
    if (found != made.constEnd())
        return found.value();

    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Over white, a pixel of grey g and alpha a shows 255 - (255 - g) * a / 255.
            const int darkness = (255 - qGray(in[x])) * qAlpha(in[x]) / 255;
            out[x] = qRgba(0, 0, 0, darkness);
        }
    }
    // The few watermarks of a run are kept; a program that made pictures without end would not grow.
    if (made.size() >= 64)
        made.clear();
    made.insert(picture.cacheKey(), mask);
    return mask;
}

void StretchDrawBitmap(QPainter &canvas, const QRect &rect, const QImage &bitmap, TRasterOperation operation)
{
    if (bitmap.isNull() || rect.isEmpty())
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.drawImage(rect, operation == roAnd ? WatermarkMask(bitmap) : bitmap);
    canvas.restore();
}

void DrawWatermark(QPainter &canvas, const QRect &rect, const QImage &watermark)
{
    StretchDrawBitmap(canvas, rect, watermark, roAnd);
}
