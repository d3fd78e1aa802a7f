#include "server/upersonaldetailsimport.h"

#include "foundation/dates.h"
#include "protocol/servertesthelpers.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "support/fulldisk.h"

#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TInternetPersonalDetails> ImportEntry(int patientId, int recordId, const QString &family,
                                                      TDateTime start = 0, bool readOnly = false)
{
    auto details = std::make_unique<TInternetPersonalDetails>();
    details->InternetPatientId = patientId;
    details->InternetRecordId = recordId;
    details->PatientId = QStringLiteral("H%1").arg(patientId);
    details->FirstName = QStringLiteral("Anna");
    details->FamilyName = family;
    details->StartDate = start;
    details->EndDate = start + 6;
    details->ReadOnlyPatient = readOnly;
    details->ReadOnlyRecord = readOnly;
    return details;
}

QByteArray ImportFileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's file: patients 1 (Lee) and 2 (Shaw, read-only), records 10 of patient 1 and 11 of patient 2.
// The other file: patient 1 the same, patient 2 renamed and writable, patient 3 new; record 10 over other
// dates, record 12 new.
class TImportMergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        CurrentPatients.Add(ImportEntry(1, -1, QStringLiteral("Lee")));
        CurrentPatients.Add(ImportEntry(2, -1, QStringLiteral("Shaw"), 0, true));
        CurrentRecords.Add(ImportEntry(1, 10, QStringLiteral("Lee"), March4));
        CurrentRecords.Add(ImportEntry(2, 11, QStringLiteral("Shaw"), March4));
        ImportPatients.Add(ImportEntry(1, -1, QStringLiteral("Lee")));
        ImportPatients.Add(ImportEntry(2, -1, QStringLiteral("Shaw-Lee")));
        ImportPatients.Add(ImportEntry(3, -1, QStringLiteral("Ng"), 0, true));
        ImportRecords.Add(ImportEntry(1, 10, QStringLiteral("Lee"), March4 + 7));
        ImportRecords.Add(ImportEntry(3, 12, QStringLiteral("Ng"), March4));
        TInternetPersonalDetailsList whole;
        whole.Add(CurrentRecords);
        whole.Add(CurrentPatients);
        TRecordingSink sink;
        ASSERT_TRUE(SavePersonalDetailsListToFile(whole, FileName(), sink, QString(), QString(), QString(),
                                                  QString()));
    }
    QString FileName() const { return Folder.filePath(QStringLiteral("mine.tpd")); }

    // Rewrites the user's file with what the import takes, as the wizard does.
    bool Import(const QSet<int32_t> &tickedPatients, const QSet<int32_t> &tickedRecords,
                TPersonalDetailsTaken &taken)
    {
        return ChangePersonalDetailsFile(
            FileName(), Sink, QStringLiteral("Failed: "), QStringLiteral("Cannot import"),
            [&](pugi::xml_document &document) {
                const auto patients = ReadPersonalDetailsPatientList(document, Sink);
                const auto records = ReadPersonalDetailsRecordList(document, Sink);
                TakeImportedDetails(ImportPatients, ImportRecords, *patients, *records, tickedPatients,
                                    tickedRecords, taken);
                TInternetPersonalDetailsList list;
                ListToWrite(*patients, *records, taken, list);
                document.reset();
                list.writeToBlankXMLRoot(document);
                return true;
            });
    }

    const TDateTime March4 = EncodeDate(2024, 3, 4);
    QTemporaryDir Folder;
    TRecordingSink Sink;
    TInternetPersonalDetailsList CurrentPatients;
    TInternetPersonalDetailsList CurrentRecords;
    TInternetPersonalDetailsList ImportPatients;
    TInternetPersonalDetailsList ImportRecords;
};

} // namespace

// Only entries of one id with other details conflict; an identical patient is neither a conflict nor
// taken; a file against itself has nothing to offer.
TEST_F(TImportMergeTest, ConflictsAreTheEntriesThatDiffer)
{
    const auto patients = FindPatientConflicts(ImportPatients, CurrentPatients);
    ASSERT_EQ(patients.size(), 1U);
    EXPECT_EQ(patients[0].Imported->FamilyName, QStringLiteral("Shaw-Lee"));
    EXPECT_EQ(patients[0].Current->FamilyName, QStringLiteral("Shaw"));
    const auto records = FindRecordConflicts(ImportRecords, CurrentRecords);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].Current->InternetRecordId, 10);

    EXPECT_TRUE(FindPatientConflicts(CurrentPatients, CurrentPatients).empty());
    EXPECT_TRUE(FindRecordConflicts(CurrentRecords, CurrentRecords).empty());
    TPersonalDetailsTaken itself;
    TakeImportedDetails(CurrentPatients, CurrentRecords, CurrentPatients, CurrentRecords, {2}, {10}, itself);
    EXPECT_EQ(itself.Patients.Count() + itself.Records.Count(), 0);
}

