#include "document/jarnreporttextmeasurer.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QtMath>

QSize TJarnReportQtTextMeasurer::TextSize(const QFont &font, const QString &text) const
{
    const QFontMetricsF metrics(font);
    return {qCeil(metrics.horizontalAdvance(text)), qCeil(metrics.ascent() + metrics.descent())};
}

int TJarnReportQtTextMeasurer::FontHeight(const QFont &font) const
{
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
