/*
 * Lets the user give a record to another server patient, then saves the record. The dialog lists
 * the patients that are not read-only, and a selected row decides whether the user sees the
 * "already saved" note or a confirmation box; OK works only while that box is shown and ticked. OK
 * first settles an unanswered first save, then writes the chosen patient into the record and
 * accepts. The dialog itself does not send the moved record: the caller does that after an
 * accepted result. The record is held by pointer, so it must outlive the dialog's run.
 */
#include "server/ui/ufsaveasdifferentinternetpatient.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/usaveroad.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A new record whose first save went out without an answer may be on the server under the patient it went
// as, where a server that knows its key keeps it: sent again as itself, it learns where it is, and then
// moves as any saved record does. False, after telling the user, when it could not learn that.
bool SettleFirstSave(TSpirometryRecordContainer &record)
{
    // An id of 0 or more means the record's place on the server is known, and an empty key means
    // there is nothing to look up. Either way the move can go ahead without a save.
    if (record.InternetRecordID() >= 0 || record.Locked()->Demographic()->NewRecordKey().isEmpty())
        return true;
    // Whatever it holds may not be on the server: it goes as changed.
    record.Editable()->setModified(true);
    SaveRecord(record, false);
    // The id tells whether the save worked: still negative means the server's place for the record
    // was not learnt.
    if (record.InternetRecordID() >= 0)
        return true;
    TProcessMessageInPopup popup;
    popup.processUserMessage(
        QStringLiteral("Record not moved to another patient"),
        QStringLiteral(
            "This new record was sent to the Telvo Server without an answer, so the server may "
            "already hold it under the patient it was sent as. Telvo first sends it again as it is, "
            "to learn where it is kept, and that save did not succeed (the message before this one "
            "says why): the record has not been moved and keeps its patient. Once the record has "
            "been saved, choose Save to Different Patient again."),
        QString());
    return false;
}

} // namespace

TfSaveAsDifferentInternetPatient::TfSaveAsDifferentInternetPatient(QWidget *parent)
    : TJarnForm(parent), pcPatients(new QTabWidget), pfrpatients(new QWidget),
      frPatients(new TfrInternetPatientList),
      lsamepatient(new QLabel(QStringLiteral("The record is already saved to this patient."))),
      cbconfirm(new QCheckBox), lconfirm(new QLabel), actnOk(new QAction(QStringLiteral("Ok"), this)),
      OK(new QPushButton(QStringLiteral("Ok"))), Cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Save to different patient"));
    lsamepatient->setObjectName(QStringLiteral("lsamepatient"));
    cbconfirm->setObjectName(QStringLiteral("cbconfirm"));
    // A check box's own text does not wrap: the word-wrapped label beside it carries the caption.
    lconfirm->setWordWrap(true);
    // The buddy ties the separate caption to the box for keyboard and accessibility use, as the
    // box has no text of its own.
    lconfirm->setBuddy(cbconfirm);
    auto *confirm = new QHBoxLayout;
    confirm->addWidget(cbconfirm, 0, Qt::AlignTop);
    confirm->addWidget(lconfirm, 1);

    auto *panel = new QVBoxLayout(pfrpatients);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(frPatients);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(pfrpatients, 1);
    pageLayout->addWidget(lsamepatient);
    pageLayout->addLayout(confirm);
    pcPatients->addTab(page, QStringLiteral("Patients"));

    OK->setDefault(true);
    Cancel->setToolTip(QStringLiteral("Discard changes for current patient and close window"));
    // The button works through the action, and a disabled action ignores its trigger, so
    // UpdateActions has to keep the two in the same state.
    connect(OK, &QPushButton::clicked, actnOk, &QAction::trigger);
    connect(actnOk, &QAction::triggered, this, &TfSaveAsDifferentInternetPatient::actnOkExecute);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbconfirm, &QCheckBox::toggled, this, &TfSaveAsDifferentInternetPatient::UpdateActions);
    connect(frPatients->lv, &QTreeWidget::itemSelectionChanged, this,
            &TfSaveAsDifferentInternetPatient::RowSelected);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPatients, 1);
    layout->addLayout(CreateButtonRow({OK, Cancel}));
    resize(560, 420);
}

