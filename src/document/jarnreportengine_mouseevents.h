#pragma once
// The mouse handlers a cell may carry; screen pages dispatch to them with the cell as sender and the
// point relative to the cell's top-left corner. Owned by whoever fills them in, never by the cell.

#include <QPoint>
#include <Qt>

#include <functional>

class TJarnReportCell;

using TJarnReportNotifyEvent = std::function<void(TJarnReportCell *sender)>;
using TJarnReportMouseEvent = std::function<void(TJarnReportCell *sender, Qt::MouseButton button,
                                                 Qt::KeyboardModifiers shift, int x, int y)>;
using TJarnReportMouseMoveEvent =
    std::function<void(TJarnReportCell *sender, Qt::KeyboardModifiers shift, int x, int y)>;
using TJarnReportMouseWheelEvent = std::function<void(TJarnReportCell *sender, Qt::KeyboardModifiers shift,
                                                      int wheelDelta, const QPoint &mousePos, bool &handled)>;
using TJarnReportMouseWheelUpDownEvent = std::function<void(
    TJarnReportCell *sender, Qt::KeyboardModifiers shift, const QPoint &mousePos, bool &handled)>;

struct TMouseEvents
{
    TJarnReportNotifyEvent OnClick;
    TJarnReportNotifyEvent OnDblClick;
    TJarnReportMouseEvent OnMouseDown;
    TJarnReportMouseEvent OnMouseUp;
    TJarnReportNotifyEvent OnMouseEnter;
    TJarnReportNotifyEvent OnMouseLeave;
    TJarnReportMouseMoveEvent OnMouseMove;
    TJarnReportMouseWheelEvent OnMouseWheel;
    TJarnReportMouseWheelUpDownEvent OnMouseWheelDown;
    TJarnReportMouseWheelUpDownEvent OnMouseWheelUp;
};
