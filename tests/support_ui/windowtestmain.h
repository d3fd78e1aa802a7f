#pragma once
// The main of a window test executable: the tests' fonts, the application object on the offscreen
// platform, titled as the program is, and the form cache that must go before it.

int RunWindowTests(int argc, char **argv);
