#include "server/ui/ufnewinternetrecord.h"

#include "foundation/dates.h"
#include "foundation/telvoconstants.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/wizardstep.h"
#include "saveroadtesting.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "shell/ui/ufragents.h"
#include "shell/ui/ufrjobs.h"
#include "support_ui/windowtesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The header values the wizard may change.
QString Header(const TSpirometryRecordContainer &record)
{
    const TDemographicReadOnly &h = *record.Locked()->Demographic();
    return QStringList{h.FirstName(),         h.MiddleNames(),
                       h.FamilyName(),        h.ID(),
                       DateToDMY(h.DOB()),    QString::number(h.Height()),
                       h.Workplace(),         QString::number(h.InternetPatientID()),
                       h.Jobs()->CommaText(), h.Treatments()->CommaText(),
                       h.SexString(),         h.Exposure()}
        .join(QLatin1Char('|'));
}

QStringList Texts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// What the wizard showed after Next on "Choose Patient" with a patient chosen.
struct TWizardView
{
    int Step = -1;
    QStringList BigDeal;
    QStringList Notes;
    QString FirstName;
    QString DateOfBirth;
    QString Height;
    QString Workplace;
    QStringList Jobs;
    int Agents = 0;
    QStringList Treatments;
};

class NewInternetRecordTest : public TSaveRoadTest
{
protected:
    // Ann May Lee, H1, born 17 May 1980, 1.70 m, of the Bakery: her record is on the server and open.
    void SetUp() override
    {
        TSaveRoadTest::SetUp();
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1")).Days(3);
        TDemographic &header = builder.Demographic();
        header.setMiddleNames(QStringLiteral("May"));
        header.setDOB(EncodeDate(1980, 5, 17));
        header.setHeight(1.70f);
        header.setWorkplace(QStringLiteral("Bakery"));
        auto record = OnServer(builder);
        PatientId = record->InternetPatientID();
        Controller.AddToDst(std::move(record));
        Controller.NotifyClientsOpenRecordsChanged();
    }

    // A new record of the patient as the user typed it, never on the server.
    static std::unique_ptr<TSpirometryRecordContainer> NewRecord(const QString &first, const QString &family,
                                                                 const QString &id)
    {
        auto record = TRecordBuilder().Patient(first, family, id).Days(2, 7).Build();
        record->Editable()->Demographic()->setInInternetDatabase(true);
        return record;
    }

    // Opens the wizard on the record, chooses the patient, goes Next, writes down what it shows, then
    // leaves it with then (Cancel when none); answers the wizard's result.
    int Choose(TSpirometryRecordContainer &record, int patientId, TWizardView &view,
               std::function<void(TfNewInternetRecord &)> then = {})
    {
        WhenModalForm<TfNewInternetRecord>([&](TfNewInternetRecord *wizard) {
            EXPECT_TRUE(wizard->frPatients->matchPatientInList(patientId));
            EXPECT_TRUE(wizard->rbexistingpatient->isChecked())
                << "choosing a row chooses an existing patient";
            wizard->bnext->click();
            view.Step = wizard->wsNew->ActiveStep();
            view.BigDeal = Texts(*wizard->clbBigDealWarnings);
            view.Notes = Texts(*wizard->clbWarnings);
            view.FirstName = wizard->edtFirstName->text();
            view.DateOfBirth = wizard->dtpDOB->text();
            view.Height = wizard->neHeight->text();
            view.Workplace = wizard->edtWorkplace->text();
            for (int i = 0; i < wizard->frJobs->clbJobs->count(); ++i)
                view.Jobs << wizard->frJobs->clbJobs->item(i)->text() +
                                 (wizard->frJobs->clbJobs->item(i)->checkState() == Qt::Checked ? "+" : "-");
            view.Agents = wizard->frAgents->lvagents->topLevelItemCount();
            for (int i = 0; i < wizard->clbTreatments->count(); ++i)
                view.Treatments << wizard->clbTreatments->item(i)->text();
            if (then)
                then(*wizard);
            else
                wizard->CancelBtn->click();
        });
        TDateTime startDate = 0;
        return ShowNewInternetRecord(record, false, startDate, &Controller);
    }

