/*
 * Runs a print job on a Qt paged device and puts the changed job settings back afterwards.
 * BeginJob stores them in FSaved, applies its own and starts the painter; EndJob stops the painter
 * and restores them. Pages are painted, and NewPage called, between the two. A dynamic_cast at
 * each use tells a QPrinter from other devices, whose margins are set instead of copies, order and
 * full-page mode.
 */
#include "document/printtarget.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

struct TPrintTarget::TSavedSettings
{
    // Margins and units are restored only on a device that is not a QPrinter, the other fields
    // only on a QPrinter.
    QMarginsF Margins;
    QPageLayout::Unit MarginUnits = QPageLayout::Millimeter;
    int Copies = 1;
    bool Collate = false;
    QPrinter::PageOrder Order = QPrinter::FirstPageFirst;
    bool FullPage = false;
};

TPrintTarget::TPrintTarget(QPagedPaintDevice &device) : FDevice(device) {}

// Defined here because unique_ptr needs the complete TSavedSettings to delete it.
TPrintTarget::~TPrintTarget() = default;

int TPrintTarget::PixelsPerInchX() const
{
    return FDevice.logicalDpiX();
}

int TPrintTarget::PixelsPerInchY() const
{
    return FDevice.logicalDpiY();
}

QSize TPrintTarget::PortraitPaperPixels() const
{
    const QPageLayout layout = FDevice.pageLayout();
    // As the device itself counts them, from the paper's size in points.
    QSize pixels(layout.fullRectPixels(PixelsPerInchX()).width(),
                 layout.fullRectPixels(PixelsPerInchY()).height());
    // The layout reports the paper as turned: A4 in landscape at 72 dpi is 842 x 595 and becomes
    // 595 x 842.
    if (layout.orientation() == QPageLayout::Landscape)
        pixels.transpose();
    return pixels;
}

QPageLayout::Orientation TPrintTarget::Orientation() const
{
    return FDevice.pageLayout().orientation();
}

bool TPrintTarget::Printing() const
{
    const auto *printer = dynamic_cast<const QPrinter *>(&FDevice);
    return printer && printer->printerState() == QPrinter::Active;
}

void TPrintTarget::Abort()
{
    if (auto *printer = dynamic_cast<QPrinter *>(&FDevice))
        printer->abort();
}

bool TPrintTarget::SetOrientation(QPageLayout::Orientation orientation, QString &reason)
{
    if (FDevice.pageLayout().orientation() == orientation)
        return true;
    if (FDevice.setPageOrientation(orientation))
        return true;
    reason = QStringLiteral("the printer does not accept the page orientation.");
    return false;
}

bool TPrintTarget::BeginJob(QPainter &painter)
{
    auto saved = std::make_unique<TSavedSettings>();
    const QPageLayout layout = FDevice.pageLayout();
    saved->Margins = layout.margins();
    saved->MarginUnits = layout.units();
    auto *printer = dynamic_cast<QPrinter *>(&FDevice);
    if (printer) {
        saved->Copies = printer->copyCount();
        saved->Collate = printer->collateCopies();
        saved->Order = printer->pageOrder();
        saved->FullPage = printer->fullPage();
        printer->setCopyCount(1);
        printer->setCollateCopies(false);
        printer->setPageOrder(QPrinter::FirstPageFirst);
        printer->setFullPage(true);
    } else {
        FDevice.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    }
    // Stored before the painter starts, because a failed start goes through EndJob, which restores
    // from FSaved.
    FSaved = std::move(saved);
    if (painter.begin(&FDevice))
        return true;
    EndJob(painter);
    return false;
}

bool TPrintTarget::NewPage()
{
    return FDevice.newPage();
}

void TPrintTarget::EndJob(QPainter &painter)
{
    // The job ends first, as QPrinter ignores setters such as setCopyCount while it is active.
    if (painter.isActive())
        painter.end();
    // Nothing is stored before BeginJob or after an earlier EndJob, so a repeated call changes no
    // settings.
    if (!FSaved)
        return;
    if (auto *printer = dynamic_cast<QPrinter *>(&FDevice)) {
        printer->setCopyCount(FSaved->Copies);
        printer->setCollateCopies(FSaved->Collate);
        printer->setPageOrder(FSaved->Order);
        printer->setFullPage(FSaved->FullPage);
    } else {
        FDevice.setPageMargins(FSaved->Margins, FSaved->MarginUnits);
    }
    FSaved.reset();
}
