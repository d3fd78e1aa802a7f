/*
 * Merges another patient-details file into the user's own through a four-step wizard: choice of
 * file, record conflicts, patient conflicts, results. StepChanged is the hub: leaving the first
 * step loads both files and fills the conflict lists, leaving the patient conflicts writes the
 * merge, and a false answer refuses the step. The loaded lists are shared by these two stages and
 * dropped after a completed import, a failed load or when the dialog hides. The merge reads the
 * user's file once more before writing, so what carries over from the earlier stage is the
 * imported details and the ids of the ticked rows.
 */
#include "server/ui/ufimportpatientdetails.h"

#include "foundation/dates.h"
#include "foundation/helppages.h"
#include "foundation/telvoconstants.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/ui/wizardstep.h"
#include "foundation/uoptions.h"
#include "foundation/ushowmessageandurl.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/ui/upersonaldetailsdialogs.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsimport.h"
#include "shell/ui/shelldialogs.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <pugixml.hpp>

namespace {

constexpr int ImportHelpPage = 4683;
constexpr int OpeningHelpPage = 4705;

// The stored no-date value is never shown as a date.
QString BirthDate(TDateTime date)
{
    // Two values mean that there is no date, 0 and UnknownDate, and both have to be caught before
    // formatting.
    return date == 0 || date == UnknownDate ? QStringLiteral("unknown") : DateToDMY(date);
}

// "imported (yours)".
QString Both(const QString &imported, const QString &current)
{
    // "Ann" imported and "Anna" current give "Ann (Anna)". The order has to match the pages' text,
    // which says that the brackets hold the current value.
    return imported + QStringLiteral(" (") + current + QLatin1Char(')');
}

} // namespace

Tfimportpatientdetails::Tfimportpatientdetails(QWidget *parent)
    : TJarnForm(parent), wizard(new TWizardStep(this)), pcexport(new QTabWidget(this)),
      edtpersonalfile(new QLineEdit(this)), bChooseFile(new QPushButton(QStringLiteral("..."), this)),
      lExistingPatientDetailsFilename(new QLabel(this)), bPrevious(new QPushButton(tr("Previous"), this)),
      bNext(new QPushButton(tr("Next"), this)), bFinish(new QPushButton(tr("Finish"), this)),
      bCancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Import Patient Details"));
    // The tabs and the step names below have to keep the same order, because StepChanged and
    // Validate go by the step numbers 0 to 3.
    pcexport->addTab(ChooseFilePage(), tr("Choose File"));
    pcexport->addTab(RecordConflictsPage(), tr("Record Conflicts"));
    pcexport->addTab(PatientConflictsPage(), tr("Patient Conflicts"));
    pcexport->addTab(ResultsPage(), tr("Results"));
    wizard->setSteps({tr("Choose File"), tr("Record Conflicts"), tr("Patient Conflicts"), tr("Results")});
    wizard->setMinimumWidth(170);
    wizard->setWinPageControl(pcexport);
    wizard->setPrevious(bPrevious);
    wizard->setNext(bNext);
    wizard->setFinish(bFinish);
    // This is a callback and not a signal because its return value decides whether the step may be
    // taken.
    wizard->OnStepChanged = [this] { return StepChanged(); };
    connect(wizard, &TWizardStep::Validate, this, &Tfimportpatientdetails::Validate);
    connect(edtpersonalfile, &QLineEdit::textChanged, this, &Tfimportpatientdetails::Validate);
    // The current name is handed over as the starting value, and the field changes just when the
    // question is answered with true, so a cancelled choice leaves it alone.
    connect(bChooseFile, &QPushButton::clicked, this, [this] {
        QString fileName = edtpersonalfile->text();
        if (AskPatientDetailsFileName(fileName, this))
            edtpersonalfile->setText(fileName);
    });
    // Finish merely closes the dialog: the file was written on the way to the results page. For
    // the same reason Cancel on that page undoes nothing.
    connect(bFinish, &QPushButton::clicked, this, &QDialog::accept);
    bCancel->setAutoDefault(false);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *body = new QHBoxLayout;
    body->addWidget(wizard);
    body->addWidget(pcexport, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(CreateButtonRow({bPrevious, bNext, bFinish, bCancel}));
    resize(760, 480);
}

Tfimportpatientdetails::~Tfimportpatientdetails() = default;

