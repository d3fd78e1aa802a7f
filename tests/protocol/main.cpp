#include <QCoreApplication>

#include <gtest/gtest.h>

// The client's connection needs an application object for its sockets and event loops.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
