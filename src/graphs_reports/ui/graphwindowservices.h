#pragma once
// What the graph windows share: the popup sink their calculations and drawers report to, and the
// program options' printing switches.

class IProcessUserMessage;

IProcessUserMessage &GraphWindowSink();
// True unless the program options say otherwise.
bool PrintCompatibilityOption();
bool ReversePrintingOption();
