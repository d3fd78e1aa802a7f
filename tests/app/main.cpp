// The start-up tests make the whole program on the offscreen platform; the process makes its own form
// cache, as the executable's does.

#include "app/telvoapplication.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TTelvoApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