    int PatientId = -1;
};

} // namespace

// Each identity warning at its edges: names and patient ID compared without regard to case and warned
// of only when the record had one; dates of birth outside the real range taken without a warning;
// heights 0.01 apart alike. A patient whose details agree leaves nothing to check, and Next passes
// over the empty warnings page.
TEST_F(NewInternetRecordTest, IdentityWarningsAtTheirEdges)
{
    struct Case
    {
        const char *name;
        std::function<void(TDemographic &)> record;
        QStringList bigDeal;
        QStringList notes;
        QString firstName = QStringLiteral("Ann");
        QString dateOfBirth = QStringLiteral("17/05/1980");
        QString height = QStringLiteral("1.70");
    };
    const auto same = [](TDemographic &) {};
    // clang-format off
    const Case cases[] = {
        {"the same patient in capitals", [](TDemographic &h) { h.setFirstName("ANN"); h.setFamilyName("LEE"); h.setID("h1"); },
         {}, {}, "ANN"},
        {"an empty first name", [](TDemographic &h) { h.setFirstName(""); }, {}, {}},
        {"other names and ID", [](TDemographic &h) { h.setFirstName("Anne"); h.setFamilyName("Leigh"); h.setID("H2"); },
         {"First name changed from Anne to Ann", "Surname changed from Leigh to Lee", "Patient ID changed from H2 to H1"}, {}},
        {"other middle names", [](TDemographic &h) { h.setMiddleNames("Jo"); }, {}, {"Middle names changed from \"Jo\" to \"May\""}},
        {"another date of birth", [](TDemographic &h) { h.setDOB(EncodeDate(1980, 5, 18)); },
         {"Date of Birth changed from 18/05/1980 to 17/05/1980"}, {}},
        {"a date of birth of 30/12/1899", [](TDemographic &h) { h.setDOB(0); }, {}, {}},
        {"a date of birth of 01/01/3000", [](TDemographic &h) { h.setDOB(UnknownDate); }, {}, {}},
        {"heights 0.01 apart", [](TDemographic &h) { h.setHeight(1.71f); }, {}, {}, "Ann", "17/05/1980", "1.71"},
        {"heights 0.02 apart", [](TDemographic &h) { h.setHeight(1.72f); },
         {"Height different to previous record (1.70) please check"}, {}, "Ann", "17/05/1980", "1.72"},
        {"no height", [](TDemographic &h) { h.setHeight(0); }, {}, {"Height set from previous record (1.70) please check"}},
        {"no workplace", [](TDemographic &h) { h.setWorkplace(""); }, {}, {"Workplace set from previous record (Bakery) please check"}},
        {"another workplace", [](TDemographic &h) { h.setWorkplace("Mill"); }, {},
         {"Workplace different to previous record (Bakery) please check."}},
        {"the same details", same, {}, {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"));
        TDemographic &header = *record->Editable()->Demographic();
        header.setMiddleNames(QStringLiteral("May"));
        header.setDOB(EncodeDate(1980, 5, 17));
        header.setHeight(1.70f);
        header.setWorkplace(QStringLiteral("Bakery"));
        c.record(header);
        record->Editable()->setModified(true);
        const QString before = Header(*record);
        TWizardView view;
        EXPECT_EQ(Choose(*record, PatientId, view), QDialog::Rejected);
        EXPECT_EQ(view.BigDeal, c.bigDeal);
        EXPECT_EQ(view.Notes, c.notes);
        EXPECT_EQ(view.Step, c.bigDeal.isEmpty() && c.notes.isEmpty() ? 2 : 1);
        EXPECT_EQ(view.FirstName, c.firstName);
        EXPECT_EQ(view.DateOfBirth, c.dateOfBirth);
        EXPECT_EQ(view.Height, c.height);
        EXPECT_EQ(Header(*record), before) << "Cancel leaves the record untouched";
    }
}
