/*
 * Creates a peak flow record from an entry of the EPR, or files an existing record under such an
 * entry. TfNewEPRRecord puts a patient list and a warnings page in front of the header dialog's
 * pages and leads through them with a step list. Choosing an entry reads it into FData, fills the
 * controls and lists the warnings; saving checks the choice and the ticks, marks the header as
 * belonging to the EPR and hands over to the header dialog. TfSaveAsNewEPRRecord keeps this flow
 * but fills only what the existing record lacks. FData is renewed at each showing and replaced at
 * each successful choice.
 */
#include "integration/ui/ufneweprrecord.h"

#include "foundation/telvoconstants_options.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/multilineitemdelegate.h"
#include "foundation/ui/notadatelabel.h"
#include "foundation/ui/wizardstep.h"
#include "foundation/uoptions.h"
#include "integration/eprdialogstatements.h"
#include "integration/udmepr.h"
#include "record/uobjects_record.h"
#include "shell/ui/typinglimitededit.h"
#include "shell/ui/ufragents.h"
#include "shell/ui/ufrjobs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These are indexes into the step list and also into the pages of pcData, where the constructor
// inserts the first two pages. Only the steps the code refers to are named; the header dialog's
// pages follow from nesPatientInfo on.
enum TNewEPRStep
{
    nesChoosePatient,
    nesWarnings,
    nesPatientInfo
};

bool InResearchMode()
{
    return TelvoOptions().checkUIMode(uimResearch);
}

// Takes over the calendar day only; a time of day in the value is lost.
QDate EntryQDate(TDateTime value)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    return QDate(year, month, day);
}

// A value of 0 or less counts as no date and gives an empty cell rather than the day that number
// would stand for.
QString ShownDate(const QVariant &value)
{
    const TDateTime date = FieldAsDateTime(value);
    return date > 0 ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), date) : QString();
}

// A folder of the entry's path with its separator: blanks at the end removed, empty left empty.
QString WithSeparator(const QString &path)
{
    QString folder = path;
    while (!folder.isEmpty() && folder.back().isSpace())
        folder.chop(1);
    // "records  " becomes "records\", while "records/" keeps its own separator. An empty part adds
    // nothing, so a missing folder doesn't put a stray separator into the path.
    if (folder.isEmpty() || folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder;
    return folder + u'\\';
}

// Without registered options the root is empty, and the file name then starts with the entry's
// relative folder.
QString EPRRootPath()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options ? options->EPRRootPath() : QString();
}

void FillList(QListWidget &list, const QStringList &texts, bool checkable)
{
    list.clear();
    // The text is copied on purpose, since replace changes it in place and the caller's list is
    // const.
    for (QString text : texts) {
        // The warnings break their lines with carriage returns, which a list item shows as blanks.
        auto *item = new QListWidgetItem(text.replace(u'\r', u'\n'), &list);
        if (checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Each tick has to be set by the user: actnSaveExecute refuses to save while any item
            // is in a state other than checked.
            item->setCheckState(Qt::Unchecked);
        }
    }
}

} // namespace

