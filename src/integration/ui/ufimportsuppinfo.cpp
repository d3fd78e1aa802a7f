/*
 * Builds a five-step wizard and runs an import with the choices made in it. TWizardStep drives the
 * pages: its Validate signal decides whether Next is enabled, and its OnStepChanged handler does
 * the work that belongs to a move, reading the CSV headings or running the import. The list
 * widgets hold the working state, and ListedColumns and ListedFolders turn it back into data. When
 * the form is hidden both lists go into a static store, from which the next ShowModal refills
 * them. The controller and the patients must be set before ShowModal, because the import runs
 * while the dialog is still open.
 */
#include "integration/ui/ufimportsuppinfo.h"

#include "foundation/sysutils.h"
#include "foundation/ui/browsefolder.h"
#include "foundation/ui/jarnpagecontrol.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageaddtomemo.h"
#include "foundation/ui/wizardstep.h"
#include "foundation/ui/wrappedtreelines.h"
#include "integration/ui/uusermessageaddtotreeview.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The values are compared with ActiveStep() and LastStep(), so their order must stay that of the
// captions given to setSteps and of the panel names given to setPanelsList. A step inserted in one
// place has to be inserted in all three.
enum TImportStep
{
    isCSV,
    isColumns,
    isFolders,
    isOptions,
    isResults
};

// What the dialog keeps from one use to the next while the program runs.
struct TKeptChoices
{
    QList<TImportColumn> Columns;
    QStringList Folders;
};

// The function-local static is built on first use and then lives until the program ends, so the
// choices outlast a single use of the dialog.
TKeptChoices &Kept()
{
    static TKeptChoices kept;
    return kept;
}

// Wraps a step's content under its title. The object name is the key by which setPanelsList finds
// the panel, so it must match the name listed there letter for letter. The content layout passes
// to the panel's own layout, which then owns it.
QWidget *Panel(const char *name, const QString &title, QLayout *content)
{
    auto *panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title));
    layout->addLayout(content);
    return panel;
}

// The stretch at the end takes up the spare height and keeps the buttons together at the top,
// beside the list they act on.
QVBoxLayout *ButtonColumn(std::initializer_list<QPushButton *> buttons)
{
    auto *column = new QVBoxLayout;
    for (QPushButton *button : buttons)
        column->addWidget(button);
    column->addStretch();
    return column;
}

} // namespace

