#include "support/recordserverprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>

#include <csignal>
#include <unistd.h>

#ifndef TELVO_RECORD_SERVER
#define TELVO_RECORD_SERVER "telvo-record-server"
#endif

namespace {

// A sanitized server takes a moment to start; a loaded CI machine, several.
constexpr int StartMilliseconds = 30000;
constexpr int CommandMilliseconds = 10000;

} // namespace

TRecordServerProcess::~TRecordServerProcess()
{
    Stop();
}

QString TRecordServerProcess::Executable()
{
    return QStringLiteral(TELVO_RECORD_SERVER);
}

bool TRecordServerProcess::Start(const QStringList &arguments)
{
    if (!FFolder.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    FDatabaseFile = FFolder.filePath(QStringLiteral("records.sqlite"));
    FRequestLog = FFolder.filePath(QStringLiteral("requests.jsonl"));
    FArguments = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--test-control"),
                  QStringLiteral("--request-log"), FRequestLog};
    if (!arguments.contains(QStringLiteral("--database")) &&
        !arguments.contains(QStringLiteral("--postgresql")))
        FArguments << QStringLiteral("--database") << FDatabaseFile;
    FArguments << arguments;
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start(Executable(), FArguments);
    if (!FProcess.waitForStarted(StartMilliseconds)) {
        FError = QStringLiteral("%1 did not start: %2").arg(Executable(), FProcess.errorString());
        return false;
    }
    FBinaryAddress = ReadLine(StartMilliseconds);
    if (!FBinaryAddress.endsWith(QLatin1String("/bin"))) {
        FError = QStringLiteral("no address came; stderr: %1").arg(ErrorOutput());
        Stop();
        return false;
    }
    return true;
}

double TRecordServerProcess::CpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(FProcess.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the parenthesised command name; utime and stime are the 14th and 15th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int TRecordServerProcess::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return -1;
    ::kill(static_cast<pid_t>(FProcess.processId()), SIGTERM);
    if (!FProcess.waitForFinished(10000)) {
        ::kill(static_cast<pid_t>(FProcess.processId()), SIGKILL);
        FProcess.waitForFinished(10000);
        return -1;
    }
    ErrorOutput();
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

QString TRecordServerProcess::SOAPAddress() const
{
    return FBinaryAddress.left(FBinaryAddress.size() - 3) + QStringLiteral("SOAP");
}

QString TRecordServerProcess::PageAddress(const QString &path) const
{
    return FBinaryAddress.left(FBinaryAddress.size() - 4) + path;
}

QString TRecordServerProcess::ReadLine(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!FProcess.canReadLine()) {
        if (FProcess.state() == QProcess::NotRunning || deadline.hasExpired())
            return QString();
        FProcess.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
    }
    return QString::fromUtf8(FProcess.readLine()).trimmed();
}

QString TRecordServerProcess::Command(const QString &line)
{
    FProcess.write((line + QLatin1Char('\n')).toUtf8());
    FProcess.waitForBytesWritten(CommandMilliseconds);
    return ReadLine(CommandMilliseconds);
}

QList<QJsonObject> TRecordServerProcess::Requests() const
{
    QList<QJsonObject> entries;
    QFile file(FRequestLog);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            entries << QJsonDocument::fromJson(line).object();
    return entries;
}

QList<QJsonObject> TRecordServerProcess::Requests(const QString &operation) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : Requests())
        if (request[QStringLiteral("operation")].toString() == operation)
            found << request;
    return found;
}

QString TRecordServerProcess::ErrorOutput()
{
    FErrorOutput += FProcess.readAllStandardError();
    return QString::fromUtf8(FErrorOutput);
}

bool TRecordServerProcess::AddUser(const QString &email, const QString &password)
{
    QProcess adding;
    adding.start(Executable(),
                 {QStringLiteral("--database"), FDatabaseFile, QStringLiteral("--add-user"), email});
    adding.write((password + QLatin1Char('\n')).toUtf8());
    adding.closeWriteChannel();
    return adding.waitForFinished(StartMilliseconds) && adding.exitStatus() == QProcess::NormalExit &&
           adding.exitCode() == 0;
}
