#include "recordserver/httpconnection_closing.h"

#include <QAbstractSocket>

#include <algorithm>

#include <sys/socket.h>

namespace {

// What is dropped after a refused request beyond the rest of its body, and for how long.
constexpr qint64 LingerBytes = 16 * 1024 * 1024;
constexpr std::chrono::milliseconds LingerTime{5000};

} // namespace

TConnectionClosing::TConnectionClosing(QAbstractSocket *socket, TDropTurns &dropTurns, QTimer &deadline,
                                       QObject *connection, TRead read, TUnsent unsent)
    : FSocket(socket), FDropTurns(dropTurns), FDeadline(deadline), FConnection(connection),
      FRead(std::move(read)), FUnsent(std::move(unsent))
{
}

void TConnectionClosing::StopReading(qint64 bodyLeft)
{
    FPhase = TPhase::Dropping;
    FDropRest = bodyLeft;
    FDropAllowed = FDropRest + LingerBytes;
}

void TConnectionClosing::Drop()
{
    static char scratch[TDropTurns::TurnBytes];
    const qint64 turn = FDropTurns.Take();
    qint64 left = turn;
    // What waits in the system is dropped there, uncopied (the room is named but not written); through TLS
    // it must be read.
    if ((FSocket->openMode() & QIODevice::Unbuffered) && FSocket->socketDescriptor() >= 0) {
        const int descriptor = static_cast<int>(FSocket->socketDescriptor());
        for (ssize_t dropped = 0; left > 0 && FDropped <= FDropAllowed &&
                                  (dropped = ::recv(descriptor, scratch, static_cast<std::size_t>(left),
                                                    MSG_TRUNC | MSG_DONTWAIT)) > 0;
             left -= dropped)
            FDropped += dropped;
    }
    // A read that finds nothing lets the socket look for more, and tells whether the client has gone.
    for (qint64 got = 0; left > 0 && (got = FRead(scratch, left)) > 0; left -= got)
        FDropped += got;
    FDropTurns.GiveBack(left);
    if (FDropped > FDropAllowed) {
        FSocket->abort();
        return;
    }
    // Past the refused body, the client that still sends is given a few seconds more to close.
    if (FPhase == TPhase::Lingering && !FLingerShortened && FDropped >= FDropRest) {
        FLingerShortened = true;
        FDeadline.start(std::min<std::chrono::milliseconds>(
            LingerTime, std::chrono::milliseconds(std::max(FDeadline.remainingTime(), 0))));
    }
    // A whole turn was dropped, or none could be: more may wait, behind the other connections' turns.
    if (left == 0 && !FDropWaits) {
        FDropWaits = true;
        FDropTurns.Wait(FConnection, [this] {
            FDropWaits = false;
            Drop();
        });
    }
}

void TConnectionClosing::Linger(std::chrono::milliseconds time)
{
    FPhase = TPhase::Lingering;
    FDeadline.start(time);
    ShutDownSending();
    Drop();
}

void TConnectionClosing::Sent()
{
    if (FPhase == TPhase::Lingering)
        ShutDownSending();
}

void TConnectionClosing::ShutDownSending()
{
    if (FSendingEnded || FUnsent() > 0)
        return;
    FSendingEnded = true;
    ::shutdown(static_cast<int>(FSocket->socketDescriptor()), SHUT_WR);
}
