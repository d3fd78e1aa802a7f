#pragma once
// The main of a window test executable: the tests' fonts, the application object on the offscreen
// platform, titled as the program is, and the form cache that must go before it.

int RunWindowTests(int argc, char **argv);

// Makes each window test end what it left behind, so that the tests can share one process: the watchers
// of modal dialogs still waiting fail their test and stop, modal windows still open are hidden, windows
// whose deletion is pending are deleted, and the form cache is emptied. Call after InitGoogleTest.
void EndWindowTestsCleanly();
