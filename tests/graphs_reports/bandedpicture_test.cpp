// The banded picture: what it replays is what was painted, pixel for pixel, in whole or in part; a part
// costs the bands it touches; and a replay stays inside the clip of the painter it is replayed on. Texts
// drawn on an image from the glyphs kept for them are what the painter draws.

#include "document/jarnreportengine_pagecontent.h"
#include "document/reportpainting.h"
#include "graphs_reports/bandedpicture.h"
#include "graphs_reports/shapedtext.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "maxminmeanfixture.h"
#include "support_gui/referenceimage.h"

#include <QImage>
#include <QPicture>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Lines, rectangles, a polyline, an ellipse, texts (one turned), an image and a clip set and taken off,
// some of them across many bands.
void PaintScene(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(220, 220, 220));
    painter.drawRect(QRectF(5.5, 5.5, 580, 40));
    painter.drawLine(QPoint(0, 60), QPoint(599, 60));
    for (int x = 10; x < 590; x += 7)
        painter.drawLine(QPoint(x, 70), QPoint(x + 30, 100));
    painter.setPen(QPen(Qt::blue, 3, Qt::DotLine));
    const QPointF zigzag[] = {{20, 150}, {150, 110}, {290, 150}, {420, 110}};
    painter.drawPolyline(zigzag, 4);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawEllipse(QRectF(120.5, 160.5, 30, 30));
    painter.setFont(ReportFont(QStringLiteral("Arial"), 10, 96));
    painter.drawText(QPointF(60, 215), QStringLiteral("Across the first bands"));
    painter.save();
    painter.translate(300, 290);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), QStringLiteral("Upwards"));
    painter.restore();
    painter.save();
    painter.setClipRect(QRect(200, 230, 150, 40));
    painter.fillRect(QRect(150, 220, 300, 60), Qt::darkGreen);
    painter.restore();
    painter.fillRect(QRect(400, 230, 20, 40), Qt::magenta);
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    painter.drawImage(QRect(40, 240, 520, 20), image);
}

