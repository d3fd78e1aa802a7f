// The layout check over the printed interpretation report: every page of a two-day, a two-week and an
// eight-week record, and the pages after the daily chart of a 1999-day one, on A4 in both orientations,
// with the fixed text metrics of a standard and of a large font. No text leaves its frame or overlaps
// another, no graph runs past a page's right edge or foot, the footer with its page number is on every
// page, and no page is printed without content of its own between its header and footer.

#include "document/jarnreportengine_pages.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreporttextmeasurer.h"
#include "document/printtarget.h"
#include "document/reportpainting.h"
#include "graphs_reports/ucreatetelvoreport.h"
#include "graphtesting.h"
#include "support_gui/layoutcheck.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Characters as wide as Liberation Sans's digits, and a tenth wider.
const TFontSizedTextMeasurer StandardFont(56, 115);
const TFontSizedTextMeasurer LargeFont(62, 115);

// A4 with 15 mm margins, and A4 and Letter with the report window's half-inch margins.
QPageLayout A4(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QPageLayout A4AsTheWindow(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0.5, 0.5, 0.5, 0.5),
                       QPageLayout::Inch);
}

QPageLayout LetterAsTheWindow(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::Letter), orientation, QMarginsF(0.5, 0.5, 0.5, 0.5),
                       QPageLayout::Inch);
}

// The record's printed report laid out on A4 at 300 dpi with the measurer.
struct TLaidOutReport
{
    TLaidOutReport(TSpirometryRecordContainer &record, const TCalculateTelvo2bScore &calc,
                   QPageLayout::Orientation orientation, const IJarnReportTextMeasurer &measurer,
                   QPageLayout (*paper)(QPageLayout::Orientation) = A4)
        : Writer(Folder.filePath(QStringLiteral("report.pdf"))), Layout(paper(orientation))
    {
        Writer.setResolution(300);
        Writer.setPageLayout(Layout);
        Target = std::make_unique<TPrintTarget>(Writer);
        Generator.setTextMeasurer(&measurer);
        Generator.setPageLayout(Layout);
        Generator.UpdateReport(&record, &calc, false, *Target, Sink);
        Generator.PrinterDrawer()->DrawDocument(Generator.Document(), &Generator.Style(), Layout);
        // A layout that fails prints nothing (and draws no footers).
        EXPECT_FALSE(Generator.PrinterDrawer()->LayoutFailed()) << Sink.Messages.join(u'\n').toStdString();
    }
    const TJarnReportPrinterDrawer &Drawer() const { return *Generator.PrinterDrawer(); }
    const TJarnReportPrinterPage &Page(int index) const
    {
        return dynamic_cast<const TJarnReportPrinterPage &>(*Drawer().getSequentialPage(index));
    }

    QTemporaryDir Folder;
    QPdfWriter Writer;
    QPageLayout Layout;
    std::unique_ptr<TPrintTarget> Target;
    TRecordingSink Sink;
    TTelvoPrinterReportGenerator Generator;
};

QStringList PrintedTexts(const TJarnReportPageContent &content)
{
    TRecordingPaintDevice device(content.Size(), content.DpiX(), content.DpiY());
    {
        QPainter painter(&device);
        ReplayPage(painter, content, QRectF(QPointF(0, 0), QSizeF(content.Size())));
    }
    QStringList texts;
    for (const auto &text : device.Texts)
        texts << text.Text;
    return texts;
}

// The page's area between its header and its footer.
QRectF Body(const TJarnReportPrinterPage &page)
{
    return QRectF(0, page.HeaderHeight(), page.Width(),
                  page.Height() - page.HeaderHeight() - page.FooterHeight());
}

// Each printed page's faults, and the pages without content of their own, from the first page checked.
QStringList PrintedFaults(TSpirometryRecordContainer &record, const TCalculateTelvo2bScore &calc,
                          QPageLayout::Orientation orientation, const IJarnReportTextMeasurer &measurer,
                          int lastPagesOnly, QPageLayout (*paper)(QPageLayout::Orientation))
{
    const TLaidOutReport report(record, calc, orientation, measurer, paper);
    QStringList faults;
    const int count = report.Drawer().SequentialPageCount();
    for (int i = lastPagesOnly > 0 ? std::max(0, count - lastPagesOnly) : 0; i < count; ++i) {
        const TJarnReportPrinterPage &page = report.Page(i);
        const QRectF body = Body(page);
        const QString where = QStringLiteral("page %1 of %2: ").arg(i + 1).arg(count);
        // Nothing of these reports is wider than a page: a page right of another holds what ran off it.
        for (int row = 0; row < report.Drawer().PageGrid().PagesLong(); ++row)
            for (int column = 1; column < report.Drawer().PageGrid().PagesWide(); ++column)
                if (report.Drawer().getPage(column, row) == &page)
                    faults << where + QStringLiteral("right of another page");
        // Nor taller: a graph cut at a page's foot goes on at the top of the next.
        for (const TJarnReportPageSegment &segment : page.Content().Segments())
            if (segment.Graphic && !segment.Clip.isNull() &&
                (segment.Clip.top() > segment.Target.top() ||
                 segment.Clip.bottom() < segment.Target.bottom()))
                faults << where + QStringLiteral("a graph cut at the page's top or foot");
        for (const QString &fault : PageLayoutFaults(page.Content(), measurer, body))
            faults << where + fault;
        // The footer is checked with the rest: a footer wider than the page printed nowhere.
        if (!PrintedTexts(page.Content()).contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(count)))
            faults << where + QStringLiteral("no page number in the footer");
    }
    return faults;
}