void TfSaveAsDifferentInternetPatient::setRecord(TSpirometryRecordContainer &record)
{
    FSerialSpirometryRecord = &record;
    // Kept as the patient to compare against: UpdateActions refuses a row with this same id.
    FInternetPatientId = record.InternetPatientID();
}

void TfSaveAsDifferentInternetPatient::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    cbconfirm->setChecked(false);
    lsamepatient->hide();
    cbconfirm->hide();
    lconfirm->hide();
    // If the list cannot be filled the dialog closes itself. The reject is queued with a zero
    // timer because this event comes while exec is still showing the window; it then runs once the
    // dialog's own event loop does.
    if (!frPatients->listPatients(
            [](const TInternetPersonalDetails &details) { return !details.ReadOnlyPatient; }, nullptr)) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    UpdateActions();
}

void TfSaveAsDifferentInternetPatient::hideEvent(QHideEvent *event)
{
    // Accepting or rejecting hides the window and so empties the list. Anything needed from the
    // selected patient must be taken before accept is called.
    frPatients->clearPatients();
    TJarnForm::hideEvent(event);
}

void TfSaveAsDifferentInternetPatient::RowSelected()
{
    // A tick confirms one particular patient, so a new selection takes it back. Unticking already
    // runs UpdateActions through the toggled signal, but not when the box was clear, hence the
    // call at the end.
    cbconfirm->setChecked(false);
    if (frPatients->anyPatientSelected())
        lconfirm->setText(
            QStringLiteral("Please confirm that you want to save this record. The patient details "
                           "will change to \"") +
            frPatients->selectedPatientDetails().DescribePatient() + QLatin1Char('"'));
    UpdateActions();
}

void TfSaveAsDifferentInternetPatient::UpdateActions()
{
    const bool selected = frPatients->anyPatientSelected();
    // With a record of patient 7, selecting 7 shows the note and leaves OK disabled; selecting 9
    // shows the box, and OK follows its tick. With no row selected neither appears.
    const bool same = selected && frPatients->selectedPatientId() == FInternetPatientId;
    lsamepatient->setVisible(same);
    cbconfirm->setVisible(selected && !same);
    lconfirm->setVisible(cbconfirm->isVisible());
    actnOk->setEnabled(cbconfirm->isVisible() && cbconfirm->isChecked());
    OK->setEnabled(actnOk->isEnabled());
}

void TfSaveAsDifferentInternetPatient::actnOkExecute()
{
    if (!FSerialSpirometryRecord || !frPatients->anyPatientSelected())
        return;
    // This comes before the new patient is written, because the repeated save must carry the
    // patient the record was first sent as. On failure the dialog rejects, so the caller does not
    // save again.
    if (!SettleFirstSave(*FSerialSpirometryRecord)) {
        reject();
        return;
    }
    TInternetPersonalDetails &details = frPatients->selectedPatientDetails();
    FInternetPatientId = details.InternetPatientId;
    // The patient goes into the record in memory before accept, while the list that owns these
    // details is still filled.
    details.writePatientToSpirometryRecord(*FSerialSpirometryRecord->Editable());
    accept();
}

int SaveAsDifferentInternetPatient(TSpirometryRecordContainer &record)
{
    const TProgramOptions *options = RegisteredProgramOptions();
    const QString fileName = options ? options->InternetPersonalDetailsFilename() : QString();
    TProcessMessageInPopup popup;
    // The checks run in order and stop at the first failure, so the dialog opens only when both
    // pass.
    if (!CanOpenPersonalDetailsFile(fileName, popup) || !PersonalDetailsFileExists(fileName, popup))
        return QDialog::Rejected;
    const TCachedForm<TfSaveAsDifferentInternetPatient> form =
        TJarnForm::CreateForm<TfSaveAsDifferentInternetPatient>();
    form->setRecord(record);
    return form->exec();
}

void SaveToDifferentInternetPatient(TSpirometryRecordContainer &record)
{
    // A cancelled dialog must not lead to a save under this command.
    if (SaveAsDifferentInternetPatient(record) == QDialog::Accepted)
        SaveRecord(record, false);
}