TfNewEPRRecord::TfNewEPRRecord(QWidget *parent)
    : TfHeaderDataEntry(parent), wsNew(new TWizardStep), tsChoosePatient(new QWidget),
      lvPatients(new QTreeWidget), tsWarnings(new QWidget), clbBigDealWarnings(new TJarnCheckListBox),
      clbWarnings(new QListWidget), dtpStartDate(new TDateEdit),
      lblStartDateNotADate(new TNotADateLabel(dtpStartDate)),
      lblStartDate(new QLabel(QStringLiteral("Start Date"))),
      bprevious(new QPushButton(QStringLiteral("Previous"))), bnext(new QPushButton(QStringLiteral("Next"))),
      FData(std::make_unique<TNewRecordData>())
{
    setWindowTitle(QStringLiteral("New EPR Record"));
    lvPatients->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Start"),
                                 QStringLiteral("Requested"), QStringLiteral("Received")});
    lvPatients->setRootIsDecorated(false);
    lvPatients->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPatients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name takes the width the ids and dates leave.
    lvPatients->header()->setStretchLastSection(false);
    lvPatients->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvPatients->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *choose = new QVBoxLayout(tsChoosePatient);
    choose->addWidget(new QLabel(QStringLiteral("Please choose a peak flow record to enter")));
    choose->addWidget(lvPatients, 1);

    // The cast gives both lists one type, without which the braced list wouldn't compile. The
    // delegate and word wrap are for warnings that run over several lines.
    for (QListWidget *list : {static_cast<QListWidget *>(clbBigDealWarnings), clbWarnings}) {
        list->setItemDelegate(new TMultiLineItemDelegate(list));
        list->setWordWrap(true);
    }
    auto *warnings = new QVBoxLayout(tsWarnings);
    for (const auto &[text, list] :
         {std::pair<QString, QListWidget *>{
              QStringLiteral("Very important warnings, please check these and then tick "
                             "the boxes to confirm that you have done so."),
              clbBigDealWarnings},
          {QStringLiteral("Please check the following"), clbWarnings}}) {
        auto *label = new QLabel(text);
        label->setWordWrap(true);
        warnings->addWidget(label);
        warnings->addWidget(list, 1);
    }

    dtpStartDate->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    dtpStartDate->setCalendarPopup(true);
    // A row of the patient's form, so that its label lines up with the others.
    lblStartDateNotADate->setObjectName(QStringLiteral("lblStartDateNotADate"));
    // The form layout belongs to the base dialog's patient page. TfSaveAsNewEPRRecord later hides
    // the row added here by looking it up through dtpStartDate.
    if (auto *form = tsPatientInfo->findChild<QFormLayout *>()) {
        form->addRow(lblStartDate, dtpStartDate);
        form->addRow(QString(), lblStartDateNotADate);
    }

    // Inserting at 0 and then at 1 moves the header dialog's pages up by two, so its first page
    // gets index 2, the value of nesPatientInfo.
    pcData->insertTab(0, tsChoosePatient, QStringLiteral("Choose Patient"));
    pcData->insertTab(1, tsWarnings, QStringLiteral("Warnings"));
    // With the tabs hidden the user moves by the step list and its buttons, where StepChanged can
    // skip an empty warnings page.
    pcData->tabBar()->hide();
    // The captions must stand in the order of the pages in pcData, as a step and its page share
    // one index.
    wsNew->setSteps({QStringLiteral("Choose Patient"), QStringLiteral("Warnings"),
                     QStringLiteral("Patient Info"), QStringLiteral("Record Info"),
                     QStringLiteral("Workplace"), QStringLiteral("Readings"), QStringLiteral("Research")});
    wsNew->setMinimumWidth(150);
    wsNew->setWinPageControl(pcData);
    wsNew->setPrevious(bprevious);
    wsNew->setNext(bnext);
    wsNew->setFinish(OKBtn);
    wsNew->OnStepChanged = [this] { return StepChanged(); };
    connect(wsNew, &TWizardStep::Validate, this, &TfNewEPRRecord::ValidateFinish);
    OKBtn->setText(QStringLiteral("&Finished"));
    actnSave->setText(QStringLiteral("&Finished"));
    // Enter should lead on to the next step rather than save, so the default moves from the finish
    // button to Next.
    OKBtn->setDefault(false);
    bnext->setDefault(true);

    // The step list beside the pages, and Previous and Next before the header dialog's buttons.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    // removeWidget only takes pcData out of the layout and doesn't delete it; it is then placed
    // again beside the step list, in a row at the top.
    layout->removeWidget(pcData);
    auto *body = new QHBoxLayout;
    body->addWidget(wsNew);
    body->addWidget(pcData, 1);
    layout->insertLayout(0, body, 1);
    // The last item of the layout is the header dialog's button row. Next goes before the finish
    // button and Previous before Next, which gives Previous, Next, Finished.
    if (auto *buttons = qobject_cast<QHBoxLayout *>(layout->itemAt(layout->count() - 1)->layout())) {
        buttons->insertWidget(buttons->indexOf(OKBtn), bnext);
        buttons->insertWidget(buttons->indexOf(bnext), bprevious);
    }
    connect(lvPatients, &QTreeWidget::itemSelectionChanged, this, &TfNewEPRRecord::ChooseEntry);
    resize(620, 500);
}