// Weeks of day shifts (08:00 to 16:00) and of afternoon shifts (14:00 to 22:00) in turn, readings every two
// hours while awake: three day-of-period graphs side by side.
void DayAndAfternoonWeeks(TRecordBuilder &record)
{
    record.Diary(56, [](TRecordBuilder &r, int day) {
        const bool afternoons = day / 7 % 2 == 1;
        const bool work = day % 7 < 5;
        const int wake = afternoons ? 10 : 6;
        const int start = afternoons ? 14 : 8;
        r.Event(oeWakeUp, At(day, wake));
        if (work)
            r.StartWork(At(day, start), 0);
        for (int h = wake; h < wake + 13; h += 2)
            r.Reading(At(day, h, 10), work && h > start ? 430 : 500);
        if (work)
            r.Event(oeEndWork, At(day, start + 8));
        r.Event(oeGoToBed, At(day, wake + 13));
    });
}

struct TRecordCase
{
    const char *Name;
    std::function<void(TRecordBuilder &)> Build;
    int LastPagesOnly;
};

// Both orientations and both fonts, or the first of each only.
void ExpectCleanReports(const TRecordCase &c, bool allSetUps = true)
{
    SCOPED_TRACE(c.Name);
    TRecordBuilder builder;
    c.Build(builder);
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    TRecordingSink sink;
    const std::unique_ptr<TCalculateTelvo2bScore> calc =
        CalculateRecord(*record->Locked(), *builder.Settings.Locked(), sink);
    ASSERT_TRUE(calc->DataValid());
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape})
        for (const TFontSizedTextMeasurer *font : {&StandardFont, &LargeFont}) {
            if (!allSetUps && (orientation != QPageLayout::Portrait || font != &StandardFont))
                continue;
            SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
            SCOPED_TRACE(font == &StandardFont ? "standard font" : "large font");
            for (const auto paper : {A4, A4AsTheWindow}) {
                SCOPED_TRACE(paper == A4 ? "15 mm margins" : "half-inch margins");
                const QStringList faults =
                    PrintedFaults(*record, *calc, orientation, *font, c.LastPagesOnly, paper);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            }
        }
}

TEST(LayoutCheck, FindsAPlantedOverlapAndATextOutOfItsCellAndAnEmptyBodyOrAKeyAlone)
{
    TRecordingPaintDevice device(QSize(400, 400));
    const TFixedTextMeasurer metrics;
    {
        QPainter painter(&device);
        painter.drawText(QPointF(10, 30), QStringLiteral("clear"));
        painter.drawRect(QRectF(100, 100, 40, 30));
        painter.drawText(QPointF(105, 120), QStringLiteral("12"));
        painter.drawRect(QRectF(200, 100, 40, 30));
    }
    EXPECT_TRUE(LayoutFaults(device, metrics).isEmpty())
        << LayoutFaults(device, metrics).join(u'\n').toStdString();
    EXPECT_TRUE(AnyContentIn(device, QRectF(0, 0, 400, 200)));
    EXPECT_FALSE(AnyContentIn(device, QRectF(0, 200, 400, 200)));
    {
        QPainter painter(&device);
        // A colour's square with its label, alone in the lower half.
        painter.setBrush(Qt::red);
        painter.drawRect(QRectF(10, 250, 12, 12));
        painter.drawText(QPointF(26, 261), QStringLiteral("Work"));
    }
    EXPECT_TRUE(OnlyAKeyIn(device, metrics, QRectF(0, 200, 400, 200)));
    EXPECT_FALSE(OnlyAKeyIn(device, metrics, QRectF(0, 0, 400, 400))) << "texts without a symbol";
    {
        QPainter painter(&device);
        // Half a character into "clear", and four digits in a cell of three.
        painter.drawText(QPointF(55, 30), QStringLiteral("over"));
        painter.drawText(QPointF(205, 120), QStringLiteral("1234"));
    }
    const QStringList faults = LayoutFaults(device, metrics, QRectF(0, 0, 400, 400));
    ASSERT_EQ(faults.size(), 2) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.filter(QStringLiteral("\"1234\"")).filter(QStringLiteral("leaves its cell")).size() ==
                1);
    EXPECT_TRUE(
        faults.filter(QStringLiteral("\"clear\"")).filter(QStringLiteral("overlaps \"over\"")).size() == 1);
}

