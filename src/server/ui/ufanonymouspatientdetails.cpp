/*
 * Edits the audit answers of one patient and saves them to the record server and the local
 * patient-details file, with a second dialog for choosing the patient. ShowForPatient drives the
 * editor: it sets the id (-1 for a new patient), fills the choice lists, loads, and runs the form.
 * Loading takes the details from the shared patient change notifier into two objects,
 * FPersonalDetails and FPatientDetails; saving copies the controls back into them, runs the server
 * call and then tells the notifier. The chooser relists its patients after an accepted edit, and
 * finds a newly created one through LastSavedPatientId, which the save sets before the form
 * closes.
 */
#include "server/ui/ufanonymouspatientdetails.h"

#include "foundation/helppages.h"
#include "foundation/jarntypes.h"
#include "foundation/mainformservices.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/notadatelabel.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/upatientchangenotifier.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservermessages_audit.h"
#include "server/utelvoserverservicelocator.h"
#include "shell/ui/typinglimitededit.h"
#include "shell/ui/ufragents.h"
#include "shell/ui/ufrjobs.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int AuditDataHelpPage = 4486;
// 1 January 3000: no date.
constexpr TDateTime AuditNoDate = 401769.0;
// Shared by all instances of the form, so that the id outlives the one that saved it. It stays -1
// until a first save succeeds.
int32_t LastSavedPatientId = -1;

// "Various" is used only to word a stored answer for display: FillLists and WriteBack pass an
// empty text in its place, so it is not among the choices offered.
const QString AuditNotSure = QStringLiteral("Not Sure");
const QString AuditYes = QStringLiteral("Yes");
const QString AuditNo = QStringLiteral("No");
const QString AuditVarious = QStringLiteral("Various");

// The name is empty when no program options are registered.
QString AuditDetailsFile()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options ? options->InternetPersonalDetailsFilename() : QString();
}

// The pickers' lowest date, below any they take, stands for no date and shows "unknown".
const QDate AuditUnknownDate = FirstDateTaken().addDays(-1);

// Two stored values mean no date, 0 and AuditNoDate, and both show as the unknown date. The time
// of day is lost here, so going to a QDate and back does not always return the stored number;
// WriteBack allows for this with the date of birth.
QDate AuditQDate(TDateTime date)
{
    if (date == AuditNoDate || date == 0)
        return AuditUnknownDate;
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return QDate(year, month, day);
}

// The way back from a picker. The unknown date, an invalid date and one that cannot be encoded all
// become AuditNoDate, never 0: a stored 0 sent through AuditQDate and this function comes back as
// 401769.
TDateTime AuditDateOf(const QDate &date)
{
    TDateTime result = AuditNoDate;
    if (!date.isValid() || date <= AuditUnknownDate ||
        !TryEncodeDate(date.year(), date.month(), date.day(), result))
        return AuditNoDate;
    return result;
}

// The box has no parent yet. It gets one when the constructor adds it to a page's layout, and that
// page then owns it.
QComboBox *AuditChoiceList(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    return box;
}

// Clearing first lets the lists be filled again without doubling. The visible count equals the
// number of entries, so the drop-down aims to show them all without scrolling. A refill loses the
// current selection, so it must come before the patient's values are shown.
void FillAuditChoices(QComboBox &box, const QStringList &items)
{
    box.clear();
    box.addItems(items);
    box.setMaxVisibleItems(int(items.size()));
}