TfNewEPRRecord::~TfNewEPRRecord() = default;

// Joins root, relative folder and name: "R", "A" and "B" give "R\A\B.txf", which EPRLocalPath then
// turns into the path to use. The parts come from FData, so the answer changes with the chosen
// entry.
QString TfNewEPRRecord::Filename() const
{
    return EPRLocalPath(WithSeparator(EPRRootPath()) + WithSeparator(FData->RelFilePath) + FData->Filename +
                        QStringLiteral(".txf"));
}

TDateTime TfNewEPRRecord::StartDate() const
{
    const QDate date = dtpStartDate->date();
    return EncodeDate(date.year(), date.month(), date.day());
}

int TfNewEPRRecord::EPRRecordID() const
{
    return FData->RecordID;
}

// Starts each showing afresh. FData is replaced by an empty one, so that an entry chosen in an
// earlier showing can't be saved by accident, and the patient list is read again from the
// database.
void TfNewEPRRecord::showEvent(QShowEvent *event)
{
    TfHeaderDataEntry::showEvent(event);
    FData = std::make_unique<TNewRecordData>();
    clbBigDealWarnings->clear();
    clbWarnings->clear();
    LoadEntries();
    // The first step, shown without the step handler.
    const auto onStepChanged = std::move(wsNew->OnStepChanged);
    wsNew->OnStepChanged = nullptr;
    // Going by way of the warnings step makes the next call a real change of step even if the
    // dialog was left on the first one. The handler is off meanwhile, because StepChanged would
    // skip the warnings page while it is empty.
    wsNew->setActiveStep(nesWarnings);
    wsNew->setActiveStep(nesChoosePatient);
    wsNew->OnStepChanged = onStepChanged;
    lvPatients->setFocus();
}

void TfNewEPRRecord::LoadEntries()
{
    // Clearing and filling the list could change the selection; with its signals blocked, that
    // doesn't reach ChooseEntry.
    const QSignalBlocker quiet(lvPatients);
    lvPatients->clear();
    BeginBusy();
    try {
        TdmEPR *epr = EPRModule();
        if (!epr)
            throw EEPR(QStringLiteral("The EPR is not connected"));
        // The statement is built for the database's dialect. Column 0 is the record id, and
        // columns 1 to 5 are the cells shown, in the order of the header labels.
        const TDataRows rows = epr->Query(ReceivedEntriesStatement(epr->Dialect()));
        for (int row = 0; row < rows.RowCount(); ++row) {
            auto *item = new QTreeWidgetItem(QStringList{
                FieldAsString(rows.Value(row, 1)), FieldAsString(rows.Value(row, 2)),
                ShownDate(rows.Value(row, 3)), ShownDate(rows.Value(row, 4)), ShownDate(rows.Value(row, 5))});
            // The id isn't shown; it travels with the item as user data, where ChooseEntry picks
            // it up.
            item->setData(0, Qt::UserRole, FieldAsInteger(rows.Value(row, 0)));
            lvPatients->addTopLevelItem(item);
        }
    } catch (const std::exception &) {
        // A failure part of the way through empties the list, so a partial list isn't taken for
        // the whole one.
        lvPatients->clear();
        ShowMessage(QStringLiteral("Cannot connect to the database"));
    }
    EndBusy();
}