QImage White(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The record's daily chart, its solar figures its own, laid out for the reference.
std::unique_ptr<TDrawMaxMinMeanGraphToMetaFile> ChartOf(const TCalculatedRecord &r,
                                                        const QPaintDevice &reference)
{
    return std::make_unique<TDrawMaxMinMeanGraphToMetaFile>(reference, &r.Record.View(), r.Calc.get(),
                                                            r.Calc.get(), false, nullptr, nullptr);
}

int DifferentPixels(const QImage &a, const QImage &b, const QRect &within)
{
    int different = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return different;
}

TEST(TBandedPicture, ReplaysWhatWasPaintedPixelForPixelInWholeOrInPart)
{
    const QSize size(600, 300);
    QImage direct = White(size);
    {
        QPainter painter(&direct);
        PaintScene(painter);
    }
    TBandedPicture picture(size, 96, 96, 64);
    {
        QPainter painter(&picture);
        PaintScene(painter);
    }
    EXPECT_EQ(picture.BandCount(), 10);
    QImage whole = White(size);
    {
        QPainter painter(&whole);
        picture.Draw(painter);
    }
    EXPECT_EQ(DifferentPixels(direct, whole, QRect(QPoint(0, 0), size)), 0);

    // A part replayed alone: that part as painted, the rest untouched.
    const QRect part(150, 50, 200, 200);
    QImage partial = White(size);
    {
        QPainter painter(&partial);
        painter.setClipRect(part);
        picture.DrawPart(painter, part);
    }
    EXPECT_EQ(DifferentPixels(direct, partial, part), 0);
    EXPECT_EQ(DifferentPixels(White(size), partial, QRect(0, 0, 150, 300)), 0);
    EXPECT_EQ(DifferentPixels(White(size), partial, QRect(350, 0, 250, 300)), 0);
    // It paints what its bands hold: four of ten here.
    EXPECT_LT(picture.PrimitivesIn(part), picture.PrimitivesIn(QRect(QPoint(0, 0), size)) / 2);
}

// Texts between changes of pen, clip (also within a save and its restore), transform and font, drawn through
// the picture's own text drawing when painting on a banded picture (draw) and by the painter otherwise.
void PaintTexts(QPainter &painter, const std::function<void(const QPointF &, const QString &)> &draw)
{
    painter.setFont(ReportFont(QStringLiteral("Arial"), 10, 96));
    painter.setPen(Qt::black);
    for (int day = 1; day <= 31; ++day)
        draw(QPointF(day * 19 - 10, 20.5), QString::number(day));
    painter.setPen(Qt::red);
    draw(QPointF(10, 45), QStringLiteral("12 Jan 2024"));
    painter.setClipRect(QRect(100, 50, 60, 30));
    draw(QPointF(90, 70), QStringLiteral("Clipped away in part"));
    painter.setClipping(false);
    painter.save();
    painter.translate(200.25, 10);
    painter.setClipRect(QRect(0, 60, 40, 30));
    draw(QPointF(0, 80), QStringLiteral("12 Jan 2024"));
    painter.restore();
    draw(QPointF(260, 90), QStringLiteral("12 Jan 2024"));
    draw(QPointF(330.5, 90), QStringLiteral("Half a pixel on"));
    QFont underlined = ReportFont(QStringLiteral("Arial"), 12, 96);
    underlined.setUnderline(true);
    painter.setFont(underlined);
    draw(QPointF(10, 120), QStringLiteral("12 Jan 2024"));
    painter.setFont(ReportFont(QStringLiteral("Arial"), 14, 96));
    draw(QPointF(300, 120), QStringLiteral("12 Jan 2024"));
    painter.setPen(Qt::NoPen);
    draw(QPointF(10, 140), QStringLiteral("Not drawn"));
    painter.setPen(Qt::blue);
    painter.drawLine(QPoint(0, 145), QPoint(599, 145));
}

TEST(TBandedPicture, ATextDrawnAgainFromItsShapingIsRecordedAsThePainterRecordsIt)
{
    const QSize size(600, 150);
    QImage direct = White(size);
    {
        QPainter painter(&direct);
        PaintTexts(painter, [&](const QPointF &at, const QString &text) { painter.drawText(at, text); });
    }
    // The first picture shapes its texts; the second finds every one shaped already.
    for (const char *which : {"shaped", "drawn again"}) {
        SCOPED_TRACE(which);
        TBandedPicture picture(size, 96, 96, 64);
        {
            QPainter painter(&picture);
            PaintTexts(painter,
                       [&](const QPointF &at, const QString &text) { picture.DrawText(painter, at, text); });
        }
        QImage replayed = White(size);
        {
            QPainter painter(&replayed);
            picture.Draw(painter);
        }
        EXPECT_EQ(DifferentPixels(direct, replayed, QRect(QPoint(0, 0), size)), 0);
    }
}

// On an image (as on a window) a text drawn from the glyphs its first drawing kept is what the painter draws,
// at each resolution, from whole and part-pixel offsets of the painter and turned by quarter turns, in pixel
// and point sizes; texts the glyphs cannot stand for (underlined, no pen, too large, right to left, a
// part-pixel baseline off the glyphs' grid, a painter turned otherwise) are the painter's.
TEST(DrawTextShapedOnce, DrawsWhatThePainterDrawsAtEveryResolutionOffsetAndQuarterTurn)
{
    const QSize size(600, 600);
    const auto paint = [&](int dpi, const QPointF &offset, qreal turn, bool kept) {
        QImage image = White(size);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        QPainter painter(&image);
        painter.translate(offset + QPointF(300, 300));
        painter.rotate(turn);
        painter.translate(-300, -300);
        const auto draw = [&](const QPointF &at, const QString &text) {
            if (kept)
                DrawTextShapedOnce(painter, at, text);
            else
                painter.drawText(at, text);
        };
        PaintTexts(painter, draw);
        QFont points(QStringLiteral("Arial"));
        points.setPointSize(8);
        painter.setFont(points);
        draw(QPointF(10, 165), QStringLiteral("Mon 1 Mär 2024 – Ω"));
        draw(QPointF(200.1, 165), QStringLiteral("Off the grid"));
        draw(QPointF(300, 165), QStringLiteral("שלום 12"));
        painter.setFont(ReportFont(QStringLiteral("Arial"), 60, 96));
        draw(QPointF(10, 225), QStringLiteral("Large"));
        return image;
    };
    for (const int dpi : {96, 120, 144})
        for (const QPointF &offset : {QPointF(0, 0), QPointF(7, 3), QPointF(0.5, 0.25)})
            for (const qreal turn : {0, -90, 90, 180, 30}) {
                SCOPED_TRACE(QStringLiteral("%1 dpi, moved by %2, %3, turned %4")
                                 .arg(dpi)
                                 .arg(offset.x())
                                 .arg(offset.y())
                                 .arg(turn)
                                 .toStdString());
                const QImage direct = paint(dpi, offset, turn, false);
                // The first drawing shapes; the second draws every text from kept glyphs.
                for (const char *which : {"shaped", "drawn again"}) {
                    SCOPED_TRACE(which);
                    EXPECT_EQ(
                        DifferentPixels(direct, paint(dpi, offset, turn, true), QRect(QPoint(0, 0), size)),
                        0);
                }
            }
}

TEST(TBandedPicture, AReplayStaysInsideThePaintersClip)
{
    // The picture sets a clip of its own and takes it off again; a QPicture would replay those over the
    // clip of the painter it is replayed on.
    TBandedPicture picture(QSize(200, 200), 96, 96, 50);
    {
        QPainter painter(&picture);
        painter.setClipRect(QRect(0, 0, 200, 200));
        painter.fillRect(QRect(0, 0, 200, 200), Qt::black);
        painter.setClipping(false);
        painter.fillRect(QRect(150, 150, 50, 50), Qt::red);
    }
    QImage image = White(QSize(200, 200));
    {
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 50, 50));
        picture.Draw(painter);
    }
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(175, 175), qRgb(255, 255, 255));
}

