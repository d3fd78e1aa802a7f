// Lays a small report out with the default styles at 600 dpi and renders it for people to look at: onto a
// 96-dpi image and into a PDF, which pdftoppm turns into a picture (in LookFolder()).
// The pictures are never compared; the test checks what the PDF says and which fonts it holds.

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_containers.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportpositioners.h"
#include "document/printtarget.h"
#include "document/reportpainting.h"
#include "support/recordingsink.h"
#include "support_gui/lookfolder.h"
#include "testdrawer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns what the tool wrote to standard output. A failure comes back as text too, so a caller
// that looks for expected words fails without a separate check.
QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started or still runs after 30
    // seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + program;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The ground is white because white leaves the page under a watermark unchanged; only the light
// grey letters darken it.
QImage Watermark()
{
    QImage bitmap(600, 400, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.setPen(QColor(200, 200, 200));
    painter.setFont(ReportFont("Arial", 48, 96, fsBold));
    painter.drawText(bitmap.rect(), Qt::AlignCenter, QStringLiteral("HALF SCALE"));
    return bitmap;
}

// Records a frame and a zigzag of ten strokes, each starting where the last one ended. The
// remainder i * 37 % 100 scatters the heights: for a height of 3600, i = 1 gives 37 * 3600 / 120 =
// 1110 above the bottom line. The largest possible value, 99 / 120 of the height, stays inside the
// frame.
std::shared_ptr<TJarnReportPictureGraphic> Graph(int width, int height)
{
    QPicture picture;
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawRect(QRect(0, 0, width, height));
    painter.setPen(QPen(Qt::blue, 10));
    for (int i = 0; i < 10; ++i)
        painter.drawLine(i * width / 10, height - (i * 37 % 100) * height / 120, (i + 1) * width / 10,
                         height - ((i + 1) * 37 % 100) * height / 120);
    // The recording is complete only when the painter ends, so this comes before the picture is
    // handed on.
    painter.end();
    return std::make_shared<TJarnReportPictureGraphic>(picture, QSize(width, height), 600, 600);
}

// Adds a bare text cell with a positioner of its own, where the richer report below goes through
// AddParagraph and AddTitle.
void AddLine(TJarnReportDocument &document, const QString &text,
             TJarnReportPositionFromCellType type = crpBelow)
{
    document.Add(std::make_unique<TTextCell>(text), CreatePositioner(type, {}));
}

TEST(LookAtAReport, LaidOutAt600DpiOnImageAndPdf)
{
    const QSize pageSize(4800, 6600); // 8 x 11 inches at 600 dpi
    // The measurer is passed in because the result is looked at: line widths have to match the
    // fonts the pages are painted with.
    auto drawer = TTestDrawer::Printer(pageSize.width(), pageSize.height(), 600, &DefaultTextMeasurer());
    TJarnReportDocument document;
    AddSetWatermark(document, {Watermark()});
    AddSetStyle(document, 1);
    AddLine(document, QStringLiteral("Occupational asthma interpretation"));
    AddSetStyle(document, 21);
    document.Add(std::make_unique<TRuleCell>(100, cmtRmg, 0, cmtStyle), CreatePositioner(crpBelow, {}));
    AddSetStyle(document, 2);
    AddLine(document, QStringLiteral("Scores"));
    AddSetStyle(document, 16);
    AddLine(document, QStringLiteral("Work-related score 3.4 (probable occupational asthma)"));
    AddLine(document, QStringLiteral("Area between curves 21.7 l/min/hr"));
    AddSetStyle(document, 8);
    AddLine(document, QStringLiteral("Printed {$DATE}"), crpRight);
    AddSetStyle(document, 0);
    // Each graph is 3600 high, so two need 7200 of the 6600 pixels even without the text, and the
    // second has to cross the page boundary. Going to the left edge first makes the centring use
    // the whole page width, wherever the line before ended.
    document.Add(std::make_unique<TGraphicCell>(Graph(4000, 3600)),
                 CreatePositioner(crpBelow, crpLeftOfPage | crpCenterWidth));
    document.Add(std::make_unique<TGraphicCell>(Graph(4000, 3600)),
                 CreatePositioner(crpBelow, crpLeftOfPage | crpCenterWidth));
    drawer->layOut(document);
    // A step of its own after the layout, when the pages to be stamped exist.
    drawer->stampWatermarks();
    ASSERT_EQ(drawer->SequentialPageCount(), 2) << "the second graph is cut at the page boundary";

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    {
        // The inner block ends the painter and then the writer, so the PDF is complete on disk
        // before the tools below open it.
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        // Without margins the painter's origin is the corner of the paper, and at 600 dpi one
        // layout pixel is one PDF pixel.
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(8, 11), QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (int i = 0; i < drawer->SequentialPageCount(); ++i) {
            // The writer starts with its first page open; a call for i = 0 would put a blank page
            // in front.
            if (i > 0)
                writer.newPage();
            ReplayPage(painter, drawer->getSequentialPage(i)->Content(),
                       QRectF(QPointF(0, 0), QSizeF(pageSize)));

            // 600 / 6.25 = 96 dpi, which makes the image 768 x 1056. The same page content is
            // replayed into the smaller rectangle, not laid out again.
            QImage image(pageSize / 6.25, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter onImage(&image);
            ReplayPage(onImage, drawer->getSequentialPage(i)->Content(), QRectF(image.rect()));
            onImage.end();
            image.save(LookFolder() + QStringLiteral("report-page%1-image96dpi.png").arg(i + 1));
        }
    }
    // The "-" sends the text to standard output. Finding the whole line shows that the PDF holds
    // it as text and not as a picture.
    EXPECT_TRUE(
        RunTool("pdftotext", {pdf, "-"}).contains("Work-related score 3.4 (probable occupational asthma)"));
    const QString fonts = RunTool("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains("LiberationSans-Bold")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans-Italic")) << fonts.toStdString();
    // DejaVu here would mean that some text was drawn in another family than the rest. The two
    // checks above also make sure that pdffonts ran, since a failure text would hold no such name
    // either.
    EXPECT_FALSE(fonts.contains("DejaVu")) << fonts.toStdString();
    // The result is ignored because the picture is for people only and decides nothing.
    RunTool("pdftoppm", {"-r", "96", "-png", pdf, LookFolder() + "report-pdf96dpi"});
}

// A report as the builders make one: a title, justified paragraphs, a graph wider than the paper cut
// across two page columns, a keep-together section, boxes arranged in rows and a footer with page fields.
void BuildRichReport(TJarnReportDocument &document, int graphWidth, int graphHeight)
{
    // Header and footer are filled through the same calls as the body, each with a style command
    // of its own in front.
    AddSetStyle(document.Header(), 9);
    AddParagraph(document.Header(),
                 QStringLiteral("Telvo - serial peak flow interpretation - printed {$DATE}"), 100, cmtRmg,
                 crpBelow, {}, true, true);
    AddSetStyle(document.Footer(), 25);
    AddParagraph(document.Footer(), QStringLiteral("Page {$PG} of {$PGC}"), 100, cmtRmg, crpBelow, {}, true,
                 true);
    AddSetWatermark(document, {Watermark()});
    AddSetStyle(document, 1);
    AddTitle(document, QStringLiteral("Occupational asthma interpretation"), 21, crpBelow, {});
    AddSetStyle(document, 0);
    const QString text = QStringLiteral(
        "The worker recorded peak expiratory flow every two hours from waking to sleeping for four weeks, "
        "at work and on rest days. Readings on work days fall through each shift and recover on rest "
        "days; the area between the curves of rest and work days is large, and the score of work "
        "effect reaches the threshold for occupational asthma.");
    for (int i = 0; i < 3; ++i)
        AddParagraph(document, text, 100, cmtRmg, crpBelow, {}, true, true);
    // The caller picks the graph's size to suit its device; the rest of the report is the same for
    // printer and screen.
    AddMetafile(document, Graph(graphWidth, graphHeight), crpBelow, crpLeftOfPage, true, true, nullptr);
    document.StartKeepTogether(true, false);
    // Goes back to the left edge of the page after the wide graph, and the paragraph after it
    // simply follows below.
    AddParagraph(document, QStringLiteral("Conclusion"), 100, cmtRmg, crpBelow, crpLeftOfPage, true, true);
    AddParagraph(document, text, 100, cmtRmg, crpBelow, {}, true, true);
    document.EndKeepTogether();
    AddSetStyle(document, 20);
    TJarnReportDocumentObjects boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(
            CreateDisplayObject(CreateRectangleCell(300, 100, true, true, cmtMM10, cmtMM10), crpBelow, {}));
    // Three boxes of 300 take 900 of the 1000 allowed and a fourth would need 1200, so five boxes
    // fill more than one row.
    AddArrangeHorizontal(document, cmtMM10, 1000, crpBelow, {}, true, true, std::move(boxes));
}

TEST(LookAtAReport, PrintedByThePrinterDrawerOnA4)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    // Collects the messages the drawer reports; the test expects none.
    TRecordingSink sink;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // Declared after the writer and before the drawer that uses it, so the block tears them
        // down in the reverse order and the file is finished last.
        TPrintTarget target(writer);
        TJarnReportStyleDefault style;
        TJarnReportPrinterDrawer drawer(target, sink);
        TJarnReportDocument document;
        // 6000 pixels at 600 dpi are 10 inches or 254 mm. Between the 20 mm margins A4 leaves 170
        // mm, so the graph must be cut across page columns.
        BuildRichReport(document, 6000, 2400);
        drawer.DrawDocument(document, &style,
                            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter));
        // DrawDocument only lays the pages out; this call puts them on the target. ASSERT_TRUE
        // stops the test here, since the checks below need the PDF.
        ASSERT_TRUE(drawer.Print(false, -1, -1, 1, false, false));
    }
    EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join(' ').toStdString();
    EXPECT_TRUE(RunTool("pdftotext", {pdf, "-"}).contains("Conclusion"));
    RunTool("pdftoppm", {"-r", "50", "-png", pdf, LookFolder() + "rich-printed"});
}