TEST(LayoutCheck, PrintedReportsOfShortAndLongRecords)
{
    const TRecordCase cases[] = {
        {"a two-day record", [](TRecordBuilder &r) { r.Days(2); }, 0},
        {"a two-week record", [](TRecordBuilder &r) { r.Weeks(2); }, 0},
        {"an eight-week record", [](TRecordBuilder &r) { r.Weeks(8); }, 0},
        {"eight weeks of day and afternoon shifts", DayAndAfternoonWeeks, 0},
    };
    for (const TRecordCase &c : cases)
        ExpectCleanReports(c);
}

TEST(LayoutCheck, PrintedReportOfA1999DayRecordAfterItsDailyChart)
{
    // The graphs of time of day, from waking and shift trends and the conclusions: counts of four digits.
    ExpectCleanReports({"a 1999-day record",
                        [](TRecordBuilder &r) {
                            r.Weeks(285);
                            r.Days(4, 285 * 7);
                        },
                        5},
                       false);
}

TEST(LayoutCheck, DayOfPeriodGraphsSideBySideStandOnTheirPage)
{
    // The fonts' own metrics on the window's paper: the three graphs fill the page's width.
    TRecordBuilder builder;
    DayAndAfternoonWeeks(builder);
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    TRecordingSink sink;
    const auto calc = CalculateRecord(*record->Locked(), *builder.Settings.Locked(), sink);
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
        const QStringList faults =
            PrintedFaults(*record, *calc, orientation, DefaultTextMeasurer(), 0, A4AsTheWindow);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(LayoutCheck, ThePageNumberStandsApartFromTheFootersOtherTexts)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("H123")).Weeks(2);
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    TRecordingSink sink;
    const auto calc = CalculateRecord(*record->Locked(), *builder.Settings.Locked(), sink);
    // The fonts' own metrics, compared only with each other: the particulars fill their lines.
    const IJarnReportTextMeasurer &measurer = DefaultTextMeasurer();
    const TLaidOutReport report(*record, *calc, QPageLayout::Portrait, measurer);
    const TJarnReportPageContent &content = report.Page(0).Content();
    TRecordingPaintDevice device(content.Size(), content.DpiX(), content.DpiY());
    {
        QPainter painter(&device);
        ReplayPage(painter, content, QRectF(QPointF(0, 0), QSizeF(content.Size())));
    }
    const auto number = std::find_if(device.Texts.begin(), device.Texts.end(), [](const auto &text) {
        return text.Text.startsWith(QStringLiteral("Page 1 of"));
    });
    ASSERT_NE(number, device.Texts.end());
    const QRectF numberBox = LaidOutTextBox(*number, measurer);
    // Two millimetres at least between the number and any text beside it.
    const qreal gap = 300 / 25.4 * 2;
    for (const auto &text : device.Texts) {
        const QRectF box = LaidOutTextBox(text, measurer);
        if (&text == &*number || box.bottom() <= numberBox.top() || box.top() >= numberBox.bottom())
            continue;
        EXPECT_LE(box.right() + gap, numberBox.left()) << text.Text.toStdString();
    }
}

