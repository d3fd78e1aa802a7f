#include "foundation/busycursor.h"
#include "foundation/gui/telvoconstants_watermarks.h"
#include "foundation/mainformservices.h"
#include "foundation/ui/formcaching.h"
#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/overridecursor.h"
#include "foundation/ui/ushowmessageandurl.h"

#include <QApplication>
#include <QMainWindow>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvo February 2020"));
    QApplication::setApplicationDisplayName(QStringLiteral("Telvo February 2020"));
    // The cached dialogs go before the application.
    const TFormCacheLifetime formCache;
    setHalfScaleBitmaps(DrawHalfScaleBitmaps());
    TMessageAndUrlDialog messageAndUrlDialog;
    RegisterMessageAndUrlDialog(&messageAndUrlDialog);
    TOverrideBusyCursor busyCursor;
    RegisterBusyCursor(&busyCursor);

    // The main window with its actions arrives with the application shell.
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Telvo February 2020"));
    auto *central = new QWidget(&mainWindow);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto *foot = new TMainFormFoot(central);
    layout->addWidget(foot);
    mainWindow.setCentralWidget(central);
    RegisterMainForm(foot);
    mainWindow.resize(1024, 768);
    mainWindow.show();
    const int result = application.exec();
    RegisterMainForm(nullptr);
    RegisterBusyCursor(nullptr);
    RegisterMessageAndUrlDialog(nullptr);
    return result;
}
