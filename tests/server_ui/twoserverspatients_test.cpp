// One computer, one patient-details file, two record servers: each numbers its patients and records from
// the start, and the same numbers name other people on each.

#include "saveroadtesting.h"
#include "server/ui/ufopeninternetprogress.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/upersonaldetailsobjects.h"
#include "support_ui/windowtesting.h"

#include <QTreeWidget>

namespace {

class TwoServersTest : public TSaveRoadTest
{
protected:
    void TearDown() override
    {
        if (SecondServer.Running()) {
            EXPECT_EQ(0, SecondServer.Stop()) << SecondServer.ErrorOutput().toStdString();
        }
        TSaveRoadTest::TearDown();
    }

    // The program's endpoints at the server, and the clinic logged on there.
    void UseServer(const TRecordServerProcess &server)
    {
        Endpoints->setEndpoints(server.BinaryAddress(), server.SOAPAddress());
        LogOn();
    }
    // The new record of the patient, saved to the server logged on.
    std::unique_ptr<TSpirometryRecordContainer> SavedNew(const QString &family)
    {
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Anna"), family, QStringLiteral("H-") + family).Days(3);
        return OnServer(builder);
    }
    // The surnames of the Open window's record list.
    static QStringList Listed(TfrInternetRecordList &frame)
    {
        frame.listRecords([](const TInternetPersonalDetails &) { return true; });
        QStringList surnames;
        for (int i = 0; i < frame.lv->topLevelItemCount(); ++i)
            surnames << frame.lv->topLevelItem(i)->text(2);
        return surnames;
    }

    TRecordServerProcess SecondServer;
};

} // namespace

// Server A's and server B's first patient and record have the same ids. Before, B's save wrote its
// patient's names into A's entry, and A's record then listed and opened under B's patient's name. Each
// server now lists and opens its own patient.
TEST_F(TwoServersTest, TheSamePatientIdOnTwoServersKeepsTwoNames)
{
    const auto onA = SavedNew(QStringLiteral("Ames"));
    ASSERT_TRUE(SecondServer.Start()) << SecondServer.Error().toStdString();
    ASSERT_TRUE(SecondServer.AddUser(QStringLiteral("clinic@telvo.invalid"), QStringLiteral("Clinic 1")));
    ASSERT_NO_FATAL_FAILURE(UseServer(SecondServer));
    const auto onB = SavedNew(QStringLiteral("Baker"));
    ASSERT_EQ(onB->InternetPatientID(), onA->InternetPatientID()) << "the servers number alike";
    ASSERT_EQ(onB->InternetRecordID(), onA->InternetRecordID());

    TfrInternetRecordList frame;
    EXPECT_EQ(Listed(frame), QStringList{"Baker"});

    ASSERT_NO_FATAL_FAILURE(UseServer(Server));
    ASSERT_EQ(Listed(frame), QStringList{"Ames"});
    TInternetPersonalDetailsList chosen;
    auto entry = std::make_unique<TInternetPersonalDetails>();
    entry->Copy(*frame.getPersonalDetails(0));
    chosen.Add(std::move(entry));
    TScriptedMessageBoxes boxes;
    ASSERT_EQ(OpenInternetRecordsWithProgress(Controller, chosen, {loNoAddToMRU}), 1);
    ASSERT_EQ(Controller.AllRecords().size(), 1);
    EXPECT_EQ(Controller.AllRecords()[0]->Locked()->Demographic()->FamilyName(), QStringLiteral("Ames"));
}
