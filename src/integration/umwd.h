#pragma once
// The download program of the Mini-Wright Digital meter: a program of the site's own that talks to the
// meter, writes its reply to "mwd.xml" in the folder of the local record backups and ends. It is
// started with a command word and the reply's path as two arguments (no shell, no quoting); the
// object waits for that child alone to end, or stops it after the time-out.

#include <QObject>
#include <QString>
#include <QTimer>

class IProcessUserMessage;
class QProcess;

enum class TMiniWrightDigitalCommand
{
    MemoryDownload,
    MemoryErase
};

class TMiniWrightDigitalProgram : public QObject
{
    Q_OBJECT

public:
    explicit TMiniWrightDigitalProgram(QObject *parent = nullptr);
    // A child still running is killed.
    ~TMiniWrightDigitalProgram() override;

    // "mwd.xml" in the "Telvo" folder of the user's application data.
    static QString ReplyFileName();
    // The setting "Options\MiniWrightDigital\DownloadProgram"; "telvomwd" beside the executable when
    // the setting is absent.
    static QString ProgramFileName();

    // Makes the reply's folder, deletes a reply left from before (so that a stale one is never read)
    // and starts the program. False, with the message to show, when either fails.
    bool Start(TMiniWrightDigitalCommand command, QString &failure);
    bool Running() const { return FRunning; }
    // 20 seconds unless a test shortens it.
    void setTimeout(int milliseconds) { FTimeout.setInterval(milliseconds); }

signals:
    // The program ended by itself: its reply is there to read.
    void Finished();
    // The program did not end in time and is being stopped; there is nothing to read.
    void TimedOut();

private:
    void ChildFinished();
    void TimeoutElapsed();

    QProcess *FProcess;
    QTimer FTimeout;
    // The grace a program stopped at the time-out has before it is killed.
    QTimer FKill;
    bool FRunning = false;
};

// The reply to "memoryerase": the text of a root "Error" or "Message" to the messages sink, or the
// unreadable-reply message.
void ShowMiniWrightDigitalEraseReply(const QString &fileName, IProcessUserMessage &messages);
