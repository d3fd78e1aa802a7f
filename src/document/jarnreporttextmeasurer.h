#pragma once
// How the engine measures text. Layout goes through this interface so that tests can lay reports out
// with fixed metrics; by default the drawing font's own metrics answer.

#include <QFont>
#include <QHash>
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

// QFontMetricsF of the font; widths and heights rounded up so that measured text is never cut. Sizes are
// kept by font and text: laying text out (shaping it) is the costliest step of a layout pass, and reports
// measure the same words again and again. For the main thread only.
class TJarnReportQtTextMeasurer : public IJarnReportTextMeasurer
{
public:
    QSize TextSize(const QFont &font, const QString &text) const override;
    int FontHeight(const QFont &font) const override;
    int ExternalLeading(const QFont &font) const override;

private:
    struct TKey
    {
        QFont Font;
        QString Text;
        bool operator==(const TKey &other) const { return Text == other.Text && Font == other.Font; }
        friend size_t qHash(const TKey &key, size_t seed = 0) { return qHashMulti(seed, key.Text, key.Font); }
    };
    mutable QHash<TKey, QSize> FSizes;
};

// The one default measurer, shared by every page that is given none.
const IJarnReportTextMeasurer &DefaultTextMeasurer();