QWidget *Tfimportpatientdetails::ChooseFilePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        WrappedLabel(tr("The best way to share records with co workers is to share your patient details "
                        "file, please see the link below for more information."),
                     page));
    layout->addWidget(SharingPatientDetailsLink(page));
    layout->addWidget(WrappedLabel(tr("If sharing patient details is not an option, or if you already have "
                                      "two patient details files that you "
                                      "want to combine then you can import a patient details file. This will "
                                      "combine with the file that you "
                                      "currently use (defined in the options window (\"Edit - Options\") "
                                      "from the main menu and shown below)."),
                                   page));
    layout->addWidget(WrappedLabel(tr("Please select the file to import the patient details from"), page));
    auto *row = new QHBoxLayout;
    row->addWidget(edtpersonalfile, 1);
    row->addWidget(bChooseFile);
    // The field and the button were created as children of the dialog. Adding their row to this
    // page's layout makes them children of the page, so they show and hide with its tab.
    layout->addLayout(row);
    lExistingPatientDetailsFilename->setWordWrap(true);
    layout->addWidget(lExistingPatientDetailsFilename);
    layout->addStretch(1);
    return page;
}

QWidget *Tfimportpatientdetails::RecordConflictsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        WrappedLabel(tr("These records are in both patient details files and are different. Please tick "
                        "the ones that you wish to replace from the imported file. "),
                     page));
    layout->addWidget(
        WrappedLabel(tr("The values in brackets are your current details that will be replaced."), page));
    frRecordConflicts = new TfrInternetRecordList(page);
    // Import reads these ticks back as record ids. An unticked row means that the user keeps the
    // current details.
    frRecordConflicts->setCheckBoxes(true);
    layout->addWidget(frRecordConflicts, 1);
    return page;
}

QWidget *Tfimportpatientdetails::PatientConflictsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        WrappedLabel(tr("These patients are in both patient details files and are different. Please "
                        "tick the ones that you wish to replace from the imported file."),
                     page));
    layout->addWidget(
        WrappedLabel(tr("The values in brackets are your current details that will be replaced."), page));
    frPatientConflicts = new TfrInternetPatientList(page);
    frPatientConflicts->setCheckBoxes(true);
    layout->addWidget(frPatientConflicts, 1);
    // This is the last page before the user's file is changed, since the step from here to the
    // results runs Import.
    layout->addWidget(WrappedLabel(tr("Please click \"Next\" to import the details."), page));
    return page;
}

QWidget *Tfimportpatientdetails::ResultsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Patients imported"), page));
    // The result lists have no check boxes: the file is already written when they appear, so a
    // tick would have no effect.
    frPatientResults = new TfrInternetPatientList(page);
    frPatientResults->setUseIncrementalSearch(false);
    layout->addWidget(frPatientResults, 1);
    layout->addWidget(new QLabel(tr("Records imported"), page));
    frRecordResults = new TfrInternetRecordList(page);
    frRecordResults->setUseIncrementalSearch(false);
    layout->addWidget(frRecordResults, 1);
    return page;
}

// The label shows the file that the merge will change. The name has to be set before the first
// step is left, as PrepareConflicts and Import both read it.
void Tfimportpatientdetails::setPersonalDetailsFile(const QString &fileName)
{
    FPersonalDetailsFile = fileName;
    lExistingPatientDetailsFilename->setText(fileName);
}

void Tfimportpatientdetails::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    setHelpUrl(HelpPageUrl(ImportHelpPage));
    // A reused form may still stand on the step where it was closed, for example the results,
    // whose lists have been emptied since.
    wizard->setActiveStep(0);
    // Hiding the dialog does not clear the file name, and an unchanged text emits no signal, so
    // the state of Next is worked out here.
    Validate();
}

// Finish and Cancel both end here, so the details of both files, loaded or on display, go when the
// dialog closes.
void Tfimportpatientdetails::hideEvent(QHideEvent *event)
{
    FreeLists();
    frRecordConflicts->clearRecords();
    frPatientConflicts->clearPatients();
    frPatientResults->clearPatients();
    frRecordResults->clearRecords();
    TJarnForm::hideEvent(event);
}

// Null lists mean that no import is prepared, which is what Import tests before it starts.
void Tfimportpatientdetails::FreeLists()
{
    patientDetailsToImport.reset();
    recordDetailsToImport.reset();
    currentPatientDetails.reset();
    currentRecordDetails.reset();
}

