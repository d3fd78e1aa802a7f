#pragma once
// What the two developer test batches share: each entry of a list of the patient-details file is
// fetched from the record server and saved back. Item i works on entry i div 2: an even item fetches,
// an odd one rests (thavearest, 5 s) and then saves what its own entry fetched. The batch waits through
// the rest and the save, so a save never carries another entry's data and no save is lost; a failed
// fetch skips its entry's save. A failed call pauses the batch.

#include "server/ui/ufperformmultipleasyncmessage.h"
#include "server/utelvoservercallasync.h"

#include <memory>

class IProcessUserMessage;
class ITelvoServerProcessMessage;

class TTestFetchAndSaveBatch : public Tfperformmultipleasyncmessages
{
    Q_OBJECT

public:
    // Shows Cancel, Pause, Restart and the index box.
    explicit TTestFetchAndSaveBatch(QWidget *parent = nullptr);

protected:
    void FinishBatch() override;
    void ShowItemProgress() override;
    void ProcessItem() override;

    // Fetch entry k and keep what it fetched for its save; false when the call failed.
    virtual bool FetchEntry(int entry) = 0;
    // Saves what entry k fetched; false when the call failed.
    virtual bool SaveEntry(int entry) = 0;
    // The entry's name for the results, and the texts of the errors that end a fetch or a save.
    virtual QString EntryName(int entry) const = 0;
    virtual QString FetchErrorPrefix() const = 0;
    virtual QString SaveErrorPrefix() const = 0;
    // Frees the list at the end of the batch.
    virtual void FreeEntries() = 0;

    // Counts a success, pauses after a failure.
    void Outcome(bool success);

private:
    void RestOver();

    // The entry whose fetch succeeded and whose save is due.
    int FFetchedEntry = -1;
};

// Shows the batch, not modally, as a window of its own over the main window, freed when it closes.
void ShowTestBatchWindow(QWidget *mainwindow, TTestFetchAndSaveBatch *batch);
