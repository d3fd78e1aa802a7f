/*
 * Drives the Asma-1 exchange through downloads, memory clearing, port detection and failures
 * without a real port or real waiting. The exchange writes commands to a fake port, which logs
 * them and queues the scripted answer on a manual clock; advancing the clock delivers the answer
 * to the exchange, which then sends its next command or reports to a recording view. A bench ties
 * these parts to a record that already holds one reading. Tests script the port first, start a
 * step, advance the clock, and then compare the log, the memo, the messages and the record.
 */
#include "integration/asma1exchange.h"

#include "foundation/brackets.h"
#include "record/uobjects_record.h"

#include "asma1meter.h"
#include "support/qtprinters.h"
#include "support/recordbuilder.h"

#include <QMap>

#include <gtest/gtest.h>

#include <map>

namespace {

// Time that moves only when the test moves it; the shots run in the order they fall due.
class TManualClock : public IAsma1Clock
{
public:
    void SingleShot(int ms, std::function<void()> what) override
    {
        // The key is the due time and then a running number, so two shots due at the same
        // millisecond run in the order they were made.
        FShots.emplace(std::make_pair(FNow + ms, FOrder++), std::move(what));
    }
    QDateTime CurrentUtc() const override { return Utc.addMSecs(FNow); }

    // Runs every shot that falls due within ms, also those that the shots themselves make.
    void Advance(qint64 ms)
    {
        // The end is fixed before the first shot runs, because the loop moves FNow as it goes.
        const qint64 until = FNow + ms;
        while (!FShots.empty() && FShots.begin()->first.first <= until) {
            const auto first = FShots.begin();
            // Time stands at the shot's own due time while it runs, so a shot made inside it
            // counts from there: an answer handled at 10 ms that asks for 5000 ms falls due at
            // 5010, however far this call advances.
            FNow = first->first.first;
            const std::function<void()> what = std::move(first->second);
            // The entry leaves the map before the call, since the shot may add new entries or
            // advance the clock itself; the function was moved out first to outlive the erase.
            FShots.erase(first);
            what();
        }
        // The rest of the span passes even when no shot was due in it.
        FNow = until;
    }
    qint64 Now() const { return FNow; }

    QDateTime Utc = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 9), Qt::UTC);

private:
    qint64 FNow = 0;
    int FOrder = 0;
    std::map<std::pair<qint64, int>, std::function<void()>> FShots;
};

// A port with a scripted meter behind it: what the computer writes is logged, and the meter's answer
// arrives 10 ms later through the clock.
class TFakePort : public IAsma1Port
{
public:
    explicit TFakePort(TManualClock &clock) : FClock(clock) {}

    void SetListener(IAsma1PortListener *listener) override { FListener = listener; }
    bool Open(const QString &name, QString &reason) override
    {
        // A refusal leaves FOpen as it was and hands the scripted reason to the caller.
        if (Refused.contains(name)) {
            reason = Refused.value(name);
            return false;
        }
        FOpen = name;
        return true;
    }
    void Close() override { FOpen.clear(); }
    bool IsOpen() const override { return !FOpen.isEmpty(); }
    void Write(const QByteArray &bytes) override
    {
        // Logging comes before the check of the port, so a command sent to a port without a meter
        // is logged too.
        Written << Readable(bytes);
        if (FOpen != MeterPort)
            return;
        const QByteArray answer = Answer(bytes);
        // An empty answer stands for a silent meter: no delivery is queued, and the exchange is
        // left to its time-out.
        if (!answer.isEmpty())
            Deliver(answer);
    }
    void Deliver(const QByteArray &bytes)
    {
        // The bytes are captured by value because the caller's array is gone when the shot runs.
        // The listener is looked up at delivery, so the one set at that moment gets the bytes,
        // even if the port was closed in between.
        FClock.SingleShot(10, [this, bytes] {
            if (FListener)
                FListener->BytesArrived(bytes);
        });
    }
    // Reports the failure at once, without the clock, and with the port already closed when the
    // listener hears of it. A listener must have been set.
    void Fail()
    {
        FOpen.clear();
        FListener->PortFailed(QStringLiteral("Input/output error"));
    }

