#pragma once
// The dialogs that import a meter's export file into the record the data sheet shows: the eMini-Wright
// file, the Smart Peak Flow file and the PEF Logger file. Each lists what it did in its memo; the
// import can run several times in one showing.

#include "foundation/sysutils.h"
#include "foundation/ui/ujarnform.h"
#include "foundation/uusermessagebase.h"

#include <functional>

class IProcessUserMessage;
class QFileDialog;
class QPlainTextEdit;
class QPushButton;
class TLinkLabel;
class TSpirometryRecord;

// The core's import of one file: the record, the memo's lines and the messages shown; answers the
// earliest date-time handled.
using TMeterFileImportFunction = std::function<TDateTime(const QString &, TSpirometryRecord &,
                                                         IProcessUserMessage &, IProcessUserMessage &)>;

// Each message in a message box of its own: what the imports "show".
class TShowMessageSink : public TProcessUserMessage
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;
};

class TfMeterFileImport : public TJarnForm
{
    Q_OBJECT

public:
    // Not owned; the record stays open while the dialog shows.
    void setPatient(TSpirometryRecord *record) { FPatient = record; }
    // What the latest import handled; 0 when nothing.
    TDateTime EarliestDT() const { return FEarliestDT; }

    QPlainTextEdit *mresults;
    QPushButton *btnImport;
    QPushButton *btnFinished;
    QFileDialog *odChooseFileToImport;

protected:
    TfMeterFileImport(const QString &caption, const QString &importCaption, TMeterFileImportFunction import,
                      bool clearMemo);
    void FormCreate() override;
    // Room for the dialog's own controls, above the memo.
    QWidget *FTop;

private:
    void ImportClick();

    TMeterFileImportFunction FImport;
    bool FClearMemo;
    TSpirometryRecord *FPatient = nullptr;
    TDateTime FEarliestDT = 0;
};

class TfEMW1Import : public TfMeterFileImport
{
    Q_OBJECT

public:
    TfEMW1Import();
};

class TfSmartRaveVuriImport : public TfMeterFileImport
{
    Q_OBJECT

public:
    TfSmartRaveVuriImport();

    TLinkLabel *lblurl;
};

class TfMobilePhoneImport : public TfMeterFileImport
{
    Q_OBJECT

public:
    TfMobilePhoneImport();
};

// The entries the data sheet calls with the record it shows: the dialog from the form cache, shown
// modally inside one update bracket of the record; answer the earliest date-time handled, 0 when none.
TDateTime ImportFromEMW1(TSpirometryRecord &record);
TDateTime ImportFromSmartRaveVuri(TSpirometryRecord &record);
TDateTime ImportFromMobilePhone(TSpirometryRecord &record);
