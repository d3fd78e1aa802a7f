#include "app/startup.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvo February 2020"));
    QApplication::setApplicationDisplayName(QStringLiteral("Telvo February 2020"));
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    process->MainWindow().show();
    return application.exec();
}
