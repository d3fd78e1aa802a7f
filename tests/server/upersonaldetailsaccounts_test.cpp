// One patient-details file serves every server and account the user logs on to, and each of them numbers
// its patients and records from 1: the entries say whose they are, and an id is looked up only among the
// entries of the account logged on and those written before entries said it.

#include "foundation/dates.h"
#include "personaldetailsentry.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "support/recordingsink.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace {

const QString AccountA = QStringLiteral("3@https://a.example.org/bin");
const QString AccountB = QStringLiteral("3@https://b.example.org/bin");

// The log-on state of a user of the server given, without a server: CurrentServerAccount names it.
class TLoggedOnAs
{
public:
    TLoggedOnAs(const QString &userId, const QString &url)
    {
        auto channel = std::make_shared<TROHTTPChannel>();
        channel->setTargetURL(url);
        auto format = std::make_shared<TROSOAPMessage>();
        TTelvoServerServiceLocator::LoadConfiguration(channel, format, channel, format, channel, format);
        auto info = std::make_unique<ttelvologininfo>();
        info->userid = userId;
        SetLoginInfo(std::move(info));
    }
    ~TLoggedOnAs()
    {
        ClearLoginInfo();
        TTelvoServerServiceLocator::LoadConfiguration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    TLoggedOnAs(const TLoggedOnAs &) = delete;
    TLoggedOnAs &operator=(const TLoggedOnAs &) = delete;
};

class PersonalDetailsAccounts : public ::testing::Test
{
protected:
    QString File() const { return FFolder.filePath(QStringLiteral("telvopatientdetails.tpd")); }

    // The server's answer of a new patient and its record, merged as a save merges it, by whoever is logged
    // on.
    void SaveNewPatient(int patientId, int recordId, const QString &family)
    {
        TRecordingSink sink;
        TInternetPersonalDetails answered = PatientEntry(patientId, recordId, family);
        ASSERT_EQ(MergeAnsweredPersonalDetails(answered, -1, File(), sink, QStringLiteral("Failure text"),
                                               QStringLiteral("Failure caption")),
                  TPersonalDetailsMerge::Stored)
            << sink.Messages.join(QLatin1Char('|')).toStdString();
    }
    // A file as an earlier version wrote it: patient 4 and its record 8, untagged.
    void SaveUntagged(int patientId, int recordId, const QString &family)
    {
        ASSERT_EQ(CurrentServerAccount(), QString());
        SaveNewPatient(patientId, recordId, family);
    }
    // Patient 3 and record 7 of A (Ames) and of B (Baker), and the untagged patient 4 and record 8 (Untold).
    void MakeFileOfTwoAccounts()
    {
        SaveUntagged(4, 8, QStringLiteral("Untold"));
        {
            const TLoggedOnAs a(QStringLiteral("3"), QStringLiteral("https://a.example.org/bin"));
            SaveNewPatient(3, 7, QStringLiteral("Ames"));
        }
        const TLoggedOnAs b(QStringLiteral("3"), QStringLiteral("https://b.example.org/bin"));
        SaveNewPatient(3, 7, QStringLiteral("Baker"));
    }

    // The record's details as opening it reads them; the family name "(none)" when that fails.
    TInternetPersonalDetails Opened(int recordId)
    {
        TRecordingSink sink;
        TInternetPersonalDetails read;
        read.InternetRecordId = recordId;
        if (!LoadPersonalDetails(read, File(), sink))
            read.FamilyName = QStringLiteral("(none)");
        return read;
    }
    QString OpenedName(int recordId) { return Opened(recordId).FamilyName; }
    // "patient id: family name" of every patient of the list, and "record id: family name" of every record.
    QStringList Listed()
    {
        TRecordingSink sink;
        const auto patients = LoadPersonalDetailsPatientList(File(), sink);
        const auto records = LoadPersonalDetailsList(File(), sink);
        EXPECT_TRUE(patients && records) << sink.Messages.join(QLatin1Char('|')).toStdString();
        QStringList listed;
        for (int i = 0; patients && i < patients->Count(); ++i)
            listed << QStringLiteral("patient %1: %2")
                          .arg(patients->getByIndex(i)->InternetPatientId)
                          .arg(patients->getByIndex(i)->FamilyName);
        for (int i = 0; records && i < records->Count(); ++i)
            listed << QStringLiteral("record %1: %2")
                          .arg(records->getByIndex(i)->InternetRecordId)
                          .arg(records->getByIndex(i)->FamilyName);
        return listed;
    }
    // The serveraccount of every entry of the file, in file order.
    QStringList Tags()
    {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file(QFile::encodeName(File()).constData()));
        QStringList tags;
        for (const char *list : {"patients", "records"})
            for (const pugi::xml_node &entry : document.document_element().child(list).children())
                tags << QStringLiteral("%1 %2: %3")
                            .arg(QString::fromUtf8(entry.name()))
                            .arg(QString::fromUtf8(entry.first_attribute().value()))
                            .arg(QString::fromUtf8(entry.child_value("serveraccount")));
        return tags;
    }

