#pragma once
// A record client that keeps every change it is told of, from the moment it listens to a record until
// it goes.

#include "record/uobjects_record.h"

#include <QList>

#include <utility>

class TRecordingClient : public ISerialSpirometryRecordClient
{
public:
    explicit TRecordingClient(QList<std::pair<TRecordingClient *, TRecordChangeType>> *log = nullptr)
        : Log(log)
    {
    }
    void Listen(const TSpirometryRecordContainer &record)
    {
        Subscription = record.Locked()->RegisterClient(this);
    }
    void RecordChanged(TSpirometryRecordContainer *, TRecordChangeType change) override
    {
        Changes << change;
        if (Log)
            Log->append({this, change});
        if (UnregisterOnClosing && change == cClosing)
            Subscription.Cancel();
    }
    TRecordSubscription Subscription;
    QList<TRecordChangeType> Changes;
    QList<std::pair<TRecordingClient *, TRecordChangeType>> *Log;
    bool UnregisterOnClosing = false;
};
