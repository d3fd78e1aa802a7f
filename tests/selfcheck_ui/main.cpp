// The window tests of the test scripts run inside one application object, offscreen.

#include "foundation/ui/formcaching.h"
#include "support/testfonts.h"
#include "support_ui/windowtestmain.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    UseTestFonts();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const TFormCacheLifetime formCache;
    ::testing::InitGoogleTest(&argc, argv);
    EndWindowTestsCleanly();
    return RUN_ALL_TESTS();
}
