/*
 * Prints a record's readings and events as weekly sheets, one page for each week from the first
 * item's Monday to the last item's day. PrintToPagePrinter opens the document, lays out one grid
 * for all pages and has a fresh TSheetPage draw each week. The timeline is walked once across the
 * pages: each Draw answers the index of the first item it did not reach, and the next page starts
 * there. Within a page the font is fitted first, since the text offsets come from it, and the grid
 * lines are drawn last.
 */
#include "shell/uprintmde.h"

#include "document/pageprnt.h"
#include "document/reportpainting.h"
#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_record.h"
#include "shell/umde_cells.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>

namespace {

// The grid of a page in printer pixels on the page's canvas: 32 row lines and 9 column lines.
struct TSheetGrid
{
    // Entry n is the top line of row n and the bottom line of the row above it; the last entry
    // closes the sheet.
    std::array<int, 32> Rows{};
    std::array<int, 9> Columns{};

    // Measured on a row of one unit; the two taller rows hold a multiple of it.
    int RowHeight() const { return Rows[1] - Rows[0]; }
    int DayWidth() const { return Columns[2] - Columns[1]; }
};

// 38 height units: four rows of one, the treatment row of three, six for the day's notes, 25 of one
// (24 hours and the caption); 25 width units: a label column of four and seven days of three.
TSheetGrid LayOutGrid(const TPagePrinter &printer)
{
    TSheetGrid grid;
    // Truncating the unit keeps 38 of them within the margins; the pixels left over stay blank at
    // the bottom.
    const int height =
        static_cast<int>(Trunc(printer.MeasureUnitsToPixelsV(printer.AvailablePageHeight() -
                                                             printer.MarginTop() - printer.MarginBottom()) /
                               38.0L));
    const int width =
        static_cast<int>(Trunc(printer.MeasureUnitsToPixelsH(printer.AvailablePageWidth() -
                                                             printer.MarginLeft() - printer.MarginRight()) /
                               25.0L));
    grid.Rows[0] = printer.MeasureUnitsToPixelsV(printer.MarginTop());
    for (size_t row = 1; row < grid.Rows.size(); ++row) {
        const int units = row == 5 ? 3 : row == 6 ? 6 : 1;
        grid.Rows[row] = grid.Rows[row - 1] + units * height;
    }
    grid.Columns[0] = printer.MeasureUnitsToPixelsH(printer.MarginLeft());
    for (size_t column = 1; column < grid.Columns.size(); ++column)
        grid.Columns[column] = grid.Columns[column - 1] + (column == 1 ? 4 : 3) * width;
    return grid;
}

int TextWidth(const QPainter &canvas, const QString &text)
{
    // Measuring against the canvas's own device gives printer pixels; screen metrics would not
    // match the grid.
    return QFontMetrics(canvas.font(), canvas.device()).horizontalAdvance(text);
}

int TextHeight(const QPainter &canvas)
{
    return QFontMetrics(canvas.font(), canvas.device()).height();
}

// The font one point smaller, in pixels of the printer's vertical resolution.
QFont OnePointSmaller(const QFont &font, int pixelsPerInch)
{
    QFont smaller = font;
    // The font must have been set in pixels, as Qt answers -1 for pixelSize otherwise. At 600
    // pixels per inch, 83 pixels are 9.96 and so 10 points, and the result is the height of 9
    // points. The lower limit of 1 is there because Qt accepts no pixel size of zero or less.
    const int points = RoundInt(static_cast<long double>(font.pixelSize()) * 72 / pixelsPerInch);
    smaller.setPixelSize(std::max(1, FontPixelHeight(points - 1, pixelsPerInch)));
    return smaller;
}

// Draws one page. It keeps references to the record, printer and grid, so all three must outlive
// it, and its text measures are valid only once Draw has fitted the font.
class TSheetPage
{
public:
    TSheetPage(const TSpirometryRecordReadOnly &record, TPagePrinter &printer, const TSheetGrid &grid)
        : FRecord(record), FPrinter(printer), FGrid(grid), FCanvas(printer.Canvas())
    {
    }

    // Draws the week from monday; items from first on; answers the first item of a later week.
    int Draw(int monday, int first, const QString &caption);

private:
    void DrawCaption(const QString &caption);
    void DrawLabels();
    void DrawDayHeadings(int monday);
    int DrawItems(int monday, int first);
    void DrawGrid();

