#pragma once
// A narrow vertical strip that stands for a span of time, from StartDT at the top of its scale to EndDT
// at the bottom, and marks date-times on it. When its owner gives it a date-change handler the user can
// drag a mark along the strip: a hint shows the date-time under the mark, and on release the owner hears
// the new date-time and the object the mark stands for; the mark then goes back to the place of its own
// date-time, so it stays where it is dropped only when the owner moves what it stands for. Without a
// handler every mouse event goes on to the strip's parent.
//
// The scale is given in the parent's coordinates; the strip reaches IndicatorHeight pixels above and
// below it, so that a mark at either end is drawn whole.

#include "shell/datetimeindicator_marks.h"

#include <QBrush>
#include <QPen>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

enum TIndicatorDirection
{
    // The scale stands on the left and the marks point left.
    idLeft,
    idRight
};

class TDateTimeIndicator;
// The strip, the date-time the mark was dropped at and the object the mark stands for.
using TDateTimeIndicatorEvent = std::function<void(TDateTimeIndicator *dti, TDateTime dt, TObject *dto)>;

class TDateTimeIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit TDateTimeIndicator(QWidget *parent = nullptr);
    ~TDateTimeIndicator() override;

    TDateTime StartDT() const { return FStartDT; }
    void setStartDT(TDateTime value);
    TDateTime EndDT() const { return FEndDT; }
    void setEndDT(TDateTime value);
    // The marks; every change to the list places them again.
    TJarnDTMarkListContainer &IndicatedDateTimes() { return FIndicatedDateTimes; }

    // The background, and the bracket of the scale (none with Qt::NoPen).
    const QBrush &Brush() const { return FBrush; }
    void setBrush(const QBrush &brush);
    const QPen &Pen() const { return FPen; }
    void setPen(const QPen &pen);
    // The marks' outline and fill.
    const QPen &IndicatorPen() const { return FIndicatorPen; }
    void setIndicatorPen(const QPen &pen);
    const QBrush &IndicatorBrush() const { return FIndicatorBrush; }
    void setIndicatorBrush(const QBrush &brush);
    // Half the height of a mark's triangle; 0 draws a line across.
    int IndicatorHeight() const { return FIndicatorHeight; }
    void setIndicatorHeight(int value);
    TIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
    void setIndicatorDirection(TIndicatorDirection value);
    // The scale's top and height in the parent's coordinates.
    int ScaleTop() const { return FScaleTop; }
    void setScaleTop(int value);
    int ScaleHeight() const { return FScaleHeight; }
    void setScaleHeight(int value);

    const TDateTimeIndicatorEvent &OnDateChange() const { return FDateChanged; }
    void setOnDateChange(TDateTimeIndicatorEvent handler) { FDateChanged = std::move(handler); }

    bool Dragging() const { return FDragging; }
    // The hint shown while dragging; empty otherwise.
    QString DragHint() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The scale's top in the strip's own coordinates.
    int ScaleStart() const { return FScaleTop - y(); }
    void PlaceVertically();
    void ListChanged(TListNotificationType type);
    void PositionMarks();
    // The places of the marks a paint draws now (none when the span is empty).
    std::vector<int> MarksToDraw() const;
    bool DragIndexValid() const;
    void ShowDragHint(int globalY);
    void HideDragHint();

    TDateTime FStartDT = 0;
    TDateTime FEndDT = 0;
    TJarnDTMarkListContainer FIndicatedDateTimes;
    QPen FPen;
    QBrush FBrush;
    QPen FIndicatorPen;
    QBrush FIndicatorBrush;
    int FIndicatorHeight = 2;
    TIndicatorDirection FIndicatorDirection = idRight;
    bool FDragging = false;
    int FDragIndex = -1;
    int FScaleTop = 0;
    int FScaleHeight = 0;
    TDateTimeIndicatorEvent FDateChanged;
    TDateTime FDragDT = 0;
    // A top-level tool-tip window of the strip's own, placed beside the strip rather than under the
    // pointer.
    QLabel *FHintWindow;
    // The marks the last paint of the whole strip drew: placing them again where they are asks no paint
    // (the data sheet places every strip's marks at every change of the record).
    bool FPaintedKnown = false;
    std::vector<int> FPaintedMarks;
};
