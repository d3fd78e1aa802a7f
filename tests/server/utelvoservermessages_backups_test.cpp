#include "server/utelvoservermessages_backups.h"

#include "foundation/helppages.h"
#include "protocol/jarnencryption.h"
#include "record/xmlvalues.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "servercallsfixture.h"

#include <QBuffer>

#include <pugixml.hpp>

namespace {

const QString PassPhrase = QStringLiteral("caf\u00e9 \u20ac12");
// The pass phrase as the encryption is keyed: Windows-1252, "é" 0xE9 and "€" 0x80.
const QByteArray PassPhraseBytes("caf\xE9 \x80"
                                 "12");

QByteArray Decrypted(QByteArray encrypted, const QByteArray &passPhrase)
{
    QBuffer in(&encrypted);
    in.open(QIODevice::ReadOnly);
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    DecryptStream(in, plain, passPhrase);
    return plain.data();
}

// A restore that keeps a copy of the document while the call still holds it.
class TKeepingRestore : public TCallRestorePersonalDetails
{
public:
    using TCallRestorePersonalDetails::TCallRestorePersonalDetails;
    bool processRequest(IProcessUserMessage &sink) override
    {
        if (!TCallRestorePersonalDetails::processRequest(sink))
            return false;
        Restored.reset(*personaldetails());
        return true;
    }
    pugi::xml_document Restored;
};

// Keeps the list the server sent.
class TKeepingList : public TCallListPersonalDetailsBackups
{
public:
    bool processRequest(IProcessUserMessage &) override
    {
        for (int i = 0; i < fbackups->Count(); ++i) {
            Descriptions << fbackups->Items(i)->backupdescription;
            Ids << fbackups->Items(i)->backupid;
        }
        return true;
    }
    QStringList Descriptions;
    QList<int32_t> Ids;
};

class TBackupCallsTest : public TServerCallsTest
{
protected:
    const QString Account = QStringLiteral("4@https://a.example.org/bin");

    void SetUp() override
    {
        TServerCallsTest::SetUp();
        TInternetPersonalDetails details;
        details.InternetPatientId = 4;
        details.FamilyName = QStringLiteral("Fitzwilliam");
        details.ServerAccount = Account;
        TRecordingSink sink;
        ASSERT_TRUE(SavePersonalDetailsFile(details, PersonalDetailsFile(), sink, QString(), QString()));
        Document = OpenPersonalDetailsFile(PersonalDetailsFile(), sink);
        ASSERT_TRUE(Document);
    }
    bool Backup(const QString &description, const QString &passPhrase)
    {
        TRecordingSink sink;
        return Run(std::make_shared<TCallBackupPersonalDetails>(description, *Document, passPhrase), sink);
    }

    std::unique_ptr<pugi::xml_document> Document;
};

} // namespace