TEST(LookAtAReport, DrawnByTheScreenDrawer)
{
    TRecordingSink sink;
    TJarnReportStyleDefault style;
    // The style is declared before the drawer, which gets only a pointer to it in the calls below.
    TJarnReportScreenDrawer drawer(TJarnReportReferenceDevice{96, 96, &DefaultTextMeasurer()}, 700, 700,
                                   sink);
    TJarnReportDocument document;
    // 900 x 360 keeps the 5:2 shape of the printed graph at a smaller size.
    BuildRichReport(document, 900, 360);
    drawer.MeasureDocument(document, &style);
    drawer.DrawDocument(document, &style);
    // On the screen the whole report is one page. ASSERT_EQ guards the access to page 0 below.
    ASSERT_EQ(drawer.SequentialPageCount(), 1);
    const TJarnReportPageContent &content = drawer.getSequentialPage(0)->Content();
    // The image takes the size of the content, so the page is replayed at its own scale, without
    // stretching.
    QImage image(content.Size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReplayPage(painter, content, QRectF(image.rect()));
    // Ends the painting before the image is saved, so that all of it is in the file.
    painter.end();
    image.save(LookFolder() + QStringLiteral("rich-screen.png"));
    EXPECT_TRUE(sink.Messages.isEmpty());
}

} // namespace
