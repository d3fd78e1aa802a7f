#pragma once
// The options dialog, "Please select options ...": the record server's address and the patient-details
// file, how graphs and records print, what the analysis graphs hide and the scales of the serial plot.
// It edits the program options, the analysis options and the main window's recent-files counts; the
// options are written to the settings store at shut-down, not here. After OK the EPR's own options are
// read again, the record-server endpoints follow the new address (an empty address means no record
// server: records stay local) and every record window redraws.

#include "foundation/ui/ujarnform.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QComboBox;
class QSpinBox;
class QTabWidget;
class TMainForm;
class TMRUFileList;
class TMRUFileListMenu;
class TNumericEdit;
class TProgramOptions;
class TTelvoOptions;

// The EPR database form of the integrations. Ticking the EPR box makes the form and frees it again, so
// that a site whose database cannot be reached hears of it at once; the integrations register it.
class IEPRDatabaseForm
{
public:
    virtual ~IEPRDatabaseForm() = default;
    // Raises Exception when the form cannot be made.
    virtual void CreateAndFreeForm() = 0;
};

// Not owned; nullptr removes it.
void RegisterEPRDatabaseForm(IEPRDatabaseForm *form);

// The connection strings that an empty EPR or demographic connection string is filled with.
extern const QString DefaultEPRConnectionString;
extern const QString DefaultDemographicConnectionString;

class TfOptions : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfOptions(QWidget *parent = nullptr);

    // The options edited; the recent-files list and its menu may be missing (then their counts are left
    // alone). All must outlive the showing.
    void setOptions(TProgramOptions &options, TTelvoOptions &analysis, TMRUFileList *mru,
                    TMRUFileListMenu *mruMenu);
    // Loads every control and shows the dialog; QDialog::Accepted after OK stored the options.
    int ShowModal();
    // Stores every control into the options and closes with OK.
    void OKClick();

    QTabWidget *OptionsPC;
    QWidget *tsinternet;
    QWidget *tsGeneral;
    QWidget *tsFiles;
    QWidget *tsPrinting;
    QWidget *tsAnalysis;
    QWidget *tsSerialPlot;
    QWidget *tsEPR;

    QPlainTextEdit *mpersonalfileexplain;
    QLineEdit *edtpersonalfile;
    QPushButton *btnpersonalfile;
    QLineEdit *edtwebserviceurl;
    QLineEdit *edthelpsiteurl;

    QGroupBox *gbMRU;
    QSpinBox *MRUShow;
    QSpinBox *MRUStore;
    QLabel *lblUIMode;
    QComboBox *ccbUIMode;
    QGroupBox *rgExcel;
    QButtonGroup *rgExcelButtons;

    QLineEdit *edtDefaultDirectory;
    QPushButton *btnDefaultDirectory;
    QLineEdit *edtPrefix;

    QCheckBox *cbReverseOrder;
    QCheckBox *cbPrintSafe;

    QCheckBox *cbHideComplexScores;
    QCheckBox *cbHourlyErrorBars;
    QCheckBox *cbTimepointV1;
    QCheckBox *cbTimepointV2;

    TNumericEdit *neCMsPerDay;
    TNumericEdit *neCMsPerReading;
    QSpinBox *neDaysPerGraph;
    QSpinBox *neDaysPerPageWidth;
    QSpinBox *neGraphsPerPageHeight;
    QCheckBox *cbUsePageScaling;
    QPlainTextEdit *Memo1;

    QCheckBox *cbUseEPR;
    QLineEdit *edtEPRConnectionString;
    QLineEdit *edtDemographicConnectionString;

    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void FormCreate() override;

private:
    QWidget *CreateInternetTab();
    QWidget *CreateGeneralTab();
    QWidget *CreateFilesTab();
    QWidget *CreatePrintingTab();
    QWidget *CreateAnalysisTab();
    QWidget *CreateSerialPlotTab();
    QWidget *CreateEPRTab();
    void LoadControls();
    void PersonalFileClick();
    void DefaultDirectoryClick();
    void UseEPRClick(bool checked);

    TProgramOptions *FOptions = nullptr;
    TTelvoOptions *FAnalysis = nullptr;
    TMRUFileList *FMRU = nullptr;
    TMRUFileListMenu *FMRUMenu = nullptr;
};

// The dialog from the form cache on the registered program options and the analysis options, with the
// main window's recent files; after OK the EPR options are read, the record-server endpoints set and the
// main window's record windows redrawn. False when cancelled or when no program options are registered.
bool ShowOptionsDialog(TMainForm *mainForm);