// Two moves do work: 0 to 1 prepares and 2 to 3 imports. Moves between the conflict pages, and
// from them back to the file, just pass. Going back to the file and forward again runs
// PrepareConflicts anew, so the conflict rows are rebuilt and earlier ticks are lost.
bool Tfimportpatientdetails::StepChanged()
{
    const int from = wizard->LastStep();
    const int to = wizard->ActiveStep();
    if (from == 0 && to == 1)
        return PrepareConflicts();
    if (from == 2 && to == 3)
        return Import();
    // Import has emptied the conflict lists, so page 2 has nothing to show and the move is
    // refused. The jump to step 0 waits for the event loop because the wizard is still inside this
    // step change; a direct call would enter StepChanged again before it returned.
    if (from == 3 && to == 2) {
        // The results are done with: the way back starts again at the choice of file.
        QTimer::singleShot(0, this, [this] { wizard->setActiveStep(0); });
        return false;
    }
    return true;
}

void Tfimportpatientdetails::Validate()
{
    // Acts on the first step alone, where a name of blanks counts as empty; on later steps Next is
    // left as the wizard sets it.
    if (wizard->ActiveStep() == 0)
        bNext->setEnabled(!edtpersonalfile->text().trimmed().isEmpty());
}

// Ends with either four loaded lists and filled conflict pages, or no lists and false, so a
// half-loaded state cannot reach Import.
bool Tfimportpatientdetails::PrepareConflicts()
{
    // A second pass may be for a different file, so nothing from the previous one may remain.
    FreeLists();
    TProcessMessageInPopup popup;
    if (const auto document = OpenPersonalDetailsFile(edtpersonalfile->text(), popup)) {
        patientDetailsToImport = ReadPersonalDetailsPatientList(*document, popup);
        // The records are read once the patients have been read successfully, so a file that fails
        // the first reading is not put through the second.
        if (patientDetailsToImport)
            recordDetailsToImport = ReadPersonalDetailsRecordList(*document, popup);
    }
    if (!patientDetailsToImport || !recordDetailsToImport) {
        FreeLists();
        return false;
    }
    if (!PersonalDetailsFileExists(FPersonalDetailsFile, popup)) {
        FreeLists();
        return false;
    }
    // The file is open for reading just while this function runs. It can change while the user
    // looks at the conflicts, which is why Import reads it again.
    QFile own(FPersonalDetailsFile);
    if (!own.open(QIODevice::ReadOnly)) {
        ShowMessageAndUrl(QStringLiteral("Cannot open patient details file"),
                          QStringLiteral("Cannot open patient details file, message returned: ") +
                              own.errorString(),
                          HelpPageUrl(OpeningHelpPage), false);
        FreeLists();
        return false;
    }
    if (const auto document = LoadPersonalDetailsDocument(own, FPersonalDetailsFile, popup)) {
        currentPatientDetails = ReadPersonalDetailsPatientList(*document, popup);
        if (currentPatientDetails)
            currentRecordDetails = ReadPersonalDetailsRecordList(*document, popup);
    }
    if (!currentPatientDetails || !currentRecordDetails) {
        FreeLists();
        return false;
    }

    // The rows of an earlier pass have to go first, or conflicts from another file would be mixed
    // in. Each row is made from the user's current entry, and its dates are then replaced by texts
    // that hold both values.
    frRecordConflicts->clearRecords();
    for (const TPersonalDetailsConflict &conflict :
         FindRecordConflicts(*recordDetailsToImport, *currentRecordDetails)) {
        QTreeWidgetItem *row = frRecordConflicts->AddRecord(*conflict.Current);
        frRecordConflicts->setStartDate(
            row, Both(DateToDMY(conflict.Imported->StartDate), DateToDMY(conflict.Current->StartDate)));
        frRecordConflicts->setEndDate(
            row, Both(DateToDMY(conflict.Imported->EndDate), DateToDMY(conflict.Current->EndDate)));
    }
    frPatientConflicts->clearPatients();
    for (const TPersonalDetailsConflict &conflict :
         FindPatientConflicts(*patientDetailsToImport, *currentPatientDetails)) {
        // The four fields are shown in pairs even where they agree: with the same family name on
        // both sides and a different first name, the row reads "Smith (Smith)" beside "Ann
        // (Anna)". A missing birth date appears as "unknown" on its side of the pair.
        QTreeWidgetItem *row = frPatientConflicts->AddPatient(*conflict.Current);
        frPatientConflicts->setFirstName(row,
                                         Both(conflict.Imported->FirstName, conflict.Current->FirstName));
        frPatientConflicts->setFamilyName(row,
                                          Both(conflict.Imported->FamilyName, conflict.Current->FamilyName));
        frPatientConflicts->setPID(row, Both(conflict.Imported->PatientId, conflict.Current->PatientId));
        frPatientConflicts->setDOB(row,
                                   Both(BirthDate(conflict.Imported->DOB), BirthDate(conflict.Current->DOB)));
    }
    // The columns are sized last, because the paired texts are longer than the values the rows
    // were created with.
    frRecordConflicts->AutoSizeColumns();
    frPatientConflicts->AutoSizeColumns();
    return true;
}

