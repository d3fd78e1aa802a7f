/*
 * Shows the patients and records of the patient details file in two lists with check boxes, asks
 * for confirmation of the ticked rows in a second dialog, and then removes them from the file. The
 * lists are kept in step: ticking a patient ticks its records, and ticking a patient's last
 * unticked record ticks the patient. Both directions share FIgnoreCheckNotifications, which stops
 * a tick set by code from being handled as one made by the user. The file name must be set before
 * the dialog is shown, because the show event reads the file. The removal leaves its counts in
 * patientsdeleted and recordsdeleted for the closing message.
 */
#include "server/ui/ufdeleteinternetpatientsandrecords.h"

#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/ui/upersonaldetailsdialogs.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "shell/ui/uffadinghint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <pugixml.hpp>

namespace {

constexpr int DeleteHelpPage = 4704;

// One page of a tab control holding the panel.
QTabWidget *SinglePage(QWidget *panel, const QString &caption, QWidget *parent)
{
    auto *pages = new QTabWidget(parent);
    pages->addTab(panel, caption);
    return pages;
}

// Sets the flag for the life of the guard.
class TIgnoring
{
public:
    explicit TIgnoring(bool &flag) : FFlag(flag), FWas(flag) { flag = true; }
    // Puts back the earlier value rather than false, so a guard nested inside another does not end
    // the outer one's protection.
    ~TIgnoring() { FFlag = FWas; }
    // A copy would restore the flag a second time, possibly while the original guard is still
    // needed.
    TIgnoring(const TIgnoring &) = delete;
    TIgnoring &operator=(const TIgnoring &) = delete;

private:
    bool &FFlag;
    bool FWas;
};

bool IsTicked(const QTreeWidgetItem *row)
{
    return row->checkState(0) == Qt::Checked;
}

} // namespace

Tfdeleteinternetpatientsandrecordsconfirm::Tfdeleteinternetpatientsandrecordsconfirm(QWidget *parent)
    : TJarnForm(parent), lpatientcaption(new QLabel(this)), lrecordcaption(new QLabel(this)),
      frPatients(new TfrInternetPatientList(this)), frRecords(new TfrInternetRecordList(this)),
      bCancel(new QPushButton(tr("Cancel"), this)),
      bRemove(new QPushButton(tr("Remove Ticked Patients And Records"), this))
{
    setWindowTitle(tr("Please confirm removal ..."));
    setHelpUrl(HelpPageUrl(DeleteHelpPage));
    frPatients->setUseIncrementalSearch(false);
    frRecords->setUseIncrementalSearch(false);
    auto *panel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(lpatientcaption);
    panelLayout->addWidget(frPatients, 1);
    panelLayout->addWidget(lrecordcaption);
    panelLayout->addWidget(frRecords, 1);
    panelLayout->addWidget(new QLabel(tr("These changes cannot be undone"), panel));
    // Enter falls on Cancel, and without auto-default the remove button does not become the
    // default merely by getting the focus; removal takes a deliberate press.
    bCancel->setDefault(true);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    bRemove->setAutoDefault(false);
    connect(bRemove, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SinglePage(panel, tr("Confirm Removal"), this), 1);
    layout->addLayout(CreateButtonRow({bCancel, bRemove}));
    resize(640, 480);
}

// Counts the rows present, not ticks, so it has to run after the ticked rows have been copied in;
// called earlier it would announce 0.
void Tfdeleteinternetpatientsandrecordsconfirm::ShowCounts()
{
    lpatientcaption->setText(QStringLiteral("You have marked the following %1 patients for removal.")
                                 .arg(frPatients->lv->topLevelItemCount()));
    lrecordcaption->setText(QStringLiteral("You have marked the following %1 records for removal.")
                                .arg(frRecords->lv->topLevelItemCount()));
}