    QString MeterPort = QStringLiteral("ttyS0");
    // Port name to the reason that Open gives for refusing it.
    QMap<QString, QString> Refused;
    // The answer to each command text; "ACK" answers the computer's ACK after a memory record.
    QMap<QByteArray, QByteArray> Answers;
    // Served one by one, on "CVVM" and on each ACK.
    QList<QByteArray> Memory;
    QStringList Written;

private:
    // Names a write for the log. A single byte is "ACK" or its hex value, such as "0x0f"; a longer
    // write loses its STX in front and its ETX and checksum at the end, so the 7 bytes of a framed
    // "CVRO" are logged as those 4 letters.
    static QString Readable(const QByteArray &bytes)
    {
        if (bytes.size() == 1)
            return bytes == "\x06" ? QStringLiteral("ACK") : QStringLiteral("0x") + bytes.toHex();
        return QString::fromLatin1(bytes.mid(1, bytes.size() - 3));
    }
    QByteArray Answer(const QByteArray &bytes)
    {
        const QByteArray text = bytes.size() == 1 ? QByteArray("ACK") : bytes.mid(1, bytes.size() - 3);
        const bool memory = text == "CVVM" || text == "ACK";
        // Queued memory records go before Answers. Once the queue is empty, "CVVM" and "ACK" are
        // looked up like other commands, and a text without an entry yields an empty array, which
        // means silence.
        if (memory && !Memory.isEmpty())
            return Memory.takeFirst();
        // The clock-setting command carries the time in its text, so it is looked up by its first
        // four letters alone.
        return Answers.value(text.startsWith("CVST") ? QByteArray("CVST") : text);
    }

    TManualClock &FClock;
    IAsma1PortListener *FListener = nullptr;
    QString FOpen;
};

// Keeps memo lines and messages for comparison. ClearMemo empties the memo as the exchange asks,
// while messages pile up, so a second message in one test shows as an extra entry.
class TRecordingView : public IAsma1View
{
public:
    explicit TRecordingView(const TAsma1Exchange *&exchange) : FExchange(exchange) {}
    void ClearMemo() override { Memo.clear(); }
    void AddLine(const QString &line) override { Memo << line; }
    // A message shows only once the exchange has stopped.
    void ShowMessage(const QString &text) override
    {
        Shown << text;
        EXPECT_FALSE(FExchange->Communicating()) << text.toStdString();
    }
    void StateChanged() override {}

    QStringList Memo;
    QStringList Shown;

private:
    // A reference to the bench's pointer, not a copy: the view is built before the exchange, and
    // the pointer is filled in afterwards.
    const TAsma1Exchange *&FExchange;
};

// The digit after the name tells whether the clock was reset, and two three-digit reading numbers
// follow: "1003012" in the import table means reset, readings 3 to 12. Here nothing was reset.
const QByteArray ClockNotReset = Asma1Reply("VCRO0000000");
// The same moment at which the manual clock starts, 05/03/2024 14:30:09.
const QByteArray MeterClock = Asma1Reply("VCGT240305143009");
const QByteArray Ack("\x06");

// The exchange over the fake port and the manual clock, shown with a record that has one reading.
struct TAsma1Bench
{
    // The lambda reads Ports at each call, so a test that changes the member later changes the
    // list the exchange sees. Members are built in the order of their declaration, which puts
    // Clock before Port, and Port, Clock and View before the exchange that uses them.
    TAsma1Bench(QStringList ports = {QStringLiteral("ttyS0")})
        : Ports(std::move(ports)), Port(Clock), View(Seen),
          Exchange(Port, Clock, View, [this] { return Ports; })
    {
        Seen = &Exchange;
        Record.Reading(At(0, 9, 0), 480);
        // Answers that carry a download as far as its memory step; a test adds the memory, or
        // replaces the map to script something else.
        Port.Answers = {{"CVRO", ClockNotReset}, {"CVGT", MeterClock}};
        Exchange.Shown(&Record.Editable());
    }
    // Runs the step and the minute after it.
    void Run(void (TAsma1Exchange::*step)())
    {
        // The bracket stays open until the function returns, since readings reach the record while
        // the clock advances and not during the call of the step.
        const TUpdateBracket updates(Record.Editable());
        (Exchange.*step)();
        Clock.Advance(60000);
    }
    // Gives each reading as day, time, PEF and FEV1, as in "04 08:30:00 420/3.5", in the order of
    // the timeline. The timeline must hold nothing but readings, because the result of AsReading
    // is used unchecked.
    QStringList Readings() const
    {
        QStringList seen;
        const TSpirometryListReadOnly &timeline = *Record.View().Timeline();
        for (int i = 0; i < timeline.Count(); ++i) {
            const auto *reading = timeline.getSpirometryReadOnly(i)->AsReading();
            seen << FormatDateTime(QStringLiteral("dd hh:nn:ss"), reading->DateTime()) + QLatin1Char(' ') +
                        QString::number(reading->getValue(ortPEF)) + QLatin1Char('/') +
                        QString::number(reading->getValue(ortFEV1));
        }
        return seen;
    }