// The same document twice under the same pass phrase: two different streams, each the document
// encrypted under the pass phrase's Windows-1252 bytes; the descriptions go as they are, empty included.
TEST_F(TBackupCallsTest, EachBackupIsEncryptedAfresh)
{
    ASSERT_TRUE(Backup(QStringLiteral("Monday"), PassPhrase));
    ASSERT_TRUE(Backup(QString(), PassPhrase));
    const QList<QJsonObject> sent = Requests(QStringLiteral("backupPersonalDetailsFile"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(Parameters(sent[0])["description"].toString(), QStringLiteral("Monday"));
    EXPECT_EQ(Parameters(sent[1])["description"].toString(), QString());
    const QByteArray first = BinaryParameter(sent[0], "mangledfile");
    const QByteArray second = BinaryParameter(sent[1], "mangledfile");
    EXPECT_NE(first, second);
    const QByteArray plain = XMLDocumentToBytes(*Document, false);
    EXPECT_EQ(Decrypted(first, PassPhraseBytes), plain);
    EXPECT_EQ(Decrypted(second, PassPhraseBytes), plain);

    auto list = std::make_shared<TKeepingList>();
    TRecordingSink sink;
    ASSERT_TRUE(Run(list, sink));
    EXPECT_EQ(list->Descriptions, (QStringList{"Monday", ""}));
}

// A user without backups lists none, successfully.
TEST_F(TBackupCallsTest, NoBackupsIsAnEmptyList)
{
    auto list = std::make_shared<TKeepingList>();
    TRecordingSink sink;
    EXPECT_TRUE(Run(list, sink));
    EXPECT_TRUE(list->Descriptions.isEmpty());
    EXPECT_TRUE(sink.Messages.isEmpty());
}

// The right pass phrase gives the document back; a wrong one (and a damaged copy) only the one message,
// and the call fails.
TEST_F(TBackupCallsTest, RestoringNeedsTheSamePassPhrase)
{
    ASSERT_TRUE(Backup(QStringLiteral("Monday"), PassPhrase));
    auto list = std::make_shared<TKeepingList>();
    TRecordingSink listSink;
    ASSERT_TRUE(Run(list, listSink));
    ASSERT_EQ(list->Ids.size(), 1);

    auto right = std::make_shared<TKeepingRestore>(list->Ids[0], PassPhrase);
    TRecordingSink sink;
    ASSERT_TRUE(Run(right, sink)) << sink.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Parameters(Requests(QStringLiteral("restorePersonalDetailsFile"))[0])["backupid"].toInt(),
              list->Ids[0]);
    EXPECT_EQ(XMLDocumentToBytes(right->Restored, false), XMLDocumentToBytes(*Document, false));
    EXPECT_TRUE(NodeByName(right->Restored.document_element(), QStringLiteral("version")));
    // Whose patient the entry is comes back with it.
    EXPECT_EQ(QString::fromUtf8(right->Restored.document_element()
                                    .child("patients")
                                    .child("patient")
                                    .child_value("serveraccount")),
              Account);
    EXPECT_EQ(right->personaldetails(), nullptr);

    for (const QString &wrong : {QStringLiteral("cafe \u20ac12"), QString()}) {
        auto restore = std::make_shared<TKeepingRestore>(list->Ids[0], wrong);
        TRecordingSink wrongSink;
        EXPECT_FALSE(Run(restore, wrongSink));
        EXPECT_EQ(wrongSink.Captions, QStringList{"Could not retrieve the backup"});
        EXPECT_EQ(wrongSink.Messages, QStringList{"Could not decrypt the file with this passphrase."});
        EXPECT_EQ(wrongSink.Urls, QStringList{HelpPageUrl(4465)});
    }

    // Damage in the block that holds the version element.
    QByteArray damaged =
        BinaryParameter(Requests(QStringLiteral("backupPersonalDetailsFile"))[0], "mangledfile");
    const qsizetype version = XMLDocumentToBytes(*Document, false).indexOf("<version>");
    ASSERT_GE(version, 0);
    const qsizetype block = 24 + version / 16 * 16;
    damaged[block] = static_cast<char>(damaged[block] ^ 0x5A);
    TRecordingSink damagedSink;
    EXPECT_FALSE(RunCanned(std::make_shared<TKeepingRestore>(1, PassPhrase), damagedSink,
                           QStringLiteral("restorePersonalDetailsFile"),
                           {TROValue::Binary(QStringLiteral("mangledfile"), damaged), ServerSays({})}));
    EXPECT_EQ(damagedSink.Messages, QStringList{"Could not decrypt the file with this passphrase."});
}

// An answer too short to hold salt and vector is no copy at all: the error is shown and the call fails.
TEST_F(TBackupCallsTest, AnAnswerTooShortIsAnError)
{
    TRecordingSink sink;
    EXPECT_FALSE(RunCanned(
        std::make_shared<TKeepingRestore>(1, PassPhrase), sink, QStringLiteral("restorePersonalDetailsFile"),
        {TROValue::Binary(QStringLiteral("mangledfile"), QByteArray(23, 'x')), ServerSays({})}));
    EXPECT_TRUE(sink.Messages.isEmpty());
    EXPECT_EQ(Wait.Errors.size(), 1);
}
