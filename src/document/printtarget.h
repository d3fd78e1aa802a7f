#pragma once
// Where printed pages go: a printer (QPrinter) or a PDF file (QPdfWriter), behind one small class, so that
// printing, "print to PDF" and the tests take one path. A job paints on the whole paper: the origin is the
// paper's corner and the device adds no margins of its own; the caller places its content at its own
// margins. Copies, collation and page order are the caller's too: a job runs with one copy, no collation
// and the first page first, or the print system would repeat or reverse the pages once more.
//
// The device stays the caller's and must outlive the target.

#include <QPageLayout>
#include <QSize>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;

class TPrintTarget
{
public:
    explicit TPrintTarget(QPagedPaintDevice &device);
    virtual ~TPrintTarget();
    TPrintTarget(const TPrintTarget &) = delete;
    TPrintTarget &operator=(const TPrintTarget &) = delete;

    QPagedPaintDevice &Device() const { return FDevice; }
    // The device's resolution, pixels per inch.
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    // The paper in device pixels as it stands in portrait, whatever the device's orientation.
    QSize PortraitPaperPixels() const;
    QPageLayout::Orientation Orientation() const;

    // A printer in the middle of a job; a PDF file never is.
    virtual bool Printing() const;
    virtual void Abort();
    // The orientation of the page that begins or starts next; false with the reason when the device
    // refuses it.
    virtual bool SetOrientation(QPageLayout::Orientation orientation, QString &reason);
    // Begins the job on the painter; false when the device cannot start it (no printer, a file that
    // cannot be written). EndJob ends it and gives the device its own copies, collation, page order and
    // margins back.
    virtual bool BeginJob(QPainter &painter);
    virtual bool NewPage();
    virtual void EndJob(QPainter &painter);

private:
    struct TSavedSettings;

    QPagedPaintDevice &FDevice;
    std::unique_ptr<TSavedSettings> FSaved;
};
