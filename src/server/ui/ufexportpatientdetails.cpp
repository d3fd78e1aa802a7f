/*
 * Runs two dialogs that write the identifying details of chosen records to another patient-details
 * file. A shared base builds the option boxes, the target file field and the buttons; on Ok it
 * asks the derived dialog for its entries through CollectExport, passes them to WriteExport and
 * closes when both succeed. One dialog takes the ticked rows of a list and brings them up to date
 * from the user's own file; the other uses the open records gathered before it appears. The user's
 * own file name has to be set before the dialog runs, because the base compares the target with it
 * and the list dialog reads from it.
 */
#include "server/ui/ufexportpatientdetails.h"

#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/ui/upersonaldetailsdialogs.h"
#include "server/upersonaldetailsfile.h"
#include "shell/ucontroller.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int ExportHelpPage = 4569;
constexpr int ExportOpenRecordsHelpPage = 4682;

// The same file, also through another name for it.
bool IsSameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // The canonical path resolves links and "..", so "/data/x/../a.TPD" equals "/data/a.TPD". It
    // is empty for a file that does not exist, so without the exists() tests two missing files
    // would count as the same.
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

} // namespace

TfExportPatientDetailsCommon::TfExportPatientDetailsCommon(QWidget *parent, const QString &caption)
    : TJarnForm(parent), cbanonymous(new QCheckBox(tr("Anonymous"), this)),
      cbreadonly(new QCheckBox(tr("Read Only"), this)), edtpersonalfile(new QLineEdit(this)),
      bChooseFile(new QPushButton(QStringLiteral("..."), this)), actnExport(new QAction(tr("Ok"), this)),
      bOk(new QPushButton(tr("Ok"), this)), bCancel(new QPushButton(tr("Cancel"), this)),
      FOwnPart(new QVBoxLayout)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        WrappedLabel(tr("The best way to share records with co workers is to share your patient details "
                        "file, please see the link below for more information."),
                     this));
    layout->addWidget(SharingPatientDetailsLink(this));
    layout->addWidget(WrappedLabel(
        tr("If this is not possible then you can create a new patient details file which you can then email "
           "to a co worker. You can choose to anonymise the details for confidentiality and to make the "
           "records read only to ensure that the other party cannot corrupt your data."),
        this));
    // FOwnPart has no parent until this call hands it to the dialog's layout. The derived
    // constructors fill it afterwards, and the stretch of 1 gives it the spare height.
    layout->addLayout(FOwnPart, 1);
    layout->addWidget(cbanonymous);
    layout->addWidget(WrappedLabel(
        tr("Please tick the box if you would like the exported details to be anonymised"), this));
    layout->addWidget(cbreadonly);
    layout->addWidget(WrappedLabel(
        tr("Please tick the box if you wish to allow only read only access to your records"), this));
    layout->addWidget(WrappedLabel(tr("Please select the file to export the patient details to"), this));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtpersonalfile, 1);
    fileRow->addWidget(bChooseFile);
    layout->addLayout(fileRow);
    layout->addLayout(CreateButtonRow({bOk, bCancel}));

    connect(bChooseFile, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name chosen here without an extension gets this one: "colleague" becomes
        // "colleague.TPD". A name typed into the edit field does not pass through this dialog and
        // is used as typed.
        dialog.setDefaultSuffix(QStringLiteral("TPD"));
        dialog.setNameFilter(QStringLiteral("Telvo Personal Details File (*.TPD *.tpd)"));
        // WriteExport makes the overwrite check itself, which also covers names typed by hand. The
        // file dialog's own question would come on top of it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!edtpersonalfile->text().isEmpty())
            dialog.selectFile(edtpersonalfile->text());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            edtpersonalfile->setText(dialog.selectedFiles().constFirst());
    });
    // setText() from the file chooser emits this signal too, so chosen and typed names both enable
    // Ok. The button is merely connected to the action, not bound to its state, so both are set.
    connect(edtpersonalfile, &QLineEdit::textChanged, this, [this](const QString &text) {
        actnExport->setEnabled(!text.isEmpty());
        bOk->setEnabled(!text.isEmpty());
    });
    connect(actnExport, &QAction::triggered, this, &TfExportPatientDetailsCommon::actnExportExecute);
    bOk->setDefault(true);
    connect(bOk, &QPushButton::clicked, actnExport, &QAction::trigger);
    // In a QDialog a focused push button otherwise becomes the default one, and Enter on Cancel
    // would then reject instead of going to Ok.
    bCancel->setAutoDefault(false);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The field starts empty and has not emitted textChanged yet, so the disabled state is set by
    // hand.
    actnExport->setEnabled(false);
    bOk->setEnabled(false);
    resize(620, 600);
}