// The printer's paper changed in the print dialog after the window's page set-up was read: the report is
// planned with a page set-up that names Letter and printed on A4, or the other way round. The daily chart's
// pieces and the graphs shrunk to the page follow the paper printed on: nothing runs past a page's right edge
// onto a page of its own holding a clipped tail.
TEST(LayoutCheck, AReportIsLaidOutForThePaperItIsPrintedOnWhicheverPaperThePageSetUpNames)
{
    TRecordBuilder builder;
    builder.Weeks(285);
    builder.Days(4, 285 * 7);
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    TRecordingSink sink;
    const auto calc = CalculateRecord(*record->Locked(), *builder.Settings.Locked(), sink);
    const struct
    {
        QPageSize::PageSizeId Planned, Printed;
    } cases[] = {{QPageSize::Letter, QPageSize::A4}, {QPageSize::A4, QPageSize::Letter}};
    for (const auto &c : cases) {
        const QPageLayout planned(QPageSize(c.Planned), QPageLayout::Portrait, QMarginsF(0.5, 0.5, 0.5, 0.5),
                                  QPageLayout::Inch);
        SCOPED_TRACE(QPageSize(c.Planned).name().toStdString() + " planned, printed on " +
                     QPageSize(c.Printed).name().toStdString());
        QTemporaryDir folder;
        QPdfWriter writer(folder.filePath(QStringLiteral("report.pdf")));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(c.Printed), QPageLayout::Portrait, QMarginsF()));
        TPrintTarget target(writer);
        TTelvoPrinterReportGenerator generator;
        generator.setTextMeasurer(&StandardFont);
        generator.setPageLayout(planned);
        generator.UpdateReport(record.get(), calc.get(), false, target, sink);
        TJarnReportPrinterDrawer &drawer = *generator.PrinterDrawer();
        drawer.DrawDocument(generator.Document(), &generator.Style(), planned);
        ASSERT_FALSE(drawer.LayoutFailed()) << sink.Messages.join(u'\n').toStdString();
        // No page with content right of another; the last four pages, the graphs with their tables of
        // four-digit counts, keep their texts on the page.
        const int count = drawer.SequentialPageCount();
        for (int i = 0; i < count; ++i) {
            const auto &page = dynamic_cast<const TJarnReportPrinterPage &>(*drawer.getSequentialPage(i));
            for (int row = 0; row < drawer.PageGrid().PagesLong(); ++row)
                for (int column = 1; column < drawer.PageGrid().PagesWide(); ++column)
                    if (drawer.getPage(column, row) == &page)
                        ADD_FAILURE() << "page " << i + 1 << " of " << count << " right of another page";
            if (i < count - 4)
                continue;
            const QRectF body = Body(page);
            for (const QString &fault : PageLayoutFaults(page.Content(), StandardFont, body))
                ADD_FAILURE() << "page " << i + 1 << " of " << count << ": " << fault.toStdString();
        }
    }
}

// A daily chart wider than the page is split into pieces of whole days, the legend after the last day. A
// last piece of a day or two before the legend's was narrower than its month's name: the name ran past the
// piece's edge, and the scores of the complexes either side of a day stood over each other.
TEST(LayoutCheck, TheLastPiecesOfASplitDailyChartHoldTheirMonthNamesAndScores)
{
    const struct
    {
        int Days;
        QPageLayout (*Paper)(QPageLayout::Orientation);
        QPageLayout::Orientation Orientation;
        const TFontSizedTextMeasurer *Font;
    } cases[] = {
        {150, A4AsTheWindow, QPageLayout::Portrait, &LargeFont},
        {150, LetterAsTheWindow, QPageLayout::Portrait, &LargeFont},
        {1999, LetterAsTheWindow, QPageLayout::Portrait, &StandardFont},
        {1999, LetterAsTheWindow, QPageLayout::Portrait, &LargeFont},
        {1999, LetterAsTheWindow, QPageLayout::Landscape, &StandardFont},
        {1999, A4AsTheWindow, QPageLayout::Landscape, &StandardFont},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Days << " days, " << c.Paper(c.Orientation).pageSize().name().toStdString()
                     << (c.Orientation == QPageLayout::Portrait ? " portrait" : " landscape")
                     << (c.Font == &StandardFont ? ", standard font" : ", large font"));
        TRecordBuilder builder;
        builder.Weeks(c.Days / 7);
        builder.Days(c.Days % 7, c.Days / 7 * 7);
        const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
        TRecordingSink sink;
        const auto calc = CalculateRecord(*record->Locked(), *builder.Settings.Locked(), sink);
        const QStringList faults = PrintedFaults(*record, *calc, c.Orientation, *c.Font, 0, c.Paper);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A daily chart with its D.V. panel and the "Additional" row of its table, on the window's paper: each
// piece stands whole on its page, clear of the footer, and the key of the work exposures stands under
// the last piece, not alone on a page of its own.
TEST(LayoutCheck, EachPieceOfADailyChartTallerThanThePageStandsWholeAboveTheFooter)
{
    TSpirometryRecordContainer record;
    QFile file(QStringLiteral(TELVO_TEST_DATA "/document/tall-daily-chart.txf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TRecordingSink sink;
    record.Editable()->ReadFromTXFStream(file, sink, false);
    const auto calc =
        CalculateRecord(*record.Locked(), *record.Locked()->Demographic()->Interpretation(), sink);
    ASSERT_TRUE(calc->DataValid());
    for (const auto paper : {A4AsTheWindow, LetterAsTheWindow})
        for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape})
            for (const TFontSizedTextMeasurer *font : {&StandardFont, &LargeFont}) {
                SCOPED_TRACE(paper == A4AsTheWindow ? "A4" : "Letter");
                SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
                SCOPED_TRACE(font == &StandardFont ? "standard font" : "large font");
                const QStringList faults = PrintedFaults(record, *calc, orientation, *font, 0, paper);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            }
}

} // namespace
