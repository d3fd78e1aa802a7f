// Connections that do not play by HTTP: a request that never ends, and one with two lengths.

#include "recordserver/standinclient.h"
#include "support/eventdeadline.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

namespace {

// A connection of its own to the server, written to byte by byte as a test wants.
class TRawConnection
{
public:
    explicit TRawConnection(const TRecordServerProcess &server)
    {
        const QUrl address(server.BinaryAddress());
        Socket.connectToHost(address.host(), static_cast<quint16>(address.port()));
        Connected = Socket.waitForConnected(EventDeadlineMs);
    }

    void Send(const QByteArray &bytes)
    {
        Socket.write(bytes);
        Socket.waitForBytesWritten(EventDeadlineMs);
    }

    // Everything the server sends until it closes the connection, or the time is up.
    QByteArray ReadUntilClosed(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        QByteArray received;
        while (Socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < milliseconds) {
            Socket.waitForReadyRead(50);
            received += Socket.readAll();
        }
        return received + Socket.readAll();
    }

    QTcpSocket Socket;
    bool Connected = false;
};

const QByteArray Head = "POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n";

} // namespace

class TStandInConnections : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"), QStringLiteral("2")};
    }
};

// Closed after the idle time without a byte, whether the request is half sent or not begun; a request
// that keeps sending, however slowly, is answered.
TEST_F(TStandInConnections, AConnectionThatSendsNothingIsClosed)
{
    for (const QByteArray &sent : {Head + "Content-Length: 100\r\n\r\n<soap:Env", Head, QByteArray()}) {
        SCOPED_TRACE(sent.toStdString());
        TRawConnection connection(Server);
        ASSERT_TRUE(connection.Connected);
        connection.Send(sent);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(connection.ReadUntilClosed(EventDeadlineMs), QByteArray());
        EXPECT_EQ(connection.Socket.state(), QAbstractSocket::UnconnectedState);
        EXPECT_GE(timer.elapsed(), 1800);
    }

    const QByteArray body = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    TRawConnection trickle(Server);
    ASSERT_TRUE(trickle.Connected);
    trickle.Send(Head + "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n");
    // Four gaps outlast the idle time; each leaves well over a second of it for the part to arrive, however
    // busy the machine.
    for (int part = 0; part < 4; ++part) {
        QThread::msleep(700);
        const qsizetype from = part * body.size() / 4;
        trickle.Send(body.mid(from, (part + 1) * body.size() / 4 - from));
    }
    EXPECT_TRUE(trickle.ReadUntilClosed(EventDeadlineMs).contains("Telvo stand-in record server"));
}

TEST_F(TStandInConnections, TwoDifferentLengthsAreABadRequest)
{
    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    connection.Send(Head + "Content-Length: 5\r\nContent-Length: 50\r\n\r\n<soap" + QByteArray(45, ' '));
    EXPECT_TRUE(connection.ReadUntilClosed(EventDeadlineMs).startsWith("HTTP/1.1 400"));
    EXPECT_TRUE(Server.Requests().isEmpty());
}
