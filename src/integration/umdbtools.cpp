/*
 * Reads Access tables by running a command-line program per request and parsing what it prints.
 * Both public methods go through RunMdbTool, which blocks until the program ends and turns a
 * failed start or a failed run into EDatabaseError. Only the file name is kept between calls, so
 * each call reads the file afresh.
 */
#include "integration/umdbtools.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// The standard output of the program, which must end with exit status 0.
QByteArray RunMdbTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables, so the output does not follow the user's
    // locale.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw EDatabaseError(QStringLiteral("%1 cannot be started: the package mdbtools, which reads Access "
                                            "databases, is not installed")
                                 .arg(program));
    process.closeWriteChannel();
    // -1 sets no time limit, so a large table is not cut off; the calling thread waits meanwhile.
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The tool's own error text comes first, folded onto one line. Without one the exit status
        // is told, such as "exit status 1", or that the program crashed.
        QString reason = QString::fromLocal8Bit(process.readAllStandardError()).simplified();
        if (reason.isEmpty())
            reason = process.exitStatus() == QProcess::NormalExit
                         ? QStringLiteral("exit status %1").arg(process.exitCode())
                         : QStringLiteral("it stopped unexpectedly");
        throw EDatabaseError(
            QStringLiteral("%1 cannot read this file as an Access database: %2").arg(program, reason));
    }
    return output;
}

} // namespace

// An absolute name never starts with "-", which the tools would take for an option.
TMdbToolsTableSource::TMdbToolsTableSource(const QString &fileName)
    : FFileName(QFileInfo(fileName).absoluteFilePath())
{
}

QStringList TMdbToolsTableSource::TableNames()
{
    // "-1" prints one name per line, so a table name with blanks inside stays whole.
    const QString text =
        QString::fromUtf8(RunMdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), FFileName}));
    QStringList names;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    return names;
}

TDataRows TMdbToolsTableSource::ReadTable(const QString &name)
{
    return ParseExportedTable(
        RunMdbTool(QStringLiteral("mdb-export"), {QStringLiteral("--date-format=%Y-%m-%d"),
                                                  QStringLiteral("--datetime-format=%Y-%m-%d %H:%M:%S"),
                                                  QStringLiteral("--bin=hex"), FFileName, name}));
}