// A user who changes neither box exports anonymised, read-only entries.
void TfExportPatientDetailsCommon::FormCreate()
{
    cbanonymous->setChecked(true);
    cbreadonly->setChecked(true);
}

// The list is new for each attempt, and nothing is written when collecting fails. A false from
// either step leaves the dialog open, so the user can pick another file or change the boxes and
// press Ok again.
void TfExportPatientDetailsCommon::actnExportExecute()
{
    if (edtpersonalfile->text().isEmpty())
        return;
    TInternetPersonalDetailsList list;
    if (CollectExport(list) && WriteExport(list))
        accept();
}

// The own-file test comes before the overwrite check, so the user is not asked about replacing a
// file that is refused anyway.
bool TfExportPatientDetailsCommon::WriteExport(TInternetPersonalDetailsList &list)
{
    const QString fileName = edtpersonalfile->text();
    // A subset, perhaps anonymised, would take the place of the only copy of the identities.
    if (IsSameFile(fileName, FPersonalDetailsFile)) {
        ShowMessage(
            QStringLiteral("The patient details cannot be exported to the patient details file that you use. "
                           "Please choose another file."));
        return false;
    }
    if (!MayOverwritePersonalDetailsFile(fileName))
        return false;
    TProcessMessageInPopup popup;
    const QString created = QStringLiteral("Patient details exported successfully");
    // Taken before saving, because afterwards the file exists in both cases and a replaced file
    // could not be told from a new one.
    const bool existed = QFileInfo::exists(fileName);
    if (!SavePersonalDetailsListToFile(list, fileName, popup,
                                       QStringLiteral("Cannot export the patient details as the patient "
                                                      "details file you chose could not be opened"),
                                       QStringLiteral("Cannot export the patient details"), QString(),
                                       created))
        return false;
    // The file written over is new as well.
    if (existed)
        popup.processUserMessage(QStringLiteral("New patient details file created"), created, QString());
    return true;
}

Tfexportpatientdetails::Tfexportpatientdetails(QWidget *parent)
    : TfExportPatientDetailsCommon(parent, tr("Export Patient Details"))
{
    OwnPart()->addWidget(WrappedLabel(tr("Please choose the records to export from the list below"), this));
    frRecords = new TfrInternetRecordList(this);
    frRecords->setCheckBoxes(true);
    OwnPart()->addWidget(frRecords, 1);
}

// The list is filled on show and emptied on hide, so a reused form starts from current entries.
// Records already marked read-only are filtered out and cannot be picked. The columns are sized
// after the rows exist, as their width depends on the texts.
void Tfexportpatientdetails::showEvent(QShowEvent *event)
{
    TfExportPatientDetailsCommon::showEvent(event);
    setHelpUrl(HelpPageUrl(ExportHelpPage));
    frRecords->listRecords([](const TInternetPersonalDetails &details) { return !details.ReadOnlyRecord; });
    // Long identifiers are shown whole, so that the user can tell the records apart.
    frRecords->AutoSizeColumns();
    // Typing goes to the list's search unless the file name has the focus; Escape closes.
    frRecords->lv->setFocus();
}

// CollectExport needs the rows, and it has finished by the time accept() hides the dialog.
void Tfexportpatientdetails::hideEvent(QHideEvent *event)
{
    frRecords->clearRecords();
    TfExportPatientDetailsCommon::hideEvent(event);
}

