#pragma once
// How a client connection ends once it reads nothing more but to drop it: after a refused request, a request
// that ends the connection, or an answer cut off. What comes is read and forgotten a turn at a time, taking
// turns with the other connections that drop (dropturns.h), at most the rest of the refused body and a few
// megabytes more. Once its last answer is written the connection lingers: its sending ends once the answer is
// sent, and the client is given the time of a request, and past the refused body a few seconds more, to close
// itself: the client sees the answer, which a close with its bytes unread would reset away.

#include "recordserver/dropturns.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QAbstractSocket;

class TConnectionClosing
{
public:
    // Where the connection is in its life; each phase follows the one before.
    enum class TPhase
    {
        // Requests are read and carried out.
        Reading,
        // Nothing more is read but to be dropped; the answers owed before are still written.
        Dropping,
        // The last answer is written: the sending ends once it is sent, and what comes is dropped.
        Lingering,
    };
    // Reads from the socket, and tells the connection of a client that has gone.
    using TRead = std::function<qint64(char *into, qint64 count)>;
    // The bytes of the answers written that the system has not taken yet.
    using TUnsent = std::function<qint64()>;

    // The deadline is the connection's: a request's while it reads, the lingering's after; the connection is
    // the context of the calls back, which stop once it has gone.
    TConnectionClosing(QAbstractSocket *socket, TDropTurns &dropTurns, QTimer &deadline, QObject *connection,
                       TRead read, TUnsent unsent);

    TPhase Phase() const { return FPhase; }
    // Nothing more is read but to be dropped.
    bool Begun() const { return FPhase != TPhase::Reading; }
    // Reads nothing more but to drop it: at most the rest of a refused body and a few megabytes more.
    void StopReading(qint64 bodyLeft);
    // Drops what comes, nothing of it allowed: the last answer was cut off.
    void CutOff() { FPhase = TPhase::Dropping; }
    // Counts bytes read and forgotten elsewhere.
    void CountDropped(qint64 bytes) { FDropped += bytes; }
    // Reads what came through a fixed scratch room and forgets it, a turn at a time; ends the connection past
    // what may be dropped.
    void Drop();
    // The last answer is written: ends the sending once it is sent, and drops what comes until the client
    // closes, the time given has passed, or what may be dropped has come.
    void Linger(std::chrono::milliseconds time);
    // Some of what was written was sent: while it lingers, the sending ends once all is.
    void Sent();

private:
    void ShutDownSending();

    QAbstractSocket *FSocket;
    TDropTurns &FDropTurns;
    QTimer &FDeadline;
    QObject *const FConnection;
    const TRead FRead;
    const TUnsent FUnsent;
    TPhase FPhase = TPhase::Reading;
    // What has been dropped; the rest of the refused body, and all that may be dropped.
    qint64 FDropped = 0;
    qint64 FDropRest = 0;
    qint64 FDropAllowed = 0;
    // It waits for its next turn to drop.
    bool FDropWaits = false;
    bool FLingerShortened = false;
    bool FSendingEnded = false;
};
