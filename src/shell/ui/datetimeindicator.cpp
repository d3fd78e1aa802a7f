/*
 * Turns date-times into rows of the strip and, during a drag, rows back into date-times. A change
 * of the span or of the list ends in PositionMarks, which stores a Y in each mark, and paintEvent
 * draws from those stored values without computing a date-time. A drag runs the other way: the
 * press remembers a mark's index, each move writes the mark's Y and works out FDragDT, and the
 * release hands FDragDT to the owner's handler and lets PositionMarks place the marks again.
 */
#include "shell/ui/datetimeindicator.h"

#include "foundation/brackets.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

#include <algorithm>

namespace {

// The widest a drag hint may grow.
constexpr int MaxHintWidth = 400;

} // namespace

TDateTimeIndicator::TDateTimeIndicator(QWidget *parent)
    : QWidget(parent), FPen(palette().color(QPalette::ButtonText)), FBrush(palette().color(QPalette::Button)),
      FIndicatorPen(palette().color(QPalette::ButtonText)),
      FIndicatorBrush(palette().color(QPalette::Button)), FHintWindow(new QLabel(this, Qt::ToolTip))
{
    // The paint covers the whole strip.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The hint is a plain label, so it has to borrow the look of a tool tip by hand. The strip is
    // its parent and deletes it.
    FHintWindow->setPalette(QToolTip::palette());
    FHintWindow->setFont(QToolTip::font());
    FHintWindow->setMargin(2);
    FHintWindow->setFrameStyle(QFrame::Box | QFrame::Plain);
    FHintWindow->setAutoFillBackground(true);
    FIndicatedDateTimes.RegisterClient(TListNotificationFunction::Of<&TDateTimeIndicator::ListChanged>(this));
    PlaceVertically();
}

TDateTimeIndicator::~TDateTimeIndicator()
{
    // The container is a member and is destroyed after this body, so the callback is taken out
    // while the strip is still whole.
    FIndicatedDateTimes.UnregisterClient(
        TListNotificationFunction::Of<&TDateTimeIndicator::ListChanged>(this));
}

// Properties

void TDateTimeIndicator::setStartDT(TDateTime value)
{
    if (value == FStartDT)
        return;
    FStartDT = value;
    // The places depend on both ends, so setting a new span through the two setters places the
    // marks twice, the first time against one new and one old end.
    PositionMarks();
}

void TDateTimeIndicator::setEndDT(TDateTime value)
{
    if (value == FEndDT)
        return;
    FEndDT = value;
    PositionMarks();
}

void TDateTimeIndicator::setBrush(const QBrush &brush)
{
    FBrush = brush;
    update();
}

void TDateTimeIndicator::setPen(const QPen &pen)
{
    FPen = pen;
    update();
}

void TDateTimeIndicator::setIndicatorPen(const QPen &pen)
{
    FIndicatorPen = pen;
    update();
}

void TDateTimeIndicator::setIndicatorBrush(const QBrush &brush)
{
    FIndicatorBrush = brush;
    update();
}

void TDateTimeIndicator::setIndicatorHeight(int value)
{
    if (value == FIndicatorHeight)
        return;
    FIndicatorHeight = value;
    PlaceVertically();
}

void TDateTimeIndicator::setIndicatorDirection(TIndicatorDirection value)
{
    if (value == FIndicatorDirection)
        return;
    FIndicatorDirection = value;
    // The direction changes how the marks are drawn but not their Y, so a repaint is enough.
    update();
}

void TDateTimeIndicator::setScaleTop(int value)
{
    if (value == FScaleTop)
        return;
    FScaleTop = value;
    PlaceVertically();
}

void TDateTimeIndicator::setScaleHeight(int value)
{
    if (value == FScaleHeight)
        return;
    FScaleHeight = value;
    PlaceVertically();
}

