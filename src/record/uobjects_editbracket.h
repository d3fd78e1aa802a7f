#pragma once

#include "jarnlists.h"

// Runs a change inside the view's StartEdit/EndEdit; the bracket is closed also when the change
// raises, and the failure goes on.
template <class F> void InEditBracket(TJarnAccessListObject &view, F change)
{
    view.StartEdit();
    try {
        change();
    } catch (...) {
        view.EndEdit();
        throw;
    }
    view.EndEdit();
}
