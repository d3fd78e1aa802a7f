/*
 * Runs a separate program that talks to the meter and leaves its reply in an XML file. Start
 * clears the old reply, launches the program and returns; the outcome comes later as the signal
 * Finished or TimedOut. FRunning tells whether that signal is still owed, and it is cleared before
 * either is emitted, so one start does not give both. The reply to an erase command is shown by
 * the free function at the end.
 */
#include "integration/umwd.h"

#include "foundation/fileio.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uregistry.h"
#include "integration/meterimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <pugixml.hpp>

namespace {

const QString ProgramGroup = QStringLiteral("Options\\MiniWrightDigital");
const QString ProgramKey = QStringLiteral("DownloadProgram");

// Answers true when no reply is left. One that stayed behind could be taken for the answer of the
// new run, so Start gives up if it cannot be removed.
bool DeleteStaleReply(const QString &reply)
{
    if (!QFile::exists(reply))
        return true;
    // Windows does not remove a read-only file, so write permission is added first.
    QFile::setPermissions(reply, QFile::permissions(reply) | QFileDevice::WriteOwner);
    return QFile::remove(reply);
}

} // namespace

TMiniWrightDigitalProgram::TMiniWrightDigitalProgram(QObject *parent)
    : QObject(parent), FProcess(new QProcess(this))
{
    FTimeout.setSingleShot(true);
    // The program has 20 seconds to finish; after a timeout it has 2 more to end by itself before
    // it is killed.
    FTimeout.setInterval(20000);
    FKill.setSingleShot(true);
    FKill.setInterval(2000);
    connect(FProcess, &QProcess::finished, this, &TMiniWrightDigitalProgram::ChildFinished);
    connect(&FTimeout, &QTimer::timeout, this, &TMiniWrightDigitalProgram::TimeoutElapsed);
    connect(&FKill, &QTimer::timeout, FProcess, &QProcess::kill);
}

TMiniWrightDigitalProgram::~TMiniWrightDigitalProgram()
{
    // A program still running is stopped together with its owner, with up to one second to go.
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(1000);
    }
}

QString TMiniWrightDigitalProgram::ReplyFileName()
{
    return GetAppDataFolder() + QStringLiteral("/Telvo/mwd.xml");
}

QString TMiniWrightDigitalProgram::ProgramFileName()
{
    TProgramInformation store;
    // The stored setting wins; by default the program is looked for beside the application.
    return store.LoadString(ProgramGroup, ProgramKey,
                            QCoreApplication::applicationDirPath() + QStringLiteral("/telvomwd"));
}

bool TMiniWrightDigitalProgram::Start(TMiniWrightDigitalCommand command, QString &failure)
{
    const bool download = command == TMiniWrightDigitalCommand::MemoryDownload;
    const QString reply = ReplyFileName();
    QDir().mkpath(GetAppDataFolder() + QStringLiteral("/Telvo"));
    if (!DeleteStaleReply(reply)) {
        failure = QStringLiteral("Unable to delete existing file (") + reply +
                  (download ? QStringLiteral(") ready for Mini Wright data")
                            : QStringLiteral(") ready for Mini Wright messages"));
        return false;
    }
    // A program of the day before, still being stopped, is not waited for again.
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(1000);
    }
    // The timer kills whatever FProcess is running, so one left over from an earlier timeout would
    // hit the new program.
    FKill.stop();
    const QString program = ProgramFileName();
    if (!program.isEmpty()) {
        FProcess->start(program,
                        {download ? QStringLiteral("memorydownload") : QStringLiteral("memoryerase"), reply});
        FProcess->waitForStarted();
    }
    // The stored name may be empty, in which case nothing was started. Otherwise the state shows
    // whether the launch worked.
    if (program.isEmpty() || FProcess->state() == QProcess::NotRunning) {
        failure = QStringLiteral("Unable to launch program to communicate with the Mini Wright Digital.");
        return false;
    }
    FRunning = true;
    FTimeout.start();
    return true;
}

void TMiniWrightDigitalProgram::ChildFinished()
{
    FKill.stop();
    // The end of a program that has already timed out is not announced.
    if (!FRunning)
        return;
    FRunning = false;
    FTimeout.stop();
    emit Finished();
}

void TMiniWrightDigitalProgram::TimeoutElapsed()
{
    if (!FRunning)
        return;
    // Cleared before the program is asked to stop, so that its end, which comes later, is not
    // reported as Finished after TimedOut.
    FRunning = false;
    FProcess->terminate();
    // terminate is only a request that a program can ignore, so the kill timer follows it up;
    // ChildFinished stops the timer if the program ends in time.
    FKill.start();
    emit TimedOut();
}

void ShowMiniWrightDigitalEraseReply(const QString &fileName, IProcessUserMessage &messages)
{
    pugi::xml_document document;
    if (!LoadMeterXML(fileName, document)) {
        messages.processUserMessage(QString(), MiniWrightDigitalUnreadableText(fileName), QString());
        return;
    }
    const pugi::xml_node root = document.document_element();
    const QString name = QString::fromUtf8(root.name());
    // Errors and ordinary messages are shown alike, with the text of the root. Any other root
    // shows nothing.
    if (name == QStringLiteral("Error") || name == QStringLiteral("Message"))
        messages.processUserMessage(QString(), QString::fromUtf8(root.text().get()), QString());
}
