#pragma once
// A record saved and opened again must be the record it was: every record the tests build is checked
// this way (see the record builder).

#include "record/uobjects_record.h"

#include <QByteArray>
#include <QString>

// The record's file as a save writes it.
QByteArray SavedBytes(const TSpirometryRecordContainer &record);
// What goes wrong when the record is saved and read again, in words; empty when it reads back without
// a message, EqualTo itself, and its second save is byte for byte its first.
QString SaveAndReopenProblem(const TSpirometryRecordContainer &record);
