#pragma once
// A pseudo-terminal pair made by socat, with a scripted Asma-1 on its far end that answers frame by
// frame. The program's end is offered through TELVO_SERIAL_PORTS.

#include "integration/asma1meter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>

// The time a wait has had. Each turn counts at most 100 ms: a longer turn means the machine held this
// process up (a loaded machine, a lowered priority), and socat and the meter's side with it, so a wait
// spans the time the test could run, not the time it was kept from running.
class TWaitBudget
{
public:
    explicit TWaitBudget(int ms) : FLeft(ms) { FTurn.start(); }
    // False once the budget is spent.
    bool NextTurn()
    {
        FLeft -= std::min<qint64>(FTurn.restart(), 100);
        return FLeft > 0;
    }

private:
    qint64 FLeft;
    QElapsedTimer FTurn;
};

// Turns the event loop until the predicate holds or the budget of ms is spent.
template <typename Predicate> bool WaitWhileRunning(Predicate predicate, int ms)
{
    TWaitBudget budget(ms);
    while (!predicate()) {
        if (!budget.NextTurn())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!predicate())
            QTest::qSleep(10);
    }
    return true;
}

class TSocatPair
{
public:
    static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(); }

    // Waits until both ends exist.
    TSocatPair()
    {
        FProcess.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                                 QStringLiteral("pty,raw,echo=0,link=") + Telvo(),
                                                 QStringLiteral("pty,raw,echo=0,link=") + Meter()});
        TWaitBudget budget(5000);
        while (!Running() && budget.NextTurn())
            QThread::msleep(20);
    }
    ~TSocatPair() { Stop(); }
    TSocatPair(const TSocatPair &) = delete;
    TSocatPair &operator=(const TSocatPair &) = delete;

    bool Running() const { return QFileInfo::exists(Telvo()) && QFileInfo::exists(Meter()); }
    QString Telvo() const { return FFolder.filePath(QStringLiteral("telvo")); }
    QString Meter() const { return FFolder.filePath(QStringLiteral("meter")); }
    // Ends socat by its process id: both ends vanish.
    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(3000))
            FProcess.kill();
        FProcess.waitForFinished(3000);
    }

private:
    QTemporaryDir FFolder;
    QProcess FProcess;
};

// The meter: answers each command by its text, and serves its memory records on "CVVM" and on each ACK.
class TScriptedAsma1
{
public:
    explicit TScriptedAsma1(const QString &path)
    {
        FPort.setPortName(path);
        FPort.open(QIODevice::ReadWrite);
        QObject::connect(&FPort, &QSerialPort::readyRead, [this] { Read(); });
    }
    bool IsOpen() const { return FPort.isOpen(); }

    QMap<QByteArray, QByteArray> Answers;
    QList<QByteArray> Memory;
    // What the computer sent: command texts, "ACK", or other single bytes in hex.
    QList<QByteArray> Received;
    // Called with each command before it is answered.
    std::function<void(const QByteArray &command)> OnCommand;

private:
    void Read()
    {
        FBuffer += FPort.readAll();
        while (!FBuffer.isEmpty()) {
            QByteArray command;
            if (FBuffer.front() == '\x02') {
                const qsizetype etx = FBuffer.indexOf('\x03');
                if (etx < 0 || etx + 1 >= FBuffer.size())
                    return;
                command = FBuffer.mid(1, etx - 1);
                FBuffer.remove(0, etx + 2);
            } else {
                command = FBuffer.front() == '\x06' ? QByteArray("ACK") : "0x" + FBuffer.left(1).toHex();
                FBuffer.remove(0, 1);
            }
            Received << command;
            if (OnCommand)
                OnCommand(command);
            Answer(command);
        }
    }
    void Answer(const QByteArray &command)
    {
        QByteArray answer = Answers.value(command.startsWith("CVST") ? QByteArray("CVST") : command);
        if ((command == "CVVM" || command == "ACK") && !Memory.isEmpty())
            answer = Memory.takeFirst();
        if (!answer.isEmpty() && FPort.isOpen())
            FPort.write(answer);
    }

    QSerialPort FPort;
    QByteArray FBuffer;
};