// Emptied on every close, accepted or not, because actnDeleteExecute copies rows in without
// clearing the lists first and an earlier selection must not reappear.
void Tfdeleteinternetpatientsandrecordsconfirm::hideEvent(QHideEvent *event)
{
    frPatients->clearPatients();
    frRecords->clearRecords();
    TJarnForm::hideEvent(event);
}

Tfdeleteinternetpatientsandrecords::Tfdeleteinternetpatientsandrecords(QWidget *parent)
    : TJarnForm(parent), ppatients(new QWidget(this)), precords(new QWidget(this)),
      actnDelete(new QAction(tr("Remove Ticked Patients and Records"), this)),
      bDelete(new QPushButton(tr("Remove Ticked Patients and Records"), this)),
      bCancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Remove patients / records from the patient details file"));
    auto *patientPage = new QWidget(this);
    auto *patientLayout = new QVBoxLayout(patientPage);
    patientLayout->addWidget(
        WrappedLabel(tr("Please tick the patients that you wish to delete. Every time you tick a "
                        "patient any records for that patient will be automatically ticked as well."),
                     patientPage));
    patientLayout->addWidget(
        WrappedLabel(tr("All ticked patients will be removed from your patient details file."), patientPage));
    auto *patientsPanel = new QVBoxLayout(ppatients);
    patientsPanel->setContentsMargins(0, 0, 0, 0);
    frPatients = new TfrInternetPatientList(ppatients);
    frPatients->setCheckBoxes(true);
    patientsPanel->addWidget(frPatients);
    patientLayout->addWidget(ppatients, 1);

    auto *recordPage = new QWidget(this);
    auto *recordLayout = new QVBoxLayout(recordPage);
    recordLayout->addWidget(
        WrappedLabel(tr("Please tick the records that you wish to delete. If you tick all the records "
                        "for a patient then the patient will automatically ticked as well."),
                     recordPage));
    recordLayout->addWidget(
        WrappedLabel(tr("Any ticked records will be removed from your patient details file"), recordPage));
    auto *recordsPanel = new QVBoxLayout(precords);
    recordsPanel->setContentsMargins(0, 0, 0, 0);
    frRecords = new TfrInternetRecordList(precords);
    frRecords->setCheckBoxes(true);
    recordsPanel->addWidget(frRecords);
    recordLayout->addWidget(precords, 1);

    // itemChanged reports any change to a row, not just its check box, so ItemChanged tests the
    // tick state itself.
    connect(frPatients->lv, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *row) { ItemChanged(frPatients, row); });
    connect(frRecords->lv, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *row) { ItemChanged(frRecords, row); });
    connect(actnDelete, &QAction::triggered, this, &Tfdeleteinternetpatientsandrecords::actnDeleteExecute);
    connect(bDelete, &QPushButton::clicked, actnDelete, &QAction::trigger);
    bDelete->setAutoDefault(false);
    bCancel->setDefault(true);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *pages = new QHBoxLayout;
    pages->addWidget(SinglePage(patientPage, tr("Delete Patients"), this), 1);
    pages->addWidget(SinglePage(recordPage, tr("Delete Records"), this), 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(CreateButtonRow({bDelete, bCancel}));
    resize(980, 520);
    UpdateActions();
}

void Tfdeleteinternetpatientsandrecords::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    setHelpUrl(HelpPageUrl(DeleteHelpPage));
    FillLists();
}