    QStringList Ports;
    TManualClock Clock;
    TFakePort Port;
    const TAsma1Exchange *Seen = nullptr;
    TRecordingView View;
    TRecordBuilder Record;
    TAsma1Exchange Exchange;
};

} // namespace

// One download per row: the commands the computer sent, the memo, the message shown, the readings the
// record then holds (04/03/2024 09:00 480 was there before) and the earliest date-time handled.
TEST(Asma1Exchange, ImportTable)
{
    // The first value is FEV1 in hundredths and the second PEF: "350" and "420" come back as
    // 420/3.5.
    const QByteArray first = Asma1MemoryRecord("350", "420", "240304083000");
    // Has the date-time of the bench's own reading but other values. The record must still show
    // 480/0 afterwards, so the reading already there wins over the downloaded one.
    const QByteArray same = Asma1MemoryRecord("360", "430", "240304090000");
    const QByteArray third = Asma1MemoryRecord("340", "410", "240305200000");
    // The text is spoilt before the record is framed, so this one fails on conversion and is still
    // acknowledged, unlike a record with a bad checksum, which is answered with 0x0f.
    const QByteArray spoilt = Asma1MemoryRecord("340", "4x0", "240305200000");
    const struct
    {
        const char *name;
        QByteArray clockReset;
        QList<QByteArray> memory;
        QStringList written;
        QStringList memo;
        // The number in the message counts records received, not readings added: the first row
        // reports 3 although the duplicate was skipped, and the spoilt record counts as well.
        QStringList shown;
        QStringList readings;
        // Stays 0 when the memory gave no reading.
        TDateTime earliest;
    } rows[] = {
        {"three records, the second a duplicate",
         ClockNotReset,
         {first, same, third, Asma1EndMark()},
         {"CVRO", "CVGT", "CVVM", "ACK", "ACK", "ACK", "ACK"},
         {"Using ttyS0", "Loaded Spirometry Reading: 1",
          "Reading 2 already exists at 04/03/2024 09:00:00, skipping this reading.",
          "Loaded Spirometry Reading: 3"},
         {"3 readings loaded from the Asma-1"},
         {"04 08:30:00 420/3.5", "04 09:00:00 480/0", "05 20:00:00 410/3.4"},
         At(0, 8, 30)},
        {"an empty memory",
         ClockNotReset,
         {Asma1EndMark()},
         {"CVRO", "CVGT", "CVVM", "ACK"},
         {"Using ttyS0"},
         {"0 readings loaded from the Asma-1"},
         {"04 09:00:00 480/0"},
         0},
        {"a record that does not convert is counted, and the download goes on",
         ClockNotReset,
         {first, spoilt, Asma1EndMark()},
         {"CVRO", "CVGT", "CVVM", "ACK", "ACK", "ACK"},
         {"Using ttyS0", "Loaded Spirometry Reading: 1",
          "Reading 2 could not be read: \"4x0\" at 19 is not a number"},
         {"2 readings loaded from the Asma-1"},
         {"04 08:30:00 420/3.5", "04 09:00:00 480/0"},
         At(0, 8, 30)},
        {"a reset clock names the readings whose dates may be wrong",
         Asma1Reply("VCRO1003012"),
         {Asma1EndMark()},
         {"CVRO", "CVGT", "CVVM", "ACK"},
         {"Using ttyS0", "Date and time on Asma-1 has been reset to default values. Readings 3 to 12 may "
                         "carry wrong dates."},
         {"0 readings loaded from the Asma-1"},
         {"04 09:00:00 480/0"},
         0},
        {"a bad checksum of a memory record ends the download, readings taken stay",
         ClockNotReset,
         {first, third.chopped(1) + 'x'},
         {"CVRO", "CVGT", "CVVM", "ACK", "0x0f"},
         {"Using ttyS0", "Loaded Spirometry Reading: 1"},
         {"Invalid data returned by Asma-1. First 1 records read successfully"},
         {"04 08:30:00 420/3.5", "04 09:00:00 480/0"},
         At(0, 8, 30)},
        {"a bad checksum of the clock-reset reply",
         ClockNotReset.chopped(1) + 'x',
         {},
         {"CVRO"},
         {"Using ttyS0"},
         {"Corrupted data returned from the Asma-1. Please try again."},
         {"04 09:00:00 480/0"},
         0},
    };
    for (const auto &row : rows) {
        // A new bench for each row, so that readings and the earliest date-time do not carry over.
        TAsma1Bench bench;
        bench.Port.Answers["CVRO"] = row.clockReset;
        bench.Port.Memory = row.memory;
        bench.Run(&TAsma1Exchange::Import);
        EXPECT_EQ(bench.Port.Written, row.written) << row.name;
        EXPECT_EQ(bench.View.Memo, row.memo) << row.name;
        EXPECT_EQ(bench.View.Shown, row.shown) << row.name;
        EXPECT_EQ(bench.Readings(), row.readings) << row.name;
        EXPECT_EQ(bench.Exchange.EarliestDT(), row.earliest) << row.name;
        EXPECT_FALSE(bench.Exchange.Communicating()) << row.name;
    }
}

