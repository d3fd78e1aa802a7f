// What a stranger's large message costs the stand-in: a message without a session is refused from its
// header for about what junk of the same size costs, and no attribute count escapes the value bound. The
// costs are the server's own processor time, which a busy machine hardly changes.

#include "recordserver/standinclient.h"

// As a server on a site runs: without the request log, whose copy of each body would cost as much as
// what is measured; and without the sanitizer's quarantine, whose state would move the peak memory.
class TStandInStrangers : public TStandInTest
{
protected:
    void SetUp() override
    {
        Server.setLogRequests(false);
        Server.setQuarantineOff();
        TStandInTest::SetUp();
    }
};

namespace {

constexpr qsizetype LargeBytes = 58 * 1024 * 1024;

// A save of a record of base64 "A"s whose message is about LargeBytes long, from a client that never
// logged on: written around a small encoded request, as the codec would take seconds to write it.
QByteArray LargeSave(bool binary)
{
    const QString operation = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");
    const TROMessageContent request =
        RORequest(QUuid::createUuid(), QStringLiteral("servicetelvo"), operation);
    if (binary) {
        QByteArray body = TROBinMessage().Encode(request);
        body.chop(4);
        return body + U32(1) + U32(3) + "txf" + '\4' + U32(LargeBytes) + QByteArray(LargeBytes, 'A');
    }
    QByteArray body = TROSOAPMessage().Encode(request);
    const QByteArray end = "</" + operation.toLatin1() + ">";
    return body.replace(end, "<txf>" + QByteArray(LargeBytes, 'A') + "</txf>" + end);
}

// Junk of the same size: refused at its first byte.
QByteArray Junk(bool binary)
{
    return QByteArray(LargeBytes, binary ? '\xff' : 'x');
}

// A "responding" request, which needs no log-on, with one element of millions of attributes.
QByteArray AttributeBomb()
{
    const TROMessageContent request =
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding"));
    QByteArray body = TROSOAPMessage().Encode(request);
    const QByteArray end = "</responding>";
    return body.replace(end, "<x" + QByteArray(" a=\"\"").repeated(LargeBytes / 5) + "/>" + end);
}

// What the server spends on a request: its processor time, and how far its peak memory rose.
struct TCost
{
    double Seconds = 0;
    qint64 PeakRise = 0;
};

TCost Cost(const TRecordServerProcess &server, const std::function<void()> &request)
{
    const double seconds = server.CpuSeconds();
    const qint64 peak = server.PeakMemoryBytes();
    request();
    return TCost{server.CpuSeconds() - seconds, server.PeakMemoryBytes() - peak};
}

// Junk's cost is the reading of its bytes; reading every value of the message cost several times that
// time and hundreds of megabytes more.
void ExpectCostOfJunk(const TCost &cost, const TCost &junk)
{
    EXPECT_LT(cost.Seconds, 2 * junk.Seconds + 0.2) << "processor seconds; junk " << junk.Seconds;
    EXPECT_LT(cost.PeakRise, junk.PeakRise + (128 << 20)) << "bytes; junk " << junk.PeakRise;
}

} // namespace

TEST_F(TStandInStrangers, ALargeMessageWithoutASessionCostsWhatJunkCosts)
{
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "SOAP");
        const QString address = binary ? Server.BinaryAddress() : Server.SOAPAddress();
        const TCost junk = Cost(Server, [&] { EXPECT_EQ(Post(address, Junk(binary), binary).Status, 500); });
        TROHttpAnswer answer;
        const TCost save = Cost(Server, [&] { answer = Post(address, LargeSave(binary), binary); });
        EXPECT_EQ(answer.Status, 500);
        EXPECT_TRUE(answer.Body.contains("EROSessionNotFound")) << answer.Body.left(2000).toStdString();
        ExpectCostOfJunk(save, junk);
    }
    // A real save still goes.
    auto client = LoggedOn(QStringLiteral("after@example.org"));
    EXPECT_TRUE(client->Save(SampleTxf()));
}

TEST_F(TStandInStrangers, AnElementOfCountlessAttributesIsRefusedBeforeItIsBuilt)
{
    const TCost junk =
        Cost(Server, [&] { EXPECT_EQ(Post(Server.SOAPAddress(), Junk(false), false).Status, 500); });
    TROHttpAnswer answer;
    const TCost bomb = Cost(Server, [&] { answer = Post(Server.SOAPAddress(), AttributeBomb(), false); });
    EXPECT_EQ(answer.Status, 500);
    EXPECT_TRUE(answer.Body.contains("it holds more than 100000 values"))
        << answer.Body.left(2000).toStdString();
    ExpectCostOfJunk(bomb, junk);

    TStandInClient client(Server);
    EXPECT_EQ(client.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
}