// Rebuilds both lists from the file on every show, which also discards earlier ticks. If the file
// is absent, cannot be opened or cannot be read, both lists stay empty and the remove button is
// disabled.
void Tfdeleteinternetpatientsandrecords::FillLists()
{
    // Filling the rows can emit itemChanged, which must not be taken for the user's ticks while
    // the lists are half built.
    const TIgnoring ignoring(FIgnoreCheckNotifications);
    frPatients->clearPatients();
    frRecords->clearRecords();
    PatientDetails.Clear();
    RecordDetails.Clear();
    TProcessMessageInPopup popup;
    if (PersonalDetailsFileExists(FPersonalDetailsFile, popup))
        if (const auto document = OpenPersonalDetailsFile(FPersonalDetailsFile, popup)) {
            const auto patients = ReadPersonalDetailsPatientList(*document, popup);
            // Records are read only once the patients were, and rows are added only when both
            // succeeded, so a patient is not shown without its records because of a read error.
            const auto records = patients ? ReadPersonalDetailsRecordList(*document, popup) : nullptr;
            if (records) {
                // Only this account's entries and the untagged ones: another's may share the ids.
                patients->keepAccount(CurrentServerAccount());
                records->keepAccount(CurrentServerAccount());
                PatientDetails.Add(*patients);
                RecordDetails.Add(*records);
                for (int i = 0; i < PatientDetails.Count(); ++i)
                    frPatients->AddPatient(*PatientDetails.getByIndex(i));
                for (int i = 0; i < RecordDetails.Count(); ++i)
                    frRecords->AddRecord(*RecordDetails.getByIndex(i));
            }
        }
    frPatients->AutoSizeColumns();
    frRecords->AutoSizeColumns();
    UpdateActions();
}

// Only a tick is carried over to the other list; clearing a box leaves the other list as it is.
// UpdateActions runs even while the flag is set, so the button also follows ticks set by code.
void Tfdeleteinternetpatientsandrecords::ItemChanged(TfrInternetList *frame, QTreeWidgetItem *row)
{
    if (!FIgnoreCheckNotifications && IsTicked(row)) {
        if (frame == frPatients)
            PatientTicked(row);
        else
            RecordTicked(row);
    }
    UpdateActions();
}

// Ticks the patient's remaining records by comparing patient ids, whatever the order of the rows,
// and scrolls to the first one it changed.
void Tfdeleteinternetpatientsandrecords::PatientTicked(QTreeWidgetItem *row)
{
    // Without the guard each setCheckState below would come back through ItemChanged into
    // RecordTicked, which could show its own hint.
    const TIgnoring ignoring(FIgnoreCheckNotifications);
    const int32_t patientId =
        frPatients->getPersonalDetails(frPatients->lv->indexOfTopLevelItem(row))->InternetPatientId;
    int ticked = 0;
    for (int i = 0; i < frRecords->lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *record = frRecords->lv->topLevelItem(i);
        // Records already ticked are passed over and not counted: with three records of which one
        // was ticked before, the hint says 2.
        if (IsTicked(record) || frRecords->getPersonalDetails(i)->InternetPatientId != patientId)
            continue;
        record->setCheckState(0, Qt::Checked);
        // The post-increment makes this true for the first changed record only, so later ones do
        // not move the view again.
        if (ticked++ == 0)
            frRecords->scrollToTop(i);
    }
    // No hint appears when nothing changed, as for a patient without records.
    if (ticked > 0)
        if (Tffadinghint *hint = GetFadingHint())
            hint->Show(QString::number(ticked) +
                           QStringLiteral(" records for this patient have also been ticked."),
                       precords);
}

// Ticks the patient once none of its records is left unticked.
void Tfdeleteinternetpatientsandrecords::RecordTicked(QTreeWidgetItem *row)
{
    const TIgnoring ignoring(FIgnoreCheckNotifications);
    const int32_t patientId =
        frRecords->getPersonalDetails(frRecords->lv->indexOfTopLevelItem(row))->InternetPatientId;
    // One unticked record of the same patient is enough to stop. With records A and B, ticking A
    // returns at B; ticking B then gets through the loop and goes on to the patient.
    for (int i = 0; i < frRecords->lv->topLevelItemCount(); ++i)
        if (!IsTicked(frRecords->lv->topLevelItem(i)) &&
            frRecords->getPersonalDetails(i)->InternetPatientId == patientId)
            return;
    // A negative index means that the record's patient is not listed, so there is no row to tick.
    // A patient already ticked needs no change and no hint.
    const int index = frPatients->findPatientInList(patientId);
    if (index < 0 || IsTicked(frPatients->lv->topLevelItem(index)))
        return;
    frPatients->lv->topLevelItem(index)->setCheckState(0, Qt::Checked);
    frPatients->scrollToTop(index);
    if (Tffadinghint *hint = GetFadingHint())
        hint->Show(QStringLiteral("Patient also ticked"), ppatients);
}