// The rows show the file as it was when the dialog opened, so the file is loaded again and the
// ticked rows are matched to it by record id.
bool Tfexportpatientdetails::CollectExport(TInternetPersonalDetailsList &list)
{
    TProcessMessageInPopup popup;
    if (!PersonalDetailsFileExists(FPersonalDetailsFile, popup))
        return false;
    const std::unique_ptr<TInternetPersonalDetailsList> file =
        LoadPersonalDetailsList(FPersonalDetailsFile, popup);
    if (!file)
        return false;
    // The map holds pointers into the loaded list, which therefore has to stay alive until the
    // last lookup.
    QHash<int32_t, const TInternetPersonalDetails *> byRecordId;
    // QHash::insert replaces an earlier value, so going backwards lets the first entry win. If
    // entries 0 and 3 both have record id 17, entry 3 goes in first and entry 0 then replaces it.
    for (int i = file->Count() - 1; i >= 0; --i)
        byRecordId.insert(file->getByIndex(i)->InternetRecordId, file->getByIndex(i));
    for (int i = 0; i < frRecords->lv->topLevelItemCount(); ++i) {
        if (frRecords->lv->topLevelItem(i)->checkState(0) != Qt::Checked)
            continue;
        const TInternetPersonalDetails *row = frRecords->getPersonalDetails(i);
        const TInternetPersonalDetails *entry =
            row ? byRecordId.value(row->InternetRecordId, nullptr) : nullptr;
        // A record no longer in the file is left out.
        if (!entry)
            continue;
        auto details = std::make_unique<TInternetPersonalDetails>();
        // The row supplies the base, and the patient and record details of the freshly loaded
        // entry are then laid over it. Working on a copy keeps the read-only flags and the
        // anonymising away from the row on screen.
        details->Copy(*row);
        details->copyPatientDetails(*entry);
        details->copyRecordDetails(*entry);
        // The flags are just raised here: with the box unticked, the copied values stay as they
        // are.
        if (cbreadonly->isChecked()) {
            details->ReadOnlyRecord = true;
            details->ReadOnlyPatient = true;
        }
        list.Add(std::move(details));
    }
    if (cbanonymous->isChecked())
        list.Anonymise();
    return true;
}

TfExportPatientDetailsOpenRecords::TfExportPatientDetailsOpenRecords(QWidget *parent)
    : TfExportPatientDetailsCommon(parent, tr("Export Patient Details for open records")),
      lNumberToExport(new QLabel(this))
{
    OwnPart()->addWidget(WrappedLabel(tr("Any records you have open at the moment will be exported. If you "
                                         "want to export records without having to "
                                         "open them please close this form and click on \"Tools - Export "
                                         "Patient Details\" from the main menu."),
                                      this));
    OwnPart()->addWidget(lNumberToExport);
    // There is no list to fill the height here, so the stretch keeps the texts at the top, and the
    // dialog is made lower than the base sets it.
    OwnPart()->addStretch(1);
    resize(620, 420);
}

// Has to run before the dialog is shown, as it prepares both the label and the entries that
// CollectExport uses. With three records open and two of them in the database, the label says 2
// and 2 is returned; on 0 the caller does not open the dialog.
int TfExportPatientDetailsOpenRecords::CollectRecords(const TFileController &controller)
{
    setHelpUrl(HelpPageUrl(ExportOpenRecordsHelpPage));
    // A reused form may still hold the entries of its previous use, which would otherwise be
    // exported again.
    RecordsToExport.Clear();
    for (const TSpirometryRecordContainer *record : controller.AllRecords())
        if (record->InInternetDatabase()) {
            auto details = std::make_unique<TInternetPersonalDetails>();
            details->readFromSpirometryRecord(*record->Locked());
            RecordsToExport.Add(std::move(details));
        }
    lNumberToExport->setText(
        QStringLiteral("You have %1 open records which will be exported.").arg(RecordsToExport.Count()));
    return RecordsToExport.Count();
}

// Works on what CollectRecords gathered and reads no file, so it has no failure to report. The
// user's own file name matters to this dialog just for the target check in WriteExport.
bool TfExportPatientDetailsOpenRecords::CollectExport(TInternetPersonalDetailsList &list)
{
    // A copy each time: a second "Ok" after a box was unticked exports what the boxes now say.
    list.Add(RecordsToExport);
    if (cbanonymous->isChecked())
        list.Anonymise();
    if (cbreadonly->isChecked())
        list.makeReadOnly();
    return true;
}

void ShowExportPatientDetails(const TProgramOptions &options)
{
    const TCachedForm<Tfexportpatientdetails> dialog = TJarnForm::CreateForm<Tfexportpatientdetails>();
    dialog->setPersonalDetailsFile(options.InternetPersonalDetailsFilename());
    // exec() on a visible dialog would bring no new show event, and showEvent is what fills the
    // list.
    dialog->hide();
    dialog->exec();
}

void ShowExportPatientDetailsOpenRecords(const TProgramOptions &options, const TFileController &controller)
{
    const TCachedForm<TfExportPatientDetailsOpenRecords> dialog =
        TJarnForm::CreateForm<TfExportPatientDetailsOpenRecords>();
    dialog->setPersonalDetailsFile(options.InternetPersonalDetailsFilename());
    if (dialog->CollectRecords(controller) == 0) {
        ShowMessage(QStringLiteral(
            "There are no open records that are on the Telvo Server so there is nothing to export"));
        return;
    }
    dialog->hide();
    dialog->exec();
}
