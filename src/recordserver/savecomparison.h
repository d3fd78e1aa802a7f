#pragma once
// Whether a save of a record replaces the record the server holds: decided in the transaction that would
// store it (TRecordStore::SaveRecord), from what the save says of itself and the save the record holds.
// Save times are compared as texts for equality, never by order: each is its sender's own clock.
//
// A save under the record's ids replaces it when it is based on the save the record holds, or when the
// record holds one of the sender's own earlier attempts. A new record sent again with its key replaces the
// record its key made only when that record holds one of the sender's own attempts: once anyone has saved
// it since, it is a later save like any other. A save that the record holds already (a relay sending it
// twice) stores nothing and is answered as stored, since the server holds what was sent.

#include "recordserver/recordstore.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The saves a client says a save of a record is based on: the one its copy was read from or last saved as,
// and its own earlier attempts since, whose answers it did not get. The texts are save times in the
// record's XML form; an empty base: a copy that carries no save time.
struct TSaveBase
{
    QString Base;
    QStringList Own;
    bool Holds(const QString &savedToServer) const
    {
        return savedToServer == Base || Own.contains(savedToServer);
    }
};

// What a save says of itself, as the client sent it.
struct TSentSave
{
    // The save's own time; empty: its sender writes none.
    QString SavedToServer;
    // Nothing from a program that does not say what its saves are based on.
    std::optional<TSaveBase> Base;
    // Sent as a new record with its key, the record's ids unknown to the sender.
    bool Keyed = false;
    // The patient it was sent as; -1: a new one.
    int32_t PatientId = -1;
};

// What becomes of the save, sent for a record of the patient given that holds the save given.
TSaveOutcome CompareSave(const TSentSave &sent, int32_t recordPatientId, const THeldSave &held);
