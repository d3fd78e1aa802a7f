#pragma once
// The data sheet's grid as the user sees it: the corner and day header labels, the hour labels on both
// sides, 168 cells in rows that overlap by one pixel, each with its event picture beside it, and the
// reading and event strips of every day column. It paints what a TMDEWeek holds on the viewport of a
// scroll area, so that a window smaller than the grid scrolls it. One in-place editor is moved to the
// cell that has the focus while the sheet is being edited.
//
// Positions are given in the grid's own (content) coordinates, from its top-left corner whatever the
// scrolling; the viewport shows them shifted by the scroll bars.

#include "shell/umde_week.h"

#include <QAbstractScrollArea>

#include <array>
#include <functional>

class TDateTimeIndicator;
class TNumericEdit;

class TMDEGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The week stays its window's and outlives the grid.
    explicit TMDEGrid(const TMDEWeek &week, QWidget *parent = nullptr);

    // The layout, measured once from the grid's font.
    int CellWidth() const { return FCellWidth; }
    int CellHeight() const { return FCellHeight; }
    int DateWidth() const { return FDateWidth; }
    QRect CornerRect() const;
    QRect DayHeaderRect(int column) const;
    QRect HourLabelRect(int row, bool right) const;
    QRect CellRect(int row, int column) const;
    QRect PictureRect(int row, int column) const;
    // The width and height of the whole grid.
    QSize ContentSize() const { return FContentSize; }

    // What lies under a point of the viewport.
    QPoint ToContent(const QPoint &viewportPoint) const;
    QPoint ToViewport(const QPoint &contentPoint) const;
    bool CellAt(const QPoint &viewportPoint, TMDECellPlace &cell) const;
    bool PictureAt(const QPoint &viewportPoint, TMDECellPlace &cell) const;
    // -1 when the point is on no day header.
    int DayHeaderAt(const QPoint &viewportPoint) const;

    TDateTimeIndicator *ReadingStrip(int column) const { return FReadingStrips.at(column); }
    TDateTimeIndicator *EventStrip(int column) const { return FEventStrips.at(column); }

    // The in-place editor, shown over the cell it edits.
    TNumericEdit *Editor() const { return FEditor; }
    // The cell the editor stands on; false while it is hidden.
    bool EditorCell(TMDECellPlace &cell) const;
    // Puts the editor on the cell, in the cell's colour and font, or hides it (nullptr).
    void PlaceEditor(const TMDECellPlace *cell);
    // Brings the cell into view.
    void EnsureVisible(const TMDECellPlace &cell);
    // After the week changed: repaints the cells and labels that would now paint otherwise than they were
    // last painted, and nothing more (a changed reading repaints its cell, not the whole week).
    void UpdateChanged();

    // The hint for a point of the grid (content coordinates); empty for none.
    std::function<QString(const QPoint &contentPoint)> OnHint;

signals:
    // A left or right press on a cell or on an event picture, or elsewhere on the grid.
    void cellPressed(int row, int column, Qt::MouseButton button);
    void picturePressed(int row, int column, Qt::MouseButton button);
    void gridPressed(Qt::MouseButton button);
    // The pointer moved with the left button down (viewport coordinates), and the button went up.
    void pointerDragged(const QPoint &viewportPoint);
    void pointerReleased();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void MeasureLayout();
    void UpdateScrollBars();
    // The strips and the editor follow the scrolling.
    void PlaceChildren();
    void PaintCell(QPainter &painter, int row, int column);
    // Where a cell's or label's painting reaches (content coordinates).
    QRect CellArea(int row, int column) const;
    QRect DayHeaderArea(int column) const;
    // Whether a paint covered every shown pixel of the area.
    bool WhollyRepainted(const QRect &area, const QRegion &repainted) const;

    // What a cell or label was last painted with; a part of it left unpainted makes it unknown.
    struct TPainted
    {
        bool Known = false;
        QString Text;
        bool Bold = false;
        bool Italic = false;
        bool StrikeOut = false;
        int Picture = 0;
        TColor Colour = 0;
        bool operator==(const TPainted &) const = default;
    };
    static TPainted PaintedCell(const TMDECell &cell);
    static TPainted PaintedLabel(const QString &text);
    static int HourLabelIndex(int row, bool right) { return 2 * row + (right ? 1 : 0); }
    void Remember(TPainted &painted, TPainted now, const QRect &area, const QRegion &repainted) const;

    const TMDEWeek &FWeek;
    int FCornerWidth = 0;
    int FLabelHeight = 0;
    int FDateWidth = 0;
    int FCellWidth = 0;
    int FCellHeight = 0;
    int FFirstRowTop = 0;
    QSize FContentSize;
    std::array<TDateTimeIndicator *, MDEDays> FReadingStrips{};
    std::array<TDateTimeIndicator *, MDEDays> FEventStrips{};
    TNumericEdit *FEditor;
    TMDECellPlace FEditorCell;
    bool FEditorPlaced = false;
    std::array<TPainted, MDECellCount> FPaintedCells{};
    TPainted FPaintedCorner;
    std::array<TPainted, MDEDays> FPaintedDayHeaders{};
    std::array<TPainted, 2 * MDEHours> FPaintedHourLabels{};
};
