/*
 * Fills the list with entries loaded from the patient-details file and looks rows up again. Each
 * entry that passes the caller's filter is overlaid with the data of an open record of the same
 * patient, then handed to AddRow, and FillRow supplies its cells. Lookups by server id read the
 * rows' details, while the lookup by three texts reads the visible cells.
 */
#include "server/ui/ufrinternetpatientlist.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/ucontroller.h"

#include <QStyle>

namespace {

QString PersonalDetailsFilename()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options ? options->InternetPersonalDetailsFilename() : QString();
}

} // namespace

TfrInternetPatientList::TfrInternetPatientList(QWidget *parent)
    : TfrInternetList({tr("Patient ID"), tr("First Name"), tr("Surname"), tr("DOB")}, parent)
{
    // A click starts the next search at the clicked row.
    connect(lv, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *row) {
        // The reset comes first so that the clicked row's index is the last start value written.
        ResetSearch();
        setSearchStart(lv->indexOfTopLevelItem(row));
    });
}

bool TfrInternetPatientList::listPatients(const TInternetDetailsFilter &filter,
                                          const TFileController *openRecords)
{
    const QString fileName = PersonalDetailsFilename();
    TProcessMessageInPopup popup;
    if (!PersonalDetailsFileExists(fileName, popup))
        return false;
    lv->setUpdatesEnabled(false);
    clearPatients();
    if (const auto patients = LoadPersonalDetailsPatientList(fileName, popup)) {
        for (int i = 0; i < patients->Count(); ++i) {
            TInternetPersonalDetails &patient = *patients->getByIndex(i);
            // The filter judges the values from the file, before an open record overwrites them
            // below.
            if (!filter(patient))
                continue;
            if (openRecords)
                for (const TSpirometryRecordContainer *record : openRecords->AllRecords())
                    if (record->InternetPatientID() == patient.InternetPatientId) {
                        // This changes only the loaded entry, which AddPatient then copies; the
                        // first open record with the same id wins.
                        patient.readFromSpirometryRecord(*record->Locked());
                        break;
                    }
            AddPatient(patient);
        }
    }
    lv->setUpdatesEnabled(true);
    Sort();
    ResetSearch();
    return true;
}

TInternetListItem *TfrInternetPatientList::AddPatient(const TInternetPersonalDetails &details)
{
    return AddRow(*lv, details);
}

int TfrInternetPatientList::findPatientInList(int32_t internetpatientid) const
{
    return IndexOf(*lv, [internetpatientid](const TInternetPersonalDetails &details) {
        return details.InternetPatientId == internetpatientid;
    });
}

bool TfrInternetPatientList::matchPatientInList(int32_t internetpatientid)
{
    const int index = findPatientInList(internetpatientid);
    if (index < 0)
        return false;
    GoToRow(lv->topLevelItem(index));
    return true;
}

bool TfrInternetPatientList::matchPatientInList(const QString &PatientId, const QString &firstname,
                                                const QString &surname)
{
    if (PatientId.isEmpty() && firstname.isEmpty() && surname.isEmpty())
        return false;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lv->topLevelItem(i);
        // The cells are compared, not the details, so texts written by setFirstName and its
        // siblings count. An empty argument matches only an empty cell: "", "Ann", "Lee" passes
        // over a row with ID "12".
        if (row->text(2).compare(surname, Qt::CaseInsensitive) == 0 &&
            row->text(0).compare(PatientId, Qt::CaseInsensitive) == 0 &&
            row->text(1).compare(firstname, Qt::CaseInsensitive) == 0) {
            GoToRow(row);
            return true;
        }
    }
    return false;
}

int32_t TfrInternetPatientList::selectedPatientId() const
{
    return selectedPatientDetails().InternetPatientId;
}

TInternetPersonalDetails &TfrInternetPatientList::selectedPatientDetails() const
{
    // The cast holds because AddRow makes the rows of lv as TInternetListItem; the returned
    // reference is valid only while the row exists.
    return static_cast<TInternetListItem *>(lv->selectedItems().constFirst())->Details();
}

void TfrInternetPatientList::FillRow(TInternetListItem &row) const
{
    FillPatientColumns(row, row.Details().DOB, row.Details().ReadOnlyPatient);
}

void TfrInternetPatientList::NoMatch()
{
    // A start of -1 becomes row 0; in an empty list topLevelItem gives null and nothing is
    // selected.
    if (QTreeWidgetItem *start = lv->topLevelItem(qMax(SearchIndex(), 0)))
        GoToRow(start);
}
