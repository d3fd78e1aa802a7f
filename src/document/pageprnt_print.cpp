// Printing the recorded pages: copies and collation are made here, the printer's own copy count stays 1
// meanwhile, and a Cancel takes effect before the next page.

#include "document/pageprnt.h"
#include "document/reportpainting.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

// The total and the copy count appear only when the range starts at page 1: with pages 1 to 4 and
// 2 copies, page 3 reads "Page 3 of 4 x 2 Copies", while a range of 2 to 4 gives just "Page 3".
QString TPagePrinter::PageLabel(int page, int first, int last) const
{
    QString label = QStringLiteral("Page ") + QString::number(page);
    if (first == 1) {
        label += QStringLiteral(" of ") + QString::number(last - first + 1);
        if (FCopies > 1)
            label += QStringLiteral(" x ") + QString::number(FCopies) + QStringLiteral(" Copies");
    }
    return label;
}

// Counts sheets over all copies, so 3 copies of pages 2 to 5 make 12; Print uses it as its loop
// length and the progress maximum.
int TPagePrinter::PrintedPageCount(int first, int last) const
{
    return CheckedMul(static_cast<int32_t>(FCopies), last - first + 1);
}

void TPagePrinter::FinishJob(bool abort)
{
    if (!FJob)
        return;
    // Taking the job out of the member first makes a repeated call return at once.
    const std::unique_ptr<TPrintJob> job = std::move(FJob);
    if (job->Painter.isActive()) {
        // The abort has to come while the painter is still active, since end() completes the job.
        if (abort && job->Printer)
            job->Printer->abort();
        job->Painter.end();
    }
    // On every path, a cancel included, the printer gets its own copy count back.
    if (job->Printer)
        job->Printer->setCopyCount(job->SavedCopies);
    if (job->ProgressShown && FProgress)
        FProgress->Close();
}

bool TPagePrinter::Print()
{
    if (Printing())
        EndDoc();
    const int count = PageCount();
    if (count == 0)
        return true;
    if (!FPrinter)
        throw EPagePrinter(QStringLiteral("There is no printer to print on"));
    // Both ends are clamped to the page count: with 5 pages, a range of 7 to 9 prints page 5.
    const int first = FPrintFromPage > 0 ? std::min(static_cast<int>(FPrintFromPage), count) : 1;
    const int last = FPrintToPage > 0 ? std::min(static_cast<int>(FPrintToPage), count) : count;
    const int total = PrintedPageCount(first, last);

    FJob = std::make_unique<TPrintJob>();
    // A device that is no QPrinter leaves the job's Printer null, and FinishJob then skips the
    // abort and the copy count.
    if (auto *printer = dynamic_cast<QPrinter *>(FPrinter)) {
        FJob->Printer = printer;
        FJob->SavedCopies = printer->copyCount();
        printer->setCopyCount(1);
    }
    FCancelled = false;
    const std::weak_ptr<int> alive = FAlive;
    const QString status =
        FProgressMessage.isEmpty() ? QStringLiteral("Sending Pages To Printer") : FProgressMessage;
    try {
        if (!FJob->Painter.begin(FPrinter))
            throw EPagePrinter(QStringLiteral("Unable to start printing"));
        const int pagesPerCopy = last - first + 1;
        for (int step = 0; step < total; ++step) {
            // For pages 2 to 4 in 2 copies, collated steps give 2, 3, 4, 2, 3, 4 and uncollated
            // ones 2, 2, 3, 3, 4, 4.
            const int page =
                FCollate ? first + step % pagesPerCopy : first + step / static_cast<int>(FCopies);
            if (FShowProgress && FShowCancel && FProgress) {
                FProgress->ProcessEvents();
                // Once the object is gone no member may be touched, not even through FinishJob;
                // only the local weak pointer is still valid.
                if (alive.expired())
                    return false;
            }
            if (FCancelled)
                throw ECancelPrinting(QStringLiteral("Printing Cancelled"));
            if (FShowProgress && FProgress) {
                // Set before the call, so that the display is closed even if ShowPage throws.
                FJob->ProgressShown = true;
                FProgress->ShowPage({Title(), status, PageLabel(page, first, last), total, FShowCancel});
            }
            // The next sheet starts only once its page is sure to come, so a cancel leaves no blank sheet.
            if (step > 0 && !FPrinter->newPage())
                throw EPagePrinter(QStringLiteral("Unable to start a new page"));
            const TPagePrinterPage &source = GetPages(page);
            // Pages recorded for another resolution keep their size on paper.
            const QSizeF target(
                source.Size.width() * static_cast<double>(FPrinter->logicalDpiX()) / source.DpiX,
                source.Size.height() * static_cast<double>(FPrinter->logicalDpiY()) / source.DpiY);
            ReplayPicture(FJob->Painter, source.Picture, QSizeF(source.Size), QRectF(QPointF(0, 0), target));
        }
        FinishJob(false);
        return true;
    } catch (const ECancelPrinting &) {
        // Without FAbortOnCancel the job ends normally, keeping the pages already drawn.
        FinishJob(FAbortOnCancel);
        return false;
    } catch (...) {
        FinishJob(true);
        throw;
    }
}