    QTemporaryDir FFolder;
};

} // namespace

// Patient 3 of server B was merged into patient 3 of server A: B's save replaced A's patient's names, and
// A's record opened under B's patient's name. Each account now has an entry of its own beside the other's,
// and an untagged entry is every account's.
TEST_F(PersonalDetailsAccounts, AnIdIsLookedUpAmongTheAccountsOwnEntriesAndTheUntaggedOnes)
{
    MakeFileOfTwoAccounts();
    EXPECT_EQ(Tags(), (QStringList{QStringLiteral("patient 4: "), QStringLiteral("patient 3: ") + AccountA,
                                   QStringLiteral("patient 3: ") + AccountB, QStringLiteral("record 8: "),
                                   QStringLiteral("record 7: ") + AccountA,
                                   QStringLiteral("record 7: ") + AccountB}));
    const struct
    {
        QString Url;
        int RecordId;
        QString Name;
    } lookups[] = {
        {QStringLiteral("https://a.example.org/bin"), 7, QStringLiteral("Ames")},
        {QStringLiteral("https://b.example.org/bin"), 7, QStringLiteral("Baker")},
        {QStringLiteral("https://a.example.org/bin"), 8, QStringLiteral("Untold")},
        {QStringLiteral("https://b.example.org/bin"), 8, QStringLiteral("Untold")},
        // Another account of server A: A's user 3's records are not its own.
        {QStringLiteral("https://c.example.org/bin"), 7, QStringLiteral("(none)")},
    };
    for (const auto &lookup : lookups) {
        const TLoggedOnAs user(QStringLiteral("3"), lookup.Url);
        EXPECT_EQ(OpenedName(lookup.RecordId), lookup.Name) << lookup.Url.toStdString();
    }
}

TEST_F(PersonalDetailsAccounts, ListsNameOnlyTheAccountsOwnAndTheUntaggedEntries)
{
    MakeFileOfTwoAccounts();
    {
        const TLoggedOnAs a(QStringLiteral("3"), QStringLiteral("https://a.example.org/bin"));
        EXPECT_EQ(Listed(), (QStringList{"patient 4: Untold", "patient 3: Ames", "record 8: Untold",
                                         "record 7: Ames"}));
    }
    {
        const TLoggedOnAs otherUser(QStringLiteral("5"), QStringLiteral("https://b.example.org/bin"));
        EXPECT_EQ(Listed(), (QStringList{"patient 4: Untold", "record 8: Untold"}));
    }
}

// A patient's later save by its own account changes only that account's entries: the names, and the
// height given to the patient's records that have none.
TEST_F(PersonalDetailsAccounts, ASaveChangesOnlyTheAccountsOwnEntries)
{
    MakeFileOfTwoAccounts();
    {
        const TLoggedOnAs b(QStringLiteral("3"), QStringLiteral("https://b.example.org/bin"));
        TRecordingSink sink;
        TInternetPersonalDetails renamed = PatientEntry(3, 9, QStringLiteral("Baker-Smith"));
        renamed.RecordHeight = 1.7f;
        ASSERT_TRUE(SavePersonalDetailsFile(renamed, File(), sink, QStringLiteral("Failure text"),
                                            QStringLiteral("Failure caption")));
        EXPECT_EQ(OpenedName(7), QStringLiteral("Baker-Smith"));
        EXPECT_EQ(Opened(7).RecordHeight, 1.7f);
    }
    const TLoggedOnAs a(QStringLiteral("3"), QStringLiteral("https://a.example.org/bin"));
    EXPECT_EQ(OpenedName(7), QStringLiteral("Ames"));
    EXPECT_EQ(Opened(7).RecordHeight, 0.0f);
}

