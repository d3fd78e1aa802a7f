#pragma once
// Records and listeners for the shell's core tests.

#include "record/uobjects_record.h"
#include "shell/ucontroller.h"
#include "support/qtprinters.h"
#include "support/recordbuilder.h"

#include <QStringList>

#include <memory>

// A record of one patient with a PEF reading at noon on each day from firstDay to lastDay.
struct TRecordSpec
{
    QString First = QStringLiteral("Ann");
    QString Family = QStringLiteral("Lee");
    QString ID = QStringLiteral("H1");
    int FirstDay = 0;
    int LastDay = 2;
    QString File;
    bool Server = false;
    int RecordID = -1;
    int PatientID = -1;
    bool InDatabase = false;
};

inline std::unique_ptr<TSpirometryRecordContainer> MakeRecord(const TRecordSpec &spec)
{
    TRecordBuilder builder;
    builder.Patient(spec.First, spec.Family, spec.ID);
    for (int day = spec.FirstDay; day <= spec.LastDay; ++day)
        builder.Reading(At(day, 12), 450);
    if (!spec.File.isEmpty())
        builder.File(spec.File);
    TDemographic &demographic = builder.Demographic();
    demographic.setInInternetDatabase(spec.Server);
    demographic.setInternetRecordID(spec.RecordID);
    demographic.setInternetPatientID(spec.PatientID);
    auto record = builder.Build();
    // Not kept in record files: set after the builder's check that the record reads back.
    if (spec.InDatabase) {
        record->Editable()->Demographic()->setInDatabase(true);
        record->Editable()->setModified(false);
    }
    return record;
}

// What the controller tells its clients, in order.
class TRecordingOpenRecordsClient : public IOpenRecordsClient
{
public:
    void OpenRecordsChanged() override { Told << QStringLiteral("OpenRecordsChanged"); }
    void OneRecordChanged(TSpirometryRecordContainer *record) override
    {
        Told << QStringLiteral("OneRecordChanged ") + record->Locked()->DemographicReadOnly()->FirstName();
    }
    QStringList Told;
};
