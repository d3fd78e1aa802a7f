/*
 * Drives three conversations with the meter as chains of commands and answers. Auto-detection
 * sends CVDI to one port after another until VCDI comes back; an import goes CVRO, CVGT, a pause,
 * then CVVM and one acknowledgement per memory record; clearing goes CVUT, CVCM, a pause, then
 * CVST. Send arms a time-out and notes in FAwaiting the answer that moves the chain on; Received
 * and Acknowledged choose the next step from it. Disarm raises FGeneration, which cancels whatever
 * After still has pending. User commands, port events and delayed steps run under Guarded, so an
 * exception ends the exchange with a message.
 */
#include "integration/asma1exchange.h"

#include "foundation/brackets.h"
#include "integration/meterimport.h"
#include "record/uobjects_record.h"

namespace {

const QString TimeoutText = QStringLiteral("Timeout when communicating with the Asma-1");
const QString CorruptedText = QStringLiteral("Corrupted data returned from the Asma-1. Please try again.");

QString NoLongerAvailableText(const QString &port)
{
    return port + QStringLiteral(" is no longer available, please try another port.");
}

// A memory record whose fields do not convert.
TELVO_DECLARE_EXCEPTION(EAsma1Record, Exception)

// The decimal number at positions first to last of a memory record.
int Digits(const QByteArray &frame, int first, int last)
{
    // A frame too short for the positions gives an empty field, which counts as not a number.
    // Testing each character also refuses what toInt would accept, such as " 12" or "+12".
    const QByteArray field = Asma1Field(frame, first, last);
    bool digits = !field.isEmpty();
    for (const char c : field)
        digits = digits && c >= '0' && c <= '9';
    // Raised while a memory record is converted, this costs only that record; raised from
    // ClockResetRead, it reaches Guarded and ends the exchange.
    if (!digits)
        throw EAsma1Record(QStringLiteral("\"") + QString::fromLatin1(field) + QStringLiteral("\" at ") +
                           QString::number(first) + QStringLiteral(" is not a number"));
    return field.toInt();
}

// The date and time at positions 43 to 54: year within 2000, month, day, hour, minute, second.
TDateTime MeasuredAt(const QByteArray &frame)
{
    TDateTime date = 0;
    TDateTime time = 0;
    // Digits refuses non-digits; the encoders refuse numbers that form no date or time, such as
    // month 13. Two-digit years span 2000 to 2099, so 24 becomes 2024.
    if (!TryEncodeDate(2000 + Digits(frame, 43, 44), Digits(frame, 45, 46), Digits(frame, 47, 48), date) ||
        !TryEncodeTime(Digits(frame, 49, 50), Digits(frame, 51, 52), Digits(frame, 53, 54), 0, time))
        throw EAsma1Record(QStringLiteral("no date and time: ") +
                           QString::fromLatin1(Asma1Field(frame, 43, 54)));
    // A TDateTime counts days with the time as a fraction, so the two parts add up: noon adds 0.5.
    return date + time;
}

T3S Quality(const QByteArray &frame, int position)
{
    // The character "0" gives tsYes; any other gives tsNo.
    return Asma1Field(frame, position, position) == "0" ? tsYes : tsNo;
}

// The end of the memory: 42 "*" at 16 to 57.
bool EndMark(const QByteArray &frame)
{
    // An ordinary record holds its numbers in these positions, so the mark has to be tested before
    // the record is converted. A shorter frame gives an empty field and does not count as the end.
    return Asma1Field(frame, 16, 57) == QByteArray(42, '*');
}

} // namespace

// The port, clock and view are held by reference and must outlive this object.
TAsma1Exchange::TAsma1Exchange(IAsma1Port &port, IAsma1Clock &clock, IAsma1View &view, TPortLister lister)
    : FPort(port), FClock(clock), FView(view), FLister(std::move(lister))
{
    FPort.SetListener(this);
}

TAsma1Exchange::~TAsma1Exchange()
{
    // The port is not owned and may live on, so it must not keep a pointer to a destroyed
    // listener.
    FPort.SetListener(nullptr);
}

void TAsma1Exchange::Shown(TSpirometryRecord *record)
{
    FPatient = record;
    FEarliestDT = 0;
    FCommunicating = false;
    FView.ClearMemo();
    RebuildPortList();
    // Raising the generation makes a tick left from an earlier showing end its own chain, so two
    // watches never run side by side.
    ScheduleWatch(++FWatchGeneration);
}

void TAsma1Exchange::Hidden()
{
    // A watch tick still pending now finds another generation and does not schedule a successor.
    ++FWatchGeneration;
    Stop();
    FPatient = nullptr;
    FDateTimes.reset();
}

void TAsma1Exchange::ChoosePort(int index)
{
    // -1 means no port chosen; an index outside the list leaves the choice as it was.
    if (index >= -1 && index < FPorts.size())
        FChosen = index;
}