// Reads the selected entry and fills the pages from it. It does nothing while the selection is
// empty or no record is being edited.
void TfNewEPRRecord::ChooseEntry()
{
    const QList<QTreeWidgetItem *> selected = lvPatients->selectedItems();
    if (selected.isEmpty() || !FOurPatient)
        return;
    BeginBusy();
    try {
        TdmEPR *epr = EPRModule();
        if (!epr)
            throw EEPR(QStringLiteral("The EPR is not connected"));
        // Each choice reads the entry afresh, so that nothing of an earlier choice stays.
        auto data = std::make_unique<TNewRecordData>();
        epr->getRecordData(*data, selected.first()->data(0, Qt::UserRole).toInt(), selected.first()->text(0));
        // FData changes hands only after the read has succeeded, so the code below doesn't see a
        // half-read entry.
        FData = std::move(data);
        // The controls are filled before the warnings are worked out, because TfSaveAsNewEPRRecord
        // compares the entry with the names and ID in the controls.
        FillFromRecordData();
        ListWarnings();
    } catch (const std::exception &error) {
        // The busy state ends before the message box opens, and the return keeps EndBusy from
        // running twice.
        EndBusy();
        ShowMessage(ExceptionMessage(error));
        return;
    }
    EndBusy();
}

// MatchFixedString ignores case, so "male" finds "Male". A text that isn't in the box gives index
// -1, which leaves it with no choice instead of a wrong one.
void TfNewEPRRecord::SetChoice(QComboBox &box, const QString &text)
{
    box.setCurrentIndex(box.findText(text, Qt::MatchFixedString));
}

void TfNewEPRRecord::SetDateOfBirth(TDateTime dob)
{
    const QDate date = EntryQDate(dob);
    // A date edit doesn't accept a date before its minimum, so the minimum gives way first. With a
    // minimum of 1 January 1900, a birth date of 4 May 1890 moves it to 3 May 1890.
    if (date < dtpDOB->minimumDate())
        dtpDOB->setMinimumDate(date.addDays(-1));
    dtpDOB->setDate(date);
    // As if the user had picked it: the record takes it, with the age.
    FDOBChanged = true;
    emit dtpDOB->editingFinished();
}

// Puts the entry into the controls, replacing what an earlier choice left there. Jobs and agents
// go straight into the edited record's header, and their frames are then refreshed from it.
void TfNewEPRRecord::FillFromRecordData()
{
    const TNewRecordData &data = *FData;
    edtFirstName->setText(data.FirstName1);
    edtMiddleNames->clear();
    edtFamilyName->setText(data.Surname1);
    PatientID->setText(data.PID);
    // Typed text still waiting in the start date is dropped first, so that it can't later replace
    // the date set here. Today is the starting value, and the entry's own start date takes its
    // place below if it has one.
    dtpStartDate->DropTypedText();
    dtpStartDate->setDate(QDate::currentDate());
    if (data.DOB > 0)
        SetDateOfBirth(data.DOB);
    SetChoice(*cbRace, PredictedRaceToString(data.Race));
    // Two decimals are written even when they are zero, so 1.7 appears as "1.70".
    neHeight->setText(QString::asprintf("%1.2f", double(data.Height)));
    SetChoice(*cbSex, SexToString(data.Sex, QStringLiteral("Unknown"), QStringLiteral("Male"),
                                  QStringLiteral("Female"), QStringLiteral("Various")));
    if (data.StartDate > 0)
        dtpStartDate->setDate(EntryQDate(data.StartDate));
    // The click comes after date of birth, sex and height have been put into the controls, and
    // only if all three are known. A sex index of 0 or -1 doesn't count as known.
    if (data.DOB > 0 && cbSex->currentIndex() > 0 && data.Height > 0)
        btnCalculate2->click();
    SetChoice(*cbMeterType, MeterTypeToString(data.Meter));
    edtWorkplace->setText(data.Workplace);
    SetChoice(*cbExposures, data.ExposureLevel);
    TDemographic &header = *FOurPatient->Editable()->Demographic();
    header.Jobs()->Copy(*data.Jobs());
    frJobs->UpdateJobs();
    header.Agents()->Copy(*data.Agents());
    frAgents->UpdateAgents();
    clbTreatments->clear();
    for (int i = 0; i < data.Treatments()->Count(); ++i)
        clbTreatments->addItem(data.Treatments()->getByIndex(i));
    if (InResearchMode()) {
        clbDevSets->clear();
        for (int i = 0; i < data.Sets()->Count(); ++i)
            clbDevSets->addItem(data.Sets()->getByIndex(i));
    }
}

