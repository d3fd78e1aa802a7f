#include "shell/ui/main.h"
#include "app/startup.h"
#include "app/telvoapplication.h"

int main(int argc, char *argv[])
{
    TTelvoApplication application(argc, argv);
    // The name is also the application title; no display name is set, since the desktop would then add
    // it to every window's caption ("Login — Telvo February 2020").
    QApplication::setApplicationName(QStringLiteral("Telvo February 2020"));
    const std::unique_ptr<TProcessWiring> process = WireProcess(QApplication::arguments());
    process->MainWindow().showMaximized();
    return application.exec();
}
