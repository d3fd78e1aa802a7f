/*
 * Wraps Qt's event delivery in a catch-all: a throwing handler is reported with its receiver's
 * class name, and the event is answered as unhandled.
 */
#include "app/telvoapplication.h"

#include "shell/crashhandler.h"

TTelvoApplication::TTelvoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TTelvoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleUnhandledException(
            QStringLiteral("an event of ") +
            QString::fromLatin1(receiver ? receiver->metaObject()->className() : "nothing"));
    }
    return false;
}
