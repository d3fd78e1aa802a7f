/*
 * Sessions lapse by comparison on lookup, not by a timer: a lapsed one stays in the hash until
 * Use, Open or a drop removes it.
 */
#include "recordserver/recordsessions.h"

QString TRecordServerSessions::Open(const QUuid &client, int32_t userId)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithBraces);
    FSessions.insert(client, TSession{id, userId, TClock::now()});
    return id;
}

std::optional<int32_t> TRecordServerSessions::Use(const QUuid &client)
{
    const auto session = FSessions.find(client);
    if (session == FSessions.end())
        return std::nullopt;
    const TClock::time_point now = TClock::now();
    // With a timeout of 60 s, an age of exactly 60 s still passes; the steady clock ignores
    // changes of the system time.
    if (now - session->LastUse > FTimeout) {
        FSessions.erase(session);
        return std::nullopt;
    }
    session->LastUse = now;
    return session->UserId;
}

std::optional<int32_t> TRecordServerSessions::UserOf(const QUuid &client) const
{
    const auto session = FSessions.constFind(client);
    // Same limit as in Use, but a lapsed entry is left in place, as this method is const.
    if (session == FSessions.constEnd() || TClock::now() - session->LastUse > FTimeout)
        return std::nullopt;
    return session->UserId;
}
