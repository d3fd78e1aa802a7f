#include <QCoreApplication>

#include <gtest/gtest.h>

// The record-server tests need an application object for their network managers and event loops.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