// Runs of primitives that overlap where they are drawn together: thin and wide lines, solid and dashed,
// sharp and smoothed, in see-through colours; rectangles, ellipses, points, a polygon, a path and texts, all
// down a tall picture.
void PaintOverlappingRuns(QPainter &painter)
{
    for (const bool smooth : {false, true}) {
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        const int at = smooth ? 300 : 0;
        painter.setPen(QPen(QColor(0, 0, 255, 140), 1, Qt::DashLine));
        for (int y = 0; y < 280; y += 5)
            painter.drawLine(QPointF(0.5, at + y), QPointF(y + 40.25, at + y + 40.5));
        painter.setPen(QPen(QColor(0, 120, 0, 160), 0, Qt::DotLine));
        for (int x = 0; x < 280; x += 6)
            painter.drawLine(QPointF(x, at), QPointF(x + 20, at + 279));
        painter.setPen(QPen(QColor(200, 0, 0, 120), 3.5));
        for (int y = 10; y < 280; y += 4)
            painter.drawLine(QPointF(150, at + y), QPointF(290, at + 290 - y));
        painter.setPen(QPen(QColor(0, 0, 0, 150), 2, Qt::DashDotLine));
        painter.setBrush(QColor(255, 160, 0, 90));
        for (int i = 0; i < 14; ++i)
            painter.drawRect(QRectF(10 + i * 13.5, at + 20 + i * 17, 40, 30));
        painter.setPen(QPen(QColor(120, 0, 120, 170), 1));
        for (int i = 0; i < 12; ++i)
            painter.drawEllipse(QRectF(200 + (i % 3) * 9, at + i * 22.5, 30, 25));
        painter.setPen(QPen(QColor(0, 0, 0, 200), 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 20; ++i)
            painter.drawPoint(QPointF(60 + i * 2.5, at + 150 + i * 1.5));
        const QPointF corners[] = {{100, at + 200.5}, {180, at + 260.0}, {40, at + 275.5}};
        painter.drawPolygon(corners, 3);
        QPainterPath path;
        path.moveTo(20, at + 100);
        path.cubicTo(120, at + 40, 160, at + 200, 270, at + 120);
        painter.drawPath(path);
        painter.setFont(ReportFont(QStringLiteral("Arial"), 10, 96));
        for (int i = 0; i < 8; ++i)
            painter.drawText(QPointF(i * 37, at + 35 * i + 12), QStringLiteral("Day %1").arg(i));
    }
}

// A replay onto an image leaves out what cannot reach the part it shows: whatever the part and wherever the
// image shows the picture, the part shows what the whole picture replayed through the same clip shows there.
TEST(TBandedPicture, APartShowsWhatTheWholePictureShowsThere)
{
    const QSize size(300, 600);
    TBandedPicture picture(size, 96, 96, 64);
    {
        QPainter painter(&picture);
        PaintOverlappingRuns(painter);
    }
    // Parts across bands, in one band, one pixel wide or high, and parts just beside what reaches past its
    // geometry (wide lines' square caps, thick points' round ones).
    const QRect parts[] = {{0, 0, 300, 600},    {70, 90, 100, 60}, {64, 0, 64, 600},  {0, 137, 300, 1},
                           {151, 0, 1, 600},    {5, 310, 40, 40},  {120, 420, 90, 7}, {63, 299, 3, 3},
                           {190, 330, 30, 260}, {291, 0, 9, 600},  {0, 140, 59, 20},  {0, 440, 59, 20}};
    for (const QPointF &moved : {QPointF(0, 0), QPointF(11, -7), QPointF(0.5, 0.25)}) {
        // The image through a painter clipped to the part, the picture replayed in that part or whole.
        const auto replay = [&](const QRect &part, const QRect &replayed) {
            QImage image = White(size + QSize(20, 20));
            QPainter painter(&image);
            painter.translate(moved);
            painter.setClipRect(part);
            picture.DrawPart(painter, replayed);
            return image;
        };
        for (const QRect &part : parts) {
            SCOPED_TRACE(QStringLiteral("part %1,%2 %3x%4 moved by %5, %6")
                             .arg(part.x())
                             .arg(part.y())
                             .arg(part.width())
                             .arg(part.height())
                             .arg(moved.x())
                             .arg(moved.y())
                             .toStdString());
            const QImage whole = replay(part, QRect(QPoint(0, 0), size));
            EXPECT_EQ(DifferentPixels(whole, replay(part, part), QRect(QPoint(0, 0), whole.size())), 0);
        }
    }
}

TEST(TDrawMaxMinMeanGraphToMetaFile, IsTheChartAsDrawnDirectlyAndAPageReplaysOnlyItsOwnDays)
{
    const TCalculatedRecord r([](TRecordBuilder &record) {
        record.Predicted(ortPEF, 520);
        ReadingDays(record, 70, {8, 12, 16, 20}, [](int day, int hour) {
            return 480.0F + (day % 9) * 3 - (hour > 8 && day % 7 < 5 ? hour : 0);
        });
    });
    ASSERT_TRUE(r.Calc->DataValid());
    const QImage reference = ReferenceImage(96);
    TDrawMaxMinMeanGraphToMetaFile chart(reference, &r.Record.View(), r.Calc.get(), r.Calc.get(), false,
                                         nullptr, nullptr);
    ASSERT_TRUE(chart.DrawGraph());
    const QSize size = chart.MetaFile()->Size();
    EXPECT_EQ(size, QSize(chart.TotalWidth(), chart.ChartHeight()));
    EXPECT_EQ(chart.Graphic()->LayoutDpiX(), 96);

    QImage direct = White(size);
    {
        QPainter painter(&direct);
        TGraphCanvas canvas(painter, reference);
        TChartOnCanvas screen(canvas);
        screen.setInputData(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, nullptr);
        screen.Draw();
    }
    QImage replayed = White(size);
    {
        QPainter painter(&replayed);
        chart.MetaFile()->Draw(painter);
    }
    EXPECT_EQ(DifferentPixels(direct, replayed, QRect(QPoint(0, 0), size)), 0);

    // A page showing days 20 to 34 through the document engine paints those days and nothing else.
    const int left = chart.DayRect(20).Left;
    const QRect piece(left, 0, 15 * chart.HalfCM(), size.height());
    TJarnReportPageContent page(piece.size(), 96, 96);
    page.AddGraphic(chart.Graphic(), QRect(-piece.topLeft(), size), QRect(QPoint(0, 0), piece.size()));
    TRecordingPaintDevice device(piece.size(), 96, 96);
    {
        QPainter painter(&device);
        ReplayPage(painter, page, QRectF(QPointF(0, 0), QSizeF(piece.size())));
    }
    TRecordingPaintDevice whole(size, 96, 96);
    {
        QPainter painter(&whole);
        chart.MetaFile()->Draw(painter);
    }
    // Of nine bands of two inches the piece touches three.
    EXPECT_GT(device.Texts.size(), 15u * 5);
    EXPECT_LT(device.Texts.size() * 2, whole.Texts.size());
    EXPECT_LT(chart.MetaFile()->PrimitivesIn(piece) * 2,
              chart.MetaFile()->PrimitivesIn(QRect(QPoint(0, 0), size)));
}

// A page laid out at a printer's resolution and shown smaller (a preview at "Whole Page") keeps its thin
// lines visible: a line narrower than a pixel there is drawn one pixel wide, a wider one at its own
// width on the paper.
TEST(TBandedPicture, AThinLineStaysVisibleAtEveryZoom)
{
    const QSize size(1200, 400);
    constexpr qreal lineWidth = 4; // printer dots at 600 dpi
    // The darkness summed down one column across a line: one pixel of solid black is 1.
    const auto ink = [](const QImage &image, int top, int bottom) {
        const int x = image.width() / 2;
        qreal sum = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            sum += (255 - qGray(image.pixel(x, y))) / 255.0;
        return sum;
    };
    struct TZoom
    {
        const char *Name;
        qreal Scale;
    };
    for (const bool smooth : {false, true}) {
        TBandedPicture picture(size, 600, 600, 256);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing, smooth);
            painter.setPen(QPen(Qt::black, lineWidth));
            painter.drawLine(QPointF(0, 201), QPointF(1199, 201));
            painter.setPen(QPen(Qt::black, 0)); // the thinnest line the device has
            painter.drawLine(QPointF(0, 101), QPointF(1199, 101));
        }
        for (const TZoom &zoom :
             {TZoom{"whole page", 0.09}, TZoom{"page width", 0.14}, TZoom{"paper size", 0.16},
              TZoom{"half", 0.5}, TZoom{"printer dots", 1.0}}) {
            SCOPED_TRACE(std::string(zoom.Name) + (smooth ? ", antialiased" : ""));
            QImage image = White((QSizeF(size) * zoom.Scale).toSize());
            {
                QPainter painter(&image);
                painter.scale(zoom.Scale, zoom.Scale);
                picture.Draw(painter);
            }
            const int thick = qRound(201 * zoom.Scale);
            const int thin = qRound(101 * zoom.Scale);
            EXPECT_NEAR(ink(image, thick - 4, thick + 5), std::max<qreal>(lineWidth * zoom.Scale, 1), 0.5);
            EXPECT_NEAR(ink(image, thin - 3, thin + 4), 1, 0.3);
        }
    }
}

} // namespace

