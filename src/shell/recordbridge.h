#pragma once
// The one way windows hear of a record's changes: a QObject that is a client of the record and passes
// each change on as a Qt signal, so that a window connects to it under Qt's own lifetime rules (a
// connection ends when either side is destroyed). A window owns its bridge, as a child or a member.
//
// Each kind of change has its signal, sent at once. `changed` comes once per turn of the event loop
// however many changes that turn brought, for the one recalculation they call for. `closing` is the
// last signal: the record is going, the bridge lets go of it and a pending `changed` is dropped.

#include "record/uobjects_record.h"

#include <QObject>

class TRecordBridge : public QObject, private ISerialSpirometryRecordClient
{
    Q_OBJECT

public:
    explicit TRecordBridge(TSpirometryRecordContainer &record, QObject *parent = nullptr);

    // nullptr once the record has closed.
    TSpirometryRecordContainer *Record() const { return FRecord; }

signals:
    void demographicChanged();
    void timelineChanged();
    void commentChanged();
    void batchChanged();
    void closing();
    void changed();

private:
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override;
    void ScheduleChanged();

    TSpirometryRecordContainer *FRecord;
    bool FChangePending = false;
    TRecordSubscription FSubscription;
};