void TDateTimeIndicator::PlaceVertically()
{
    // The strip reaches past the scale at both ends, and the extra 1 counts the last row. With a
    // scale top of 10, a scale height of 100 and an indicator height of 2, the strip starts at 8
    // and is 105 high; its scale then runs from row 2 to row 102, and a triangle at either end
    // fits in rows 0 to 104.
    setGeometry(x(), FScaleTop - FIndicatorHeight, width(), FScaleHeight + 2 * FIndicatorHeight + 1);
    update();
}

QString TDateTimeIndicator::DragHint() const
{
    return FDragging ? FHintWindow->text() : QString();
}

// Marks

void TDateTimeIndicator::ListChanged(TListNotificationType type)
{
    // PositionMarks opens the list for editing, which must not happen while the list is going
    // away.
    if (type != lntFreeing)
        PositionMarks();
}

void TDateTimeIndicator::PositionMarks()
{
    TJarnDTMarkList &marks = *FIndicatedDateTimes.Editable();
    {
        // Placing the marks is itself a change of the list, which nobody needs to hear of.
        const TFreezeBracket frozen(marks.Notifier());
        const int start = ScaleStart();
        const TDateTime span = FEndDT - FStartDT;
        for (int i = 0; i < marks.Count(); ++i) {
            TJarnDTMark &mark = *marks.getDTMark(i)->Editable();
            // Clamped before rounding, so that a mark far off the span cannot overflow.
            const long double fraction =
                span == 0 ? 0 : std::clamp<long double>((mark.DT() - FStartDT) / span, 0, 1);
            // With the scale starting at row 2 and 100 high, a mark a quarter into the span lands
            // on 2 + 25 = 27. One before StartDT stays on row 2 and one after EndDT on row 102.
            mark.setY(start + RoundInt(fraction * FScaleHeight));
        }
    }
    // Without a paint known to cover the whole strip the comparison proves nothing, so a repaint
    // is asked for anyway.
    if (!FPaintedKnown || MarksToDraw() != FPaintedMarks)
        update();
}

std::vector<int> TDateTimeIndicator::MarksToDraw() const
{
    std::vector<int> places;
    const TJarnDTMarkListReadOnly &marks = *FIndicatedDateTimes.Locked();
    // This must follow the same rule as the early return in paintEvent, or FPaintedMarks would not
    // describe what was drawn.
    if (FStartDT == FEndDT)
        return places;
    places.reserve(marks.Count());
    for (int i = 0; i < marks.Count(); ++i)
        places.push_back(marks.getDTMarkReadOnly(i)->Y());
    return places;
}

bool TDateTimeIndicator::DragIndexValid() const
{
    // The list may shrink between the press and a later event, so the remembered index is tested
    // again before each use.
    return FDragIndex >= 0 && FDragIndex < FIndicatedDateTimes.Count();
}

// Painting

void TDateTimeIndicator::paintEvent(QPaintEvent *event)
{
    // A smaller rectangle may leave older marks standing outside it, so such a paint does not
    // count as known.
    FPaintedKnown = event->rect().contains(rect());
    FPaintedMarks = MarksToDraw();
    QPainter painter(this);
    painter.fillRect(rect(), FBrush);
    const int start = ScaleStart();
    const int middle = width() / 2;
    // The edge is the column where the scale's line runs and the triangles have their tips. A
    // strip 20 wide has it at 19 with idRight and at 0 with idLeft.
    const int edge = FIndicatorDirection == idRight ? width() - 1 : 0;
    const int opposite = FIndicatorDirection == idRight ? 0 : width() - 1;
    if (FPen.style() != Qt::NoPen) {
        painter.setPen(FPen);
        // Three sides of a box, open towards the opposite side: in from the middle, down the edge
        // and back to the middle.
        const QPoint bracket[] = {
            {middle, start}, {edge, start}, {edge, start + FScaleHeight}, {middle, start + FScaleHeight}};
        painter.drawPolyline(bracket, 4);
    }
    const TJarnDTMarkListReadOnly &marks = *FIndicatedDateTimes.Locked();
    if (marks.Count() == 0 || FStartDT == FEndDT)
        return;
    painter.setPen(FIndicatorPen);
    painter.setBrush(FIndicatorBrush);
    const int h = FIndicatorHeight;
    for (int i = 0; i < marks.Count(); ++i) {
        const int y = marks.getDTMarkReadOnly(i)->Y();
        if (h == 0) {
            painter.drawLine(0, y, width() - 1, y);
            continue;
        }
        const QPoint triangle[] = {{edge, y}, {opposite, y - h}, {opposite, y + h}};
        painter.drawPolygon(triangle, 3);
    }
}

