/*
 * Draws a record's combined report off screen and turns its sections into PNG bytes. The report is
 * updated, then drawn, and only then asked for its pages. The content of each usable page is
 * replayed onto an image of that page's own size, and the encoded result goes into the entry with
 * the section's number.
 */
#include "integration/ui/eprpicturemaker.h"

#include "document/jarnreportengine_pages.h"
#include "document/reportpainting.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/ui/ucreatetelvoreport_screen.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QWidget>

TEPRPictures MakeReportSectionPictures(TSpirometryRecordContainer &record,
                                       const TCalculateTelvo2bScore &calculation)
{
    using TSection = TTelvoScreenCombinedReportGenerator::TSection;
    // The report measures its text against a widget, which is never shown.
    QWidget reference;
    TProcessMessageSupress discard;
    TTelvoScreenCombinedReportGenerator report;
    report.UpdateReport(&record, &calculation, discard, reference.logicalDpiY(), reference,
                        TelvoOptions().HideComplexScores());
    report.Draw();
    TEPRPictures pictures;
    for (int section = 0; section < EPRPictureCount; ++section) {
        const TJarnReportScreenPage *page = report.SectionPage(static_cast<TSection>(section));
        // A section with no page or no area is skipped and its entry stays as it was made, so the
        // other pictures keep their index.
        if (!page || page->getMetafileWidth() <= 0 || page->getMetafileHeight() <= 0)
            continue;
        QImage image(page->getMetafileWidth(), page->getMetafileHeight(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the background must be filled before the page is
        // replayed.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            ReplayPage(painter, page->Content(), QRectF(QPointF(0, 0), QSizeF(image.size())));
        }
        QBuffer buffer(&pictures[section]);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return pictures;
}