void TAsma1Exchange::AutoDetect()
{
    Guarded([this] {
        FView.ClearMemo();
        RebuildPortList();
        FPort.Close();
        // NextPort increments before it looks, so -1 makes it start at index 0. FProbed indexes
        // FPorts, which is why the list is rebuilt before probing starts and not between probes.
        FProbed = -1;
        NextPort();
    });
}

void TAsma1Exchange::Import()
{
    Guarded([this] {
        FView.ClearMemo();
        if (OpenChosenPort())
            Send("CVRO", TfTimeoutOperation::toViewMemory, CommandTimeout, TAwaiting::VCRO);
    });
}

void TAsma1Exchange::ClearMemory()
{
    Guarded([this] {
        FView.ClearMemo();
        if (OpenChosenPort())
            Send("CVUT001000000000000", TfTimeoutOperation::toGeneric, CommandTimeout,
                 TAwaiting::UpdateRecordTimeAck);
    });
}

void TAsma1Exchange::BytesArrived(const QByteArray &bytes)
{
    Guarded([this, &bytes] {
        // Feed returns a list of its own, so a step that clears the reader does not disturb this
        // loop. Items after a stop are still passed on, but find nothing awaited.
        for (const TAsma1Received &item : FReader.Feed(bytes))
            Received(item);
    });
}

void TAsma1Exchange::PortFailed(const QString &)
{
    Guarded([this] {
        // Stop clears the flag, so it is read first. A port that fails while idle refreshes the
        // list without a message.
        const bool communicating = FCommunicating;
        Stop();
        RebuildPortList();
        if (communicating)
            FView.ShowMessage(NoLongerAvailableText(FCurrentComPort));
    });
}

void TAsma1Exchange::Guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Exception &e) {
        StopAndShow(e.Message());
    } catch (const std::exception &e) {
        StopAndShow(QString::fromLocal8Bit(e.what()));
    }
}

void TAsma1Exchange::After(int ms, std::function<void()> step)
{
    // The generation is taken when the wait starts, so a caller that wants to cancel earlier waits
    // has to call Disarm before After, as Arm does.
    const int generation = FGeneration;
    FClock.SingleShot(ms, [this, generation, step = std::move(step)] {
        if (generation == FGeneration)
            Guarded(step);
    });
}

void TAsma1Exchange::Send(const QByteArray &text, TfTimeoutOperation operation, int ms, TAwaiting awaiting)
{
    // Arming comes before writing, so that the answer finds its step already waiting.
    Arm(operation, ms, awaiting);
    FPort.Write(Asma1Command(text));
}

void TAsma1Exchange::Arm(TfTimeoutOperation operation, int ms, TAwaiting awaiting)
{
    // Disarm cancels the previous step's time-out and resets FAwaiting and the reader's ACK flag,
    // so it has to precede the assignments below.
    Disarm();
    FTimerOperation = operation;
    FAwaiting = awaiting;
    FReader.AwaitAck(awaiting == TAwaiting::UpdateRecordTimeAck || awaiting == TAwaiting::ClearMemoryAck ||
                     awaiting == TAwaiting::SetTimeAck);
    After(ms, [this] { TimedOut(); });
    // The view is told only when the exchange turns busy, not at each further step.
    if (!FCommunicating) {
        FCommunicating = true;
        FView.StateChanged();
    }
}

void TAsma1Exchange::Disarm()
{
    ++FGeneration;
    FAwaiting = TAwaiting::Nothing;
    FReader.AwaitAck(false);
}

void TAsma1Exchange::TimedOut()
{
    // A reply that arrives after the time-out is ignored from here on. In auto-detection silence
    // just means trying the next port; in the other operations it ends the exchange.
    FAwaiting = TAwaiting::Nothing;
    if (FTimerOperation == TfTimeoutOperation::toCheckComPort)
        After(NextPortDelay, [this] { NextPort(); });
    else
        StopAndShow(TimeoutText);
}

void TAsma1Exchange::Stop()
{
    // Clears the state before callers show their message, because a modal message lets other
    // events run meanwhile.
    Disarm();
    FPort.Close();
    FReader.Clear();
    FCommunicating = false;
    FView.StateChanged();
}

void TAsma1Exchange::StopAndShow(const QString &text)
{
    Stop();
    FView.ShowMessage(text);
}

// The exchange is over; the port stays open.
void TAsma1Exchange::Finish(const QString &line)
{
    // Cancels the time-out still pending from the last step, which would otherwise report a
    // failure after a success.
    Disarm();
    FCommunicating = false;
    FView.StateChanged();
    if (!line.isEmpty())
        FView.AddLine(line);
}

