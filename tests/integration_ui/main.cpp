// The integrations' window tests run with an application object on the offscreen platform.

#include "support_ui/windowtestmain.h"

int main(int argc, char **argv)
{
    return RunWindowTests(argc, argv);
}
