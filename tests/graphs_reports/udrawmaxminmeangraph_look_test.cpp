// Pictures of the daily chart of a fixture record, with real fonts, for people to look at: written to
// look/ beside the test executable, never compared.

#include "foundation/gui/telvoconstants_watermarks.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "maxminmeanfixture.h"
#include "support_gui/lookfolder.h"
#include "support_gui/referenceimage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Ten weeks of work on weekdays with a dip on work days, an infection-like trough in week six, a
// day without readings, a symptom score, two exposures on Wednesdays and an excluded week.
void FixtureRecord(TRecordBuilder &record, float predicted)
{
    // A predicted value of 0 leaves the record without one, which changes the strip's basis and
    // drops the predicted line.
    record.Predicted(ortPEF, predicted);
    record.Demographic().Interpretation()->WorkExposures()->Add(QStringLiteral("Home"), false, 0x00808080);
    record.Demographic().Interpretation()->WorkExposures()->Add(QStringLiteral("Bakery"), true, 0x00FF8000);
    record.Settings.Editable()->WorkExposures()->Add(QStringLiteral("Bakery"), true, 0x00FF8000);
    // Colours hold red in the lowest byte, so 0x0000A000 is a green and the 0x00FF8000 above is a
    // blue.
    AddCustomTimeline(record, QStringLiteral("Symptoms"), 0, 10, 0x0000A000);
    record.Diary(70, [](TRecordBuilder &r, int day) {
        r.Event(oeWakeUp, At(day, 6));
        // Day 0 is a Monday, so remainders 0 to 4 are weekdays and 2 is Wednesday, which is split
        // between exposures 0 and 2.
        const bool work = day % 7 < 5;
        if (work && day % 7 == 2) {
            r.StartWork(At(day, 8), 0);
            r.Event(oeEndWork, At(day, 11));
            r.StartWork(At(day, 11, 30), 2);
        } else if (work) {
            r.StartWork(At(day, 8), 0);
        }
        // Day 23 keeps its waking, work and bedtime events, so only its readings are absent.
        if (day != 23)
            for (const int h : {7, 10, 13, 16, 19, 22}) {
                const float trough = day >= 40 && day <= 43 ? -90.0F : 0.0F;
                // The dip deepens through the shift: 10 at 10 o'clock, 25 at 13 and 40 at 16, then
                // nothing from 19 on.
                const float dip = work && h > 8 && h <= 16 ? -(h - 8) * 5.0F : 0.0F;
                // On day 0 the 16 o'clock reading is 480 + 0 - 40 + 4 = 444; in the trough another
                // 90 comes off.
                r.Reading(At(day, h, 10), 480 + 15 * std::sin(day * 0.5F) + dip + trough + (h % 3) * 4);
            }
        // The scores run from 0 to 9, inside the timeline's range of 0 to 10.
        if (day % 3 == 0)
            r.Custom(0, static_cast<float>(day % 10), At(day, 12, 30));
        // On Wednesdays this ends the second spell, as the first has its own end at 11.
        if (work)
            r.Event(oeEndWork, At(day, 16));
        r.Event(oeGoToBed, At(day, 23));
    });
    record.Comment(QStringLiteral("holiday cough"), At(15, 0), At(19, 23, 59), true);
    record.Comment(QStringLiteral("new inhaler"), At(30, 9), At(30, 10));
}

void SaveChart(const TDrawMaxMinMeanGraphToMetaFile &chart, int dpi, const QString &name)
{
    const QSize size = chart.MetaFile()->Size();
    // A failed ASSERT here leaves only this function; the calling test carries on with its next
    // picture.
    ASSERT_FALSE(size.isEmpty()) << name.toStdString();
    QImage image(size, QImage::Format_RGB32);
    // Dots per inch become dots per metre: 96 / 0.0254 gives 3780.
    image.setDotsPerMeterX(RoundInt(dpi / 0.0254L));
    image.setDotsPerMeterY(RoundInt(dpi / 0.0254L));
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        chart.MetaFile()->Draw(painter);
    }
    EXPECT_TRUE(image.save(LookFolder() + name + QStringLiteral(".png"))) << name.toStdString();
}

TEST(Look, TheDailyChartOfAFixtureRecord)
{
    for (const float predicted : {530.0F, 0.0F}) {
        const TCalculatedRecord r([&](TRecordBuilder &record) { FixtureRecord(record, predicted); },
                                  [](TInterpretation &settings) { settings.setExcludeRanges(true); });
        ASSERT_TRUE(r.Calc->DataValid());
        for (const int dpi : {96, 300}) {
            const QImage reference = ReferenceImage(dpi);
            // The calculation is passed a second time as the solar data, from which suspect
            // patterns are marked.
            TDrawMaxMinMeanGraphToMetaFile chart(reference, &r.Record.View(), r.Calc.get(), r.Calc.get(),
                                                 false, nullptr, nullptr);
            ASSERT_TRUE(chart.DrawGraph());
            SaveChart(chart, dpi,
                      QStringLiteral("maxminmean_%1_%2dpi")
                          .arg(predicted > 0 ? "predicted" : "nopredicted")
                          .arg(dpi));
        }
    }
}

TEST(Look, TheDailyChartAtHalfScale)
{
    const TCalculatedRecord r([&](TRecordBuilder &record) {
        FixtureRecord(record, 560);
        record.Demographic().setHalfScale(tsYes);
    });
    ASSERT_TRUE(r.Calc->DataValid());
    const QImage reference = ReferenceImage(96);
    const QList<QImage> bitmaps = DrawHalfScaleBitmaps();
    // The chart gets a pointer to this element, so the list must outlive the drawing.
    const QImage &watermark = bitmaps.last();
    TDrawMaxMinMeanGraphToMetaFile chart(reference, &r.Record.View(), r.Calc.get(), r.Calc.get(), false,
                                         nullptr, &watermark);
    ASSERT_TRUE(chart.DrawGraph());
    SaveChart(chart, 96, QStringLiteral("maxminmean_halfscale_96dpi"));
}

} // namespace
