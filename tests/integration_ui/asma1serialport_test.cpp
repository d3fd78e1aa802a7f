#include "integration/asma1serialport.h"

#include "integration_ui/asma1pty.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

class TPortEvents : public IAsma1PortListener
{
public:
    void BytesArrived(const QByteArray &bytes) override { Bytes += bytes; }
    void PortFailed(const QString &reason) override { Failures << reason; }

    QByteArray Bytes;
    QStringList Failures;
};

// A pseudo-terminal whose far end the test holds, as a meter holds the far end of its cable.
class Asma1SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FarEnd = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(FarEnd, 0);
        ASSERT_EQ(grantpt(FarEnd), 0);
        ASSERT_EQ(unlockpt(FarEnd), 0);
        Name = QString::fromLocal8Bit(ptsname(FarEnd));
        Port.SetListener(&Events);
    }
    void TearDown() override
    {
        if (FarEnd >= 0)
            ::close(FarEnd);
    }

    int FarEnd = -1;
    QString Name;
    TPortEvents Events;
    TAsma1SerialPort Port;
};

} // namespace

// The far end going away (an adapter unplugged) hangs the port up: it reads as empty for ever without an
// error, so only the hang-up tells. The port closes and reports the failure once, at once.
TEST_F(Asma1SerialPortTest, AFarEndThatGoesAwayFailsThePortAtOnce)
{
    QString reason;
    ASSERT_TRUE(Port.Open(Name, reason)) << reason.toStdString();
    ASSERT_EQ(::write(FarEnd, "\x02VC", 3), 3);
    EXPECT_TRUE(WaitWhileRunning([this] { return Events.Bytes == "\x02VC"; }, 5000));
    EXPECT_TRUE(Events.Failures.isEmpty());

    ::close(FarEnd);
    FarEnd = -1;
    EXPECT_TRUE(WaitWhileRunning([this] { return !Events.Failures.isEmpty(); }, 5000));
    EXPECT_FALSE(Port.IsOpen());
    QTest::qWait(50);
    EXPECT_EQ(Events.Failures.size(), 1);
}

// Closing and opening again watches the new descriptor, not the old one.
TEST_F(Asma1SerialPortTest, APortOpenedAgainIsWatchedAgain)
{
    QString reason;
    ASSERT_TRUE(Port.Open(Name, reason)) << reason.toStdString();
    Port.Close();
    QTest::qWait(20);
    ASSERT_TRUE(Port.Open(Name, reason)) << reason.toStdString();
    ::close(FarEnd);
    FarEnd = -1;
    EXPECT_TRUE(WaitWhileRunning([this] { return !Events.Failures.isEmpty(); }, 5000));
    EXPECT_FALSE(Port.IsOpen());
}

// The meter's pauses end no sooner than asked: waits whose ends fall all over a second (a coarse timer
// rounds to boundaries in it, some before the end), all running at once.
TEST(Asma1EventLoopClockTest, AWaitNeverEndsBeforeItsTime)
{
    TAsma1EventLoopClock clock;
    struct TWait
    {
        int Milliseconds = 0;
        QElapsedTimer Clock;
        qint64 Elapsed = -1;
    };
    std::vector<std::unique_ptr<TWait>> waits;
    for (int i = 0; i < 20; ++i) {
        auto wait = std::make_unique<TWait>();
        wait->Milliseconds = 2001 + 50 * i;
        TWait *w = wait.get();
        w->Clock.start();
        clock.SingleShot(w->Milliseconds, [w] { w->Elapsed = w->Clock.elapsed(); });
        waits.push_back(std::move(wait));
    }
    ASSERT_TRUE(WaitWhileRunning(
        [&] {
            return std::all_of(waits.begin(), waits.end(), [](const auto &w) { return w->Elapsed >= 0; });
        },
        30000));
    for (const auto &w : waits)
        EXPECT_GE(w->Elapsed, w->Milliseconds);
}
