#pragma once
// The main window's EPR commands. Each reports its failures; nothing it raises reaches the event loop.

class TFileController;
class TMainForm;

// Opens the records chosen in the EPR search with their EPR ids, makes the first of them current and shows
// its report.
void RunOpenFromEPR(TMainForm &window, TFileController &controller);
// A new record made from an EPR entry, opened at the entry's start date.
void RunNewEPRRecord(TMainForm &window);
// The current record saved into the EPR as the chosen entry.
void RunSaveAsNewEPRRecord(TMainForm &window);