void TAsma1Exchange::RebuildPortList()
{
    FPorts = FLister();
    // A rebuilt list drops the earlier choice and selects its first port.
    FChosen = FPorts.isEmpty() ? -1 : 0;
    FView.StateChanged();
}

// The port closes first, so that a port left open by auto-detection opens afresh.
bool TAsma1Exchange::OpenChosenPort()
{
    FPort.Close();
    FReader.Clear();
    if (FChosen < 0) {
        FView.ShowMessage(
            QStringLiteral("No port is chosen: connect the Asma-1 and press Auto Detect COM Port."));
        return false;
    }
    const QString name = FPorts.at(FChosen);
    // The list is asked afresh, since the port may have gone since FPorts was built.
    if (!FLister().contains(name)) {
        FView.ShowMessage(NoLongerAvailableText(name));
        return false;
    }
    FCurrentComPort = name;
    FView.AddLine(QStringLiteral("Using ") + name);
    QString reason;
    if (!FPort.Open(name, reason)) {
        StopAndShow(QStringLiteral("Could not open ") + name + QStringLiteral(": ") + reason);
        return false;
    }
    return true;
}

void TAsma1Exchange::NextPort()
{
    FPort.Close();
    FReader.Clear();
    // Ports that do not open are passed over at once. One that opens leaves the loop, and TimedOut
    // comes back here for the next index if no VCDI arrives.
    while (++FProbed < FPorts.size()) {
        FCurrentComPort = FPorts.at(FProbed);
        QString reason;
        if (FPort.Open(FCurrentComPort, reason)) {
            FView.AddLine(QStringLiteral("Analysing ") + FCurrentComPort);
            Send("CVDI", TfTimeoutOperation::toCheckComPort, ProbeTimeout, TAwaiting::VCDI);
            return;
        }
        FView.AddLine(QStringLiteral("Could not open ") + FCurrentComPort + QStringLiteral(": ") + reason);
    }
    StopAndShow(QStringLiteral("Could not detect an Asma-1 connected to this computer"));
}

void TAsma1Exchange::ScheduleWatch(int watch)
{
    FClock.SingleShot(WatchInterval, [this, watch] {
        if (watch == FWatchGeneration)
            Watch(watch);
    });
}

// While an exchange runs, a port that has closed or gone away ends it.
void TAsma1Exchange::Watch(int watch)
{
    Guarded([this] {
        // FCommunicating stays true during the settle delays, so a port lost then is noticed too,
        // although no time-out is armed.
        if (FCommunicating && (!FPort.IsOpen() || !FLister().contains(FCurrentComPort))) {
            Stop();
            RebuildPortList();
            FView.ShowMessage(NoLongerAvailableText(FCurrentComPort));
        }
    });
    // The dialog may have been hidden while the message showed.
    if (watch == FWatchGeneration)
        ScheduleWatch(watch);
}

// A reply that no step waits for is ignored; the step's time-out still comes.
void TAsma1Exchange::Received(const TAsma1Received &item)
{
    if (item.Kind == TAsma1Received::Ack) {
        Acknowledged();
        return;
    }
    // Reply names swap the first two letters of the command: CVRO is answered by VCRO.
    const QByteArray name = Asma1ReplyName(item.Frame);
    if (name == "VCDI" && FAwaiting == TAwaiting::VCDI)
        DeviceIdentified();
    else if (name == "VCRO" && FAwaiting == TAwaiting::VCRO)
        ClockResetRead(item.Frame);
    else if (name == "VCGT" && FAwaiting == TAwaiting::VCGT)
        MeterClockRead(item.Frame);
    else if (name == "VCVM" && FAwaiting == TAwaiting::VCVM)
        MemoryRecordRead(item.Frame);
}

// Only the arrival counts, not the checksum.
void TAsma1Exchange::DeviceIdentified()
{
    FChosen = FProbed;
    Finish(QStringLiteral("Found ") + FCurrentComPort);
}

void TAsma1Exchange::ClockResetRead(const QByteArray &frame)
{
    Disarm();
    if (!Asma1ChecksumValid(frame)) {
        StopAndShow(CorruptedText);
        return;
    }
    // Position 6 is the first after STX and the four letters. Anything but "0" reports a clock
    // reset, with the affected range in 7 to 9 and 10 to 12.
    if (Asma1Field(frame, 6, 6) != "0") {
        // The affected readings are reported, not moved: nothing tells by how much their times are off.
        FView.AddLine(QStringLiteral("Date and time on Asma-1 has been reset to default values. Readings ") +
                      QString::number(Digits(frame, 7, 9)) + QStringLiteral(" to ") +
                      QString::number(Digits(frame, 10, 12)) + QStringLiteral(" may carry wrong dates."));
    }
    Send("CVGT", TfTimeoutOperation::toViewMemory, CommandTimeout, TAwaiting::VCGT);
}

