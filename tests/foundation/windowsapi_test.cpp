/*
 * Checks what the program learns about its user, folders and running processes against the
 * system's own sources: the password database, the XDG settings and /proc. Environment variables
 * are changed through objects held for the length of a test, because the functions under test read
 * the environment when they are called. Process names are looked up either as bare file names or
 * as full paths.
 */
#include "foundation/windowsapi.h"

#include "foundation/fileio.h"
#include "support/scopedenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

TEST(GetDomainUserName, IsTheHostAndTheEffectiveUserFromThePasswordDatabase)
{
    // Whatever $USER claims, the account is the one the process runs as.
    const TScopedEnvironmentVariable user("USER", "somebody-else");
    QString name;
    QString domain;
    ASSERT_TRUE(GetUserAndDomainNames(name, domain));
    EXPECT_EQ(name, QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    EXPECT_EQ(domain, QSysInfo::machineHostName());
    EXPECT_EQ(GetDomainUserName(), domain + "/" + name);
}

TEST(SpecialFolders, FollowTheUsersFoldersUnderTheirXdgHome)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME has to point here too, as the $HOME in the folder file below is expanded from it.
    const TScopedEnvironmentVariable homeVariable("HOME", home.path().toLocal8Bit());
    const TScopedEnvironmentVariable config("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    const TScopedEnvironmentVariable data("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    ASSERT_TRUE(QDir(home.path()).mkpath("config"));
    QFile dirs(home.path() + "/config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Letters\"\n");
    // Closing writes out the buffered line; before that a reader could find the file empty.
    dirs.close();

    EXPECT_EQ(GetMyDocumentsFolder(), home.path() + "/Letters");
    EXPECT_EQ(GetAppDataFolder(), home.path() + "/data");
    EXPECT_EQ(GetSpecialFolderPath(QStandardPaths::DocumentsLocation), GetMyDocumentsFolder());
}

TEST(GetProcessList, ListsThisProgramAndFindsItByNameInAnyCase)
{
    QStringList processes;
    GetProcessList(processes);
    // The link /proc/self/exe leads to the running program, and resolving it gives the full path
    // in the form the list uses.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_TRUE(processes.contains(self)) << self.toStdString();

    const QString fileName = QFileInfo(self).fileName();
    EXPECT_TRUE(IsProcessRunning(fileName.toUpper(), false));
    EXPECT_FALSE(IsProcessRunning(fileName.toUpper(), true)) << "a full path is compared whole";
    EXPECT_TRUE(IsProcessRunning(self.toUpper(), true));
    // One letter more must not match: names are compared whole, not by their beginning.
    EXPECT_FALSE(IsProcessRunning(fileName + "x", false));
}

TEST(GetProcessList, NamesAProgramWhoseFileWasDeletedByItsPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A private copy can be deleted while it runs, and its name is not shared with other
    // processes.
    const QString copy = folder.path() + "/telvo-sleeper";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    QProcess sleeper;
    sleeper.start(copy, {QStringLiteral("30")});
    // The program must be running before its file goes, or there would be nothing left to start.
    ASSERT_TRUE(sleeper.waitForStarted());
    ASSERT_TRUE(QFile::remove(copy));

    QStringList processes;
    GetProcessList(processes);
    EXPECT_TRUE(processes.contains(copy));
    // Linux adds " (deleted)" to the /proc link of a program whose file is gone; the list must
    // give the path without it.
    for (const QString &process : processes)
        EXPECT_FALSE(process.endsWith(" (deleted)")) << process.toStdString();
    // The process would sleep for 30 seconds, so it is ended and waited for before its QProcess
    // object is destroyed.
    sleeper.kill();
    sleeper.waitForFinished();
}
