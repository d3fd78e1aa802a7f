#pragma once
// One record of the load test, saved to the record server on a thread of its own: its own channel and
// binary message under the session's client identity, one blocking save bounded by the channel's
// time-out. The thread reads nothing shared: the record's anonymous text and the server's address are
// taken on the main thread before it starts, and its result line leaves by a queued signal.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QUuid>

class TInternetDatabaseLoadTestThread : public QThread
{
    Q_OBJECT

public:
    TInternetDatabaseLoadTestThread(QByteArray record, QString description, QString url, QUuid clientid,
                                    QObject *parent = nullptr);

signals:
    // "Saved in <duration> - <description>", the server's refusal, or the error that ended the save.
    void ResultLine(const QString &line);

protected:
    void run() override;

private:
    QString SaveRecord();

    const QByteArray frecord;
    const QString FDescription;
    const QString url;
    const QUuid clientid;
};