// The entry of that text, or none.
void SelectAuditText(QComboBox &box, const QString &text)
{
    // MatchFixedString alone ignores letter case, hence the second flag. With no match findText
    // returns -1, which clears the selection; for sex, race and the yes/no questions WriteBack
    // reads that as "keep what is stored".
    box.setCurrentIndex(box.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// A workplace digest as the record server keeps it: never a name to offer.
bool IsAuditWorkplaceDigest(const QString &text)
{
    // Static, so the pattern is compiled once and not for each workplace. Exactly 32 hexadecimal
    // digits match: 31 or 33, or one other letter among them, make it an ordinary name.
    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return digest.match(text).hasMatch();
}

QLabel *AuditNote(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Builds the four pages and wires the buttons; no patient data is touched here. Most choice lists
// start empty and are filled by FillLists. The two not-a-date labels are built from their pickers,
// and C++ initialises members in the order the class declares them, so each picker must be
// declared ahead of its label.
Tfanonymouspatientdetails::Tfanonymouspatientdetails(QWidget *parent)
    : TJarnForm(parent), pcData(new QTabWidget), edtFirstName(new QLineEdit), edtMiddleNames(new QLineEdit),
      edtFamilyName(new QLineEdit), PatientID(new TTypingLimitedEdit(14)), dtpDOB(new TDateEdit),
      lblDOBNotADate(new TNotADateLabel(dtpDOB)), cbRace(AuditChoiceList(QStringLiteral("cbRace"))),
      neHeight(new QDoubleSpinBox), cbSex(AuditChoiceList(QStringLiteral("cbSex"))),
      cboamorelikelythannot(AuditChoiceList(QStringLiteral("cboamorelikelythannot"))),
      cbimprovingweekends(AuditChoiceList(QStringLiteral("cbimprovingweekends"))),
      cbimprovingholidays(AuditChoiceList(QStringLiteral("cbimprovingholidays"))),
      cbsmokinghistory(AuditChoiceList(QStringLiteral("cbsmokinghistory"))),
      cbatopy(AuditChoiceList(QStringLiteral("cbatopy"))),
      cbpreviousasthma(AuditChoiceList(QStringLiteral("cbpreviousasthma"))), edtpd20atwork(new QLineEdit),
      edtpd20awayfromwork(new QLineEdit), dtpfirstexposure(new TDateEdit),
      lblFirstExposureNotADate(new TNotADateLabel(dtpfirstexposure)),
      cbregion(AuditChoiceList(QStringLiteral("cbregion"))),
      cboccupationalhistory(AuditChoiceList(QStringLiteral("cboccupationalhistory"))),
      cbfev1fvc(AuditChoiceList(QStringLiteral("cbfev1fvc"))),
      cbserialravevuris(AuditChoiceList(QStringLiteral("cbserialravevuris"))),
      cbspecificige(AuditChoiceList(QStringLiteral("cbspecificige"))),
      cbemploymentadvice(AuditChoiceList(QStringLiteral("cbemploymentadvice"))),
      cbcompensationadvice(AuditChoiceList(QStringLiteral("cbcompensationadvice"))),
      cbWorkplace(AuditChoiceList(QStringLiteral("cbWorkplace"))), frJobs(new TfrJobs),
      frAgents(new TfrAgents), lexistingjobs(new QLabel), lexistingagents(new QLabel),
      bexistingjobs(new QPushButton), bexistingagents(new QPushButton),
      actnSave(new QAction(QStringLiteral("&OK"), this)),
      actnAddExistingJobs(new QAction(QStringLiteral("Add Existing"), this)),
      actnAddExistingAgents(new QAction(QStringLiteral("Add Existing"), this)),
      bOk(new QPushButton(QStringLiteral("&OK"))), bCancel(new QPushButton(QStringLiteral("&Cancel")))
{
    setObjectName(QStringLiteral("fanonymouspatientdetails"));
    setWindowTitle(QStringLiteral("Telvo Audit Scheme"));
    // These flags leave a title bar without a close button, so the window is left through OK,
    // Cancel or the Escape key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    pcData->setObjectName(QStringLiteral("pcData"));
    edtFirstName->setObjectName(QStringLiteral("edtFirstName"));
    edtMiddleNames->setObjectName(QStringLiteral("edtMiddleNames"));
    edtFamilyName->setObjectName(QStringLiteral("edtFamilyName"));
    PatientID->setObjectName(QStringLiteral("PatientID"));
    PatientID->setToolTip(QStringLiteral("The patient ID (maximum of 14 characters)"));
    edtpd20atwork->setObjectName(QStringLiteral("edtpd20atwork"));
    edtpd20awayfromwork->setObjectName(QStringLiteral("edtpd20awayfromwork"));
    for (TDateEdit *picker : {dtpDOB, dtpfirstexposure}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        picker->SetUnknownText(QStringLiteral("unknown"));
        // The details store 1 January 3000 for no date: a later date would read back as unknown.
        picker->setMaximumDate(QDate(2999, 12, 31));
    }
    dtpDOB->setObjectName(QStringLiteral("dtpDOB"));
    dtpfirstexposure->setObjectName(QStringLiteral("dtpfirstexposure"));
    lblDOBNotADate->setObjectName(QStringLiteral("lblDOBNotADate"));
    lblFirstExposureNotADate->setObjectName(QStringLiteral("lblFirstExposureNotADate"));
    neHeight->setObjectName(QStringLiteral("neHeight"));
    // Heights are in metres. The box rounds to two decimals and holds values within 0 to 3: a
    // stored 1.756 shows as 1.76, and WriteBack then stores what the box shows.
    neHeight->setDecimals(2);
    neHeight->setRange(0, 3);
    neHeight->setSingleStep(0.01);
    // Region and workplace take free text. The other lists are closed, and their entries are
    // turned back into values by their wording.
    cbregion->setEditable(true);
    cbWorkplace->setEditable(true);
    // These are only suggestions and are set once, outside FillLists. WriteBack stores whatever
    // text the box holds. Adding them selects the first one, which ClearControls or ShowDetails
    // then replaces.
    cbregion->addItems({QStringLiteral("Worldwide (Telvo Audit Scheme)"),
                        QStringLiteral("Midlands, UK (Zozova Surveillance Scheme)"),
                        QStringLiteral("Scotland (Scottish Zozova Surveillance Scheme)"),
                        QStringLiteral("South Africa (SORDSA Surveillance Scheme)"),
                        QStringLiteral("France (ONAP Surveillance Scheme)")});

    auto *patient = new QWidget;
    auto *patientForm = new QFormLayout(patient);
    patientForm->addRow(AuditNote(QStringLiteral(
        "No personally identifiable details are ever sent to or stored on the Telvo Server.")));
    patientForm->addRow(QStringLiteral("First &Name"), edtFirstName);
    patientForm->addRow(QStringLiteral("Middle Names"), edtMiddleNames);
    patientForm->addRow(QStringLiteral("Family Name"), edtFamilyName);
    patientForm->addRow(QStringLiteral("Patient &ID"), PatientID);
    patientForm->addRow(QStringLiteral("Date of Birth"), dtpDOB);
    patientForm->addRow(QString(), lblDOBNotADate);
    patientForm->addRow(QStringLiteral("Race"), cbRace);
    patientForm->addRow(QStringLiteral("Height (m)"), neHeight);
    patientForm->addRow(QStringLiteral("Sex"), cbSex);
    pcData->addTab(patient, QStringLiteral("Patient"));

    auto *clinical = new QWidget;
    auto *clinicalForm = new QFormLayout(clinical);
    clinicalForm->addRow(QStringLiteral("Occupational asthma more likely than not"), cboamorelikelythannot);
    clinicalForm->addRow(QStringLiteral("Improves on days off"), cbimprovingweekends);
    clinicalForm->addRow(QStringLiteral("Improves on holiday"), cbimprovingholidays);
    clinicalForm->addRow(QStringLiteral("Smoking History at Diagnosis\n(Ex-Smoker > 6 months)"),
                         cbsmokinghistory);
    auto *atopy = new QLabel(QStringLiteral(
        "Atopy (Positive skin prick test or Specific IgE to a common non occupational allergen)"));
    atopy->setWordWrap(true);
    // The form measures a wrapped label's lines across the whole label column, but would place the label
    // at its own preferred width, where it takes more lines than its row has room for.
    atopy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    clinicalForm->addRow(atopy, cbatopy);
    clinicalForm->addRow(QStringLiteral("Pre Existing Asthma"), cbpreviousasthma);
    clinicalForm->addRow(QStringLiteral("PD20 At Work"), edtpd20atwork);
    clinicalForm->addRow(QStringLiteral("PD20 Away From Work"), edtpd20awayfromwork);
    clinicalForm->addRow(QStringLiteral("Date of First Exposure to the Causative Agent"), dtpfirstexposure);
    clinicalForm->addRow(QString(), lblFirstExposureNotADate);
    clinicalForm->addRow(QStringLiteral("Region"), cbregion);
    clinicalForm->addRow(
        AuditNote(QStringLiteral("Please select the region. This will link to regional surveillance "
                                 "schemes, new ones can be added.")));
    pcData->addTab(clinical, QStringLiteral("Clinical"));

    auto *audit = new QWidget;
    auto *auditForm = new QFormLayout(audit);
    auditForm->addRow(new QLabel(QStringLiteral("<b>When completed</b>")));
    auditForm->addRow(QStringLiteral("Full Occupational History"), cboccupationalhistory);
    auditForm->addRow(QStringLiteral("FEV1 / FVC"), cbfev1fvc);
    auditForm->addRow(QStringLiteral("Serial Peak Flows"), cbserialravevuris);
    auditForm->addRow(QStringLiteral("Specific IgE"), cbspecificige);
    auditForm->addRow(QStringLiteral("Employment Advice"), cbemploymentadvice);
    auditForm->addRow(QStringLiteral("Compensation Advice"), cbcompensationadvice);
    auditForm->addRow(AuditNote(QStringLiteral(
        "The Briitish Thoracic Society occupational asthma guidelines recommend collecting the above data by "
        "the patient's second visit. Please record what has been done for this patient by each visit. This "
        "can "
        "be used for your records and the aggregated data can be used by Telvo to report trends.")));
    pcData->addTab(audit, QStringLiteral("Audit"));

    auto *workplace = new QWidget;
    auto *workplaceGrid = new QGridLayout(workplace);
    workplaceGrid->addWidget(
        AuditNote(QStringLiteral("These details are stored on the Telvo Server. Please leave out "
                                 "any information that would identify an individual.")),
        0, 0, 1, 2);
    workplaceGrid->addWidget(new QLabel(QStringLiteral("Workplace")), 1, 0);
    workplaceGrid->addWidget(cbWorkplace, 1, 1);
    workplaceGrid->addWidget(new QLabel(QStringLiteral("Jobs\n(tick if exposed)")), 2, 0);
    workplaceGrid->addWidget(frJobs, 2, 1);
    lexistingjobs->setObjectName(QStringLiteral("lexistingjobs"));
    lexistingjobs->setWordWrap(true);
    bexistingjobs->setObjectName(QStringLiteral("bexistingjobs"));
    workplaceGrid->addWidget(lexistingjobs, 3, 0);
    workplaceGrid->addWidget(bexistingjobs, 3, 1, Qt::AlignLeft);
    workplaceGrid->addWidget(new QLabel(QStringLiteral("Agents")), 4, 0);
    workplaceGrid->addWidget(frAgents, 4, 1);
    lexistingagents->setObjectName(QStringLiteral("lexistingagents"));
    lexistingagents->setWordWrap(true);
    bexistingagents->setObjectName(QStringLiteral("bexistingagents"));
    workplaceGrid->addWidget(lexistingagents, 5, 0);
    workplaceGrid->addWidget(bexistingagents, 5, 1, Qt::AlignLeft);
    workplaceGrid->setColumnStretch(1, 1);
    pcData->addTab(workplace, QStringLiteral("Workplace"));
    // The captions are copied once; a later change to an action's text would not reach its button.
    bexistingjobs->setText(actnAddExistingJobs->text());
    bexistingagents->setText(actnAddExistingAgents->text());
    connect(bexistingjobs, &QPushButton::clicked, actnAddExistingJobs, &QAction::trigger);
    connect(bexistingagents, &QPushButton::clicked, actnAddExistingAgents, &QAction::trigger);
    // The record's jobs are fetched when the action fires, not when it is connected, so one
    // connection serves whichever patient is loaded by then. The agents below work the same way.
    connect(actnAddExistingJobs, &QAction::triggered, this,
            [this] { frJobs->AddJobs(*FPatientDetails.Locked()->RecordJobs()); });
    connect(actnAddExistingAgents, &QAction::triggered, this,
            [this] { frAgents->AddAgents(*FPatientDetails.Locked()->RecordAgents()); });

    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setToolTip(QStringLiteral("Discard changes for current patient and close window"));
    // OK saves by way of the action. A disabled QAction ignores trigger(), so disabling actnSave
    // in LoadPatient blocks saving even if the button were still clickable.
    connect(actnSave, &QAction::triggered, this, &Tfanonymouspatientdetails::actnSaveExecute);
    connect(bOk, &QPushButton::clicked, actnSave, &QAction::trigger);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcData, 1);
    layout->addLayout(CreateButtonRow({bOk, bCancel}));
    resize(620, 560);
}

// Meaningful only straight after ShowForPatient has returned Accepted; at other times it gives the
// id of some earlier save, or -1.
int32_t Tfanonymouspatientdetails::LastInternetPatientId()
{
    return LastSavedPatientId;
}

// The order matters: LoadPatient selects entries by row and by text, so the lists must be filled
// first, and it reads the id to decide between a new and an existing patient. When the details
// cannot be had, the result is Rejected and no dialog appears, which callers cannot tell from a
// cancel.
int Tfanonymouspatientdetails::ShowForPatient(int32_t internetPatientId)
{
    const TCachedForm<Tfanonymouspatientdetails> form = TJarnForm::CreateForm<Tfanonymouspatientdetails>();
    form->setInternetPatientId(internetPatientId);
    form->FillLists();
    if (!form->LoadPatient())
        return QDialog::Rejected;
    // exec makes the window modal, and Qt applies a change of modality only when a window is shown
    // afresh, so it must not be visible already.
    form->hide();
    return form->exec();
}

void Tfanonymouspatientdetails::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    setHelpUrl(HelpPageUrl(AuditDataHelpPage));
    // The page is switched before the focus is set, because the first name box lies on this page
    // and could not take the keyboard while hidden.
    pcData->setCurrentIndex(0);
    edtFirstName->setFocus();
}

// Fills the closed lists: five yes/no questions share one set of entries and six timeline
// questions share another. The entries come from the same family of helpers that ShowDetails and
// WriteBack use to convert values, so the wording has to agree at all three places. In particular
// AuditNotSure, AuditYes and AuditNo must be passed alike.
void Tfanonymouspatientdetails::FillLists()
{
    QStringList items;
    T4SToStrings(items, AuditNotSure, AuditYes, AuditNo, QString());
    for (QComboBox *box :
         {cboamorelikelythannot, cbimprovingweekends, cbimprovingholidays, cbatopy, cbpreviousasthma})
        FillAuditChoices(*box, items);
    // ShowDetails uses the numeric smoking value as the row number, so these entries must stay in
    // the order of the enumeration. WriteBack goes the other way by text.
    SmokingsToStrings(items, false);
    FillAuditChoices(*cbsmokinghistory, items);
    PredictedRacesToStrings(items, false);
    FillAuditChoices(*cbRace, items);
    SexesToStrings(items, false);
    FillAuditChoices(*cbSex, items);
    GetAuditTimelineStrings(items);
    for (QComboBox *box : {cboccupationalhistory, cbfev1fvc, cbserialravevuris, cbspecificige,
                           cbemploymentadvice, cbcompensationadvice})
        FillAuditChoices(*box, items);
}

// Blanks the controls for a new patient. An existing patient does not pass through here, since
// ShowDetails sets the same controls. The jobs and agents frames are not cleared here; LoadPatient
// gives them the new patient's containers.
void Tfanonymouspatientdetails::ClearControls()
{
    for (QLineEdit *edit : {edtFirstName, edtMiddleNames, edtFamilyName, edtpd20atwork, edtpd20awayfromwork})
        edit->clear();
    PatientID->setLoadedText(QString());
    for (TDateEdit *picker : {dtpDOB, dtpfirstexposure}) {
        picker->DropTypedText();
        picker->setDate(AuditQDate(AuditNoDate));
    }
    neHeight->setValue(0);
    // No selection means no answer: WriteBack then leaves the empty sex and race alone. With row 0
    // selected, a new patient would be saved with the first entry although nobody chose it.
    cbSex->setCurrentIndex(-1);
    cbRace->setCurrentIndex(-1);
    // Unlike sex and race, these questions start on their first entry, and that entry is saved as
    // the answer if the user does not change it.
    for (QComboBox *box : {cboamorelikelythannot, cbimprovingweekends, cbimprovingholidays, cbsmokinghistory,
                           cbatopy, cbpreviousasthma, cboccupationalhistory, cbfev1fvc, cbserialravevuris,
                           cbspecificige, cbemploymentadvice, cbcompensationadvice})
        box->setCurrentIndex(0);
    cbregion->setEditText(QString());
    // The offered workplaces come from the previous patient's records, so the entries go as well
    // as the text. The region's suggestions are the same for everyone and only its text is
    // emptied.
    cbWorkplace->clear();
    cbWorkplace->setEditText(QString());
    lexistingjobs->clear();
    lexistingagents->clear();
}

// Brings the patient FInternetPatientID into the form's two objects and the controls. False means
// that no details could be had and the form should not be shown; FOpenedOK is reset first, so it
// stays false on those returns.
bool Tfanonymouspatientdetails::LoadPatient()
{
    FReadOnly = false;
    FOpenedOK = false;
    // The id -1 asks for a new patient: both objects are reset and marked -1 themselves, and the
    // notifier is not consulted. UpdateFoundLabels runs last because it counts what the reset
    // details hold.
    if (FInternetPatientID == -1) {
        ClearControls();
        FPersonalDetails = TInternetPersonalDetails();
        FPersonalDetails.InternetPatientId = -1;
        FPatientDetails.Editable()->setDefaults();
        FPatientDetails.Editable()->setDatabasePatientID(-1);
        frJobs->setJobs(FPatientDetails.Editable()->Jobs());
        frAgents->setAgents(FPatientDetails.Editable()->AgentsContainer());
        UpdateFoundLabels();
        FOpenedOK = true;
    } else {
        TPatientChangeNotifier *notifier = SharedPatientChangeNotifier();
        if (!notifier)
            return false;
        // The notifier's details are reused when they belong to this patient, are valid and are
        // not due for an update; otherwise it is made to load the patient anew. Validity is tested
        // again afterwards because that load can fail.
        if (notifier->InternetPatientId() != FInternetPatientID || !notifier->ValidDetails() ||
            notifier->UpdateRequired())
            notifier->forceNewPatient(FInternetPatientID, nullptr, nullptr);
        if (!notifier->ValidDetails())
            return false;
        // The form edits its own objects, filled through Copy, and does not write to the
        // notifier's details. The notifier hears of the edits only after a successful save, so a
        // cancelled dialog sends it nothing.
        FPatientDetails.Editable()->Copy(notifier->AnonDetails());
        FPersonalDetails.Copy(notifier->PersonalDetails());
        FReadOnly = notifier->IsReadOnly();
        ShowDetails();
        FOpenedOK = true;
    }
    // A read-only patient can still be opened and looked at; only saving is shut off. Both calls
    // set the state each time, so a form used again after a read-only patient gets its OK button
    // back.
    actnSave->setEnabled(!FReadOnly);
    bOk->setEnabled(!FReadOnly);
    return FOpenedOK;
}

// Moves the loaded objects into the controls, and is the counterpart of WriteBack: a field added
// to one needs the other, or the save would overwrite or miss it. It relies on FillLists having
// run, because most answers are shown by finding their text in a list.
void Tfanonymouspatientdetails::ShowDetails()
{
    const TAnonymousPatientDetailsReadOnly &details = *FPatientDetails.Locked();
    edtFirstName->setText(FPersonalDetails.FirstName);
    edtMiddleNames->setText(FPersonalDetails.MiddleNames);
    edtFamilyName->setText(FPersonalDetails.FamilyName);
    PatientID->setLoadedText(FPersonalDetails.PatientId);
    dtpDOB->setDate(AuditQDate(FPersonalDetails.DOB));
    neHeight->setValue(FPersonalDetails.PatientHeight);
    SelectAuditText(*cbSex, FPersonalDetails.Sex);
    SelectAuditText(*cbRace, FPersonalDetails.Race);
    // A stored value the list cannot show (various) selects nothing.
    const int smoking = int(details.Smoking());
    // The value doubles as the row: in a list of three entries, 2 selects the last and 3 selects
    // nothing. WriteBack then leaves the stored smoking answer alone.
    cbsmokinghistory->setCurrentIndex(smoking < cbsmokinghistory->count() ? smoking : -1);
    // A various answer becomes "Various", which FillLists did not offer, so the box ends with no
    // selection and WriteBack returns the stored value unchanged.
    const auto t4s = [](QComboBox &box, T4S value) {
        SelectAuditText(box, T4SToString(value, AuditNotSure, AuditYes, AuditNo, AuditVarious));
    };
    t4s(*cboamorelikelythannot, details.OAMoreLikelyThanNot());
    t4s(*cbimprovingweekends, details.ImprovingWeekends());
    t4s(*cbimprovingholidays, details.ImprovingHolidays());
    t4s(*cbatopy, details.Atopy());
    t4s(*cbpreviousasthma, details.preExistingAsthma());
    edtpd20atwork->setText(details.PD20AtWork());
    edtpd20awayfromwork->setText(details.PD20AwayFromWork());
    dtpfirstexposure->setDate(AuditQDate(details.FirstExposure()));
    const auto timeline = [](QComboBox &box, TAuditTimeline value) {
        SelectAuditText(box, AuditTimelineToString(value));
    };
    timeline(*cboccupationalhistory, details.OccupationHistory());
    timeline(*cbfev1fvc, details.FEV1FVC());
    timeline(*cbserialravevuris, details.SerialPEFs());
    timeline(*cbspecificige, details.SpecificIgE());
    timeline(*cbemploymentadvice, details.EmploymentAdvice());
    timeline(*cbcompensationadvice, details.CompensationAdvice());
    cbregion->setEditText(details.NotificationRegion());
    // Offers the workplaces named in the patient's records, each spelling once and in sorted
    // order. Digests are skipped because they would mean nothing to the user.
    QStringList workplaces;
    for (int i = 0; i < details.RecordWorkplaces()->Count(); ++i) {
        const QString &workplace = details.RecordWorkplaces()->getByIndex(i);
        if (!IsAuditWorkplaceDigest(workplace) && !workplaces.contains(workplace))
            workplaces << workplace;
    }
    workplaces.sort();
    cbWorkplace->clear();
    cbWorkplace->addItems(workplaces);
    // Set after the entries: adding items to an empty list selects the first one and puts its text
    // in the edit box, which would otherwise replace the patient's own workplace.
    cbWorkplace->setEditText(FPersonalDetails.auditworkplace);
    frJobs->setJobs(FPatientDetails.Editable()->Jobs());
    frAgents->setAgents(FPatientDetails.Editable()->AgentsContainer());
    UpdateFoundLabels();
}

// Shows how many jobs and agents the patient's records hold and offers to add them. Where the
// count is 0 the label, button and action are all hidden. It reads FPatientDetails, so LoadPatient
// and ShowDetails call it once that is filled.
void Tfanonymouspatientdetails::UpdateFoundLabels()
{
    const TAnonymousPatientDetailsReadOnly &details = *FPatientDetails.Locked();
    const int agents = details.RecordAgents()->Count();
    const int jobs = details.RecordJobs()->Count();
    const QString click = QStringLiteral("Click on \"Add Existing\" to auto fill these.");
    lexistingagents->setText(agents > 0 ? QStringLiteral("Telvo has found ") + QString::number(agents) +
                                              QStringLiteral(" agents from this patient's records. ") + click
                                        : QString());
    lexistingjobs->setText(jobs > 0 ? QStringLiteral("Telvo has found ") + QString::number(jobs) +
                                          QStringLiteral(" jobs from this patient's records. ") + click
                                    : QString());
    // The casts are needed because a braced list must have a single element type, and a label
    // pointer and a button pointer differ.
    for (QWidget *widget : {static_cast<QWidget *>(lexistingagents), static_cast<QWidget *>(bexistingagents)})
        widget->setVisible(agents > 0);
    actnAddExistingAgents->setVisible(agents > 0);
    for (QWidget *widget : {static_cast<QWidget *>(lexistingjobs), static_cast<QWidget *>(bexistingjobs)})
        widget->setVisible(jobs > 0);
    actnAddExistingJobs->setVisible(jobs > 0);
}

void Tfanonymouspatientdetails::WriteBack()
{
    FPersonalDetails.FirstName = edtFirstName->text();
    FPersonalDetails.MiddleNames = edtMiddleNames->text();
    FPersonalDetails.FamilyName = edtFamilyName->text();
    FPersonalDetails.PatientId = PatientID->text();
    // The stored date (its time of day, or a zero for none) stays while the picker shows it unchanged.
    if (dtpDOB->date() != AuditQDate(std::floor(FPersonalDetails.DOB)))
        FPersonalDetails.DOB = AuditDateOf(dtpDOB->date());
    FPersonalDetails.PatientHeight = float(neHeight->value());
    // A list that shows nothing was left alone: the stored answer (one the list cannot show) stays.
    if (cbSex->currentIndex() >= 0)
        FPersonalDetails.Sex = cbSex->currentText();
    if (cbRace->currentIndex() >= 0)
        FPersonalDetails.Race = cbRace->currentText();
    TAnonymousPatientDetails &details = *FPatientDetails.Editable();
    // The setters from here on stand between StartEdit and EndEdit; a new one belongs inside the
    // pair.
    details.StartEdit();
    if (cbsmokinghistory->currentIndex() >= 0)
        details.setSmoking(StringToSmoking(cbsmokinghistory->currentText()));
    // With no selection the stored value is handed back, so setting it changes nothing. Otherwise
    // the text is converted with the same three wordings that filled the list.
    const auto t4s = [](const QComboBox &box, T4S stored) {
        return box.currentIndex() < 0
                   ? stored
                   : StringToT4S(box.currentText(), AuditNotSure, AuditYes, AuditNo, QString());
    };
    details.setOAMoreLikelyThanNot(t4s(*cboamorelikelythannot, details.OAMoreLikelyThanNot()));
    details.setImprovingWeekends(t4s(*cbimprovingweekends, details.ImprovingWeekends()));
    details.setImprovingHolidays(t4s(*cbimprovingholidays, details.ImprovingHolidays()));
    details.setAtopy(t4s(*cbatopy, details.Atopy()));
    details.setpreExistingAsthma(t4s(*cbpreviousasthma, details.preExistingAsthma()));
    details.setPD20AtWork(edtpd20atwork->text());
    details.setPD20AwayFromWork(edtpd20awayfromwork->text());
    // Set on each save, unlike the date of birth: the stored value becomes the whole day shown, or
    // AuditNoDate when the picker shows unknown.
    details.setFirstExposure(AuditDateOf(dtpfirstexposure->date()));
    details.setOccupationHistory(StringToAuditTimeline(cboccupationalhistory->currentText()));
    details.setFEV1FVC(StringToAuditTimeline(cbfev1fvc->currentText()));
    details.setSerialPEFs(StringToAuditTimeline(cbserialravevuris->currentText()));
    details.setSpecificIgE(StringToAuditTimeline(cbspecificige->currentText()));
    details.setEmploymentAdvice(StringToAuditTimeline(cbemploymentadvice->currentText()));
    details.setCompensationAdvice(StringToAuditTimeline(cbcompensationadvice->currentText()));
    details.setNotificationRegion(cbregion->currentText());
    FPersonalDetails.auditworkplace = cbWorkplace->currentText();
    // Comes after auditworkplace, the last personal field to be set, because it works from
    // FPersonalDetails. Moved further up, it would carry the previous answers into the audit
    // details.
    FPersonalDetails.writeToZozovaAudit(details);
    frJobs->getJobs();
    details.EndEdit();
}

// Has each picker take what was typed into it, the date of birth first, and stops at the first one
// it cannot read. The user is then brought to that picker, and the caller must not go on to save.
bool Tfanonymouspatientdetails::DatesReadable()
{
    for (TDateEdit *picker : {dtpDOB, dtpfirstexposure})
        if (!picker->TakeTyped()) {
            // The pickers lie on different pages, so the page holding this one is looked up and
            // shown first; a control on a hidden page could not take the focus.
            for (int i = 0; i < pcData->count(); ++i)
                if (pcData->widget(i)->isAncestorOf(picker))
                    pcData->setCurrentIndex(i);
            picker->setFocus();
            return false;
        }
    return true;
}

// Saves in a fixed order: check, write back, call the server, record the id, tell the notifier,
// close. Each early return leaves the dialog open with the user's entries. FReadOnly is tested
// here as well as in the button's state, so the rule holds however the action is reached.
void Tfanonymouspatientdetails::actnSaveExecute()
{
    if (FReadOnly || !DatesReadable())
        return;
    WriteBack();
    const QString fileName = AuditDetailsFile();
    TProcessMessageInPopup popup;
    // The user is asked before a patient-details file is created where there is none. Declining
    // stops the save before the server is called, though the form's own objects already hold the
    // new answers.
    if (!QFileInfo::exists(fileName) && !ConfirmCreatePersonalDetailsFile(fileName))
        return;
    TTelvoServerAsyncCall runner(
        popup, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
        std::make_shared<TCallSavePatientAnonymousDetails>(FPatientDetails, FPersonalDetails, fileName),
        std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(this);
    // After a failed call neither the notifier nor LastSavedPatientId is changed, and the user can
    // try again from the same form.
    if (!runner.WasCallSuccessfull())
        return;
    // The cast holds because the runner was built above with this very message type; change both
    // together.
    const int32_t returned = static_cast<TCallSavePatientAnonymousDetails &>(runner.MessageProcessor())
                                 .ReturnedInternetPatientId();
    // For a new patient the form still holds -1, so a returned 57 counts as new; saving patient 57
    // again returns 57 and does not. Keeping the returned id makes the form refer to the stored
    // patient from here on.
    const bool newId = returned != FInternetPatientID;
    if (newId)
        FInternetPatientID = returned;
    // Must be set before accept(), because NewPatientClick reads it as soon as the dialog returns.
    LastSavedPatientId = FInternetPatientID;
    // The hint stands in only when the server sent no success message of its own.
    if (!runner.SuccessMessageProcessed())
        MainForm().SetHint(QStringLiteral("Details Saved"));
    // There may be no shared notifier, and the save counts all the same. A new id is announced as
    // a new patient, a known one as a change to all details, both with the data just saved.
    if (TPatientChangeNotifier *notifier = SharedPatientChangeNotifier()) {
        if (newId)
            notifier->newPatient(FInternetPatientID, &FPersonalDetails, FPatientDetails.Locked());
        else
            notifier->patientChanged(ipctAllDetailsWithData, &FPersonalDetails, FPatientDetails.Locked());
    }
    // Accepted is what tells the chooser to list its patients again.
    accept();
}

// Tfchoosepatientanonymousdetails

Tfchoosepatientanonymousdetails::Tfchoosepatientanonymousdetails(QWidget *parent)
    : Tfchooseinternetpatient(parent), bNewPatient(new QPushButton(QStringLiteral("New Patient"), this))
{
    setObjectName(QStringLiteral("fchoosepatientanonymousdetails"));
    bOk->setText(QStringLiteral("View Details"));
    actnOk->setText(bOk->text());
    bCancel->setText(QStringLiteral("Done"));
    bNewPatient->setObjectName(QStringLiteral("bNewPatient"));
    // Keeps Enter from starting a new patient when this button has the focus.
    bNewPatient->setAutoDefault(false);
    // Takes the first horizontal layout found under the form and puts the button at its front.
    // Another such layout found earlier would receive the button instead; with none, the button
    // stays a child of the form outside any layout.
    if (auto *row = findChild<QHBoxLayout *>())
        row->insertWidget(0, bNewPatient);
    connect(bNewPatient, &QPushButton::clicked, this, &Tfchoosepatientanonymousdetails::NewPatientClick);
}

// Read-only patients are left out, as the details form would not let them be saved.
bool Tfchoosepatientanonymousdetails::IncludePatient(const TInternetPersonalDetails &details)
{
    return !details.ReadOnlyPatient;
}

void Tfchoosepatientanonymousdetails::showEvent(QShowEvent *event)
{
    Tfchooseinternetpatient::showEvent(event);
    if (QWidget *pages = pfrpatients->parentWidget())
        pages->setFocus();
}

// Lists the patients afresh and then selects one, in that order because the selection is looked up
// in the new list. A negative id lists without selecting.
void Tfchoosepatientanonymousdetails::ListAndSelect(int32_t internetPatientId)
{
    frPatients->listPatients(
        [this](const TInternetPersonalDetails &details) { return IncludePatient(details); }, nullptr);
    if (internetPatientId >= 0)
        frPatients->matchPatientInList(internetPatientId);
}

// The list is rebuilt only after a save, when a name or id in it may have changed. A cancelled
// edit leaves it as it stands, with its selection.
void Tfchoosepatientanonymousdetails::PatientChosen(int32_t internetPatientId)
{
    if (Tfanonymouspatientdetails::ShowForPatient(internetPatientId) == QDialog::Accepted)
        ListAndSelect(internetPatientId);
}

// ShowForPatient returns only the dialog's result, so the id given to the new patient is fetched
// separately, and only after an accepted save.
void Tfchoosepatientanonymousdetails::NewPatientClick()
{
    if (Tfanonymouspatientdetails::ShowForPatient(-1) == QDialog::Accepted)
        ListAndSelect(Tfanonymouspatientdetails::LastInternetPatientId());
}

// Does nothing further when the patient-details file cannot be opened; the popup is there to carry
// the reason. The id is handed over before exec so that the dialog has it when it opens.
void ShowChoosePatientAnonymousDetails(int32_t internetPatientId)
{
    TProcessMessageInPopup popup;
    if (!CanOpenPersonalDetailsFile(AuditDetailsFile(), popup))
        return;
    const TCachedForm<Tfchoosepatientanonymousdetails> dialog =
        TJarnForm::CreateForm<Tfchoosepatientanonymousdetails>();
    dialog->FInternetPatientId = internetPatientId;
    // Hidden first for the same reason as in ShowForPatient: exec needs a fresh showing to become
    // modal.
    dialog->hide();
    dialog->exec();
}
