/*
 * Measures text with Qt's font metrics and remembers the sizes by font and text, so that a
 * repeated word costs a lookup; the const methods fill that shared table as callers measure.
 */
#include "document/jarnreporttextmeasurer.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QtMath>

QSize TJarnReportQtTextMeasurer::TextSize(const QFont &font, const QString &text) const
{
    // Enough for the words of many reports; a full table starts afresh rather than grow without end.
    constexpr qsizetype MaxSizes = 100000;
    const TKey key{font, text};
    if (const auto found = FSizes.constFind(key); found != FSizes.cend())
        return *found;
    const QFontMetricsF metrics(font);
    const QSize size(qCeil(metrics.horizontalAdvance(text)), qCeil(metrics.ascent() + metrics.descent()));
    if (FSizes.size() >= MaxSizes)
        FSizes.clear();
    FSizes.insert(key, size);
    return size;
}

int TJarnReportQtTextMeasurer::FontHeight(const QFont &font) const
{
    // A font sized in points has a pixelSize() of -1, so QFontInfo is asked for the pixel size it
    // resolves to.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return QFontInfo(font).pixelSize();
}

int TJarnReportQtTextMeasurer::ExternalLeading(const QFont &font) const
{
    return qRound(QFontMetricsF(font).leading());
}

const IJarnReportTextMeasurer &DefaultTextMeasurer()
{
    static const TJarnReportQtTextMeasurer measurer;
    return measurer;
}