// What a converted memory record gives the record: the values, both quality flags, the blows and the
// meter in the header.
TEST(Asma1Exchange, AMemoryRecordBecomesAReading)
{
    TAsma1Bench bench;
    // The zero flag changes place between the two records, so mixing up the flags of PEF and FEV1
    // would turn the expected qualities round.
    bench.Port.Memory = {Asma1MemoryRecord("350", "420", "240304083000", '0', '2', "12"),
                         Asma1MemoryRecord("350", "420", "240304120000", '1', '0', "03"), Asma1EndMark()};
    bench.Run(&TAsma1Exchange::Import);
    const TSpirometryListReadOnly &timeline = *bench.Record.View().Timeline();
    // The bench's 09:00 reading sorts between the two downloaded ones, which are therefore at 0
    // and 2.
    ASSERT_EQ(timeline.Count(), 3);
    const auto *morning = timeline.getSpirometryReadOnly(0)->AsReading();
    EXPECT_EQ(morning->getMeterQuality(ortPEF), tsYes);
    EXPECT_EQ(morning->getMeterQuality(ortFEV1), tsNo);
    EXPECT_EQ(morning->NBlows(), 12);
    const auto *noon = timeline.getSpirometryReadOnly(2)->AsReading();
    EXPECT_EQ(noon->getMeterQuality(ortPEF), tsNo);
    EXPECT_EQ(noon->getMeterQuality(ortFEV1), tsYes);
    EXPECT_EQ(bench.Record.View().Demographic()->MeterSerialNumber(), "AS12345678");
    EXPECT_EQ(bench.Record.View().Demographic()->MeterType(), omAsma1);
}

// The meter reads its memory 5 s after its clock, and each reply's time-out ends with the reply: the
// time-outs armed before never fire.
TEST(Asma1Exchange, TheMemoryIsReadFiveSecondsAfterTheClock)
{
    TAsma1Bench bench;
    bench.Port.Memory = {Asma1EndMark()};
    bench.Exchange.Import();
    // CVRO goes at 0 ms and is answered at 10, CVGT goes at 10 and is answered at 20; the 5 s
    // pause runs from there, so this stops 1 ms before CVVM is due at 5020.
    bench.Clock.Advance(20 + 4999);
    EXPECT_EQ(bench.Port.Written, (QStringList{"CVRO", "CVGT"}));
    EXPECT_TRUE(bench.Exchange.Communicating());
    bench.Clock.Advance(1);
    EXPECT_EQ(bench.Port.Written, (QStringList{"CVRO", "CVGT", "CVVM"}));
    // Long enough for a time-out left over from an earlier command to show itself as a second
    // message.
    bench.Clock.Advance(60000);
    EXPECT_EQ(bench.View.Shown, QStringList{"0 readings loaded from the Asma-1"});
}

