#include "server/upatientchangenotifier.h"

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "foundation/ushowmessageandurl.h"
#include "protocol/servertesthelpers.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoserverservicelocator.h"
#include "servercallsfixture.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"

#include <QCoreApplication>

namespace {

// Keeps what the notifier shows in the message-and-link dialog.
class TNotifierMessages : public IMessageAndUrlDialog
{
public:
    TNotifierMessages() { MessageAndUrlDialogPoint.Plug(this); }
    ~TNotifierMessages() override { MessageAndUrlDialogPoint.Plug(nullptr); }
    bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &, bool) override
    {
        Shown << caption + QStringLiteral(": ") + text;
        return true;
    }
    QStringList Shown;
};

// A client that writes down each id it hears.
struct TPatientListener
{
    QObject Receiver;
    QList<int> Heard;
    std::function<void(int)> Method()
    {
        return [this](int id) { Heard << id; };
    }
};

TInternetPersonalDetails FilePatient(int patientId, const QString &family)
{
    TInternetPersonalDetails details;
    details.InternetPatientId = patientId;
    details.PatientId = QStringLiteral("H%1").arg(patientId);
    details.FirstName = QStringLiteral("Anna");
    details.FamilyName = family;
    return details;
}

class TPatientChangeNotifierTest : public TServerCallsTest
{
protected:
    void SetUp() override
    {
        TServerCallsTest::SetUp();
        ASSERT_TRUE(FConfig.isValid());
        Options.setInternetPersonalDetailsFilename(PersonalDetailsFile());
        TTelvoServerServiceLocator::LoadConfiguration(Channel, Format, Channel, Format, Channel, Format);
        TInternetPersonalDetailsList patients;
        patients.Add(std::make_unique<TInternetPersonalDetails>(FilePatient(11, QStringLiteral("Lee"))));
        patients.Add(std::make_unique<TInternetPersonalDetails>(FilePatient(12, QStringLiteral("Shaw"))));
        TRecordingSink sink;
        ASSERT_TRUE(SavePersonalDetailsListToFile(patients, PersonalDetailsFile(), sink, QString(), QString(),
                                                  QString(), QString()));
    }
    void TearDown() override
    {
        TTelvoServerServiceLocator::LoadConfiguration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        TServerCallsTest::TearDown();
    }

    // An open server record of the patient.
    TSpirometryRecordContainer *Open(int patientId, int recordId, const QString &family, int firstDay,
                                     bool readOnly = false)
    {
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Anna"), family, QStringLiteral("H%1").arg(patientId))
            .Days(2, firstDay);
        std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
        TDemographic &header = *record->Editable()->Demographic();
        header.setInInternetDatabase(true);
        header.setInternetPatientID(patientId);
        header.setInternetRecordID(recordId);
        record->Editable()->setModified(false);
        record->Editable()->setIsReadOnly(readOnly);
        TSpirometryRecordContainer *opened = record.get();
        Controller.AddRecord(std::move(record), {});
        return opened;
    }

    int AuditLoads() const { return Requests(QStringLiteral("getPatientData")).size(); }

    static void NextTurn() { QCoreApplication::processEvents(); }

    QTemporaryDir FConfig;
    TScopedEnvironmentVariable FConfigHome{"XDG_CONFIG_HOME", QFile::encodeName(FConfig.path())};
    TProgramInformation Store;
    TProgramOptions Options{Store};
    TPatients Patients;
    TFileController Controller{Patients};
    TNotifierMessages Messages;
    TPatientChangeNotifier Notifier{Controller, Options};
};

} // namespace

// Without a client an announcement loads nothing; the first client makes the notifier load once and
// call every client once; a second client is called alone, at once; several announcements in one turn
// load once, the last.
TEST_F(TPatientChangeNotifierTest, LoadingWaitsForClientsAndTheLastAnnouncementWins)
{
    Notifier.newPatient(11);
    NextTurn();
    EXPECT_TRUE(Notifier.UpdateRequired());
    EXPECT_EQ(AuditLoads(), 0);

    TPatientListener first;
    Notifier.RegisterClient(&first.Receiver, first.Method());
    EXPECT_TRUE(first.Heard.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !first.Heard.isEmpty(); }));
    EXPECT_EQ(first.Heard, QList<int>{11});
    EXPECT_EQ(AuditLoads(), 1);
    EXPECT_FALSE(Notifier.UpdateRequired());
    EXPECT_EQ(Notifier.PersonalDetails().FamilyName, QStringLiteral("Lee"));

    TPatientListener second;
    Notifier.RegisterClient(&second.Receiver, second.Method());
    EXPECT_EQ(second.Heard, QList<int>{11});
    EXPECT_EQ(first.Heard, QList<int>{11});

    Notifier.newPatient(11);
    Notifier.newPatient(12);
    EXPECT_EQ(AuditLoads(), 1);
    ASSERT_TRUE(WaitUntil([&] { return second.Heard.size() == 2; }));
    NextTurn();
    EXPECT_EQ(first.Heard, (QList<int>{11, 12}));
    EXPECT_EQ(second.Heard, (QList<int>{11, 12}));
    const QList<QJsonObject> loads = Requests(QStringLiteral("getPatientData"));
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(Parameters(loads[1])["internetpatientid"].toInt(), 12);
    EXPECT_EQ(Notifier.PersonalDetails().FamilyName, QStringLiteral("Shaw"));
    Notifier.UnregisterClient(&first.Receiver);
    Notifier.UnregisterClient(&second.Receiver);
}

