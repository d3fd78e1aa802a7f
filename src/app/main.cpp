#include "shell/ui/main.h"
#include "app/startup.h"
#include "app/telvoapplication.h"

int main(int argc, char *argv[])
{
    TTelvoApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvo February 2020"));
    QApplication::setApplicationDisplayName(QStringLiteral("Telvo February 2020"));
    const std::unique_ptr<TProcessWiring> process = WireProcess(QApplication::arguments());
    process->MainWindow().showMaximized();
    return application.exec();
}
