/*
 * Draws the week's hours and days as a scrolling grid and reports presses and drags on it as
 * signals, leaving their meaning to the receiver. Places are worked out in content coordinates
 * from sizes measured with the font, and ToContent and ToViewport convert between these and the
 * scrolled viewport. paintEvent remembers what it painted for each part; after a change to the
 * week, UpdateChanged compares the two and repaints only what differs. The cell editor and the
 * mark strips are child widgets, which PlaceChildren moves along with the scrolling.
 */
#include "shell/ui/umde_grid.h"

#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/strings_text.h"
#include "foundation/ui/integeredit.h"
#include "shell/ui/datetimeindicator.h"
#include "shell/ui/umde_pictures.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int Margin = 5;
constexpr int ColumnGap = 10;
constexpr int HeaderGap = 5;
// The picture stands this far right of its cell, the event strip one pixel right of the picture.
constexpr int PictureGap = 3;
constexpr int StripWidth = 5;
const QColor CellBorder(0x80, 0x80, 0x80);

} // namespace

// The order matters: MeasureLayout sets the sizes that PlaceChildren works with, and PlaceChildren
// goes through every strip, so all of them must exist by then.
TMDEGrid::TMDEGrid(const TMDEWeek &week, QWidget *parent)
    : QAbstractScrollArea(parent), FWeek(week), FEditor(new TNumericEdit(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    MeasureLayout();
    for (int column = 0; column < MDEDays; ++column)
        for (bool reading : {true, false}) {
            auto *strip = new TDateTimeIndicator(viewport());
            strip->setObjectName(QStringLiteral("%1Strip%2").arg(reading ? "reading" : "event").arg(column));
            strip->setIndicatorDirection(reading ? idRight : idLeft);
            // No scale line: the marks alone, grey on the window colour, so that they do not outshine the
            // readings.
            strip->setPen(Qt::NoPen);
            strip->setBrush(palette().color(QPalette::Base));
            const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
            strip->setIndicatorPen(grey);
            strip->setIndicatorBrush(grey);
            strip->setIndicatorHeight(2);
            (reading ? FReadingStrips : FEventStrips)[column] = strip;
        }
    FEditor->setObjectName(QStringLiteral("cellEditor"));
    FEditor->setFrame(false);
    FEditor->setTextMargins(1, 0, 0, 0);
    FEditor->hide();
    PlaceChildren();
}

// Layout

void TMDEGrid::MeasureLayout()
{
    const QFontMetrics metrics = fontMetrics();
    const auto widest = [&](std::initializer_list<const char *> texts) {
        int width = 0;
        for (const char *text : texts)
            width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(text)));
        return width;
    };
    FCornerWidth = widest({"Time ", "Order", "12 am", "24"});
    FLabelHeight = metrics.height();
    FCellHeight = metrics.height() + 6;
    FCellWidth = widest({"0000", "Overlap"}) + 8;
    // A day's header, and its cell with the picture and both strips, fit within its column.
    FDateWidth = std::max(widest({"000 00 000", "Wed 00 Mar", "Pseudo 0000"}) + 4,
                          FCellWidth + PictureGap + MDEPictureSize + 1 + StripWidth + 1);
    FFirstRowTop = Margin + FLabelHeight + HeaderGap;
    const int right = HourLabelRect(0, true).right() + 1;
    FContentSize = QSize(right + ColumnGap, FFirstRowTop + MDEHours * (FCellHeight - 1) + Margin);
}

QRect TMDEGrid::CornerRect() const
{
    return QRect(Margin, Margin, FCornerWidth, FLabelHeight);
}

// Each column starts FDateWidth + ColumnGap after the one before. With a corner 40 wide and
// columns 100 wide, column 0 starts at 5 + 40 + 10 = 55 and column 1 at 165.
QRect TMDEGrid::DayHeaderRect(int column) const
{
    return QRect(Margin + FCornerWidth + ColumnGap + column * (FDateWidth + ColumnGap), Margin, FDateWidth,
                 FLabelHeight);
}

// The labels on the right stand where one more column after the last would start.
QRect TMDEGrid::HourLabelRect(int row, bool right) const
{
    const int left = right ? DayHeaderRect(MDEDays - 1).left() + FDateWidth + ColumnGap : Margin;
    return QRect(left, FFirstRowTop + row * (FCellHeight - 1), FCornerWidth, FCellHeight);
}