    const TSpirometryRecordReadOnly &FRecord;
    TPagePrinter &FPrinter;
    const TSheetGrid &FGrid;
    QPainter &FCanvas;
    int FTextHeight = 0;
    int FOffset = 0;
    int FIndent = 0;
};

int TSheetPage::Draw(int monday, int first, const QString &caption)
{
    FCanvas.setPen(QPen(Qt::black, 6));
    FCanvas.setBrush(Qt::white);
    FCanvas.setFont(ReportFont(QStringLiteral("Times New Roman"), 10, FPrinter.PixelsPerInchY()));
    // The font is fitted to the widest text of a day column, a full date with the width of an "i"
    // free on either side.
    FitFontToWidth(FCanvas, QStringLiteral("i99/99/9999i"), FGrid.DayWidth());
    FTextHeight = TextHeight(FCanvas);
    // Centres a line of text in a row: a row of 120 pixels and text of 80 leave 20 above it.
    FOffset = (FGrid.RowHeight() - FTextHeight) / 2;
    FIndent = TextWidth(FCanvas, QStringLiteral("i"));
    DrawCaption(caption);
    DrawLabels();
    DrawDayHeadings(monday);
    const int next = DrawItems(monday, first);
    // Comes after the texts because their white background would otherwise cover parts of the
    // lines.
    DrawGrid();
    return next;
}

void TSheetPage::DrawCaption(const QString &caption)
{
    const QFont dateFont = FCanvas.font();
    QFont fitted = dateFont;
    FitFontToWidth(fitted, FCanvas.device(), caption, FGrid.Columns[8] - FGrid.Columns[0] - FIndent);
    // Never larger than the dates.
    if (fitted.pixelSize() < dateFont.pixelSize())
        FCanvas.setFont(fitted);
    FCanvas.save();
    // QRect counts its bottom right point as inside, hence the 1 taken off to stay clear of the
    // border. The clip cuts a caption that is still too wide at the fitted size.
    FCanvas.setClipRect(QRect(QPoint(FGrid.Columns[0] + FIndent, FGrid.Rows[30] + FOffset),
                              QPoint(FGrid.Columns[8] - 1, FGrid.Rows[31] - 1)));
    CanvasTextOut(FCanvas, FGrid.Columns[0] + FIndent, FGrid.Rows[30] + FOffset, caption);
    FCanvas.restore();
    // The labels and headings that follow rely on the date font, and restore only brings back the
    // font in use at save.
    FCanvas.setFont(dateFont);
}

void TSheetPage::DrawLabels()
{
    const int x = FGrid.Columns[0] + FIndent;
    const auto label = [&](int row, const QString &text) {
        CanvasTextOut(FCanvas, x, FGrid.Rows[row] + FOffset, text);
    };
    label(1, QStringLiteral("Date"));
    label(2, QStringLiteral("Start work time"));
    label(3, QStringLiteral("End work time"));
    label(4, QStringLiteral("Jobs done"));
    label(5, QStringLiteral("Treatment with"));
    // Second line of the same label, one text height lower in its taller row.
    CanvasTextOut(FCanvas, x, FGrid.Rows[5] + FOffset + FTextHeight, QStringLiteral("times"));
    // Row 6 is 1 am, row 29 is 12 am, midnight at the end of the day.
    for (int row = 6; row <= 29; ++row)
        label(row, FormatDateTime(QStringLiteral("h am/pm"), ((row - 5) % 24) / 24.0));
}

void TSheetPage::DrawDayHeadings(int monday)
{
    for (int day = 0; day < 7; ++day) {
        const int x = FGrid.Columns[day + 1] + FIndent;
        CanvasTextOut(FCanvas, x, FGrid.Rows[0] + FOffset,
                      FormatDateTime(QStringLiteral("ddd"), monday + day));
        CanvasTextOut(FCanvas, x, FGrid.Rows[1] + FOffset,
                      FormatDateTime(QStringLiteral("dd/mm/yyyy"), monday + day));
    }
}

int TSheetPage::DrawItems(int monday, int first)
{
    // Readings start one "iWi" to the right, leaving the left of the cell to the event text, so a
    // reading and an event of the same hour stand side by side.
    const int readingIndent = TextWidth(FCanvas, QStringLiteral("iWi"));
    const int eventIndent = FIndent;
    // Derived from the date font, so this has to come before the canvas is switched to bold.
    const QFont eventFont = OnePointSmaller(FCanvas.font(), FPrinter.PixelsPerInchY());
    QFont bold = FCanvas.font();
    bold.setBold(true);
    FCanvas.setFont(bold);
    FitFontToWidth(FCanvas, QStringLiteral("iXXXi"), FGrid.DayWidth() - readingIndent);
    const QFont readingFont = FCanvas.font();
    // Measured with the bold reading font and used for events as well, which puts both texts at
    // the same height.
    const int offset = (FGrid.RowHeight() - TextHeight(FCanvas)) / 2;

    const TSpirometryListReadOnly &timeline = *FRecord.Timeline();
    const TDemographicReadOnly &demographic = *FRecord.Demographic();
    const TDFReadingType readingType = demographic.ReadingType();
    // No item that is drawn has day -1, so the first one in the week never counts as a repeat.
    TDataSheetCell lastReading{-1, -1}, lastEvent{-1, -1};
    for (int i = first; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        const TDataSheetCell cell = DataSheetCellOfDateTime(item.DateTime());
        // Skipping days before the week and stopping at the first day after it both rely on the
        // timeline being in time order.
        const int day = cell.Day - monday;
        if (day < 0)
            continue;
        // This item is not drawn here; its index becomes the starting point of the next page. A
        // week without items answers first unchanged.
        if (day >= 7)
            return i;
        const TDataSheetCell place{day, cell.Row};
        // Cell row 0 is the sheet's 1 am row. An item at 00:20 on Tuesday belongs to Monday's row
        // 23 and so lands on sheet row 29, labelled 12 am.
        const int y = FGrid.Rows[cell.Row + 6] + offset;
        if (item.ItemType() == oeReading) {
            FCanvas.setFont(readingFont);
            // A second reading in the same hour replaces the printed value with "Over", and
            // further ones print it again.
            const QString text =
                place == lastReading
                    ? QStringLiteral("Over")
                    : demographic.FormatForReadingType(item.AsReading()->getValue(readingType));
            CanvasTextOut(FCanvas, FGrid.Columns[day + 1] + readingIndent, y, text);
            lastReading = place;
        } else if (item.IsEventMarker()) {
            // A second event of the hour covers the first: the text's cell is filled white beneath it.
            FCanvas.setFont(eventFont);
            const QString text =
                place == lastEvent ? QStringLiteral("X ") : item.AsEvent()->VShortEventDesc();
            CanvasTextOut(FCanvas, FGrid.Columns[day + 1] + eventIndent, y, text);
            lastEvent = place;
        }
        // Custom timeline values are no day events and have no place on the sheet.
    }
    return timeline.Count();
}

void TSheetPage::DrawGrid()
{
    FCanvas.setPen(QPen(Qt::black, 6));
    for (const int y : FGrid.Rows)
        FCanvas.drawLine(FGrid.Columns[0], y, FGrid.Columns[8], y);
    for (size_t column = 0; column < FGrid.Columns.size(); ++column) {
        // The caption row is undivided.
        const int bottom = column == 0 || column == 8 ? FGrid.Rows[31] : FGrid.Rows[30];
        FCanvas.drawLine(FGrid.Columns[column], FGrid.Rows[0], FGrid.Columns[column], bottom);
    }
}

// The Monday on or before the day.
int MondayOnOrBefore(int day)
{
    // DayOfWeek: 1 is Sunday, 2 Monday.
    return day - (DayOfWeek(day) + 5) % 7;
}

} // namespace

