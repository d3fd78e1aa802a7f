#pragma once
// The Asma-1's port on this computer: a QSerialPort at 19200 baud, 8 data bits, no parity, one stop bit
// and no flow control, with a trace of every byte; the list of ports to offer; the event loop's clock.

#include "integration/asma1exchange.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSerialPort>
#include <QSocketNotifier>

class TAsma1SerialPort : public QObject, public IAsma1Port
{
public:
    explicit TAsma1SerialPort(QObject *parent = nullptr);
    ~TAsma1SerialPort() override;
    TAsma1SerialPort(const TAsma1SerialPort &) = delete;
    TAsma1SerialPort &operator=(const TAsma1SerialPort &) = delete;

    void SetListener(IAsma1PortListener *listener) override { FListener = listener; }
    bool Open(const QString &name, QString &reason) override;
    void Close() override;
    bool IsOpen() const override { return FPort.isOpen(); }
    void Write(const QByteArray &bytes) override;

    // From now on every byte written and read goes to the file, which starts empty: one line per
    // chunk, the milliseconds since this call, the direction and the bytes in hex.
    void StartTrace(const QString &fileName);

private:
    void ReadyRead();
    void ErrorOccurred(QSerialPort::SerialPortError error);
    void WatchHangUp();
    void StopHangUpWatch();
    void CheckHangUp();
    void Failed(const QString &reason);
    void Trace(const char *direction, const QByteArray &bytes);

    QSerialPort FPort;
    IAsma1PortListener *FListener = nullptr;
    // A hung-up port (an adapter unplugged, the far end of a pseudo-terminal closed) reads as empty for
    // ever and QSerialPort reports no error: a copy of the descriptor is watched for the hang-up.
    QSocketNotifier FHangUp{QSocketNotifier::Read};
    int FHangUpDescriptor = -1;
    QFile FTrace;
    QElapsedTimer FTraceClock;
};

// The serial ports the system reports, sorted by name, then each existing device path named in the
// environment variable TELVO_SERIAL_PORTS (separated by ":"), which is how a pseudo-terminal is offered.
QStringList Asma1PortNames();

// The trace file of the port: in the application's cache folder.
QString Asma1TraceFileName();

class TAsma1EventLoopClock : public QObject, public IAsma1Clock
{
public:
    using QObject::QObject;
    // The shot is dropped when this clock goes first.
    void SingleShot(int ms, std::function<void()> what) override;
    QDateTime CurrentUtc() const override { return QDateTime::currentDateTimeUtc(); }
};
