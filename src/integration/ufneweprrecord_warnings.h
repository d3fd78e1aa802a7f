#pragma once
// The warnings of the two dialogs that tie a record to an EPR entry: what the user must confirm (very
// important, ticked one by one) and what the user should check, from the entry's data and, when a record
// is saved into the EPR, from that record.

#include "integration/udmepr.h"

#include <QStringList>

class TSpirometryRecordReadOnly;

struct TEPRWarnings
{
    QStringList VeryImportant;
    QStringList Notes;
};

// A new record made from the entry; the gold standards and development sets only in the research mode.
TEPRWarnings NewEPRRecordWarnings(const TNewRecordData &data, bool researchMode);

// The names and patient id the dialog shows.
struct TEPRPatientShown
{
    QString FirstName;
    QString FamilyName;
    QString PID;
};

// The record saved into the EPR as the entry.
TEPRWarnings SaveIntoEPRWarnings(const TNewRecordData &data, const TSpirometryRecordReadOnly &record,
                                 const TEPRPatientShown &shown);