TEPRWarnings TfNewEPRRecord::Warnings() const
{
    return NewEPRRecordWarnings(*FData, InResearchMode());
}

// Only the very important warnings get boxes to tick; the notes are there to be read and don't
// hold up saving.
void TfNewEPRRecord::ListWarnings()
{
    const TEPRWarnings warnings = Warnings();
    FillList(*clbBigDealWarnings, warnings.VeryImportant, true);
    FillList(*clbWarnings, warnings.Notes, false);
}

bool TfNewEPRRecord::StepChanged()
{
    const int step = wsNew->ActiveStep();
    if (step != nesWarnings || clbBigDealWarnings->count() > 0 || clbWarnings->count() > 0)
        return true;
    // Nothing to check: on in the direction of travel.
    const int onTo = wsNew->LastStep() < nesWarnings ? nesPatientInfo : nesChoosePatient;
    // The second move waits for the event loop, so that it doesn't start inside the wizard's
    // handling of the present one, which is refused with false. Going forward from step 0 leads on
    // to 2, and going back from 2 leads to 0.
    QTimer::singleShot(0, this, [this, onTo] { wsNew->setActiveStep(onTo); });
    return false;
}

// Can only withdraw the permission to finish. Enabling the button is left to the wizard, so both
// have to agree.
void TfNewEPRRecord::ValidateFinish()
{
    if (!CanSave())
        OKBtn->setEnabled(false);
}

void TfNewEPRRecord::ShowPatientInfoPage()
{
    wsNew->setActiveStep(nesPatientInfo);
}

bool TfNewEPRRecord::StartDateReadable()
{
    // isHidden is true only for a widget hidden itself, as the start date is in
    // TfSaveAsNewEPRRecord, and not for one on a page that isn't in front. A start date on a
    // background page is therefore still checked.
    if (dtpStartDate->isHidden() || dtpStartDate->TakeTyped())
        return true;
    ShowPatientInfoPage();
    dtpStartDate->setFocus();
    return false;
}

void TfNewEPRRecord::actnSaveExecute()
{
    // The second test runs only if the first succeeds, so the user is led to one unreadable date
    // at a time.
    if (!DateOfBirthReadable() || !StartDateReadable())
        return;
    // Without a chosen entry (EPR record ids start at 1) the record would be filed as the EPR's under no
    // file name and no record id.
    if (FData->RecordID <= 0) {
        ShowMessage(QStringLiteral("Please choose a peak flow record to enter"));
        wsNew->setActiveStep(nesChoosePatient);
        return;
    }
    // The first unticked warning stops the save. An entry without such warnings passes straight
    // through.
    for (int i = 0; i < clbBigDealWarnings->count(); ++i)
        if (clbBigDealWarnings->item(i)->checkState() != Qt::Checked) {
            ShowMessage(QStringLiteral(
                "Please check the warnings and tick the boxes to indicate that you have done so."));
            return;
        }
    // The header is marked only after all the checks above, so a save refused by them doesn't
    // leave the record flagged as belonging to the EPR.
    TDemographic &header = *FOurPatient->Editable()->Demographic();
    header.setInEPRDatabase(true);
    header.setEPRRecordID(FData->RecordID);
    TfHeaderDataEntry::actnSaveExecute();
}

// The start date row is hidden because the record already exists; StartDateReadable then lets the
// hidden field pass.
TfSaveAsNewEPRRecord::TfSaveAsNewEPRRecord(QWidget *parent) : TfNewEPRRecord(parent)
{
    setWindowTitle(QStringLiteral("Save into EPR"));
    actnSave->setText(QStringLiteral("Save To EPR"));
    OKBtn->setText(QStringLiteral("Save To EPR"));
    if (auto *form = tsPatientInfo->findChild<QFormLayout *>())
        form->setRowVisible(dtpStartDate, false);
}

