#pragma once
// The log-on sessions of the stand-in, in memory: one per client identity, lapsing after a time without
// requests. A restarted server has forgotten every log-on, as a real one would.

#include <QHash>
#include <QString>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <optional>

class TRecordServerSessions
{
public:
    explicit TRecordServerSessions(std::chrono::seconds timeout) : FTimeout(timeout) {}

    // Opens a new session of the client for the user, in place of any it had; answers its id.
    QString Open(const QUuid &client, int32_t userId);
    // The user of the client's live session, whose time starts again; nothing when the client has none or
    // it has lapsed (it is then dropped).
    std::optional<int32_t> Use(const QUuid &client);
    // Whether the client has a live session, and its user, without starting its time again.
    bool Live(const QUuid &client) const { return UserOf(client).has_value(); }
    std::optional<int32_t> UserOf(const QUuid &client) const;
    void Drop(const QUuid &client) { FSessions.remove(client); }
    void DropAll() { FSessions.clear(); }

private:
    using TClock = std::chrono::steady_clock;
    struct TSession
    {
        QString Id;
        int32_t UserId = -1;
        TClock::time_point LastUse;
    };

    std::chrono::seconds FTimeout;
    QHash<QUuid, TSession> FSessions;
};
