#pragma once
// The main window's exports of the open records' blows to comma-separated files.

#include "shell/csvexports.h"

class TMainForm;

// Asks the file with the CSV save dialog, then exports every open record in the window's order and
// says "Success" or "Failure"; a cancelled dialog writes nothing.
void RunBlowExport(TMainForm &window, TBlowExport kind);