// Refuses a record that is already in the EPR, then runs the wizard with FExistingPatient pointing
// to the record's present contents. FillFromRecordData and Warnings dereference that pointer, so
// it must be set before the dialog opens.
int TfSaveAsNewEPRRecord::ShowModal(TSpirometryRecordContainer &record)
{
    if (record.Locked()->Demographic()->InEPRDatabase())
        throw EEPR(QStringLiteral("This peak flow record is already in the EPR"));
    FExistingPatient = record.Locked();
    // The destructor runs on a normal return and on an exception alike, so the pointer doesn't
    // outlive the call. The struct holds a reference to the member itself, not a copy of it.
    struct TForget
    {
        const TSpirometryRecordReadOnly *&Patient;
        ~TForget() { Patient = nullptr; }
    } forget{FExistingPatient};
    return TfNewEPRRecord::ShowModal(record);
}

// Fills the gaps of the existing record from the entry and lets its own values win: a height of
// 1.70 stays when the entry says 1.72, but a height of 0 becomes "1.72". The tests read the
// existing record, not the controls, so what an earlier choice filled in doesn't count as known.
void TfSaveAsNewEPRRecord::FillFromRecordData()
{
    const TNewRecordData &data = *FData;
    // Must come first: it puts the record's values back into the controls and would overwrite
    // anything filled in from the entry before it.
    RecordToControls();
    TDemographic &header = *FOurPatient->Editable()->Demographic();
    header.setEPRRecordID(data.RecordID);
    const TDemographicReadOnly &patient = *FExistingPatient->Demographic();
    if (patient.PatientName().isEmpty()) {
        edtFirstName->setText(data.FirstName1);
        edtMiddleNames->clear();
        edtFamilyName->setText(data.Surname1);
    }
    if (patient.ID().isEmpty())
        PatientID->setText(data.PID);
    // A missing birth date can be stored either as 0 or as UnknownDate, so both are tested; the
    // entry's date is used only if it has one.
    if ((patient.DOB() == 0 || patient.DOB() == UnknownDate) && data.DOB > 0)
        SetDateOfBirth(data.DOB);
    if (patient.Race() == orUnknown)
        SetChoice(*cbRace, PredictedRaceToString(data.Race));
    if (patient.Height() == 0)
        neHeight->setText(QString::asprintf("%1.2f", double(data.Height)));
    if (patient.Sex() == tsUnknown)
        SetChoice(*cbSex, SexToString(data.Sex, QStringLiteral("Unknown"), QStringLiteral("Male"),
                                      QStringLiteral("Female"), QStringLiteral("Various")));
    if (patient.MeterType() == omUnknown)
        SetChoice(*cbMeterType, MeterTypeToString(data.Meter));
    if (patient.Workplace().isEmpty())
        edtWorkplace->setText(data.Workplace);
    if (patient.Exposure().isEmpty())
        SetChoice(*cbExposures, data.ExposureLevel);
    if (patient.Jobs()->Count() == 0)
        header.Jobs()->Copy(*data.Jobs());
    frJobs->UpdateJobs();
    if (patient.Agents()->Count() == 0) {
        header.Agents()->Copy(*data.Agents());
        frAgents->UpdateAgents();
    }
    if (patient.Treatments()->Count() == 0) {
        clbTreatments->clear();
        for (int i = 0; i < data.Treatments()->Count(); ++i)
            clbTreatments->addItem(data.Treatments()->getByIndex(i));
    }
    for (int i = 0; i < data.Sets()->Count(); ++i) {
        const QString set = data.Sets()->getByIndex(i);
        // Sets are merged rather than replaced: with A and B listed and B and C in the entry, only
        // C is added.
        if (clbDevSets->findItems(set, Qt::MatchExactly).isEmpty())
            clbDevSets->addItem(set);
    }
}

// The name and ID are taken from the controls, so they include what FillFromRecordData supplied
// for a record that had none.
TEPRWarnings TfSaveAsNewEPRRecord::Warnings() const
{
    return SaveIntoEPRWarnings(*FData, *FExistingPatient,
                               {edtFirstName->text(), edtFamilyName->text(), PatientID->text()});
}
