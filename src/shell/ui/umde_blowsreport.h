#pragma once
// What the data sheet needs of the blows report, which draws the curves and the table of values of the
// blows of the selected cell's readings. The report belongs to the graphs and reports, which register a
// factory at start-up; until one is registered the data sheet never shows its blows box.

#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class QPainter;
class TSpirometryReadingReadOnly;

class IReadingBlowsReport
{
public:
    virtual ~IReadingBlowsReport() = default;
    // Forgets every reading added.
    virtual void clearReport() = 0;
    // Adds the reading's blows; a reading without blows adds nothing.
    virtual void addBlows(const TSpirometryReadingReadOnly &reading) = 0;
    // Lays the report out for a screen of the resolution.
    virtual void Draw(int pixelsPerInch) = 0;
    // The first page laid out; empty before Draw or without pages.
    virtual QSize FirstPageSize() const = 0;
    virtual void PaintFirstPage(QPainter &painter, const QPoint &topLeft) const = 0;
};

// Makes a report whose blow graphs are the given pixels wide and high.
using TReadingBlowsReportFactory = std::function<std::unique_ptr<IReadingBlowsReport>(int graphWidth, int graphHeight)>;

// An empty factory takes the registration back.
void RegisterReadingBlowsReport(TReadingBlowsReportFactory factory);
// A new report, or nullptr when none is registered.
std::unique_ptr<IReadingBlowsReport> CreateReadingBlowsReport(int graphWidth, int graphHeight);
