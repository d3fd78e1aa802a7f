#include "graphs_reports/shapedtext.h"

#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>

#include <cmath>
#include <vector>

namespace {

// Glyph places are whole 1/64 pixels from the device's origin when drawText places them; a glyph run's
// places are added to the point in doubles, which gives the same places only from a point on that grid.
bool OnGlyphGrid(qreal value)
{
    const qreal steps = value * 64;
    return steps == std::floor(steps) && std::abs(value) < (1 << 24);
}

// Whether drawing glyph runs gives what drawText gives here: a raster engine, a painter that only moves,
// glyphs drawn plainly (no pen draws nothing; decorations and right-to-left placing are the painter's).
bool GlyphRunsDrawAsText(const QPainter &painter, const QPointF &baseline, const QString &text)
{
    // The kept glyphs' fonts belong to the application's thread.
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || text.isEmpty() ||
        painter.pen().style() == Qt::NoPen || painter.layoutDirection() == Qt::RightToLeft)
        return false;
    const QFont &font = painter.font();
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    const QTransform &toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate || !OnGlyphGrid(toDevice.dx()) ||
        !OnGlyphGrid(toDevice.dy()) || !OnGlyphGrid(baseline.x()) || !OnGlyphGrid(baseline.y()))
        return false;
    // Tabs and line breaks are laid out otherwise by a text layout.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// The resolution a painter's font is sized for, where it matters: a font in pixels is the same at any.
int FontDpi(const QPainter &painter)
{
    return painter.font().pixelSize() > 0 ? 0 : painter.device()->logicalDpiY();
}

// What shaping made of a text in a font at a resolution: its glyph runs, placed from the baseline point.
// None usable when the runs would not draw as drawText does (large glyphs are drawn as outlines).
struct TShapedRuns
{
    QFont Font;
    int Dpi;
    bool Usable;
    QList<QGlyphRun> Runs;
};

TShapedRuns ShapeToGlyphRuns(const QPainter &painter, const QString &text)
{
    TShapedRuns shaped{painter.font(), FontDpi(painter), true, {}};
    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    // A text that reads right to left is placed from the layout's right edge.
    if (!oneLine || line.naturalTextRect().left() != 0) {
        shaped.Usable = false;
        return shaped;
    }
    const QPointF base(0, line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        // The raster engine keeps glyphs up to 64 pixels in its cache whichever way they are drawn.
        if (!run.rawFont().isValid() || run.rawFont().pixelSize() > 48 || run.isRightToLeft()) {
            shaped.Usable = false;
            return shaped;
        }
        QList<QPointF> places = run.positions();
        for (QPointF &place : places)
            place -= base;
        run.setPositions(places);
        shaped.Runs.push_back(run);
    }
    return shaped;
}

// Texts of the graphs repeat (day numbers, scales); the table goes with the application, whose fonts
// its glyph runs hold.
using TKeptGlyphRuns = QHash<QString, std::vector<TShapedRuns>>;
TKeptGlyphRuns *KeptGlyphRuns = nullptr;

void ForgetKeptGlyphRuns()
{
    delete KeptGlyphRuns;
    KeptGlyphRuns = nullptr;
}

TKeptGlyphRuns &GlyphRunsKept()
{
    if (!KeptGlyphRuns) {
        KeptGlyphRuns = new TKeptGlyphRuns;
        qAddPostRoutine(ForgetKeptGlyphRuns);
    }
    return *KeptGlyphRuns;
}

} // namespace

void DrawTextShapedOnce(QPainter &painter, const QPointF &baseline, const QString &text)
{
    if (!GlyphRunsDrawAsText(painter, baseline, text)) {
        painter.drawText(baseline, text);
        return;
    }
    // A table that grows past the graphs' texts starts afresh.
    TKeptGlyphRuns &shapes = GlyphRunsKept();
    const QFont &font = painter.font();
    const int dpi = FontDpi(painter);
    std::vector<TShapedRuns> *ofText = &shapes[text];
    const TShapedRuns *found = nullptr;
    for (const TShapedRuns &shaped : *ofText)
        if (shaped.Dpi == dpi && shaped.Font == font)
            found = &shaped;
    if (!found) {
        if (shapes.size() > 4096) {
            shapes.clear();
            ofText = &shapes[text];
        }
        ofText->push_back(ShapeToGlyphRuns(painter, text));
        found = &ofText->back();
    }
    if (!found->Usable) {
        painter.drawText(baseline, text);
        return;
    }
    for (const QGlyphRun &run : found->Runs)
        painter.drawGlyphRun(baseline, run);
}
