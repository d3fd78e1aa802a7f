#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvo February 2020"));
    QApplication::setApplicationDisplayName(QStringLiteral("Telvo February 2020"));

    // The main window with its actions arrives with the application shell.
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Telvo February 2020"));
    mainWindow.resize(1024, 768);
    mainWindow.show();
    return application.exec();
}
