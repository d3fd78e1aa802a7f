/*
 * Draws on the password database, Qt and the /proc file system. GetDomainUserName turns a failed
 * account lookup into an empty string, and IsProcessRunning scans a fresh process list on each
 * call, so its answer can be out of date once it returns.
 */
#include "foundation/windowsapi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

bool GetUserAndDomainNames(QString &user, QString &domain)
{
    user.clear();
    domain.clear();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, which as a size_t would ask for an enormous buffer.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd *found = nullptr;
    // A missing entry is no error to getpwuid_r: it returns 0 and leaves found null. The name it
    // finds lies in buffer, so it is copied out before returning.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return false;
    user = QString::fromLocal8Bit(found->pw_name);
    domain = QSysInfo::machineHostName();
    return !user.isEmpty();
}

QString GetDomainUserName()
{
    QString user;
    QString domain;
    if (!GetUserAndDomainNames(user, domain))
        return QString();
    return domain + QLatin1Char('/') + user;
}

QString GetSpecialFolderPath(QStandardPaths::StandardLocation folder)
{
    return QStandardPaths::writableLocation(folder);
}

QString GetMyDocumentsFolder()
{
    return GetSpecialFolderPath(QStandardPaths::DocumentsLocation);
}

void GetProcessList(QStringList &strings)
{
    const QString deleted = QStringLiteral(" (deleted)");
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool isNumber = false;
        pid.toUInt(&isNumber);
        if (!isNumber)
            continue;
        // Processes of other users, and kernel threads, have no readable executable.
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        char target[4096];
        const ssize_t length = readlink(link.constData(), target, sizeof(target));
        // readlink cuts a long target silently, so a result that fills all 4096 bytes may be
        // incomplete and is skipped.
        if (length <= 0 || size_t(length) >= sizeof(target))
            continue;
        QString path = QFile::decodeName(QByteArray(target, int(length)));
        // Linux adds this suffix when the executable was removed or replaced while running;
        // "/usr/bin/app (deleted)" becomes "/usr/bin/app" and still matches.
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        strings.append(path);
    }
}

bool IsProcessRunning(const QString &name, bool compareFullPath)
{
    QStringList processes;
    GetProcessList(processes);
    for (const QString &process : processes) {
        const QString compared = compareFullPath ? process : QFileInfo(process).fileName();
        if (compared.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
