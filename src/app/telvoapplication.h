#pragma once
// The application object: no exception crosses the event loop. An exception that leaves an event
// handler reaches the crash handler here, and the program goes on.

#include <QApplication>

class TTelvoApplication : public QApplication
{
    Q_OBJECT

public:
    TTelvoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
