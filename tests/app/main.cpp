// The start-up tests wire the process inside the program's own application object, offscreen, titled
// as the executable titles it.

#include "app/telvoapplication.h"
#include "support/testfonts.h"
#include "support_ui/windowtestmain.h"

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    UseTestFonts();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TTelvoApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Telvo February 2020"));
    ::testing::InitGoogleTest(&argc, argv);
    EndWindowTestsCleanly();
    return RUN_ALL_TESTS();
}