// Clients are told apart by their receivers, so two windows of one class keep their own subscriptions;
// a receiver that never registered is an error.
TEST_F(TPatientChangeNotifierTest, ClientsAreKeyedByReceiver)
{
    QList<int> heard;
    const auto method = [&heard](int id) { heard << id; };
    QObject a;
    QObject b;
    Notifier.RegisterClient(&a, method);
    Notifier.RegisterClient(&b, method);
    EXPECT_EQ(heard, (QList<int>{-1, -1}));
    Notifier.UnregisterClient(&a);
    EXPECT_EQ(Notifier.ClientCount(), 1);
    Notifier.patientChanged(ipctAnonDetailsWithData, nullptr, nullptr);
    EXPECT_EQ(heard, (QList<int>{-1, -1, -1}));
    EXPECT_EQ(RaisedMessage([&] { Notifier.UnregisterClient(&a); }),
              QStringLiteral("TPatientChangeNotifier.UnregisterClient: This client is not in the list"));
    {
        QObject gone;
        Notifier.RegisterClient(&gone, method);
    }
    EXPECT_EQ(Notifier.ClientCount(), 1);
    Notifier.UnregisterClient(&b);
}

// A patient that is neither open nor in the file is reported, and the server is not asked.
TEST_F(TPatientChangeNotifierTest, APatientNobodyKnowsIsReportedWithoutARequest)
{
    Notifier.forceNewPatient(99, nullptr, nullptr);
    EXPECT_EQ(
        Messages.Shown,
        QStringList{"Could not load details: Could not find this patient in the patient details file."});
    EXPECT_FALSE(Notifier.ValidDetails());
    EXPECT_EQ(Notifier.DescribePatient(), QString());
    EXPECT_EQ(AuditLoads(), 0);
}

// An open record names the patient before the file does.
TEST_F(TPatientChangeNotifierTest, AnOpenRecordGivesTheDetails)
{
    Open(11, 101, QStringLiteral("Lee-Open"), 0);
    Notifier.forceNewPatient(11, nullptr, nullptr);
    EXPECT_EQ(Notifier.PersonalDetails().FamilyName, QStringLiteral("Lee-Open"));
    EXPECT_EQ(AuditLoads(), 1);
}

// An edit of one open record of the current patient reaches the patient's other open writable server
// records at once, not the changed one, a read-only one or another patient's; the clients hear once per
// turn, however many edits came.
TEST_F(TPatientChangeNotifierTest, AnEditOfOneRecordReachesThePatientsOtherRecords)
{
    TSpirometryRecordContainer *edited = Open(11, 101, QStringLiteral("Lee"), 0);
    TSpirometryRecordContainer *other = Open(11, 102, QStringLiteral("Lee"), 7);
    TSpirometryRecordContainer *readOnly = Open(11, 103, QStringLiteral("Lee"), 14, true);
    TSpirometryRecordContainer *stranger = Open(12, 201, QStringLiteral("Shaw"), 0);
    TInternetPersonalDetails current = FilePatient(11, QStringLiteral("Lee"));
    TAnonymousPatientDetailsContainer anon;
    Notifier.forceNewPatient(11, &current, anon.Locked());
    TPatientListener listener;
    Notifier.RegisterClient(&listener.Receiver, listener.Method());
    listener.Heard.clear();

    edited->Editable()->Demographic()->setFamilyName(QStringLiteral("Lee-Smith"));
    edited->Editable()->Demographic()->setFirstName(QStringLiteral("Annie"));
    EXPECT_EQ(other->Locked()->Demographic()->FamilyName(), QStringLiteral("Lee-Smith"));
    EXPECT_EQ(other->Locked()->Demographic()->FirstName(), QStringLiteral("Annie"));
    EXPECT_TRUE(other->Locked()->Modified());
    EXPECT_EQ(readOnly->Locked()->Demographic()->FamilyName(), QStringLiteral("Lee"));
    EXPECT_EQ(stranger->Locked()->Demographic()->FamilyName(), QStringLiteral("Shaw"));
    EXPECT_FALSE(stranger->Locked()->Modified());
    EXPECT_TRUE(listener.Heard.isEmpty());
    NextTurn();
    EXPECT_EQ(listener.Heard, QList<int>{11});
    EXPECT_EQ(Notifier.PersonalDetails().FamilyName, QStringLiteral("Lee-Smith"));

    // An edit that leaves the patient's identity as it was leaves the other records as they are: a record's
    // own height, or the patient's audit workplace that no record holds, is no disagreement.
    other->Editable()->setModified(false);
    edited->Editable()->Demographic()->setWorkplace(QStringLiteral("Bakery"));
    EXPECT_FALSE(other->Locked()->Modified());
    other->Editable()->Demographic()->setHeight(150);
    other->Editable()->setModified(false);
    edited->Editable()->Demographic()->setHeight(175);
    EXPECT_FALSE(other->Locked()->Modified());
    EXPECT_EQ(other->Locked()->Demographic()->Height(), 150);
    EXPECT_EQ(AuditLoads(), 0);
    Notifier.UnregisterClient(&listener.Receiver);
}
