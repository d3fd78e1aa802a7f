// The audit data form and its chooser against the stand-in, loading through the shared notifier.

#include "openrecordstesting.h"
#include "server/ui/ufanonymouspatientdetails.h"
#include "server/upatientchangenotifier.h"
#include "server/upersonaldetailsfile.h"
#include "shell/ucontroller.h"
#include "shell/ui/typinglimitededit.h"
#include "shell/umultipletdfs.h"
#include "support_gui/lookfolder.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class TAuditFormTest : public TOpenRecordsTest
{
protected:
    void SetUp() override
    {
        TOpenRecordsTest::SetUp();
        Notifier = std::make_unique<TPatientChangeNotifier>(Controller, *Options);
        RegisterPatientChangeNotifier(Notifier.get());
    }
    void TearDown() override
    {
        RegisterPatientChangeNotifier(nullptr);
        Notifier.reset();
        TOpenRecordsTest::TearDown();
    }

    // Opens the form for the patient and hands it to act once shown; answers the form's result.
    int WithForm(int32_t id, std::function<void(Tfanonymouspatientdetails *)> act)
    {
        WhenModalForm<Tfanonymouspatientdetails>(std::move(act));
        return Tfanonymouspatientdetails::ShowForPatient(id);
    }

    TPatients Patients;
    TFileController Controller{Patients};
    std::unique_ptr<TPatientChangeNotifier> Notifier;
};

} // namespace

TEST_F(TAuditFormTest, ANewPatientStartsClearAndGetsTheServersId)
{
    const int result = WithForm(-1, [](Tfanonymouspatientdetails *form) {
        EXPECT_TRUE(form->edtFirstName->text().isEmpty());
        EXPECT_EQ(form->cbSex->currentIndex(), -1);
        EXPECT_EQ(form->cboamorelikelythannot->currentText(), "Not Sure");
        EXPECT_EQ(form->cboccupationalhistory->currentText(), "Not sure");
        EXPECT_FALSE(form->cbsmokinghistory->findText("Various") >= 0);
        EXPECT_TRUE(form->lexistingagents->isHidden());
        form->grab().save(LookFolder() + QStringLiteral("audit-form-new.png"));
        form->edtFirstName->setText(QStringLiteral("Ruth"));
        form->edtFamilyName->setText(QStringLiteral("Okafor"));
        form->PatientID->setText(QStringLiteral("RO-1"));
        form->bOk->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_GE(Tfanonymouspatientdetails::LastInternetPatientId(), 0);
    EXPECT_EQ(MainWindow.Hint, QStringLiteral("Details Saved"));
    const QList<QJsonObject> sent = Server.Requests(QStringLiteral("setPatientDataUnEncrypted"));
    ASSERT_EQ(sent.size(), 1);
    const QByteArray body = QJsonDocument(sent[0]).toJson();
    for (const char *identifying : {"Ruth", "Okafor", "RO-1"})
        EXPECT_FALSE(body.contains(identifying)) << identifying;
}

TEST_F(TAuditFormTest, AFreeTextNamingThePatientIsRefusedWithNothingSent)
{
    AnswerNextMessage();
    WithForm(-1, [](Tfanonymouspatientdetails *form) {
        form->edtFamilyName->setText(QStringLiteral("Okafor"));
        form->edtpd20atwork->setText(QStringLiteral("okafor 0.5 mg"));
        form->bOk->click();
        EXPECT_TRUE(form->isVisible()) << "the form stays open with the user's edits";
        form->bCancel->click();
    });
    EXPECT_TRUE(Server.Requests(QStringLiteral("setPatientDataUnEncrypted")).isEmpty());
    EXPECT_EQ(Shown.size(), 1);
}
