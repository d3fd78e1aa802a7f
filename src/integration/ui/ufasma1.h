#pragma once
// The Asma-1 dialog: finds the port the meter is on, reads the meter's memory into the record the data
// sheet shows, or clears that memory, and lists what it did in its memo. While the meter is spoken to,
// the buttons are disabled and the dialog does not close.

#include "foundation/sysutils.h"
#include "foundation/ui/ujarnform.h"
#include "foundation/ui/uusermessageaddtomemo.h"
#include "integration/asma1exchange.h"
#include "integration/asma1serialport.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TSpirometryRecord;

class Tfasma1 : public TJarnForm, private IAsma1View
{
    Q_OBJECT

public:
    Tfasma1();

    // Not owned; the record stays open while the dialog shows.
    void setPatient(TSpirometryRecord *record) { FPatient = record; }
    TDateTime EarliestDT() const { return FExchange.EarliestDT(); }
    const TAsma1Exchange &Exchange() const { return FExchange; }

    QComboBox *cbcomport;
    QPushButton *bautodetect;
    QPushButton *bimport;
    QPushButton *bclearmemory;
    QPlainTextEdit *mresults;

    // Closing is refused while the meter is spoken to.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ClearMemo() override;
    void AddLine(const QString &line) override;
    void ShowMessage(const QString &text) override;
    void StateChanged() override;

    TAsma1SerialPort FPort;
    TAsma1EventLoopClock FClock;
    TAsma1Exchange FExchange;
    TProcessMessageInMemo FMemo;
    TSpirometryRecord *FPatient = nullptr;
};

// The entry the data sheet and the main window call with a record's editable view: the dialog from the
// form cache, shown modally inside one update bracket of the record; answers the earliest date-time of
// the memory records handled, 0 when none.
TDateTime ImportFromAsma1(TSpirometryRecord &record);