// A silent meter ends each step with the time-out of its kind, after its ticks and not before; a reply
// to another command counts as silence. The meter behind the clear-memory commands answers until the
// row's command.
TEST(Asma1Exchange, TimeoutsOfEachCommand)
{
    const struct
    {
        const char *name;
        void (TAsma1Exchange::*step)();
        QMap<QByteArray, QByteArray> answers;
        QList<QByteArray> memory;
        // Follows from 10 ms per answer and the 5 s pause: CVVM goes at 5020, its record arrives
        // at 5030 and the ACK leaves at once. In the row with the wrong reply it stays 0, as that
        // reply must not start the time-out afresh.
        qint64 silentFrom; // when the unanswered command went
        QStringList written;
        TfTimeoutOperation kind;
    } rows[] = {
        {"CVRO", &TAsma1Exchange::Import, {}, {}, 0, {"CVRO"}, TfTimeoutOperation::toViewMemory},
        {"a VCGT in reply to CVRO",
         &TAsma1Exchange::Import,
         {{"CVRO", MeterClock}},
         {},
         0,
         {"CVRO"},
         TfTimeoutOperation::toViewMemory},
        {"CVGT",
         &TAsma1Exchange::Import,
         {{"CVRO", ClockNotReset}},
         {},
         10,
         {"CVRO", "CVGT"},
         TfTimeoutOperation::toViewMemory},
        {"CVVM",
         &TAsma1Exchange::Import,
         {{"CVRO", ClockNotReset}, {"CVGT", MeterClock}},
         {},
         5020,
         {"CVRO", "CVGT", "CVVM"},
         TfTimeoutOperation::toViewMemory},
        {"the ACK after a memory record",
         &TAsma1Exchange::Import,
         {{"CVRO", ClockNotReset}, {"CVGT", MeterClock}},
         {Asma1MemoryRecord("350", "420", "240304083000")},
         5030,
         {"CVRO", "CVGT", "CVVM", "ACK"},
         TfTimeoutOperation::toViewMemory},
        {"CVUT001000000000000",
         &TAsma1Exchange::ClearMemory,
         {},
         {},
         0,
         {"CVUT001000000000000"},
         TfTimeoutOperation::toGeneric},
        {"CVCM",
         &TAsma1Exchange::ClearMemory,
         {{"CVUT001000000000000", Ack}},
         {},
         10,
         {"CVUT001000000000000", "CVCM"},
         TfTimeoutOperation::toGeneric},
        {"CVST",
         &TAsma1Exchange::ClearMemory,
         {{"CVUT001000000000000", Ack}, {"CVCM", Ack}},
         {},
         5020,
         {"CVUT001000000000000", "CVCM", "CVST240305143014"},
         TfTimeoutOperation::toGeneric},
    };
    for (const auto &row : rows) {
        TAsma1Bench bench;
        // Replaces the bench's default answers as a whole, so a command absent from the row meets
        // silence.
        bench.Port.Answers = row.answers;
        bench.Port.Memory = row.memory;
        (bench.Exchange.*row.step)();
        // Stops 1 ms before the time-out; the single millisecond further down must then bring the
        // message, which pins the time-out to its exact moment.
        bench.Clock.Advance(row.silentFrom + TAsma1Exchange::CommandTimeout - 1);
        EXPECT_TRUE(bench.Exchange.Communicating()) << row.name;
        EXPECT_TRUE(bench.View.Shown.isEmpty()) << row.name;
        bench.Clock.Advance(1);
        EXPECT_FALSE(bench.Exchange.Communicating()) << row.name;
        EXPECT_EQ(bench.View.Shown, QStringList{"Timeout when communicating with the Asma-1"}) << row.name;
        EXPECT_EQ(bench.Port.Written, row.written) << row.name;
        // The kind of the operation can still be read after the exchange has stopped.
        EXPECT_EQ(bench.Exchange.TimerOperation(), row.kind) << row.name;
        EXPECT_FALSE(bench.Port.IsOpen()) << row.name;
    }
}

