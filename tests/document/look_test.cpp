// Lays a small report out with the default styles at 600 dpi and renders it for people to look at: onto a
// 96-dpi image and into a PDF, which pdftoppm turns into a picture (in LookFolder()).
// The pictures are never compared; the test checks what the PDF says and which fonts it holds.

#include "document/jarnreportcommands.h"
#include "document/jarnreportpositioners.h"
#include "document/reportpainting.h"
#include "support_gui/lookfolder.h"
#include "testdrawer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + program;
    return QString::fromUtf8(process.readAllStandardOutput());
}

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
    painter.end();
    return std::make_shared<TJarnReportPictureGraphic>(picture, QSize(width, height), 600, 600);
}

void AddLine(TJarnReportDocument &document, const QString &text,
             TJarnReportPositionFromCellType type = crpBelow)
{
    document.Add(std::make_unique<TTextCell>(text), CreatePositioner(type, {}));
}

TEST(LookAtAReport, LaidOutAt600DpiOnImageAndPdf)
{
    const QSize pageSize(4800, 6600); // 8 x 11 inches at 600 dpi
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
    document.Add(std::make_unique<TGraphicCell>(Graph(4000, 3600)),
                 CreatePositioner(crpBelow, crpLeftOfPage | crpCenterWidth));
    document.Add(std::make_unique<TGraphicCell>(Graph(4000, 3600)),
                 CreatePositioner(crpBelow, crpLeftOfPage | crpCenterWidth));
    drawer->layOut(document);
    drawer->stampWatermarks();
    ASSERT_EQ(drawer->SequentialPageCount(), 2) << "the second graph is cut at the page boundary";

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(8, 11), QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (int i = 0; i < drawer->SequentialPageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            ReplayPage(painter, drawer->getSequentialPage(i)->Content(),
                       QRectF(QPointF(0, 0), QSizeF(pageSize)));

            QImage image(pageSize / 6.25, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter onImage(&image);
            ReplayPage(onImage, drawer->getSequentialPage(i)->Content(), QRectF(image.rect()));
            onImage.end();
            image.save(LookFolder() + QStringLiteral("report-page%1-image96dpi.png").arg(i + 1));
        }
    }
    EXPECT_TRUE(
        RunTool("pdftotext", {pdf, "-"}).contains("Work-related score 3.4 (probable occupational asthma)"));
    const QString fonts = RunTool("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains("LiberationSans-Bold")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans-Italic")) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains("DejaVu")) << fonts.toStdString();
    RunTool("pdftoppm", {"-r", "96", "-png", pdf, LookFolder() + "report-pdf96dpi"});
}

} // namespace