// A file of an earlier version is its one server's: the first log-on claims it, and another server's
// patient of the same id then gets an entry of its own. A file that already has tagged entries keeps its
// untagged ones every account's.
TEST_F(PersonalDetailsAccounts, TheFirstLogOnClaimsAFileWhoseEntriesAreAllUntagged)
{
    SaveUntagged(3, 7, QStringLiteral("Ames"));
    TRecordingSink sink;
    ASSERT_TRUE(ClaimPersonalDetailsFile(File(), AccountA, sink));
    EXPECT_EQ(Tags(), (QStringList{QStringLiteral("patient 3: ") + AccountA,
                                   QStringLiteral("record 7: ") + AccountA}));
    {
        const TLoggedOnAs b(QStringLiteral("3"), QStringLiteral("https://b.example.org/bin"));
        EXPECT_EQ(OpenedName(7), QStringLiteral("(none)"));
        SaveNewPatient(3, 7, QStringLiteral("Baker"));
    }
    const TLoggedOnAs a(QStringLiteral("3"), QStringLiteral("https://a.example.org/bin"));
    EXPECT_EQ(OpenedName(7), QStringLiteral("Ames"));
    EXPECT_EQ(Listed(), (QStringList{"patient 3: Ames", "record 7: Ames"}));

    // Claimed once: the next log-on of another account leaves the file as it is.
    const QStringList tags = Tags();
    ASSERT_TRUE(ClaimPersonalDetailsFile(File(), QStringLiteral("9@https://c.example.org/bin"), sink));
    EXPECT_EQ(Tags(), tags);
}

TEST_F(PersonalDetailsAccounts, AFileWithTaggedEntriesKeepsItsUntaggedOnesEveryAccounts)
{
    MakeFileOfTwoAccounts();
    const QStringList tags = Tags();
    TRecordingSink sink;
    ASSERT_TRUE(ClaimPersonalDetailsFile(File(), AccountA, sink));
    EXPECT_EQ(Tags(), tags);
    EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join(QLatin1Char('|')).toStdString();
}

// The entries removed by id are the account's own and the untagged ones; another's of the same id stays.
TEST_F(PersonalDetailsAccounts, RemovingByIdLeavesAnotherAccountsEntriesOfTheId)
{
    MakeFileOfTwoAccounts();
    TRecordingSink sink;
    ASSERT_TRUE(
        ChangePersonalDetailsFile(File(), sink, QString(), QString(), [](pugi::xml_document &document) {
            const TRemovedEntries removed =
                RemovePersonalDetailsEntries(document.document_element(), {3, 4}, {7, 8}, AccountB);
            EXPECT_EQ(removed.Patients, 2);
            EXPECT_EQ(removed.Records, 2);
            return true;
        }));
    EXPECT_EQ(Tags(), (QStringList{QStringLiteral("patient 3: ") + AccountA,
                                   QStringLiteral("record 7: ") + AccountA}));
}

// A whole list written again (an export, an import) keeps each entry with its account.
TEST_F(PersonalDetailsAccounts, AWholeListWrittenAgainKeepsEachEntrysAccount)
{
    MakeFileOfTwoAccounts();
    const QStringList tags = Tags();
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(QFile::encodeName(File()).constData()));
    TInternetPersonalDetailsList patients;
    TInternetPersonalDetailsList records;
    patients.readPatientsFromXMLRoot(document.document_element());
    records.readRecordsFromXMLRoot(document.document_element());
    TInternetPersonalDetailsList all;
    all.Add(records);
    all.Add(patients);
    pugi::xml_document written;
    all.writeToBlankXMLRoot(written);
    ASSERT_TRUE(written.save_file(QFile::encodeName(File()).constData()));
    EXPECT_EQ(Tags(), tags);
    const TLoggedOnAs a(QStringLiteral("3"), QStringLiteral("https://a.example.org/bin"));
    EXPECT_EQ(OpenedName(7), QStringLiteral("Ames"));
}
