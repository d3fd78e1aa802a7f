#include "integration/asma1serialport.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include <poll.h>
#include <unistd.h>

TAsma1SerialPort::TAsma1SerialPort(QObject *parent) : QObject(parent)
{
    connect(&FPort, &QSerialPort::readyRead, this, &TAsma1SerialPort::ReadyRead);
    connect(&FPort, &QSerialPort::errorOccurred, this, &TAsma1SerialPort::ErrorOccurred);
    connect(&FHangUp, &QSocketNotifier::activated, this, &TAsma1SerialPort::CheckHangUp);
}

TAsma1SerialPort::~TAsma1SerialPort()
{
    StopHangUpWatch();
}

bool TAsma1SerialPort::Open(const QString &name, QString &reason)
{
    Close();
    FPort.setPortName(name);
    if (!FPort.open(QIODevice::ReadWrite)) {
        reason = FPort.errorString();
        return false;
    }
    if (!FPort.setBaudRate(QSerialPort::Baud19200) || !FPort.setDataBits(QSerialPort::Data8) ||
        !FPort.setParity(QSerialPort::NoParity) || !FPort.setStopBits(QSerialPort::OneStop) ||
        !FPort.setFlowControl(QSerialPort::NoFlowControl)) {
        reason = FPort.errorString();
        FPort.close();
        return false;
    }
    WatchHangUp();
    return true;
}

void TAsma1SerialPort::Close()
{
    StopHangUpWatch();
    if (FPort.isOpen())
        FPort.close();
    FPort.clearError();
}

void TAsma1SerialPort::Write(const QByteArray &bytes)
{
    Trace("out", bytes);
    // Written through at once: a port closed right after an answer must not drop it.
    if (FPort.isOpen() && FPort.write(bytes) == bytes.size())
        FPort.flush();
}

void TAsma1SerialPort::StartTrace(const QString &fileName)
{
    FTrace.close();
    FTrace.setFileName(fileName);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // A trace that cannot be written is no reason to refuse the meter.
    if (!FTrace.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    FTraceClock.start();
}

void TAsma1SerialPort::ReadyRead()
{
    const QByteArray bytes = FPort.readAll();
    Trace("in", bytes);
    if (FListener && !bytes.isEmpty())
        FListener->BytesArrived(bytes);
}

// A resource error is the port gone from under us (an adapter unplugged, the other end closed).
void TAsma1SerialPort::ErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::ResourceError)
        Failed(FPort.errorString());
}

// A copy of the descriptor, so that its notifier does not share one with the port's own.
void TAsma1SerialPort::WatchHangUp()
{
    FHangUpDescriptor = ::dup(FPort.handle());
    if (FHangUpDescriptor < 0)
        return;
    FHangUp.setSocket(FHangUpDescriptor);
    FHangUp.setEnabled(true);
}

void TAsma1SerialPort::StopHangUpWatch()
{
    if (FHangUpDescriptor < 0)
        return;
    FHangUp.setEnabled(false);
    ::close(FHangUpDescriptor);
    FHangUpDescriptor = -1;
}

// Also wakes when bytes arrive; those are the port's own to read.
void TAsma1SerialPort::CheckHangUp()
{
    pollfd descriptor{FHangUpDescriptor, POLLIN, 0};
    if (::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        Failed(QStringLiteral("The port was hung up"));
}

void TAsma1SerialPort::Failed(const QString &reason)
{
    Close();
    if (FListener)
        FListener->PortFailed(reason);
}

void TAsma1SerialPort::Trace(const char *direction, const QByteArray &bytes)
{
    if (!FTrace.isOpen())
        return;
    FTrace.write(QByteArray::number(FTraceClock.elapsed()) + ' ' + direction + ' ' + bytes.toHex(' ') + '\n');
    FTrace.flush();
}

QStringList Asma1PortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    std::sort(names.begin(), names.end());
    const QString extra = qEnvironmentVariable("TELVO_SERIAL_PORTS");
    for (const QString &path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QFileInfo::exists(path) && !names.contains(path))
            names << path;
    return names;
}

QString Asma1TraceFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/asma1-trace.txt");
}

void TAsma1EventLoopClock::SingleShot(int ms, std::function<void()> what)
{
    // Precise: a coarse timer (the default from two seconds on) may end a wait up to 5 % early, and the
    // meter needs its full pauses.
    QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(what));
}
