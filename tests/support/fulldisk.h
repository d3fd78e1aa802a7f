#pragma once
// Writes that fail for real, for the tests of every writer: a small disk of its own that can be
// filled, and a limit on the size of files that makes a write fail on demand.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

// A small tmpfs mounted at the folder (made when missing) for the object's life. Mounting needs the
// superuser (CI runs the tests as root); where it is refused, Mounted() is false and Reason() says why.
class TSmallDisk
{
public:
    TSmallDisk(const QString &folder, int kilobytes) : FFolder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            FMounted = true;
        else
            FReason = QStringLiteral("a small disk cannot be mounted here (%1); run the tests as root to "
                                     "try a full disk")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~TSmallDisk()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;

    bool Mounted() const { return FMounted; }
    std::string Reason() const { return FReason.toStdString(); }
    QString Folder() const { return FFolder; }

    // Fills the disk with a file named "fill" until only about the given number of bytes are free.
    void FillLeaving(qint64 bytes) const
    {
        struct statvfs info = {};
        ::statvfs(QFile::encodeName(FFolder).constData(), &info);
        qint64 fill = static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_bsize) - bytes;
        QFile file(FFolder + QStringLiteral("/fill"));
        file.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        for (; fill > 0; fill -= block.size())
            if (file.write(block.left(static_cast<qsizetype>(std::min<qint64>(fill, block.size())))) < 0 ||
                !file.flush())
                break;
    }

private:
    QString FFolder;
    bool FMounted = false;
    QString FReason;
};

// While the object lives, no file of this process may grow beyond the given size: a write past it
// fails with "File too large", whoever runs the tests.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(qint64 bytes)
    {
        // Without this the system would end the process instead of failing the write.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        struct rlimit limit = FOld;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    struct rlimit FOld = {};
    void (*FOldHandler)(int) = nullptr;
};
