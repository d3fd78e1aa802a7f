#pragma once
// Counts the paint events of the widgets it watches (installed as their event filter).

#include <QEvent>
#include <QObject>

class TPaintCount : public QObject
{
public:
    int Count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        Count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};