// Dragging

void TDateTimeIndicator::mousePressEvent(QMouseEvent *event)
{
    // With no handler nobody would hear of a drop, so no drag starts.
    if (FDateChanged && event->button() == Qt::LeftButton) {
        const int y = event->position().toPoint().y();
        const TJarnDTMarkListReadOnly &marks = *FIndicatedDateTimes.Locked();
        // The first mark in list order wins where several overlap. With an indicator height of 2 a
        // mark on row 27 is caught from rows 25 to 29; with 0 the row must match exactly.
        for (int i = 0; i < marks.Count(); ++i)
            if (std::abs(marks.getDTMarkReadOnly(i)->Y() - y) <= FIndicatorHeight) {
                FDragIndex = i;
                FDragging = true;
                // No other hint while the drag's own one shows.
                QToolTip::hideText();
                event->accept();
                return;
            }
    }
    // On to the parent.
    QWidget::mousePressEvent(event);
}

void TDateTimeIndicator::mouseMoveEvent(QMouseEvent *event)
{
    if (!FDragging || !DragIndexValid()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int start = ScaleStart();
    // A pointer beyond the scale holds the mark at its end, so the date-time stays within the
    // span.
    const int y = std::clamp(event->position().toPoint().y(), start, start + FScaleHeight);
    TJarnDTMarkList &marks = *FIndicatedDateTimes.Editable();
    {
        // Heard by ListChanged, the new Y would lead to PositionMarks, which would put the mark
        // straight back at its own date-time.
        const TFreezeBracket frozen(marks.Notifier());
        marks.getDTMark(FDragIndex)->Editable()->setY(y);
    }
    // The inverse of PositionMarks: row 27 on a scale from 2 to 102 is a quarter, 06:00 in a span
    // of one day from midnight. A scale without height would divide by zero and gives StartDT
    // instead.
    FDragDT =
        FScaleHeight == 0 ? FStartDT : FStartDT + double(y - start) / FScaleHeight * (FEndDT - FStartDT);
    FHintWindow->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), FDragDT));
    ShowDragHint(event->globalPosition().toPoint().y());
    update();
}

void TDateTimeIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before FDragging is cleared, since the answer depends on it.
    const bool dropped = FDragging && DragIndexValid();
    FDragging = false;
    HideDragHint();
    if (!dropped) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The object and the index are dealt with before the handler runs, because the handler may
    // change the list and the index could then mean another mark.
    TObject *dto = FIndicatedDateTimes.Locked()->getDTMarkReadOnly(FDragIndex)->DTObject();
    FDragIndex = -1;
    // The strip is used again after this call, so the handler must not delete it.
    if (FDateChanged)
        FDateChanged(this, FDragDT, dto);
    // Back to the place of its date-time, unless the owner moved it.
    PositionMarks();
}

void TDateTimeIndicator::ShowDragHint(int globalY)
{
    // The limit has to be in place before adjustSize, which respects it.
    FHintWindow->setMaximumWidth(MaxHintWidth);
    FHintWindow->adjustSize();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // The hint stands clear of the strip on the side away from the edge with idRight: for a strip
    // at screen column 500 and a hint 120 wide it starts at 370. With idLeft and a strip 20 wide
    // it starts at 540.
    const int left =
        FIndicatorDirection == idRight ? topLeft.x() - 10 - FHintWindow->width() : topLeft.x() + width() + 20;
    FHintWindow->move(left, globalY);
    FHintWindow->show();
}

void TDateTimeIndicator::HideDragHint()
{
    FHintWindow->hide();
    FHintWindow->clear();
}