// Rows advance by one pixel less than their height, so that neighbours share a border line: with
// cells 22 high, row 1 starts 21 pixels below row 0.
QRect TMDEGrid::CellRect(int row, int column) const
{
    return QRect(DayHeaderRect(column).left(), FFirstRowTop + row * (FCellHeight - 1), FCellWidth,
                 FCellHeight);
}

// QRect's right() is the last pixel inside, hence the 1 before the gap. Half the difference in
// height centres the picture: one 16 high in a cell 22 high starts 3 pixels down.
QRect TMDEGrid::PictureRect(int row, int column) const
{
    const QRect cell = CellRect(row, column);
    return QRect(cell.right() + 1 + PictureGap, cell.top() + (FCellHeight - MDEPictureSize) / 2,
                 MDEPictureSize, MDEPictureSize);
}

// With the bars at 0 and 100, viewport point (10, 10) is content point (10, 110); ToViewport takes
// it back.
QPoint TMDEGrid::ToContent(const QPoint &viewportPoint) const
{
    return viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint TMDEGrid::ToViewport(const QPoint &contentPoint) const
{
    return contentPoint - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Only the cell boxes count; the gaps, pictures and strips between them give false. The cell is
// written only when the answer is true.
bool TMDEGrid::CellAt(const QPoint &viewportPoint, TMDECellPlace &cell) const
{
    const QPoint point = ToContent(viewportPoint);
    for (int column = 0; column < MDEDays; ++column) {
        const QRect first = CellRect(0, column);
        if (point.x() < first.left() || point.x() > first.right())
            continue;
        // Rows overlap by a pixel: the shared line belongs to the lower row.
        const int row = (point.y() - FFirstRowTop) / (FCellHeight - 1);
        // Integer division rounds towards zero, so a point slightly above the first row would also
        // give row 0; the test on y turns it away. With cells 22 high, a point 45 pixels below the
        // top gives 45 / 21 = 2.
        if (point.y() < FFirstRowTop || row >= MDEHours)
            return false;
        cell = {row, column};
        return true;
    }
    return false;
}

// Answers for the place beside a cell whether or not a picture is shown there.
bool TMDEGrid::PictureAt(const QPoint &viewportPoint, TMDECellPlace &cell) const
{
    const QPoint point = ToContent(viewportPoint);
    for (int column = 0; column < MDEDays; ++column)
        for (int row = 0; row < MDEHours; ++row)
            if (PictureRect(row, column).contains(point)) {
                cell = {row, column};
                return true;
            }
    return false;
}

int TMDEGrid::DayHeaderAt(const QPoint &viewportPoint) const
{
    const QPoint point = ToContent(viewportPoint);
    for (int column = 0; column < MDEDays; ++column)
        if (DayHeaderRect(column).contains(point))
            return column;
    return -1;
}

// Scrolling and the children

void TMDEGrid::UpdateScrollBars()
{
    // A grid that fits needs no bars, whatever bars the last size left showing: each narrows the
    // viewport enough to call for the other.
    const QSize room = maximumViewportSize();
    const bool fits = FContentSize.width() <= room.width() && FContentSize.height() <= room.height();
    const QSize visible = fits ? room : viewport()->size();
    // The range is what does not fit: content 900 wide in 700 visible pixels scrolls from 0 to
    // 200. Content that fits gives an empty range, which lets the scroll area hide a bar that is
    // shown only as needed.
    horizontalScrollBar()->setRange(0, std::max(0, FContentSize.width() - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    horizontalScrollBar()->setSingleStep(FCellHeight);
    verticalScrollBar()->setRange(0, std::max(0, FContentSize.height() - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
    verticalScrollBar()->setSingleStep(FCellHeight);
}

// Must run whenever the scroll values, the size or the editor's cell change, because child widgets
// do not follow the painted content by themselves.
void TMDEGrid::PlaceChildren()
{
    const QRect top = CellRect(0, 0);
    const int scaleHeight = CellRect(MDEHours - 1, 0).bottom() + 1 - top.top() - 1;
    for (int column = 0; column < MDEDays; ++column) {
        const QRect cell = CellRect(0, column);
        const QPoint reading = ToViewport(QPoint(cell.left() - 6, top.top()));
        const QPoint event = ToViewport(QPoint(PictureRect(0, column).right() + 2, top.top()));
        for (TDateTimeIndicator *strip : {FReadingStrips[column], FEventStrips[column]}) {
            const int left = strip == FReadingStrips[column] ? reading.x() : event.x();
            strip->setScaleTop(reading.y());
            strip->setScaleHeight(scaleHeight);
            // Only the left edge and the width are set here. The vertical place is given through
            // the scale's top and height, so the strip's own y and height are passed back
            // unchanged.
            strip->setGeometry(left, strip->y(), StripWidth, strip->height());
        }
    }
    // The editor lies one pixel inside the cell on every side, which leaves the border painted by
    // PaintCell visible around it.
    if (FEditorPlaced)
        FEditor->setGeometry(QRect(ToViewport(CellRect(FEditorCell.Row, FEditorCell.Column).topLeft()),
                                   QSize(FCellWidth, FCellHeight))
                                 .adjusted(1, 1, -1, -1));
}

void TMDEGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    PlaceChildren();
}

// The distances are not used: the children are placed afresh from the bars' values, and the whole
// viewport is painted again.
void TMDEGrid::scrollContentsBy(int, int)
{
    PlaceChildren();
    viewport()->update();
}

bool TMDEGrid::EditorCell(TMDECellPlace &cell) const
{
    if (FEditorPlaced)
        cell = FEditorCell;
    return FEditorPlaced;
}

// Null hides the editor. Otherwise the cell's place is copied, so the pointer need not outlast the
// call, and it is stored before PlaceChildren, which reads it. The font and colour are taken from
// the cell at this moment, so after the cell's look changes the editor follows only when it is
// placed again.
void TMDEGrid::PlaceEditor(const TMDECellPlace *cell)
{
    FEditorPlaced = cell != nullptr;
    if (!cell) {
        FEditor->hide();
        return;
    }
    FEditorCell = *cell;
    const TMDECell &shown = FWeek.Cell(cell->Row, cell->Column);
    QFont font = this->font();
    font.setBold(shown.Bold);
    font.setItalic(shown.Italic);
    font.setStrikeOut(shown.StrikeOut);
    FEditor->setFont(font);
    QPalette colours = FEditor->palette();
    colours.setColor(QPalette::Base, TColorToQColor(shown.Colour));
    colours.setColor(QPalette::Text, Qt::black);
    FEditor->setPalette(colours);
    PlaceChildren();
    FEditor->show();
}

// Scrolls only in a direction where the cell or its picture is cut off, and leaves a margin. A
// right edge at 420 in a viewport 300 wide scrolls to 420 + 5 - 300 = 125. The scroll bar keeps
// the value within its range, so the margin needs no test at the content's edges.
void TMDEGrid::EnsureVisible(const TMDECellPlace &cell)
{
    const QRect rect = CellRect(cell.Row, cell.Column).united(PictureRect(cell.Row, cell.Column));
    const QRect shown(ToContent(QPoint(0, 0)), viewport()->size());
    if (rect.left() < shown.left())
        horizontalScrollBar()->setValue(rect.left() - Margin);
    else if (rect.right() > shown.right())
        horizontalScrollBar()->setValue(rect.right() + Margin - shown.width());
    if (rect.top() < shown.top())
        verticalScrollBar()->setValue(rect.top() - Margin);
    else if (rect.bottom() > shown.bottom())
        verticalScrollBar()->setValue(rect.bottom() + Margin - shown.height());
}

// Painting

void TMDEGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPoint offset = ToViewport(QPoint(0, 0));
    // From here the painter and the dirty region work in content coordinates. The repainted region
    // below stays in viewport coordinates, as WhollyRepainted expects.
    painter.translate(offset);
    const QRegion dirty = event->region().translated(-offset);
    painter.setPen(palette().color(QPalette::WindowText));
    const int labelFlags = Qt::AlignLeft | Qt::AlignVCenter;
    // The strips and the editor paint what they cover themselves, and what cannot show needs no paint.
    QRegion repainted = event->region() + (QRegion(viewport()->rect()) - viewport()->visibleRegion());
    for (const QObject *child : viewport()->children())
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisible())
            repainted += static_cast<const QWidget *>(child)->geometry();
    // What lies outside the event's region is clipped away: it is left out.
    if (dirty.intersects(CornerRect())) {
        painter.drawText(CornerRect(), labelFlags, FWeek.CornerText());
        Remember(FPaintedCorner, PaintedLabel(FWeek.CornerText()), CornerRect(), repainted);
    }
    for (int column = 0; column < MDEDays; ++column)
        if (dirty.intersects(DayHeaderArea(column))) {
            const QString header = FWeek.DayHeader(column);
            painter.drawText(DayHeaderRect(column), labelFlags | Qt::TextDontClip, header);
            Remember(FPaintedDayHeaders[column], PaintedLabel(header), DayHeaderArea(column), repainted);
        }
    for (int row = 0; row < MDEHours; ++row)
        for (bool right : {false, true})
            if (dirty.intersects(HourLabelRect(row, right))) {
                const QString label = FWeek.HourLabel(row);
                painter.drawText(HourLabelRect(row, right), labelFlags, label);
                Remember(FPaintedHourLabels[HourLabelIndex(row, right)], PaintedLabel(label),
                         HourLabelRect(row, right), repainted);
            }
    const QList<QPixmap> &pictures = MDEEventPictures();
    for (int column = 0; column < MDEDays; ++column)
        for (int row = 0; row < MDEHours; ++row) {
            if (!dirty.intersects(CellArea(row, column)))
                continue;
            PaintCell(painter, row, column);
            const int picture = FWeek.Cell(row, column).Picture;
            // A number outside the list, a negative one included, draws no picture.
            if (picture >= 0 && picture < pictures.size())
                painter.drawPixmap(PictureRect(row, column).topLeft(), pictures[picture]);
            // Cells are stored column by column: row 3 of column 2 is at 2 * MDEHours + 3.
            // UpdateChanged has to use the same index.
            Remember(FPaintedCells[column * MDEHours + row], PaintedCell(FWeek.Cell(row, column)),
                     CellArea(row, column), repainted);
        }
}

// Call this after the week has changed. It compares what each part should show with what was last
// painted there and asks for a repaint of the parts that differ or are not known in full. It
// records nothing itself; paintEvent does that through Remember, so a second call before the paint
// merely asks for the same areas again.
void TMDEGrid::UpdateChanged()
{
    QRegion changed;
    // What cannot show (the window reaching past the workspace, or covered) needs no paint: it is painted
    // when it shows.
    const QRect shown = viewport()->visibleRegion().boundingRect().translated(ToContent(QPoint(0, 0)));
    const auto compare = [&](const TPainted &painted, const TPainted &now, const QRect &area) {
        if (area.intersects(shown) && (!painted.Known || !(painted == now)))
            changed += area;
    };
    compare(FPaintedCorner, PaintedLabel(FWeek.CornerText()), CornerRect());
    for (int column = 0; column < MDEDays; ++column)
        compare(FPaintedDayHeaders[column], PaintedLabel(FWeek.DayHeader(column)), DayHeaderArea(column));
    for (int row = 0; row < MDEHours; ++row) {
        const TPainted label = PaintedLabel(FWeek.HourLabel(row));
        for (bool right : {false, true})
            compare(FPaintedHourLabels[HourLabelIndex(row, right)], label, HourLabelRect(row, right));
    }
    for (int column = 0; column < MDEDays; ++column)
        for (int row = 0; row < MDEHours; ++row)
            compare(FPaintedCells[column * MDEHours + row], PaintedCell(FWeek.Cell(row, column)),
                    CellArea(row, column));
    // The areas were gathered in content coordinates, while the viewport's update takes its own.
    changed.translate(ToViewport(QPoint(0, 0)));
    if (!changed.isEmpty())
        viewport()->update(changed);
}

// The whole area that painting a cell may touch, used both to choose what to paint and to judge
// whether it was painted in full. The room for pictures is the greatest width and height among
// them, worked out once at the first call, and never less than PictureRect.
QRect TMDEGrid::CellArea(int row, int column) const
{
    // The picture beside the cell, and the gap a text may overhang into.
    static const QSize picture = [] {
        QSize widest(MDEPictureSize, MDEPictureSize);
        for (const QPixmap &pixmap : MDEEventPictures())
            widest = widest.expandedTo(pixmap.deviceIndependentSize().toSize());
        return widest;
    }();
    const QRect beside = PictureRect(row, column);
    return CellRect(row, column).united(QRect(beside.topLeft(), picture.expandedTo(beside.size())));
}

// Reaches to the content's right edge, because headers are drawn unclipped. It therefore covers
// the headers to its right too, and these are painted again whenever this one changes.
QRect TMDEGrid::DayHeaderArea(int column) const
{
    // A header wider than its column runs on to the right.
    const QRect header = DayHeaderRect(column);
    return QRect(header.left(), header.top(), std::max(header.width(), FContentSize.width() - header.left()),
                 header.height());
}

// The area is in content coordinates and the repainted region in viewport ones. Parts outside the
// viewport are not asked for, since scrolling paints the whole viewport again.
bool TMDEGrid::WhollyRepainted(const QRect &area, const QRegion &repainted) const
{
    const QRect shown = area.translated(ToViewport(QPoint(0, 0))).intersected(viewport()->rect());
    return (QRegion(shown) - repainted).isEmpty();
}

// Must hold every field of the cell that affects its painting: one that is drawn but left out here
// could change without UpdateChanged noticing. The values follow the order of TPainted's members.
TMDEGrid::TPainted TMDEGrid::PaintedCell(const TMDECell &cell)
{
    return {true, cell.Text, cell.Bold, cell.Italic, cell.StrikeOut, cell.Picture, cell.Colour};
}

// The fields that a label does not use keep their defaults, the same each time, so that the text
// alone decides the comparison.
TMDEGrid::TPainted TMDEGrid::PaintedLabel(const QString &text)
{
    TPainted painted;
    painted.Known = true;
    painted.Text = text;
    return painted;
}

// Known says that the stored look is true of the whole area. If a changed cell is painted only in
// part, the new look is stored with Known false, and the next UpdateChanged asks for the cell
// again. The painted look must be compared before it is overwritten.
void TMDEGrid::Remember(TPainted &painted, TPainted now, const QRect &area, const QRegion &repainted) const
{
    // A part painted again as it was leaves the whole as it was.
    now.Known = (painted.Known && painted == now) || WhollyRepainted(area, repainted);
    painted = std::move(now);
}

void TMDEGrid::PaintCell(QPainter &painter, int row, int column)
{
    const TMDECell &cell = FWeek.Cell(row, column);
    const QRect rect = CellRect(row, column);
    const QColor background = TColorToQColor(cell.Colour);
    painter.fillRect(rect, background);
    painter.setPen(CellBorder);
    // With a pen one pixel wide, drawRect reaches a pixel beyond the given width and height;
    // taking 1 off both keeps the border inside the cell.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (cell.Text.isEmpty())
        return;
    QFont font = this->font();
    font.setBold(cell.Bold);
    font.setItalic(cell.Italic);
    font.setStrikeOut(cell.StrikeOut);
    painter.setFont(font);
    painter.setPen(ContrastingTextColour(background));
    painter.drawText(rect.adjusted(3, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, cell.Text);
    painter.setFont(this->font());
}

// Hints and the mouse

bool TMDEGrid::viewportEvent(QEvent *event)
{
    // The hint is asked for by content point, so it fits the scrolled grid. With no OnHint set, or
    // an empty answer, a tip still on show is hidden. Returning true keeps the event from the base
    // class.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = OnHint ? OnHint(ToContent(help->pos())) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), DisplayedLineBreaks(hint), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Each press sends exactly one signal: for a cell, else for the place beside a cell, else for the
// grid in general. All buttons are reported, and the receiver tells them apart.
void TMDEGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    TMDECellPlace cell;
    if (CellAt(at, cell))
        emit cellPressed(cell.Row, cell.Column, event->button());
    else if (PictureAt(at, cell))
        emit picturePressed(cell.Row, cell.Column, event->button());
    else
        emit gridPressed(event->button());
    event->accept();
}

void TMDEGrid::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() gives the buttons held down; button() would be no use, as it names none for a
    // move. Qt keeps sending moves here while the button is held, so the point may lie outside the
    // viewport, even at negative coordinates, and receivers must allow for that.
    if (event->buttons() & Qt::LeftButton)
        emit pointerDragged(event->position().toPoint());
    event->accept();
}

void TMDEGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Here button() is the one just let go, so releasing another button during a left drag does
    // not end it.
    if (event->button() == Qt::LeftButton)
        emit pointerReleased();
    event->accept();
}
