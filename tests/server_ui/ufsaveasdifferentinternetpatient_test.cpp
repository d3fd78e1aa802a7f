#include "server/ui/ufsaveasdifferentinternetpatient.h"

#include "saveroadtesting.h"
#include "server/ui/ufrinternetpatientlist.h"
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
