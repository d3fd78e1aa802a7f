#pragma once
// How the engine measures text. Layout goes through this interface so that tests can lay reports out
// with fixed metrics; by default the drawing font's own metrics answer.

#include <QFont>
#include <QSize>
#include <QString>

class IJarnReportTextMeasurer
{
public:
    virtual ~IJarnReportTextMeasurer() = default;
    // The width of the text and the height of its line (ascent + descent), in pixels of the font.
    virtual QSize TextSize(const QFont &font, const QString &text) const = 0;
    // The em of the font in pixels (its pixel size), not its line height.
    virtual int FontHeight(const QFont &font) const = 0;
    // The gap the font asks for between lines, in pixels.
    virtual int ExternalLeading(const QFont &font) const = 0;
};

// QFontMetricsF of the font; widths and heights rounded up so that measured text is never cut.
class TJarnReportQtTextMeasurer : public IJarnReportTextMeasurer
{
public:
    QSize TextSize(const QFont &font, const QString &text) const override;
    int FontHeight(const QFont &font) const override;
    int ExternalLeading(const QFont &font) const override;
};

// The one default measurer, shared by every page that is given none.
const IJarnReportTextMeasurer &DefaultTextMeasurer();