// Drawn lazily, the chart draws a part the first time it is shown, as the chart drawn at once shows it,
// and every part when it is printed whole; a drawer stopped draws nothing more.
TEST(TDrawMaxMinMeanGraphToMetaFile, DrawnWhenReplayedAPartIsDrawnWhenFirstShownAndAllWhenPrinted)
{
    const TCalculatedRecord r([](TRecordBuilder &record) {
        record.Predicted(ortPEF, 520);
        ReadingDays(record, 120, {8, 12, 16, 20}, [](int day, int hour) {
            return 480.0F + (day % 11) * 3 - (hour > 8 && day % 7 < 5 ? hour : 0);
        });
    });
    ASSERT_TRUE(r.Calc->DataValid());
    const QImage reference = ReferenceImage(96);
    const auto chart = [&] { return ChartOf(r, reference); };
    const auto eager = chart();
    ASSERT_TRUE(eager->DrawGraph());
    const auto lazy = chart();
    lazy->DrawWhenReplayed({});
    const QSize size = eager->MetaFile()->Size();
    ASSERT_EQ(lazy->MetaFile()->Size(), size);
    const TBandedPicture &picture = *lazy->MetaFile();
    const int last = picture.BandCount() - 1;
    ASSERT_GE(last, 8);
    const auto shown = [&size](const TBandedPicture &drawn, const QRect &part) {
        QImage image = White(size);
        {
            QPainter painter(&image);
            painter.setClipRect(part);
            drawn.DrawPart(painter, part);
        }
        return image;
    };

    const QRect first(0, 0, 300, size.height());
    EXPECT_EQ(shown(picture, first), shown(*eager->MetaFile(), first));
    EXPECT_TRUE(picture.BandRecorded(0));
    EXPECT_FALSE(picture.BandRecorded(last)) << "the end is not drawn before it is shown";
    const QRect end(size.width() - 300, 0, 300, size.height());
    EXPECT_EQ(shown(picture, end), shown(*eager->MetaFile(), end));
    EXPECT_TRUE(picture.BandRecorded(last));
    const QRect whole(QPoint(0, 0), size);
    EXPECT_EQ(shown(picture, whole), shown(*eager->MetaFile(), whole));

    const auto stopped = chart();
    stopped->DrawWhenReplayed({});
    stopped->StopDrawing();
    EXPECT_EQ(shown(*stopped->MetaFile(), whole), White(size));
}

