#pragma once
// The exchange with an Asma-1 meter on a serial port: finding the port the meter is on, reading its
// memory records into a record and clearing its memory. It runs from the events of the port and of the
// clock, one step per reply, and never waits inside a call; the dialog shows what it says.

#include "foundation/sysutils.h"
#include "integration/asma1frames.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSpirometryRecord;
class TTimelineDateTimes;

class IAsma1PortListener
{
public:
    virtual void BytesArrived(const QByteArray &bytes) = 0;
    // The port failed for good (an unplugged adapter); the reason as the system words it.
    virtual void PortFailed(const QString &reason) = 0;

protected:
    ~IAsma1PortListener() = default;
};

class IAsma1Port
{
public:
    virtual ~IAsma1Port() = default;
    virtual void SetListener(IAsma1PortListener *listener) = 0;
    // False, with the system's reason, when the port cannot be opened.
    virtual bool Open(const QString &name, QString &reason) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Write(const QByteArray &bytes) = 0;
};

class IAsma1Clock
{
public:
    virtual ~IAsma1Clock() = default;
    // Runs what once, ms milliseconds later, from the event loop; never inside this call.
    virtual void SingleShot(int ms, std::function<void()> what) = 0;
    virtual QDateTime CurrentUtc() const = 0;
};

class IAsma1View
{
public:
    virtual void ClearMemo() = 0;
    virtual void AddLine(const QString &line) = 0;
    // A modal message: the exchange has reached its new state before it shows.
    virtual void ShowMessage(const QString &text) = 0;
    // The port list, the chosen port or the busy state changed.
    virtual void StateChanged() = 0;

protected:
    ~IAsma1View() = default;
};

// What the time-out of the command sent last means.
enum class TfTimeoutOperation
{
    toGeneric,
    toCheckComPort,
    toViewMemory
};

class TAsma1Exchange : public IAsma1PortListener
{
public:
    // The names of the ports there are now, in the order auto-detection probes them.
    using TPortLister = std::function<QStringList()>;

    static constexpr int ProbeTimeout = 550;    // 10 ticks of 55 ms
    static constexpr int CommandTimeout = 2750; // 50 ticks
    static constexpr int NextPortDelay = 100;
    static constexpr int SettleDelay = 5000; // before the memory is read, and before the clock is set
    static constexpr int WatchInterval = 1000;

    TAsma1Exchange(IAsma1Port &port, IAsma1Clock &clock, IAsma1View &view, TPortLister lister);
    TAsma1Exchange(const TAsma1Exchange &) = delete;
    TAsma1Exchange &operator=(const TAsma1Exchange &) = delete;
    ~TAsma1Exchange();

    // The dialog shows: the record that receives the readings (not owned; the caller holds its update
    // bracket), a new port list, nothing handled yet, the watch running.
    void Shown(TSpirometryRecord *record);
    // The dialog is hidden: everything stops and the port closes.
    void Hidden();

    void AutoDetect();
    void Import();
    void ClearMemory();

    bool Communicating() const { return FCommunicating; }
    const QStringList &Ports() const { return FPorts; }
    // -1 when the list is empty.
    int ChosenPort() const { return FChosen; }
    void ChoosePort(int index);
    // The earliest date-time of the memory records handled since the dialog showed; 0 when none.
    TDateTime EarliestDT() const { return FEarliestDT; }
    TfTimeoutOperation TimerOperation() const { return FTimerOperation; }

    void BytesArrived(const QByteArray &bytes) override;
    void PortFailed(const QString &reason) override;

private:
    enum class TAwaiting
    {
        Nothing,
        VCDI,
        VCRO,
        VCGT,
        VCVM,
        UpdateRecordTimeAck,
        ClearMemoryAck,
        SetTimeAck
    };

    // Runs a step; whatever it raises stops the exchange and is shown.
    void Guarded(const std::function<void()> &step);
    // Runs the step after ms unless the exchange has moved on meanwhile.
    void After(int ms, std::function<void()> step);
    void Send(const QByteArray &text, TfTimeoutOperation operation, int ms, TAwaiting awaiting);
    void Arm(TfTimeoutOperation operation, int ms, TAwaiting awaiting);
    void Disarm();
    void TimedOut();
    void Stop();
    void StopAndShow(const QString &text);
    void Finish(const QString &line);
    void RebuildPortList();
    bool OpenChosenPort();
    void NextPort();
    void ScheduleWatch(int watch);
    void Watch(int watch);

    void Received(const TAsma1Received &item);
    void DeviceIdentified();
    void ClockResetRead(const QByteArray &frame);
    void MeterClockRead(const QByteArray &frame);
    void RequestMemory();
    void MemoryRecordRead(const QByteArray &frame);
    void ConvertMemoryRecord(const QByteArray &frame);
    void Acknowledged();

    IAsma1Port &FPort;
    IAsma1Clock &FClock;
    IAsma1View &FView;
    TPortLister FLister;
    TAsma1FrameReader FReader;

    bool FCommunicating = false;
    // Every step moves the generation on, so that a time-out or a wait of an earlier step is ignored.
    int FGeneration = 0;
    int FWatchGeneration = 0;
    TAwaiting FAwaiting = TAwaiting::Nothing;
    TfTimeoutOperation FTimerOperation = TfTimeoutOperation::toGeneric;
    TDateTime FEarliestDT = 0;
    TSpirometryRecord *FPatient = nullptr;
    // The record's date-times for the duplicate test, taken when a download starts.
    std::unique_ptr<TTimelineDateTimes> FDateTimes;
    int records = 0;
    QStringList FPorts;
    int FChosen = -1;
    int FProbed = -1;
    QString FCurrentComPort;
};