// What the user lacks is taken as it is; a ticked conflict replaces the user's entry and is read-only
// only when both files say so; an unticked record conflict keeps the user's dates.
TEST_F(TImportMergeTest, TheFileKeepsWhatWasNotTicked)
{
    TPersonalDetailsTaken taken;
    ASSERT_TRUE(Import({2}, {}, taken)) << Sink.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(taken.Patients.Count(), 2);
    EXPECT_EQ(taken.Records.Count(), 1);

    const auto patients = LoadPersonalDetailsPatientList(FileName(), Sink);
    const auto records = LoadPersonalDetailsList(FileName(), Sink);
    ASSERT_TRUE(patients && records);
    struct Expected
    {
        int id;
        QString family;
        bool readOnly;
    };
    for (const Expected &e :
         {Expected{1, "Lee", false}, Expected{2, "Shaw-Lee", false}, Expected{3, "Ng", true}}) {
        const int index = patients->indexOfInternetPatientId(e.id);
        ASSERT_GE(index, 0) << e.id;
        EXPECT_EQ(patients->getByIndex(index)->FamilyName, e.family) << e.id;
        EXPECT_EQ(patients->getByIndex(index)->ReadOnlyPatient, e.readOnly) << e.id;
    }
    EXPECT_EQ(patients->Count(), 3);
    ASSERT_EQ(records->Count(), 3);
    EXPECT_EQ(records->getByIndex(records->indexOfInternetRecordId(10))->StartDate, March4);
    EXPECT_GE(records->indexOfInternetRecordId(12), 0);
}

// The same ids of another server or account name other people: its entries are neither conflicts with the
// user's own account's entries nor replacements of them, and are taken beside them. Before, they conflicted
// with the user's patient and record and, ticked, replaced them.
TEST_F(TImportMergeTest, AnotherAccountsEntriesOfTheSameIdsAreTakenBesideTheUsers)
{
    const QString here = QStringLiteral("8@https://a.example.org/bin");
    const QString elsewhere = QStringLiteral("8@https://b.example.org/bin");
    const auto tag = [](TInternetPersonalDetailsList &list, const QString &account) {
        for (int i = 0; i < list.Count(); ++i)
            list.getByIndex(i)->ServerAccount = account;
    };
    tag(CurrentPatients, here);
    tag(CurrentRecords, here);
    tag(ImportPatients, elsewhere);
    tag(ImportRecords, elsewhere);
    TInternetPersonalDetailsList whole;
    whole.Add(CurrentRecords);
    whole.Add(CurrentPatients);
    ASSERT_TRUE(
        SavePersonalDetailsListToFile(whole, FileName(), Sink, QString(), QString(), QString(), QString()));
    EXPECT_TRUE(FindPatientConflicts(ImportPatients, CurrentPatients).empty());
    EXPECT_TRUE(FindRecordConflicts(ImportRecords, CurrentRecords).empty());

    TPersonalDetailsTaken taken;
    ASSERT_TRUE(Import({1, 2, 3}, {10, 12}, taken)) << Sink.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(taken.Patients.Count(), 3);
    EXPECT_EQ(taken.Records.Count(), 2);
    const auto patients = LoadPersonalDetailsPatientList(FileName(), Sink);
    ASSERT_TRUE(patients);
    QStringList names;
    for (int i = 0; i < patients->Count(); ++i)
        names << QStringLiteral("%1 %2 %3")
                     .arg(patients->getByIndex(i)->InternetPatientId)
                     .arg(patients->getByIndex(i)->FamilyName, patients->getByIndex(i)->ServerAccount);
    names.sort();
    EXPECT_EQ(names, (QStringList{"1 Lee " + here, "1 Lee " + elsewhere, "2 Shaw " + here,
                                  "2 Shaw-Lee " + elsewhere, "3 Ng " + elsewhere}));
}

// Removing every entry leaves "version" and "hash"; the file stays the user's alone.
TEST_F(TImportMergeTest, RemovingEverythingLeavesVersionAndHash)
{
    TRemovedEntries removed;
    ASSERT_TRUE(
        ChangePersonalDetailsFile(FileName(), Sink, QString(), QString(), [&](pugi::xml_document &document) {
            removed =
                RemovePersonalDetailsEntries(document.document_element(), {1, 2, 99}, {10, 11}, QString());
            return true;
        }));
    EXPECT_EQ(removed.Patients, 2);
    EXPECT_EQ(removed.Records, 2);
    pugi::xml_document document;
    ParsePersonalDetailsDocument(document, ImportFileBytes(FileName()));
    EXPECT_EQ(ChildNames(document.document_element()), (QStringList{"version", "hash"}));
    EXPECT_EQ(QFile(FileName()).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
}

// A change that cannot be written is told, and the file stays byte for byte as it was; so does one the
// change itself refuses.
TEST_F(TImportMergeTest, AFailedRewriteLeavesTheFile)
{
    const QByteArray before = ImportFileBytes(FileName());
    const auto removeAll = [](pugi::xml_document &document) {
        RemovePersonalDetailsEntries(document.document_element(), {1, 2}, {10, 11}, QString());
        return true;
    };
    {
        const TFileSizeLimit limit(64);
        EXPECT_FALSE(ChangePersonalDetailsFile(FileName(), Sink, QString(), QString(), removeAll));
    }
    EXPECT_EQ(Sink.Messages.size(), 1);
    EXPECT_FALSE(ChangePersonalDetailsFile(FileName(), Sink, QString(), QString(),
                                           [](pugi::xml_document &) { return false; }));
    EXPECT_EQ(ImportFileBytes(FileName()), before);
}
