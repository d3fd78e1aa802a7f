#include "support_ui/windowtestmain.h"

#include "foundation/ui/formcaching.h"
#include "support/testfonts.h"

#include <QApplication>

#include <gtest/gtest.h>

int RunWindowTests(int argc, char **argv)
{
    UseTestFonts();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Telvo February 2020"));
    const TFormCacheLifetime formCache;
    return RUN_ALL_TESTS();
}
