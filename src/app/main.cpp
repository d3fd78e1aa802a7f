#include "app/startup.h"
#include "app/telvoapplication.h"

int main(int argc, char *argv[])
{
    TTelvoApplication application(argc, argv);
    TTelvoProcess process(QApplication::arguments());
    process.Show();
    return application.exec();
}
