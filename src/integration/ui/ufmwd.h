#pragma once
// The Mini-Wright Digital dialog: has the site's download program read the meter's memory into the
// record the data sheet shows, or clear that memory, and lists what it did in its memo. While the
// program runs the dialog is disabled and waits for it without blocking the event loop.

#include "foundation/sysutils.h"
#include "foundation/ui/ujarnform.h"
#include "integration/umwd.h"

class QPlainTextEdit;
class QPushButton;
class TSpirometryRecord;

class Tfmwd : public TJarnForm
{
    Q_OBJECT

public:
    Tfmwd();

    // Not owned; the record stays open while the dialog shows.
    void setPatient(TSpirometryRecord *record) { FPatient = record; }
    TDateTime EarliestDT() const { return FEarliestDT; }
    TMiniWrightDigitalProgram &Program() { return FProgram; }

    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPlainTextEdit *mresults;

    // Closing is refused while the program runs, so that its reply never reaches a closed record.
    void reject() override;

protected:
    void FormCreate() override;

private:
    void Run(TMiniWrightDigitalCommand command);
    void ProgramFinished();
    void ProgramTimedOut();

    TMiniWrightDigitalProgram FProgram;
    TMiniWrightDigitalCommand FCommand = TMiniWrightDigitalCommand::MemoryDownload;
    TSpirometryRecord *FPatient = nullptr;
    TDateTime FEarliestDT = 0;
};

// The entry the data sheet calls with the record it shows: the dialog from the form cache, shown modally
// inside one update bracket of the record; answers the earliest date-time handled, 0 when none.
TDateTime ImportFromMiniWrightDigital(TSpirometryRecord &record);