void TAsma1Exchange::MeterClockRead(const QByteArray &frame)
{
    Disarm();
    if (!Asma1ChecksumValid(frame)) {
        StopAndShow(CorruptedText);
        return;
    }
    // The time in the reply is not used; a valid checksum is enough to go on.
    After(SettleDelay, [this] { RequestMemory(); });
}

void TAsma1Exchange::RequestMemory()
{
    records = 0;
    // Taken afresh for each download, so readings entered since the last one count as duplicates
    // as well.
    if (FPatient)
        FDateTimes = std::make_unique<TTimelineDateTimes>(*FPatient);
    Send("CVVM", TfTimeoutOperation::toViewMemory, CommandTimeout, TAwaiting::VCVM);
}

void TAsma1Exchange::MemoryRecordRead(const QByteArray &frame)
{
    Disarm();
    if (!Asma1ChecksumValid(frame)) {
        FPort.Write(QByteArray(1, Asma1BadRecordAnswer));
        Finish(QString());
        FView.ShowMessage(QStringLiteral("Invalid data returned by Asma-1. First ") +
                          QString::number(records) + QStringLiteral(" records read successfully"));
        return;
    }
    if (EndMark(frame)) {
        FPort.Write(QByteArray(1, Asma1ACK));
        Finish(QString());
        FView.ShowMessage(QString::number(records) + QStringLiteral(" readings loaded from the Asma-1"));
        return;
    }
    try {
        ConvertMemoryRecord(frame);
    } catch (const EAsma1Record &e) {
        // The unreadable record is counted too, so numbering keeps in step with the meter's
        // records.
        ++records;
        FView.AddLine(QStringLiteral("Reading ") + QString::number(records) +
                      QStringLiteral(" could not be read: ") + e.Message());
    }
    // The ACK asks the meter for the next record.
    Arm(TfTimeoutOperation::toViewMemory, CommandTimeout, TAwaiting::VCVM);
    FPort.Write(QByteArray(1, Asma1ACK));
}

void TAsma1Exchange::ConvertMemoryRecord(const QByteArray &frame)
{
    // All numbers are converted before the record is touched, so a bad field leaves no half-filled
    // reading. FEV1 comes in hundredths: "345" gives 3.45.
    const float fev1 = static_cast<float>(Digits(frame, 16, 18)) / 100;
    const float pef = static_cast<float>(Digits(frame, 19, 21));
    const TDateTime dt = MeasuredAt(frame);
    const int blows = Digits(frame, 63, 64);
    const int number = records + 1;
    if (FPatient && FDateTimes) {
        const TUpdateBracket updates(*FPatient);
        FPatient->Demographic()->setMeterSerialNumber(QString::fromLatin1(Asma1Field(frame, 6, 15)));
        FPatient->Demographic()->setMeterType(omAsma1);
        if (FDateTimes->HoldsNear(dt)) {
            FView.AddLine(AlreadyExistsText(number, dt));
        } else {
            TSpirometryReading *reading =
                FPatient->AddReading({pef, fev1}, dt, {ortPEF, ortFEV1})->Editable();
            // Added at once, so a second record with the same time in this download is also found
            // to exist.
            FDateTimes->Add(dt);
            reading->setMeterQuality(ortPEF, Quality(frame, 55));
            reading->setMeterQuality(ortFEV1, Quality(frame, 56));
            reading->setNBlows(static_cast<uint8_t>(blows));
            FView.AddLine(QStringLiteral("Loaded Spirometry Reading: ") + QString::number(number));
        }
    }
    // Duplicates, and records read with no patient set, count here and for the earliest date as
    // well.
    records = number;
    if (FEarliestDT == 0 || FEarliestDT > dt)
        FEarliestDT = dt;
}

void TAsma1Exchange::Acknowledged()
{
    // Disarm resets FAwaiting, so the step being acknowledged is copied first.
    const TAwaiting awaiting = FAwaiting;
    Disarm();
    switch (awaiting) {
    case TAwaiting::UpdateRecordTimeAck:
        Send("CVCM", TfTimeoutOperation::toGeneric, CommandTimeout, TAwaiting::ClearMemoryAck);
        break;
    case TAwaiting::ClearMemoryAck:
        After(SettleDelay, [this] {
            FView.AddLine(QStringLiteral("Sending current time to Asma-1"));
            // The time is taken after the delay, so the meter gets the current UTC time and not
            // one five seconds old.
            Send("CVST" + FClock.CurrentUtc().toString(QStringLiteral("yyMMddhhmmss")).toLatin1(),
                 TfTimeoutOperation::toGeneric, CommandTimeout, TAwaiting::SetTimeAck);
        });
        break;
    case TAwaiting::SetTimeAck:
        Finish(QStringLiteral("Memory Cleared."));
        break;
    default:
        break;
    }
}
