#include "server/ui/ufsaveasdifferentinternetpatient.h"

#include "saveroadtesting.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/usaveroad.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

class SaveToDifferentPatientTest : public TSaveRoadTest
{
protected:
    std::unique_ptr<TSpirometryRecordContainer> Patient(const QString &first, const QString &id)
    {
        TRecordBuilder builder;
        builder.Patient(first, QStringLiteral("Lee"), id).Days(3);
        builder.Demographic().setDOB(EncodeDate(1970, 1, 2));
        return OnServer(builder);
    }
    // A new record of the patient's whose first save reached the server and whose answer was lost: it waits
    // for its ids, with its key, changed.
    std::unique_ptr<TSpirometryRecordContainer> FirstAnswerLost(const TSpirometryRecordContainer &patient)
    {
        auto record = TRecordBuilder()
                          .Patient(QStringLiteral("Bob"), QStringLiteral("Lee"), QStringLiteral("H2"))
                          .Days(2)
                          .Build();
        TDemographic &header = *record->Editable()->Demographic();
        header.setDOB(EncodeDate(1970, 1, 2));
        header.setInInternetDatabase(true);
        header.setInternetPatientID(patient.InternetPatientID());
        EXPECT_EQ(Server.Command(SaveOperation + QStringLiteral(" drop")).left(2), QStringLiteral("ok"));
        const TAnswerEveryMessage failure;
        EXPECT_FALSE(SaveRecord(*record, false));
        EXPECT_LT(record->InternetRecordID(), 0);
        EXPECT_FALSE(record->Locked()->Demographic()->NewRecordKey().isEmpty());
        return record;
    }
    // Moves the record to the patient through the dialog, confirmed.
    void MoveTo(TSpirometryRecordContainer &record, const TSpirometryRecordContainer &patient)
    {
        WhenModalForm<TfSaveAsDifferentInternetPatient>([&](TfSaveAsDifferentInternetPatient *dialog) {
            ASSERT_TRUE(dialog->frPatients->matchPatientInList(patient.InternetPatientID()));
            dialog->cbconfirm->setChecked(true);
            dialog->OK->click();
        });
        SaveToDifferentInternetPatient(record);
    }
    // The first name that the patient-details file holds for the server patient.
    QString StoredFirstName(int patientId)
    {
        TRecordingSink sink;
        const auto patients = LoadPersonalDetailsPatientList(DetailsFile(), sink);
        const int index = patients ? patients->indexOfInternetPatientId(patientId) : -1;
        return index < 0 ? QStringLiteral("(none)") : patients->getByIndex(index)->FirstName;
    }
};

} // namespace

// The record's own patient offers nothing to confirm; another patient must be confirmed, and OK gives
// the record that patient's identity and server id, which the next save takes to the server without any
// of it. Cancel leaves the record as it was.
TEST_F(SaveToDifferentPatientTest, MovesTheRecordToTheConfirmedPatient)
{
    const auto ann = Patient(QStringLiteral("Ann"), QStringLiteral("H1"));
    const auto bob = Patient(QStringLiteral("Bob"), QStringLiteral("H2"));
    ann->Editable()->AddEvent(oeWakeUp, At(1, 6));

    WhenModalForm<TfSaveAsDifferentInternetPatient>([&](TfSaveAsDifferentInternetPatient *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save to different patient"));
        ASSERT_TRUE(dialog->frPatients->matchPatientInList(ann->InternetPatientID()));
        EXPECT_FALSE(dialog->lsamepatient->isHidden());
        EXPECT_TRUE(dialog->cbconfirm->isHidden());
        EXPECT_FALSE(dialog->OK->isEnabled());
        dialog->Cancel->click();
    });
    EXPECT_EQ(SaveAsDifferentInternetPatient(*ann), QDialog::Rejected);
    EXPECT_EQ(ann->PatientName(), QStringLiteral("Ann Lee"));

    WhenModalForm<TfSaveAsDifferentInternetPatient>([&](TfSaveAsDifferentInternetPatient *dialog) {
        ASSERT_TRUE(dialog->frPatients->matchPatientInList(bob->InternetPatientID()));
        EXPECT_TRUE(dialog->lsamepatient->isHidden());
        EXPECT_FALSE(dialog->cbconfirm->isHidden());
        EXPECT_EQ(dialog->lconfirm->text(),
                  QStringLiteral("Please confirm that you want to save this record. The "
                                 "patient details will change to \"Lee, Bob, H2, "
                                 "02/01/1970\""));
        EXPECT_FALSE(dialog->OK->isEnabled());
        dialog->cbconfirm->setChecked(true);
        EXPECT_TRUE(dialog->OK->isEnabled());
        dialog->OK->click();
    });
    const qsizetype before = Server.Requests().size();
    SaveToDifferentInternetPatient(*ann);
    EXPECT_EQ(ann->InternetPatientID(), bob->InternetPatientID());
    EXPECT_EQ(ann->PatientName(), QStringLiteral("Bob Lee"));
    EXPECT_EQ(ann->Locked()->Demographic()->ID(), QStringLiteral("H2"));
    EXPECT_FALSE(ann->Locked()->Modified()) << "saved as Save saves";
    ExpectAnonymous(SavesSince(before), {QStringLiteral("Bob"), QStringLiteral("Ann"), QStringLiteral("H2")});
    EXPECT_EQ(SavesSince(before).size(), 1);
}

