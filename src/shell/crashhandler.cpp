/*
 * Turns the exception in hand into text, writes it to a report and then tells the user. The report
 * comes first so that the notice can name it, and a report that fails does not stop the notice.
 */
#include "shell/crashhandler.h"

#include "foundation/fileio.h"
#include "foundation/sysutils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>

#include <exception>

namespace {

TCrashNotice &Notice()
{
    static TCrashNotice notice;
    return notice;
}

QString CurrentExceptionText()
{
    try {
        // Throws the current exception again so that the handlers below can sort it by type.
        // Outside a catch block this would end the program.
        throw;
    } catch (const Exception &e) {
        return ClassNameOf(typeid(e)) + QStringLiteral(": ") + e.Message();
    } catch (const std::exception &e) {
        // typeid on the reference gives the class that was thrown, not the base class named in the
        // handler.
        return ClassNameOf(typeid(e)) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An exception of unknown type");
    }
}

QString WriteReport(const QString &where, const QString &what)
{
    const QString folder = CrashReportFolder();
    if (!QDir().mkpath(folder))
        return QString();
    const QDateTime now = QDateTime::currentDateTime();
    // The milliseconds keep two reports of the same second apart: 14:05:09.007 ends in
    // "140509-007".
    const QString name = folder + QStringLiteral("/crash-") +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QStringLiteral(".txt");
    // One arg call with all the texts fills the places in a single pass, so a "%1" inside the
    // exception's message stays as it is.
    const QString text = QStringLiteral("Program: %1 %2\nTime: %3\nWhile: %4\nException: %5\n")
                             .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                  now.toString(Qt::ISODateWithMs), where, what);
    // QSaveFile puts the file in place at commit, so a failed write leaves no half report.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !WriteAllBytes(file, text.toUtf8()) || !file.commit())
        return QString();
    return name;
}

} // namespace

QString CrashReportFolder()
{
    return GetAppDataFolder() + QStringLiteral("/Telvo/Crash Reports");
}

void RegisterCrashNotice(TCrashNotice notice)
{
    Notice() = std::move(notice);
}

QString HandleUnhandledException(const QString &where) noexcept
{
    try {
        const QString what = CurrentExceptionText();
        const QString report = WriteReport(where, what);
        if (Notice()) {
            QString text =
                QStringLiteral("Telvo met an error it did not expect and could not finish what it was "
                               "doing:\n\n") +
                what;
            if (!report.isEmpty())
                text += QStringLiteral("\n\nA report was written to ") + report + QLatin1Char('.');
            Notice()(text);
        }
        return report;
    } catch (...) {
        // Letting an exception out of a noexcept function would end the program. If the notice
        // itself raised, the answer is empty although the report may exist.
        return QString();
    }
}
