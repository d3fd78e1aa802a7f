#pragma once
// The main window's research operations over the open records, and its developers' dumps.

#include "shell/researchoperations.h"

class TFileController;
class TMainForm;

// The interpretation-mode dialog with the work exposures of every open record; on OK every record takes
// the settings, keeping its own exposures, and the user is told.
void RunInterpretAll(TMainForm &window, TFileController &controller);
void RunTidyStartEnd(TMainForm &window, TFileController &controller);
// The spreadsheet reports; a spreadsheet program that cannot be opened raises.
void RunPrePostShift(TMainForm &window);
void RunResearchSpreadsheet(TMainForm &window, const TFileController &controller);
// Asks a comma-separated file and leaves it empty.
void RunInfectionTest(TMainForm &window);
// Nothing without a current record.
void RunCustomDebug(TMainForm &window, const TRandomFraction &random);
// Asks the file, then says "Dump successful" or "Dump failed".
void RunDump(TMainForm &window, TCalculationDump dump);