// Without a patient-details file there is no patient to move to: its message, and no dialog.
TEST_F(SaveToDifferentPatientTest, WithoutAPatientDetailsFileNoDialogShows)
{
    auto record = TRecordBuilder()
                      .Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"))
                      .Days(2)
                      .Build();
    AnswerNextMessage();
    EXPECT_EQ(SaveAsDifferentInternetPatient(*record), QDialog::Rejected);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Cannot find the patient details file")))
        << Shown[0].toStdString();
}

// Bob's new record, whose first save the server stored and whose answer was lost, then typed into and moved
// to Ann: it is first sent again as itself and learns the record its first save made, then moves to Ann as
// any saved record does. Bob keeps his entry on this computer, and the server holds the one record, under
// Ann. Before, the move went with the key, the server kept the record under Bob, and Bob's entry on this
// computer became a second copy of Ann while the window said saved.
TEST_F(SaveToDifferentPatientTest, ANewRecordWhoseFirstAnswerWasLostLearnsItsIdsBeforeItMoves)
{
    const auto ann = Patient(QStringLiteral("Ann"), QStringLiteral("H1"));
    const auto bob = Patient(QStringLiteral("Bob"), QStringLiteral("H2"));
    auto record = FirstAnswerLost(*bob);
    ASSERT_EQ(Server.Rows(QStringLiteral("records")), 3);
    record->Editable()->AddReading({444}, At(1, 12), {ortPEF});

    const qsizetype before = Server.Requests().size();
    const TAnswerEveryMessage messages;
    MoveTo(*record, *ann);
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.Shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(record->InternetPatientID(), ann->InternetPatientID());
    EXPECT_GE(record->InternetRecordID(), 0);
    EXPECT_EQ(record->PatientName(), QStringLiteral("Ann Lee"));
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_EQ(SavesSince(before).size(), 2) << "sent as itself, then as Ann's";
    ExpectAnonymous(SavesSince(before), {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("H1")});
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 3);
    EXPECT_EQ(StoredFirstName(bob->InternetPatientID()), QStringLiteral("Bob"));
    EXPECT_EQ(StoredFirstName(ann->InternetPatientID()), QStringLiteral("Ann"));
    TInternetPersonalDetails entry;
    entry.InternetRecordId = record->InternetRecordID();
    TRecordingSink sink;
    ASSERT_TRUE(LoadPersonalDetails(entry, DetailsFile(), sink));
    EXPECT_EQ(entry.InternetPatientId, ann->InternetPatientID());
    EXPECT_TRUE(ListLocalRecordBackups().isEmpty());
}

// When the record cannot learn where its first save went (the server does not take the save), it is not
// moved: the user is told why, and the record keeps its patient, its key and its changes.
TEST_F(SaveToDifferentPatientTest, ANewRecordThatCannotLearnItsIdsIsNotMoved)
{
    const auto ann = Patient(QStringLiteral("Ann"), QStringLiteral("H1"));
    const auto bob = Patient(QStringLiteral("Bob"), QStringLiteral("H2"));
    auto record = FirstAnswerLost(*bob);
    const QString key = record->Locked()->Demographic()->NewRecordKey();
    record->Editable()->AddReading({444}, At(1, 12), {ortPEF});
    ASSERT_EQ(Server.Command(SaveOperation + QStringLiteral(" resultfalse \"Not now\"")).left(2),
              QStringLiteral("ok"));

    const qsizetype before = Server.Requests().size();
    const TAnswerEveryMessage messages;
    MoveTo(*record, *ann);
    ASSERT_FALSE(messages.Shown.isEmpty());
    EXPECT_TRUE(
        messages.Shown.last().startsWith(QStringLiteral("Record not moved to another patient: This new "
                                                        "record was sent to the Telvo Server without an "
                                                        "answer")))
        << messages.Shown.join(QLatin1Char('|')).toStdString();
    // The server answered: the words do not send the user to wait until it can be reached.
    EXPECT_TRUE(messages.Shown.last().contains(QLatin1String("that save did not succeed")));
    EXPECT_FALSE(messages.Shown.last().contains(QLatin1String("can be reached")));
    EXPECT_EQ(record->InternetPatientID(), bob->InternetPatientID());
    EXPECT_EQ(record->PatientName(), QStringLiteral("Bob Lee"));
    EXPECT_LT(record->InternetRecordID(), 0);
    EXPECT_EQ(record->Locked()->Demographic()->NewRecordKey(), key);
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_EQ(SavesSince(before).size(), 1) << "only the try as itself";
    EXPECT_EQ(StoredFirstName(bob->InternetPatientID()), QStringLiteral("Bob"));
}
