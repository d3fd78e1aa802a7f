// The daily chart of a record of 1999 days (some 38,000 pixels wide at 96 dpi) as the interpretation report
// makes it: measured and drawn once into its picture for the screen and for a 600-dpi printer, and one
// report page of it (15 centimetres of days from the middle) replayed onto an image.

#include "analysis/syntheticrecord.h"
#include "analysis/ucalcobjects.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "support_gui/referenceimage.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TLongRecord
{
    TLongRecord()
    {
        SyntheticDiary(Record, 1999);
        Record.Predicted(ortPEF, 520);
        TProcessMessageSupress sink;
        Calc = CalculateRecord(Record.View(), *Record.Settings.Locked(), sink);
    }
    TRecordBuilder Record;
    std::unique_ptr<TCalculateTelvo2bScore> Calc;
};

const TLongRecord &LongRecord()
{
    static const TLongRecord record;
    return record;
}

// The long record's chart drawn for the reference device; none when there was nothing to draw.
std::shared_ptr<const TBandedPicture> DrawChart(const QImage &reference)
{
    const TLongRecord &r = LongRecord();
    TDrawMaxMinMeanGraphToMetaFile chart(reference, &r.Record.View(), r.Calc.get(), r.Calc.get(), false,
                                         nullptr, nullptr);
    return chart.DrawGraph() ? chart.MetaFile() : nullptr;
}

void MaxMinMeanMetafile(benchmark::State &state)
{
    const QImage reference = ReferenceImage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto picture = DrawChart(reference);
        if (!picture) {
            state.SkipWithError("nothing drawn");
            return;
        }
        state.counters["days"] = LongRecord().Calc->DayCount();
        state.counters["width"] = picture->Size().width();
        state.counters["bands"] = picture->BandCount();
    }
}

void MaxMinMeanPage(benchmark::State &state)
{
    const auto picture = DrawChart(ReferenceImage(96));
    if (!picture) {
        state.SkipWithError("nothing drawn");
        return;
    }
    const QSize size = picture->Size();
    const QRect piece(size.width() / 2, 0, RoundInt(15 / 2.54L * 96), size.height());
    QImage page(piece.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.translate(-piece.topLeft());
        painter.setClipRect(piece);
        picture->DrawPart(painter, piece);
    }
    state.counters["primitives"] = picture->PrimitivesIn(piece);
    state.counters["of"] = picture->PrimitivesIn(QRect(QPoint(0, 0), size));
}

} // namespace

BENCHMARK(MaxMinMeanMetafile)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(MaxMinMeanPage)->Unit(benchmark::kMillisecond);