void Tfdeleteinternetpatientsandrecords::UpdateActions()
{
    // One tick in either list is enough. The button only triggers the action when clicked, so its
    // own enabled state has to be copied across.
    actnDelete->setEnabled(frPatients->anyPatientChecked() || frRecords->anyRecordChecked());
    bDelete->setEnabled(actnDelete->isEnabled());
}

// Confirms, removes, reports and closes, in that order. Cancelling the confirmation or a failed
// removal returns early and leaves this dialog open with its ticks.
void Tfdeleteinternetpatientsandrecords::actnDeleteExecute()
{
    {
        // The inner block ends the hold on the confirmation form before the file is changed and
        // the result is shown.
        const TCachedForm<Tfdeleteinternetpatientsandrecordsconfirm> confirm =
            TJarnForm::CreateForm<Tfdeleteinternetpatientsandrecordsconfirm>();
        frPatients->copyCheckedPatients(*confirm->frPatients);
        frRecords->copyCheckedRecords(*confirm->frRecords);
        confirm->ShowCounts();
        // A hint from the last tick would otherwise still be fading while the confirmation is up.
        if (Tffadinghint *hint = GetFadingHint())
            hint->HideNow();
        if (confirm->exec() != QDialog::Accepted)
            return;
    }
    if (!RemoveTicked())
        return;
    // The numbers are those RemovePersonalDetailsEntries returned, not a count of the ticked rows.
    ShowMessage(
        QStringLiteral("%1 patients and %2 records successfully removed from your patient details file.")
            .arg(patientsdeleted)
            .arg(recordsdeleted));
    accept();
}

// Turns the ticked rows into id sets and removes the matching entries inside
// ChangePersonalDetailsFile. On false the caller must not use the counts, since the first return
// comes before they are reset.
bool Tfdeleteinternetpatientsandrecords::RemoveTicked()
{
    TProcessMessageInPopup popup;
    if (!PersonalDetailsFileExists(FPersonalDetailsFile, popup))
        return false;
    // Reset first, so that no count from an earlier run remains if the callback is not reached.
    patientsdeleted = 0;
    recordsdeleted = 0;
    // By the ids of the ticked rows, whatever order the lists are sorted in.
    const QSet<int32_t> patients = frPatients->CheckedIds(&TInternetPersonalDetails::InternetPatientId);
    const QSet<int32_t> records = frRecords->CheckedIds(&TInternetPersonalDetails::InternetRecordId);
    // Goes along with the ids because an id alone does not identify an entry across accounts;
    // FillLists filters by the same account.
    const QString account = CurrentServerAccount();
    // The callback captures the id sets and the account by reference, so it may only run during
    // this call. It returns true even when no entry matched, and the counts are then 0.
    return ChangePersonalDetailsFile(
        FPersonalDetailsFile, popup,
        QStringLiteral(
            "Cannot delete the patients and/or records as the patient details file could not be opened, "
            "message returned: "),
        QStringLiteral("Cannot delete"), [&](pugi::xml_document &document) {
            const TRemovedEntries removed =
                RemovePersonalDetailsEntries(document.document_element(), patients, records, account);
            patientsdeleted = removed.Patients;
            recordsdeleted = removed.Records;
            return true;
        });
}

void ShowDeleteInternetPatientsAndRecords(const TProgramOptions &options)
{
    const TCachedForm<Tfdeleteinternetpatientsandrecords> dialog =
        TJarnForm::CreateForm<Tfdeleteinternetpatientsandrecords>();
    // Has to come before exec, whose show event makes FillLists read this file.
    dialog->setPersonalDetailsFile(options.InternetPersonalDetailsFilename());
    dialog->exec();
}