TfImportSuppInfo::TfImportSuppInfo(QWidget *parent)
    : TJarnForm(parent), WizardStep1(new TWizardStep), JarnPageControl1(new TJarnPageControl(this)),
      edtcsv(new QLineEdit), btnChooseCSV(new QPushButton(QStringLiteral("..."))),
      odCSV(new QFileDialog(this)), clbColumns(new QListWidget),
      btnCheckAll(new QPushButton(QStringLiteral("Check All"))),
      btnUncheckAll(new QPushButton(QStringLiteral("Uncheck All"))), clbFolders(new QListWidget),
      btnAddFolder(new QPushButton(QStringLiteral("Add"))),
      btnDeleteFolder(new QPushButton(QStringLiteral("Delete"))), BrowseFolder1(new TBrowseFolder(this)),
      cboverwrite(new QCheckBox(QStringLiteral("Overwrite existing data in Telvo files"))),
      mresults(new QPlainTextEdit), tvresults(new QTreeWidget),
      btnPrevious(new QPushButton(QStringLiteral("Previous"))),
      btnNext(new QPushButton(QStringLiteral("Next"))), btnFinish(new QPushButton(QStringLiteral("Finish"))),
      btnCancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Import Supplemental Information"));
    odCSV->setDefaultSuffix(QStringLiteral("CSV"));
    odCSV->setNameFilter(QStringLiteral("Comma Separated Variables (*.CSV *.csv)"));
    odCSV->setFileMode(QFileDialog::ExistingFile);
    odCSV->setOption(QFileDialog::DontUseNativeDialog);
    BrowseFolder1->Flags = bfFileSysDirsOnly;
    mresults->setReadOnly(true);
    mresults->setLineWrapMode(QPlainTextEdit::NoWrap);
    tvresults->setHeaderHidden(true);
    WrapLongLines(*tvresults);
    edtcsv->setObjectName(QStringLiteral("edtcsv"));
    clbColumns->setObjectName(QStringLiteral("clbColumns"));
    clbFolders->setObjectName(QStringLiteral("clbFolders"));

    auto *panels = new QWidget;
    auto *panelLayout = new QVBoxLayout(panels);
    // A braced list is evaluated from left to right, so the panels are built and stacked in the
    // order of the steps.
    for (QWidget *panel : {CreateCSVPanel(), CreateColumnsPanel(), CreateFoldersPanel(), CreateOptionsPanel(),
                           CreateResultsPanel()})
        panelLayout->addWidget(panel);
    auto *body = new QHBoxLayout;
    body->addWidget(WizardStep1);
    body->addWidget(panels, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(CreateButtonRow({btnPrevious, btnNext, btnFinish, btnCancel}));
    // The panels are found among the form's widgets, so the steps follow the layout.
    JarnPageControl1->setPanelsList({QStringLiteral("pCSV"), QStringLiteral("pcolumns"),
                                     QStringLiteral("pfolders"), QStringLiteral("poptions"),
                                     QStringLiteral("presults")});
    WizardStep1->setSteps({QStringLiteral("Choose Input File"), QStringLiteral("Choose Columns"),
                           QStringLiteral("Choose Input Folders"), QStringLiteral("Options"),
                           QStringLiteral("Results")});
    // Wide enough for the longest step caption, which the active step writes in bold.
    QFont bold = WizardStep1->font();
    bold.setBold(true);
    int widest = 0;
    for (const QString &step : WizardStep1->Steps())
        widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(step));
    // With a widest caption of 130 pixels the list becomes at least 35 + 130 + 10 = 175 pixels
    // wide; a larger minimum that is already set stays.
    WizardStep1->setMinimumWidth(std::max(WizardStep1->minimumWidth(), 35 + widest + 10));
    WizardStep1->setPageControl(JarnPageControl1);
    WizardStep1->setPrevious(btnPrevious);
    WizardStep1->setNext(btnNext);
    WizardStep1->setFinish(btnFinish);
    // Set after the steps and the page control, so none of the set-up above can start reading a
    // file through this handler.
    WizardStep1->OnStepChanged = [this] { return StepChanged(); };
    // Validate runs both when the wizard asks for it and on each change of the file name, so Next
    // follows the typing without a change of step.
    connect(WizardStep1, &TWizardStep::Validate, this, &TfImportSuppInfo::Validate);
    connect(edtcsv, &QLineEdit::textChanged, this, &TfImportSuppInfo::Validate);
    connect(btnFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(620, 400);
}

// The chosen name goes through edtcsv like a typed one, so its textChanged signal runs Validate
// for both. Cancelling the file dialog leaves the old name.
QWidget *TfImportSuppInfo::CreateCSVPanel()
{
    connect(btnChooseCSV, &QPushButton::clicked, this, [this] {
        if (odCSV->exec() == QDialog::Accepted && !odCSV->selectedFiles().isEmpty())
            edtcsv->setText(odCSV->selectedFiles().first());
    });
    auto *row = new QHBoxLayout;
    row->addWidget(edtcsv, 1);
    row->addWidget(btnChooseCSV);
    auto *content = new QVBoxLayout;
    content->addLayout(row);
    content->addStretch();
    return Panel("pCSV", QStringLiteral("Choose CSV file  to import"), content);
}

