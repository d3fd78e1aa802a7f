// Connections that do not play by HTTP: a request that never ends, and one with two lengths.

#include "recordserver/standinclient.h"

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
        Connected = Socket.waitForConnected(5000);
    }

    void Send(const QByteArray &bytes)
    {
        Socket.write(bytes);
        Socket.waitForBytesWritten(5000);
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
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"), QStringLiteral("1")};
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
        EXPECT_EQ(connection.ReadUntilClosed(8000), QByteArray());
        EXPECT_EQ(connection.Socket.state(), QAbstractSocket::UnconnectedState);
        EXPECT_GE(timer.elapsed(), 800);
    }

    const QByteArray body = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    TRawConnection trickle(Server);
    ASSERT_TRUE(trickle.Connected);
    trickle.Send(Head + "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n");
    for (int part = 0; part < 3; ++part) {
        QThread::msleep(600);
        const qsizetype from = part * body.size() / 3;
        trickle.Send(body.mid(from, (part + 1) * body.size() / 3 - from));
    }
    EXPECT_TRUE(trickle.ReadUntilClosed(8000).contains("Telvo stand-in record server"));
}

TEST_F(TStandInConnections, TwoDifferentLengthsAreABadRequest)
{
    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    connection.Send(Head + "Content-Length: 5\r\nContent-Length: 50\r\n\r\n<soap" + QByteArray(45, ' '));
    EXPECT_TRUE(connection.ReadUntilClosed(8000).startsWith("HTTP/1.1 400"));
    EXPECT_TRUE(Server.Requests().isEmpty());
}
