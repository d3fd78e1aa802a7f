#pragma once
// Tri-states in the older text record format: "Yes", "No" and "NotSure".

#include "foundation/fileio.h"
#include "foundation/jarntypes.h"

// One token, in any letter case; anything else raises EJarnFileException.
T3S ReadT3S(TTextFile &f);
// "Yes" for tsYes, "No" for tsNo and "NotSure" for any other value.
bool WriteT3S(TTextFile &f, T3S v);