// A long chart drawn lazily shows each part as the chart drawn at once shows it, the first part it shows
// after it is made (the one a change waits for) as well as those it shows later: the days passed over far
// from a part leave what the bands recorded for it hold as it is, beside gaps and days alone too.
TEST(TDrawMaxMinMeanGraphToMetaFile, ALongChartDrawnWhenReplayedShowsEveryPartAsDrawnAtOnce)
{
    // Over a year: days without readings (every 13th day alone between two of them), days of one
    // reading (no variation) and lower readings at work.
    std::vector<std::vector<float>> days(400);
    for (int day = 0; day < 400; ++day) {
        const float base = 470.0F + static_cast<float>(day % 9) * 4 - (day % 7 < 5 ? 25.0F : 0.0F);
        if (day % 13 == 3 || day % 13 == 5)
            days[day] = {};
        else if (day % 11 == 0)
            days[day] = {base};
        else
            days[day] = {base, base + 20, base - 15, base + 35};
    }
    const TCalculatedRecord r([&days](TRecordBuilder &record) {
        record.Predicted(ortPEF, 520);
        DaysOfReadings(record, days);
    });
    ASSERT_TRUE(r.Calc->DataValid());
    const QImage reference = ReferenceImage(96);
    const auto chart = [&] { return ChartOf(r, reference); };
    const auto eager = chart();
    ASSERT_TRUE(eager->DrawGraph());
    const int height = eager->MetaFile()->Size().height();
    const auto shown = [](const TBandedPicture &drawn, const QRect &part) {
        QImage image = White(part.size());
        QPainter painter(&image);
        painter.translate(-part.topLeft());
        painter.setClipRect(part);
        drawn.DrawPart(painter, part);
        return image;
    };
    // Every band recorded so far, whole: a band holds what reaches it of the days beside the part too.
    const auto expectRecordedAsDrawnAtOnce = [&](const TBandedPicture &lazy) {
        std::vector<QRect> recorded;
        for (int band = 0; band < lazy.BandCount(); ++band)
            if (lazy.BandRecorded(band))
                recorded.emplace_back(band * lazy.BandWidth(), 0, lazy.BandWidth(), height);
        for (const QRect &band : recorded)
            EXPECT_EQ(shown(lazy, band), shown(*eager->MetaFile(), band)) << "band from " << band.left();
    };
    // Parts starting inside a run, at a day alone, after a gap, across a month's end and at the end.
    const auto partFrom = [&](int day, int inset, int width) {
        return QRect(eager->DayRect(day).Left + inset, 0, width, height);
    };
    const QRect parts[] = {partFrom(0, -150, 300), partFrom(30, 5, 250),   partFrom(43, 0, 400),
                           partFrom(45, 9, 200),   partFrom(120, -3, 700), partFrom(211, 11, 64),
                           partFrom(270, 0, 1),    partFrom(380, 2, 600)};
    for (const QRect &first : parts) {
        SCOPED_TRACE(
            QStringLiteral("first part %1 wide from %2").arg(first.width()).arg(first.left()).toStdString());
        const auto lazy = chart();
        lazy->DrawWhenReplayed({});
        EXPECT_EQ(shown(*lazy->MetaFile(), first), shown(*eager->MetaFile(), first));
        expectRecordedAsDrawnAtOnce(*lazy->MetaFile());
        // Then a part a little to either side, and one far off.
        for (const QRect &later : {first.translated(-130, 0), first.translated(170, 0), parts[4]})
            EXPECT_EQ(shown(*lazy->MetaFile(), later), shown(*eager->MetaFile(), later));
        expectRecordedAsDrawnAtOnce(*lazy->MetaFile());
    }
}