// Clearing: three commands, each sent on the ACK of the one before, the clock set 5 s after the memory
// was cleared with the computer's UTC time.
TEST(Asma1Exchange, ClearingTheMemory)
{
    TAsma1Bench bench;
    bench.Port.Answers = {{"CVUT001000000000000", Ack}, {"CVCM", Ack}, {"CVST", Ack}};
    bench.Exchange.ClearMemory();
    bench.Clock.Advance(20 + 4999);
    EXPECT_EQ(bench.Port.Written, (QStringList{"CVUT001000000000000", "CVCM"}));
    bench.Clock.Advance(60000);
    // The time is taken when the command goes, not when clearing starts: 14:30:09 plus 5020 ms
    // gives 14:30:14.
    EXPECT_EQ(bench.Port.Written, (QStringList{"CVUT001000000000000", "CVCM", "CVST240305143014"}));
    EXPECT_EQ(bench.View.Memo,
              (QStringList{"Using ttyS0", "Sending current time to Asma-1", "Memory Cleared."}));
    EXPECT_TRUE(bench.View.Shown.isEmpty());
    EXPECT_FALSE(bench.Exchange.Communicating());
}

// Auto-detection probes the ports in order, each 550 ms, and keeps the first that answers "VCDI"
// (checksum or not); without an answer, or without ports, nothing is found.
TEST(Asma1Exchange, AutoDetection)
{
    // The last byte is replaced, so detection has to go by the name of the reply alone.
    const QByteArray identified = Asma1Reply("VCDI").chopped(1) + 'x';
    const struct
    {
        const char *name;
        QStringList ports;
        QString meter;
        QMap<QString, QString> refused;
        QStringList memo;
        QStringList shown;
        // Index into the list of ports: 0 when ports exist but none answered, -1 when the list is
        // empty.
        int chosen;
        bool open;
    } rows[] = {
        {"the second of three",
         {"ttyS0", "ttyS1", "ttyUSB0"},
         "ttyS1",
         {},
         {"Analysing ttyS0", "Analysing ttyS1", "Found ttyS1"},
         {},
         1,
         true},
        {"none answers",
         {"ttyS0", "ttyS1"},
         "",
         {},
         {"Analysing ttyS0", "Analysing ttyS1"},
         {"Could not detect an Asma-1 connected to this computer"},
         0,
         false},
        {"a port that cannot be opened is passed over",
         {"ttyS0", "ttyS1"},
         "ttyS1",
         {{"ttyS0", "Permission denied"}},
         {"Could not open ttyS0: Permission denied", "Analysing ttyS1", "Found ttyS1"},
         {},
         1,
         true},
        {"no ports", {}, "", {}, {}, {"Could not detect an Asma-1 connected to this computer"}, -1, false},
    };
    for (const auto &row : rows) {
        TAsma1Bench bench(row.ports);
        // With an empty name no open port equals the meter's, so the probes are logged but stay
        // unanswered.
        bench.Port.MeterPort = row.meter;
        bench.Port.Refused = row.refused;
        bench.Port.Answers = {{"CVDI", identified}};
        bench.Exchange.AutoDetect();
        bench.Clock.Advance(10000);
        EXPECT_EQ(bench.View.Memo, row.memo) << row.name;
        EXPECT_EQ(bench.View.Shown, row.shown) << row.name;
        EXPECT_EQ(bench.Exchange.ChosenPort(), row.chosen) << row.name;
        // A port that was found stays open after detection; a failed search leaves none open.
        EXPECT_EQ(bench.Port.IsOpen(), row.open) << row.name;
        EXPECT_FALSE(bench.Exchange.Communicating()) << row.name;
    }
}

