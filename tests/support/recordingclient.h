#pragma once
// A record client that keeps every change it is told of.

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
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override
    {
        Changes << change;
        if (Log)
            Log->append({this, change});
        if (UnregisterOnClosing && change == cClosing)
            record->Locked()->UnregisterClient(this);
    }
    QList<TRecordChangeType> Changes;
    QList<std::pair<TRecordingClient *, TRecordChangeType>> *Log;
    bool UnregisterOnClosing = false;
};
