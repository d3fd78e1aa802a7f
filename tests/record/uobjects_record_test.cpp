#include "uobjects_record.h"

#include "recordbuilder.h"

#include <gtest/gtest.h>

namespace {

class TRecordingClient : public ISerialSpirometryRecordClient
{
public:
    explicit TRecordingClient(QList<std::pair<TRecordingClient *, TRecordChangeType>> *log = nullptr)
        : Log(log)
    {
    }
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override
    {
        Changes << change;
        if (Log)
            Log->append({this, change});
        if (UnregisterOnClosing && change == cClosing)
            record->Locked()->UnregisterClient(this);
    }
    QList<TRecordChangeType> Changes;
    QList<std::pair<TRecordingClient *, TRecordChangeType>> *Log;
    bool UnregisterOnClosing = false;
};

TEST(Record, RegisteringTellsTheClientOneBatch)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    record.Locked()->RegisterClient(&client);
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch}));
    record.Locked()->UnregisterClient(&client);
    record.Locked()->UnregisterClient(&client); // not registered: ignored
}

TEST(Record, BracketAroundSeveralEditsSendsExactlyOneBatch)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    record.Locked()->RegisterClient(&client);
    TSpirometryRecord &editable = *record.Editable();
    editable.BeginUpdates();
    editable.BeginUpdates();
    editable.Demographic()->setFirstName(QStringLiteral("Ann"));
    editable.Demographic()->setAge(40);
    editable.EndUpdates();
    EXPECT_EQ(client.Changes.size(), 1);
    editable.EndUpdates();
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cBatch}));
    EXPECT_TRUE(record.Locked()->Modified());
    record.Locked()->UnregisterClient(&client);
}

TEST(Record, ClosingAnEmptyBracketMarksTheRecordModified)
{
    TSpirometryRecordContainer record;
    record.Editable()->BeginUpdates();
    record.Editable()->EndUpdates();
    EXPECT_TRUE(record.Locked()->Modified());
}

TEST(Record, HeaderEditOutsideABracketIsToldAsDemographic)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    record.Locked()->RegisterClient(&client);
    record.Editable()->Demographic()->setID(QStringLiteral("H1"));
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cDemographic}));
    EXPECT_TRUE(record.Locked()->Modified());
    record.Locked()->UnregisterClient(&client);
}

TEST(Record, NewFilenameAsksBeforeOverwritingButIsNoChange)
{
    TSpirometryRecordContainer record;
    TRecordingClient client;
    record.Locked()->RegisterClient(&client);
    record.Editable()->setFilename(QString());
    EXPECT_EQ(client.Changes.size(), 1);
    record.Editable()->setFilename(QStringLiteral("/tmp/a.txf"));
    EXPECT_EQ(client.Changes.last(), cDemographic);
    EXPECT_TRUE(record.Locked()->CheckOverwrite());
    EXPECT_FALSE(record.Locked()->Modified());
    record.Locked()->UnregisterClient(&client);
}

TEST(Record, ViewsAreRefusedForReadOnlyOrUnsaveableRecords)
{
    TSpirometryRecordContainer record;
    record.Saveable()->setAllowSave(false);
    record.Editable()->setModified(true);
    EXPECT_FALSE(record.Locked()->Modified());
    try {
        record.Saveable();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "This record cannot be saved.");
    }
    record.Editable()->ApplyLoadingOptions({loReadOnly, loNoAddToMRU});
    EXPECT_FALSE(record.Locked()->AddToMRU());
    try {
        record.Editable();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "This record is read only.");
    }
}

TEST(Record, DestroyingTellsEachClientClosingLastRegisteredFirst)
{
    QList<std::pair<TRecordingClient *, TRecordChangeType>> log;
    TRecordingClient first(&log), second(&log);
    second.UnregisterOnClosing = true;
    {
        TSpirometryRecordContainer record;
        record.Locked()->RegisterClient(&first);
        record.Locked()->RegisterClient(&second);
        log.clear();
    }
    EXPECT_EQ(log, (QList<std::pair<TRecordingClient *, TRecordChangeType>>{{&second, cClosing},
                                                                            {&first, cClosing}}));
}

TEST(Record, CopyIsEqualModifiedAndToldOnce)
{
    std::unique_ptr<TSpirometryRecordContainer> source =
        TRecordBuilder().Patient("Ann", "Lee", "H1").Body(tsFemale, 30, 1.65f).File("/tmp/x.txf").Build();
    source->Editable()->setIsReadOnly(true);
    TSpirometryRecordContainer copy;
    TRecordingClient client;
    copy.Locked()->RegisterClient(&client);
    copy.Editable()->Copy(*source->Locked(), true);
    EXPECT_TRUE(copy.Locked()->EqualTo(*source->Locked()));
    EXPECT_FALSE(copy.Locked()->IsReadOnly());
    EXPECT_TRUE(copy.Locked()->Modified());
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cBatch}));
    copy.Locked()->UnregisterClient(&client);
}

TEST(Record, DescriptionsNameThePatientOrSayThereIsNone)
{
    TSpirometryRecordContainer record;
    EXPECT_EQ(record.Locked()->DescriptionNoDates(), "No name or hospital number, ");
    record.Editable()->Demographic()->setID(QStringLiteral("H1"));
    record.Editable()->setFilename(QStringLiteral("/data/records/ann.lee.txf"));
    EXPECT_EQ(record.Locked()->DescriptionNoDates(), "H1, ann.lee");
    record.Editable()->Demographic()->setFirstName(QStringLiteral("Ann"));
    EXPECT_EQ(record.Locked()->LongDescriptionNoDates(), "Ann, H1, /data/records/ann.lee.txf");
}

TEST(Record, PersonalDetailsAreFoundInAnyLetterCase)
{
    std::unique_ptr<TSpirometryRecordContainer> record =
        TRecordBuilder().Patient("Élodie", "Øster", "h123").Build();
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_TRUE(r.checkForPersonalDetails(QStringLiteral("Felt wheezy at work"))); // empty middle names
    EXPECT_FALSE(r.checkForPersonalDetails(QStringLiteral("called ÉLODIE back")));
    EXPECT_FALSE(r.checkForPersonalDetails(QStringLiteral("ask mrs øSTER")));
    EXPECT_FALSE(r.checkForPersonalDetails(QStringLiteral("ref H123-4")));
}

TEST(Record, EqualNameIDIgnoresLetterCase)
{
    auto a = TRecordBuilder().Patient("Ann", "Lee", "h1").Build();
    auto b = TRecordBuilder().Patient("ANN", "lee", "H1").Build();
    auto c = TRecordBuilder().Patient("Ann", "Lee", "H2").Build();
    EXPECT_TRUE(a->Locked()->EqualNameIDTo(*b->Locked()));
    EXPECT_FALSE(a->Locked()->EqualNameIDTo(*c->Locked()));
}

} // namespace
