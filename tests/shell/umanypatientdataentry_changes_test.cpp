// Header changes over many records: which fields count as changed, and that only those reach each
// record, lists as sets.

#include "shell/umanypatientdataentry_changes.h"

#include "shell/umultipletdfs.h"
#include "shelltesting.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

// Opens three records, combines their headers and copies the result into Edited. A test edits that
// copy; what then differs between Edited and Combined is what the code under test takes for a
// change and writes to the records.
class ManyPatientChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Add(TRecordBuilder().Patient("Ann", "Lee", "H1").Body(tsFemale, 40, 1.6f).Days(3, 0),
            {"Inhaler", "Oral Steroids"});
        Add(TRecordBuilder().Patient("Bob", "Day", "H2").Body(tsMale, 50, 1.8f).Days(3, 10), {"Inhaler"});
        Add(TRecordBuilder().Patient("Cy", "Moss", "H3").Body(tsMale, 60, 1.7f).Days(3, 20), {"Inhaler"});
        // Pointers into the controller, taken once all three records are in. The tests count on
        // the order of adding: 0 is Ann, 1 is Bob, 2 is Cy.
        Records = Controller.DestRecords();
        Combined = CombineHeaders(Records, Sink);
        Edited = std::make_unique<TSpirometryRecordContainer>();
        // Starting from an equal copy matters: anything lost here would be listed as a change
        // nobody made.
        Edited->Editable()->Copy(*Combined->Locked(), true);
    }
    // Closes without the question about unsaved changes, which the edited records would otherwise
    // raise.
    void TearDown() override { Controller.CloseAllNoCloseQuery(); }

    // Takes a plain reference because the chained builder calls yield one; the temporary builder
    // behind it lives until this call returns.
    void Add(TRecordBuilder &builder, const QStringList &treatments)
    {
        std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
        for (const QString &treatment : treatments)
            record->Editable()->Demographic()->Treatments()->Add(treatment);
        Controller.AddToDst(std::move(record));
        Controller.NotifyClientsOpenRecordsChanged();
    }
    TDemographic &EditedHeader() { return *Edited->Editable()->Demographic(); }
    const TDemographicReadOnly &HeaderOf(int i) const { return *Records[i]->Locked()->Demographic(); }
    // Names the fields in which the edited header differs from the combined one; the records
    // themselves are not consulted.
    QStringList Changes() const
    {
        return ListHeaderChanges(*Edited->Locked()->Demographic(), *Combined->Locked()->Demographic());
    }
    // Writes the changes to all three records and returns the log. If the run throws, this log is
    // lost, so the failure test calls ApplyHeaderChanges itself.
    QStringList Apply()
    {
        QStringList log;
        ApplyHeaderChanges(*Edited->Locked()->Demographic(), *Combined->Locked()->Demographic(), Controller,
                           Records, log);
        return log;
    }
    QStringList TreatmentsOf(int i) const
    {
        QStringList texts;
        for (int t = 0; t < HeaderOf(i).Treatments()->Count(); ++t)
            texts << HeaderOf(i).Treatments()->getByIndex(t);
        return texts;
    }

    TRecordingSink Sink;
    TPatients Patients;
    TFileController Controller{Patients};
    std::vector<TSpirometryRecordContainer *> Records;
    std::unique_ptr<TSpirometryRecordContainer> Combined;
    std::unique_ptr<TSpirometryRecordContainer> Edited;
};

TEST_F(ManyPatientChangesTest, TheCombinedHeaderShowsMixturesAndAnUneditedOneChangesNothing)
{
    const TDemographicReadOnly &combined = *Combined->Locked()->Demographic();
    // Where the records disagree, the combined header holds the field's neutral value: tsVarious
    // for the sex, an empty first name, 0 for the ages 40, 50 and 60. The treatments are united,
    // so Inhaler and Oral Steroids make 2.
    EXPECT_EQ(combined.Sex(), tsVarious);
    EXPECT_EQ(combined.FirstName(), QString());
    EXPECT_EQ(combined.Age(), 0);
    EXPECT_EQ(combined.Treatments()->Count(), 2);
    EXPECT_EQ(Changes(), QStringList());

    // Leaving a mixture, or choosing the mixture where the records agree, writes nothing.
    EditedHeader().setInstruction(itVarious);
    EditedHeader().setExposure(QStringLiteral("Various"));
    EXPECT_EQ(Changes(), QStringList());
}

TEST_F(ManyPatientChangesTest, ChangesAreListedOnceInTheOrderOfTheHeader)
{
    // The edits are made out of order on purpose; the list has to follow the header's order. Two
    // predicted values make a single "Predicteds" entry.
    EditedHeader().setHeight(1.75f);
    EditedHeader().setFamilyName(QStringLiteral("Smith"));
    EditedHeader().setSex(tsFemale);
    EditedHeader().setExposure(QStringLiteral("Increased"));
    EditedHeader().setPredicteds(ortPEF, 500);
    EditedHeader().setPredicteds(ortFEV1, 3.5f);
    EditedHeader().DevSets()->Add(QStringLiteral("Pilot"));
    EXPECT_EQ(Changes(), (QStringList{"Family Name", "Sex", "Height", "Level of Exposure", "Development Sets",
                                      "Predicteds"}));

    // Taken before Apply, since the log heads a record with its description from before the
    // changes.
    const QString firstDescription = Records[0]->Description();
    const QStringList log = Apply();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HeaderOf(i).FamilyName(), QStringLiteral("Smith"));
        EXPECT_EQ(HeaderOf(i).Sex(), tsFemale);
        EXPECT_FLOAT_EQ(HeaderOf(i).getPredicteds(ortPEF), 500);
        EXPECT_EQ(HeaderOf(i).Exposure(), QStringLiteral("Increased"));
    }
    // The first names and the ages stayed each record's own.
    EXPECT_EQ(HeaderOf(0).FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(HeaderOf(2).Age(), 60);
    // One record's part of the log: its description, an empty line, seven changes and a closing
    // empty line, ten in all. Here each predicted value and each added set has its own line.
    EXPECT_EQ(log.mid(0, 10),
              (QStringList{firstDescription, "", "Family Name", "Sex", "Height", "Level Of Exposure",
                           "Development Set added: Pilot", "Predicted PEF", "Predicted FEV1", ""}));
}

