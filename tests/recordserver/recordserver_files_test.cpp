// What the stand-in leaves on the disk is for the account that runs it alone.

#include "recordserver/recordstore.h"
#include "recordserver/standinclient.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

int Mode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 0777)
                                                                     : -1;
}

} // namespace

// Password hashes and every record: nobody else on the computer reads them, whatever the umask.
TEST(TStandInFiles, TheDatabaseAndItsFolderAreTheServersAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString databaseFolder = folder.filePath(QStringLiteral("Telvo/recordserver"));
    const QString database = databaseFolder + QStringLiteral("/records.sqlite");
    TRecordServerProcess server;
    const mode_t umask = ::umask(022);
    const bool started =
        server.Start({QStringLiteral("--register-on-logon"), QStringLiteral("--database"), database});
    ::umask(umask);
    ASSERT_TRUE(started) << server.Error().toStdString();
    TStandInClient client(server);
    ASSERT_TRUE(client.LogOn(QStringLiteral("files@example.org"), QStringLiteral("pw")));
    ASSERT_TRUE(client.Save(SampleTxf()));

    EXPECT_EQ(Mode(folder.filePath(QStringLiteral("Telvo"))), 0700);
    EXPECT_EQ(Mode(databaseFolder), 0700);
    EXPECT_EQ(Mode(database), 0600);
    // The write-ahead log and its memory file hold records too.
    EXPECT_EQ(Mode(database + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(Mode(database + QStringLiteral("-shm")), 0600);
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput().toStdString();
}

// A database and folder that an older server left open to others are narrowed before anything is served.
TEST(TStandInFiles, WiderModesLeftByAnOlderServerAreNarrowed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString databaseFolder = folder.filePath(QStringLiteral("records"));
    const QString database = databaseFolder + QStringLiteral("/records.sqlite");
    {
        TRecordServerProcess older;
        ASSERT_TRUE(older.Start({QStringLiteral("--database"), database})) << older.Error().toStdString();
        EXPECT_EQ(older.Stop(), 0) << older.ErrorOutput().toStdString();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(databaseFolder).constData(), 0775), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0664), 0);

    TRecordServerProcess server;
    ASSERT_TRUE(server.Start({QStringLiteral("--database"), database})) << server.Error().toStdString();
    EXPECT_EQ(Mode(databaseFolder), 0700);
    EXPECT_EQ(Mode(database), 0600);
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput().toStdString();
}

// A store opened by a program of a wider umask than the server's narrows the database and the files beside
// it all the same.
TEST(TStandInFiles, TheDatabaseAndItsLogAreNarrowedUnderAWiderUmask)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString database = folder.filePath(QStringLiteral("records.sqlite"));
    const mode_t umask = ::umask(022);
    std::unique_ptr<TRecordStore> store;
    QString error;
    try {
        store = TRecordStore::OpenSQLite(database);
        store->AddUser(QStringLiteral("umask@example.org"), TPasswordHash{"salt", 1, "hash"});
    } catch (const Exception &e) {
        error = e.Message();
    }
    ::umask(umask);
    ASSERT_EQ(error, QString());
    for (const char *suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(Mode(database + QLatin1String(suffix)), 0600) << suffix;
}