// Import and clearing stop before the first command when the port cannot be used, and say why.
TEST(Asma1Exchange, APortThatCannotBeUsed)
{
    const struct
    {
        const char *name;
        QStringList ports;
        QStringList portsLater; // the list when the button is pressed
        QMap<QString, QString> refused;
        QString shown;
    } rows[] = {
        {"none listed", {}, {}, {}, "No port is chosen: connect the Asma-1 and press Auto Detect COM Port."},
        {"gone since the list was made",
         {"ttyS0"},
         {},
         {},
         "ttyS0 is no longer available, please try another port."},
        {"refused by the system",
         {"ttyS0"},
         {"ttyS0"},
         {{"ttyS0", "Device or resource busy"}},
         "Could not open ttyS0: Device or resource busy"},
    };
    for (const auto &row : rows) {
        for (const auto step : {&TAsma1Exchange::Import, &TAsma1Exchange::ClearMemory}) {
            TAsma1Bench bench(row.ports);
            // The exchange was shown with the first list and has its port from there; replacing
            // the list now makes that port vanish before the step starts.
            bench.Ports = row.portsLater;
            bench.Port.Refused = row.refused;
            bench.Run(step);
            EXPECT_TRUE(bench.Port.Written.isEmpty()) << row.name;
            EXPECT_EQ(bench.View.Shown, QStringList{row.shown}) << row.name;
            EXPECT_FALSE(bench.Exchange.Communicating()) << row.name;
        }
    }
}

// A port that goes away during a download ends it: at once when the port fails, at the next watch
// when it is merely gone from the list. The readings taken stay.
TEST(Asma1Exchange, APortGoneDuringADownload)
{
    for (const bool fails : {true, false}) {
        TAsma1Bench bench;
        // Without an end mark the meter falls silent after one record, which keeps the download
        // running while the port goes away.
        bench.Port.Memory = {Asma1MemoryRecord("350", "420", "240304083000")};
        bench.Exchange.Import();
        // The moment at which the record arrives and is acknowledged, which makes four writes:
        // CVRO, CVGT, CVVM and ACK.
        bench.Clock.Advance(5030);
        ASSERT_EQ(bench.Port.Written.size(), 4);
        if (fails)
            bench.Port.Fail();
        else
            bench.Ports.clear();
        // A failure is reported inside Fail, so no time has to pass. A port gone from the list is
        // noticed at the watch, before the command's time-out could end the download with another
        // message.
        bench.Clock.Advance(fails ? 0 : TAsma1Exchange::WatchInterval);
        EXPECT_FALSE(bench.Exchange.Communicating()) << fails;
        EXPECT_EQ(bench.View.Shown, QStringList{"ttyS0 is no longer available, please try another port."})
            << fails;
        // After a failure the list still names ttyS0; in the other case it is empty, and the
        // exchange must have taken that over.
        EXPECT_EQ(bench.Exchange.Ports(), bench.Ports) << fails;
        EXPECT_EQ(bench.Readings().size(), 2) << fails;
        // Neither the pending time-out nor a further watch may add a second message once the
        // download has ended.
        bench.Clock.Advance(60000);
        EXPECT_EQ(bench.View.Shown.size(), 1) << fails;
    }
}

// Two downloads in one showing: the earliest date-time spans both; a new showing starts again from 0.
TEST(Asma1Exchange, TheEarliestDateTimeSpansTheShowing)
{
    TAsma1Bench bench;
    bench.Port.Memory = {Asma1MemoryRecord("350", "420", "240305083000"), Asma1EndMark()};
    bench.Run(&TAsma1Exchange::Import);
    bench.Port.Memory = {Asma1MemoryRecord("350", "420", "240304070000"), Asma1EndMark()};
    bench.Run(&TAsma1Exchange::Import);
    bench.Port.Memory = {Asma1MemoryRecord("350", "420", "240306070000"), Asma1EndMark()};
    bench.Run(&TAsma1Exchange::Import);
    // The earliest reading comes in the second of the three downloads, so keeping just the first
    // or the last value would fail here.
    EXPECT_EQ(bench.Exchange.EarliestDT(), At(0, 7, 0));
    EXPECT_EQ(bench.Readings().size(), 4);
    // Hiding and showing again begins a new showing with the same record; its four readings do not
    // count towards the new earliest date-time.
    bench.Exchange.Hidden();
    bench.Exchange.Shown(&bench.Record.Editable());
    EXPECT_EQ(bench.Exchange.EarliestDT(), 0);
}
