#include "shell/recordbridge.h"

#include <QMetaObject>

TRecordBridge::TRecordBridge(TSpirometryRecordContainer &record, QObject *parent)
    : QObject(parent), FRecord(&record)
{
    // Registering tells one batch: the first `changed` follows in the next turn of the event loop.
    FSubscription = record.Locked()->RegisterClient(this);
}

void TRecordBridge::RecordChanged(TSpirometryRecordContainer *, TRecordChangeType change)
{
    switch (change) {
    case cDemographic:
        emit demographicChanged();
        break;
    case cTimeline:
        emit timelineChanged();
        break;
    case cComment:
        emit commentChanged();
        break;
    case cBatch:
        emit batchChanged();
        break;
    case cClosing:
        FRecord = nullptr;
        FChangePending = false;
        emit closing();
        return;
    }
    ScheduleChanged();
}

void TRecordBridge::ScheduleChanged()
{
    if (FChangePending)
        return;
    FChangePending = true;
    // Dropped by Qt when the bridge goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FChangePending || !FRecord)
                return;
            FChangePending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}