TEST_F(ManyPatientChangesTest, DifferingSexesStayWhenLeftAsVarious)
{
    EditedHeader().setWorkplace(QStringLiteral("Bakery"));
    // The sex is still tsVarious in both headers, so it is no change and Apply leaves each
    // record's own value alone.
    ASSERT_EQ(Changes(), QStringList{"Workplace"});
    Apply();
    EXPECT_EQ(HeaderOf(0).Sex(), tsFemale);
    EXPECT_EQ(HeaderOf(1).Sex(), tsMale);
    EXPECT_EQ(HeaderOf(2).Workplace(), QStringLiteral("Bakery"));
}

TEST_F(ManyPatientChangesTest, TheFirstNameOfThreeRecordsIsLoggedPerRecord)
{
    EditedHeader().setFirstName(QStringLiteral("Zed"));
    QStringList expected;
    // Built before Apply for the sake of the old descriptions. Each record gives four lines, so
    // three records give twelve.
    for (TSpirometryRecordContainer *record : Records)
        expected << record->Description() << QString() << QStringLiteral("First Name") << QString();
    const QStringList log = Apply();
    EXPECT_EQ(log, expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(HeaderOf(i).FirstName(), QStringLiteral("Zed"));
}

TEST_F(ManyPatientChangesTest, ATreatmentHeldByOneRecordIsRemovedFromThatOneOnly)
{
    TJarnStringList &treatments = *EditedHeader().Treatments();
    // The entry is found although only record 0 has it, because the combined list unites the
    // treatments of all records.
    treatments.Delete(treatments.IndexOf(QStringLiteral("Oral Steroids")));
    treatments.Add(QStringLiteral("Beta Blockers"));
    ASSERT_EQ(Changes(), QStringList{"Treatments"});
    const QStringList log = Apply();
    EXPECT_EQ(TreatmentsOf(0), (QStringList{"Inhaler", "Beta Blockers"}));
    EXPECT_EQ(TreatmentsOf(1), (QStringList{"Inhaler", "Beta Blockers"}));
    // Logged once, as records 1 and 2 never had it, while the addition is logged three times.
    EXPECT_EQ(log.count(QStringLiteral("Treatment removed: Oral Steroids")), 1);
    // Index 2 is the first line after the description and the empty line, so removals are logged
    // ahead of additions.
    EXPECT_EQ(log.indexOf(QStringLiteral("Treatment removed: Oral Steroids")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Treatment added: Beta Blockers")), 3);
}

TEST_F(ManyPatientChangesTest, ATreatmentListInAnotherOrderIsListedButChangesNothing)
{
    // Moves the first treatment to the end, which leaves the same set in another order.
    TJarnStringList &treatments = *EditedHeader().Treatments();
    const QString first = treatments.getByIndex(0);
    treatments.Delete(0);
    treatments.Add(first);
    // The listing minds the order of the entries, but applying looks only at what was added or
    // removed, so nothing is written or logged.
    ASSERT_EQ(Changes(), QStringList{"Treatments"});
    const QStringList log = Apply();
    EXPECT_EQ(TreatmentsOf(0), (QStringList{"Inhaler", "Oral Steroids"}));
    EXPECT_EQ(TreatmentsOf(1), QStringList{"Inhaler"});
    EXPECT_EQ(log.filter(QStringLiteral("Treatment")), QStringList());
}

// Refuses every change after the first notice, which a record tells as soon as a client listens.
class TRefusingClient : public ISerialSpirometryRecordClient
{
public:
    void RecordChanged(TSpirometryRecordContainer *, TRecordChangeType) override
    {
        if (Listening)
            throw Exception(QStringLiteral("The record cannot take the change"));
    }
    bool Listening = false;
    TRecordSubscription Subscription;
};

TEST_F(ManyPatientChangesTest, AFailingRecordStopsTheRunAndTheRecordsBeforeItKeepTheirChanges)
{
    TRefusingClient refusing;
    // The middle record refuses, so the test sees one record before the failure and one after it.
    refusing.Subscription = Records[1]->Locked()->RegisterClient(&refusing);
    // Set only after registering, or the first notice would already throw.
    refusing.Listening = true;
    EditedHeader().setWorkplace(QStringLiteral("Bakery"));
    QStringList log;
    // Called directly so that the log, passed by reference, survives the exception.
    EXPECT_THROW(ApplyHeaderChanges(*Edited->Locked()->Demographic(), *Combined->Locked()->Demographic(),
                                    Controller, Records, log),
                 Exception);
    EXPECT_EQ(HeaderOf(0).Workplace(), QStringLiteral("Bakery"));
    EXPECT_NE(HeaderOf(2).Workplace(), QStringLiteral("Bakery"));
    // The first record's entry is complete, closing empty line included, before the second one is
    // tried.
    EXPECT_EQ(log.mid(0, 4), (QStringList{Records[0]->Description(), "", "Workplace", ""}));
    // The controller's updates must be closed even when the run throws, or later notices would
    // stay held back.
    EXPECT_EQ(Controller.UpdateCount(), 0);
}

} // namespace