void TPrintMDE::PrintToPagePrinter(const TSpirometryRecordReadOnly &record, TPagePrinter &printer,
                                   IProcessUserMessage &sink) const
{
    const TSpirometryListReadOnly &timeline = *record.Timeline();
    if (timeline.Count() == 0) {
        // Clears what an earlier print left, but not while a document is being printed.
        if (!printer.Printing())
            printer.Clear();
        sink.processUserMessage(
            QStringLiteral("Data Sheet"),
            QStringLiteral("The record has no readings or events, so there is no data sheet "
                           "to print."),
            QString());
        return;
    }
    // Weeks run by the days items are shown on: one before 00:30 is in the day before's last row, and that
    // day may be a Sunday before the first item's own Monday.
    const int firstDay = DataSheetCellOfDateTime(timeline.StartDateTime()).Day;
    const int lastDay = DataSheetCellOfDateTime(timeline.EndDateTime()).Day;
    const int firstMonday = MondayOnOrBefore(firstDay);
    // Must agree with the number of turns of the page loop. A last day on the first Sunday gives
    // (6 + 7) / 7 = 1 page, the Monday after it (7 + 7) / 7 = 2.
    const int pages = (lastDay - firstMonday + 7) / 7;
    // Read once, so all pages carry the same date even when printing runs past midnight.
    const QString today = FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date());
    const QString description = record.LongDescriptionNoDates();

    printer.setTitle(QStringLiteral("Data Sheet"));
    printer.BeginDoc();
    try {
        const TSheetGrid grid = LayOutGrid(printer);
        int next = 0;
        for (int page = 1, monday = firstMonday; monday <= lastDay; ++page, monday += 7) {
            if (page > 1)
                printer.NewPage();
            const QString caption = today + QStringLiteral(", Page ") + QString::number(page) +
                                    QStringLiteral(" of ") + QString::number(pages) + QStringLiteral(", ") +
                                    description;
            next = TSheetPage(record, printer, grid).Draw(monday, next, caption);
        }
    } catch (...) {
        printer.EndDoc();
        throw;
    }
    // Kept outside the try block, so a failure in EndDoc itself does not call it a second time.
    printer.EndDoc();
}
