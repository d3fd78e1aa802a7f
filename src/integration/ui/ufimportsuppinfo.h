#pragma once
// The wizard that imports supplemental information from a CSV file into the matching records: the file,
// the columns to import, the folders to search for record files, whether to overwrite, and the results.
// The import runs when the wizard moves from "Options" to "Results", so what it did stays whichever
// button closes the dialog. The column ticks and the folder list are kept for later uses while the
// program runs.

#include "foundation/ui/ujarnform.h"
#include "integration/importsuppinfo.h"

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TBrowseFolder;
class TFileController;
class TJarnPageControl;
class TPatients;
class TWizardStep;

class TfImportSuppInfo : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfImportSuppInfo(QWidget *parent = nullptr);

    // Set before ShowModal; not owned.
    TFileController *FController = nullptr;
    TPatients *FPatients = nullptr;

    // "Finish" closes with OK, "Cancel" with Cancel.
    int ShowModal();

    TWizardStep *WizardStep1;
    TJarnPageControl *JarnPageControl1;
    QLineEdit *edtcsv;
    QPushButton *btnChooseCSV;
    QFileDialog *odCSV;
    QListWidget *clbColumns;
    QPushButton *btnCheckAll;
    QPushButton *btnUncheckAll;
    QListWidget *clbFolders;
    QPushButton *btnAddFolder;
    QPushButton *btnDeleteFolder;
    TBrowseFolder *BrowseFolder1;
    QCheckBox *cboverwrite;
    QPlainTextEdit *mresults;
    QTreeWidget *tvresults;
    QPushButton *btnPrevious;
    QPushButton *btnNext;
    QPushButton *btnFinish;
    QPushButton *btnCancel;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *CreateCSVPanel();
    QWidget *CreateColumnsPanel();
    QWidget *CreateFoldersPanel();
    QWidget *CreateOptionsPanel();
    QWidget *CreateResultsPanel();

    bool StepChanged();
    void Validate();
    // The columns of the file's heading line, keeping the ticks of the headings listed before; false,
    // with the message, when the file gives none.
    bool ReadHeadings();
    QList<TImportColumn> ListedColumns() const;
    void ShowColumns(const QList<TImportColumn> &columns);
    void TickAll(bool ticked);
    void AddFolder();
    void DeleteFolder();
    QStringList ListedFolders() const;
    void Import();
};

// Shows the wizard over the open records; records it opens join them.
void ImportSupplementalInformation(TFileController &controller, TPatients &patients);
