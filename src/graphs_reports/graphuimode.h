#pragma once
// The user-interface mode the graphs draw for. It comes from the analysis options, which answer basic
// whatever is stored; a caller (a test, a later research build) may put another source in its place.

#include "foundation/telvoconstants.h"

#include <functional>

// The mode in force for the graphs.
TTelvoUIMode GraphUIMode();
// True when the mode in force is at least the given one.
bool GraphCheckUIMode(TTelvoUIMode mode);
// Replaces where the mode comes from; an empty function puts the options back.
void setGraphUIModeSource(std::function<TTelvoUIMode()> source);