QWidget *TfImportSuppInfo::CreateColumnsPanel()
{
    connect(btnCheckAll, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(btnUncheckAll, &QPushButton::clicked, this, [this] { TickAll(false); });
    auto *content = new QHBoxLayout;
    content->addWidget(clbColumns, 1);
    content->addLayout(ButtonColumn({btnCheckAll, btnUncheckAll}));
    return Panel("pcolumns", QStringLiteral("Choose columns to import"), content);
}

// The folders listed here reach the import in list order, through ListedFolders.
QWidget *TfImportSuppInfo::CreateFoldersPanel()
{
    connect(btnAddFolder, &QPushButton::clicked, this, &TfImportSuppInfo::AddFolder);
    connect(btnDeleteFolder, &QPushButton::clicked, this, &TfImportSuppInfo::DeleteFolder);
    auto *content = new QHBoxLayout;
    content->addWidget(clbFolders, 1);
    content->addLayout(ButtonColumn({btnAddFolder, btnDeleteFolder}));
    return Panel("pfolders", QStringLiteral("Specify the folders where the Telvo files can be found"),
                 content);
}

QWidget *TfImportSuppInfo::CreateOptionsPanel()
{
    auto *content = new QVBoxLayout;
    content->addWidget(cboverwrite);
    content->addWidget(new QLabel(QStringLiteral("Click 'Next' to import the supplemetal information.")));
    content->addStretch();
    return Panel("poptions", QStringLiteral("Options"), content);
}

// The two result views share a vertical splitter: Import sends the progress lines to the memo
// above and the messages about files to the tree below.
QWidget *TfImportSuppInfo::CreateResultsPanel()
{
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(mresults);
    split->addWidget(tvresults);
    auto *content = new QVBoxLayout;
    content->addWidget(split);
    return Panel("presults", QStringLiteral("Results"), content);
}

// Prepares the dialog for another use and runs it. The results are emptied and the two lists
// refilled from the kept choices, while the file name and the overwrite tick are not touched here.
int TfImportSuppInfo::ShowModal()
{
    // Back to the first step without the step handlers: nothing is read on the way.
    const auto onStepChanged = std::move(WizardStep1->OnStepChanged);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly before the
    // step changes. The handler is put back straight afterwards, as the user's own moves depend on
    // it.
    WizardStep1->OnStepChanged = nullptr;
    WizardStep1->setActiveStep(isCSV);
    WizardStep1->OnStepChanged = onStepChanged;
    mresults->clear();
    tvresults->clear();
    ShowColumns(Kept().Columns);
    clbFolders->clear();
    clbFolders->addItems(Kept().Folders);
    // The default folder, made current at start-up.
    const QString current = QDir::currentPath();
    // The current folder is added only when the kept list lacks it, so reopening the dialog
    // doesn't list it twice. If the user deletes it, it comes back at the next use.
    if (!Kept().Folders.contains(current))
        clbFolders->addItem(current);
    // Setting the step need not have checked the file name, and the file may have gone since the
    // last use, so Next is worked out again before the dialog shows.
    Validate();
    return exec();
}

// Hiding is common to every way of closing, so the lists are kept after Cancel as well as after
// Finish.
void TfImportSuppInfo::hideEvent(QHideEvent *event)
{
    Kept().Columns = ListedColumns();
    Kept().Folders = ListedFolders();
    TJarnForm::hideEvent(event);
}

// On the first step Next needs the name of an existing file; an empty text, a folder or a missing
// file disables it. The other steps are left to the wizard.
void TfImportSuppInfo::Validate()
{
    if (WizardStep1->ActiveStep() == isCSV)
        btnNext->setEnabled(QFileInfo(edtcsv->text()).isFile());
}

// Does the work tied to a move and answers whether the move may stand. Only two moves have work,
// from the file to the columns and from the options to the results; the others, including those
// backwards, answer true at once.
bool TfImportSuppInfo::StepChanged()
{
    const int from = WizardStep1->LastStep();
    const int to = WizardStep1->ActiveStep();
    if (from == isCSV && to == isColumns)
        return ReadHeadings();
    if (from == isOptions && to == isResults) {
        // The file may have changed since its columns were shown, so the headings are read again
        // and the import works with columns that match it. If they can't be read, nothing is
        // imported.
        if (!ReadHeadings())
            return false;
        Import();
    }
    return true;
}

bool TfImportSuppInfo::ReadHeadings()
{
    try {
        // The listed columns are taken and the file is read before ShowColumns clears the list. If
        // the reading throws, the old columns and their ticks are still there.
        ShowColumns(ColumnsOfHeadings(ListedColumns(), ReadCSVHeadings(edtcsv->text())));
        return true;
    } catch (const std::exception &e) {
        ShowMessage(ExceptionMessage(e));
        return false;
    }
}

// Reads the list back in display order, ticked and unticked columns alike, so that an unticked
// heading is remembered as well. ShowColumns is its counterpart.
QList<TImportColumn> TfImportSuppInfo::ListedColumns() const
{
    QList<TImportColumn> columns;
    for (int i = 0; i < clbColumns->count(); ++i)
        columns << TImportColumn{clbColumns->item(i)->text(),
                                 clbColumns->item(i)->checkState() == Qt::Checked};
    return columns;
}

// Each item is given the list as its parent, which both appends it and makes the list its owner.
// The flags include neither editing nor dragging, so the user can change the ticks but not the
// headings.
void TfImportSuppInfo::ShowColumns(const QList<TImportColumn> &columns)
{
    clbColumns->clear();
    for (const TImportColumn &column : columns) {
        auto *item = new QListWidgetItem(column.Heading, clbColumns);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column.Ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfImportSuppInfo::TickAll(bool ticked)
{
    for (int i = 0; i < clbColumns->count(); ++i)
        clbColumns->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfImportSuppInfo::AddFolder()
{
    if (BrowseFolder1->Execute())
        clbFolders->addItem(BrowseFolder1->Directory);
}

void TfImportSuppInfo::DeleteFolder()
{
    QListWidgetItem *selected = clbFolders->currentItem();
    // A list can have a current item that isn't selected, for example after the selection was
    // cleared, so both are checked before a folder is removed.
    if (!selected || !selected->isSelected()) {
        ShowMessage(QStringLiteral("Please select a folder to remove."));
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list; no separate removal is needed.
    delete selected;
}

QStringList TfImportSuppInfo::ListedFolders() const
{
    QStringList folders;
    for (int i = 0; i < clbFolders->count(); ++i)
        folders << clbFolders->item(i)->text();
    return folders;
}

// Runs the import with the choices as they stand in the controls. The earlier results are cleared
// first, so going back to the options and on again shows only the latest run.
void TfImportSuppInfo::Import()
{
    mresults->clear();
    tvresults->clear();
    if (!FController || !FPatients)
        return;
    // The import object lives for this one run; the columns, folders and overwrite choice must be
    // set before Run.
    TSupplementalInfoImport import(*FController, *FPatients);
    import.Columns = ListedColumns();
    import.Folders = ListedFolders();
    import.Overwrite = cboverwrite->isChecked();
    TProcessMessageInMemo results(mresults, QString());
    TProcessUserMessageInTreeview files(tvresults, QStringLiteral("Results of loading"), nullptr);
    BeginBusy();
    try {
        import.Run(edtcsv->text(), results, files);
    } catch (const std::exception &e) {
        // An exception ends the run, but the lines already written to the memo and the tree stay
        // visible beside the message.
        ShowMessage(ExceptionMessage(e));
    }
    EndBusy();
}

// Both pointers are set on each call, before ShowModal, since Import does nothing when either is
// null.
void ImportSupplementalInformation(TFileController &controller, TPatients &patients)
{
    const TCachedForm<TfImportSuppInfo> dialog = TJarnForm::CreateForm<TfImportSuppInfo>();
    dialog->FController = &controller;
    dialog->FPatients = &patients;
    dialog->ShowModal();
}