// True means that the results page may be shown, either after a write or because there was nothing
// to take. False keeps the prepared lists and the ticks, so the user can try the step again.
bool Tfimportpatientdetails::Import()
{
    // A completed import drops these lists, so another one has to start from the choice of file.
    if (!patientDetailsToImport || !recordDetailsToImport)
        return false;
    TProcessMessageInPopup popup;
    if (!PersonalDetailsFileExists(FPersonalDetailsFile, popup))
        return false;
    // The ticks are taken as ids because the conflict rows come from the earlier reading, while
    // the merge works on lists that are read again from the file.
    const QSet<int32_t> tickedPatients =
        frPatientConflicts->CheckedIds(&TInternetPersonalDetails::InternetPatientId);
    const QSet<int32_t> tickedRecords =
        frRecordConflicts->CheckedIds(&TInternetPersonalDetails::InternetRecordId);
    TPersonalDetailsTaken taken;
    // Set inside the callback and read after it. It tells the two reasons for an unwritten file
    // apart: nothing to import, which is a normal end, and a failure.
    bool nothingTaken = false;
    const bool written = ChangePersonalDetailsFile(
        FPersonalDetailsFile, popup,
        QStringLiteral(
            "Failed to import patient details as the patient details file could not be opened, message "
            "returned: "),
        QStringLiteral("Cannot import patient details"), [&](pugi::xml_document &document) {
            // The file as it is now, read under the lock: another program may have changed it meanwhile.
            const auto patients = ReadPersonalDetailsPatientList(document, popup);
            // Skipping the second reading after a failed first one leaves records null, so the
            // single test below covers both.
            const auto records = patients ? ReadPersonalDetailsRecordList(document, popup) : nullptr;
            if (!records)
                return false;
            TakeImportedDetails(*patientDetailsToImport, *recordDetailsToImport, *patients, *records,
                                tickedPatients, tickedRecords, taken);
            nothingTaken = taken.Patients.Count() == 0 && taken.Records.Count() == 0;
            // False here ends the change without new content, so a file with nothing to add does
            // not cause a rewrite.
            if (nothingTaken)
                return false;
            // The merged list is complete before the document is emptied. Without the reset, the
            // old entries would still be in the document when the merged ones are written.
            TInternetPersonalDetailsList merged;
            ListToWrite(*patients, *records, taken, merged);
            document.reset();
            merged.writeToBlankXMLRoot(document);
            return true;
        });
    // Written, or nothing taken: go on. Neither: the file could not be opened, read or changed,
    // and the wizard stays where it is.
    if (!written && !nothingTaken)
        return false;
    frPatientResults->clearPatients();
    frRecordResults->clearRecords();
    for (int i = 0; i < taken.Patients.Count(); ++i)
        frPatientResults->AddPatient(*taken.Patients.getByIndex(i));
    for (int i = 0; i < taken.Records.Count(); ++i)
        frRecordResults->AddRecord(*taken.Records.getByIndex(i));
    // With the lists and conflict rows gone, the same import cannot run twice; the way back from
    // the results leads to the first step, which loads everything again.
    FreeLists();
    frRecordConflicts->clearRecords();
    frPatientConflicts->clearPatients();
    // In this case the results page opens with two empty lists, and the message explains why.
    if (nothingTaken)
        ShowMessage(QStringLiteral("Nothing found to import from this patient details file"));
    return true;
}

void ShowImportPatientDetails(const TProgramOptions &options)
{
    const TCachedForm<Tfimportpatientdetails> dialog = TJarnForm::CreateForm<Tfimportpatientdetails>();
    dialog->setPersonalDetailsFile(options.InternetPersonalDetailsFilename());
    // The dialog has to be hidden for exec() to bring a show event, which puts the wizard back on
    // its first step.
    dialog->hide();
    dialog->exec();
}
