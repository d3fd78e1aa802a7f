#pragma once
// The state of one EPR save: the messages its checks gather, shown to the user as one text and written
// to the record's rows in tblErrors, and the database ids of the record and of its named values.

#include <QList>
#include <QString>

#include <vector>

struct TDatabaseError
{
    QString error;
    // Removed from tblErrors by the next save of the record.
    bool deleteonsave = false;
    // Concerns the patient's combined graph.
    bool combined = false;
    // A contradiction the user must look at; kept with the message, never written.
    bool showstopper = false;
};

class TDatabaseErrorList
{
public:
    void Add(const QString &e, bool deleteonsave, bool combined, bool showstopper);
    // Raises EListError for an index outside the list.
    const TDatabaseError &getByIndex(int index) const;
    void Insert(int index, const TDatabaseError &message);
    // The messages joined by CR LF, none after the last.
    QString Text() const;
    int Count() const { return static_cast<int>(FMessages.size()); }
    void Clear() { FMessages.clear(); }

private:
    std::vector<TDatabaseError> FMessages;
};

// Paired lists correspond by index.
struct TDatabaseRaveVuriData
{
    int FRecordID = 0;
    int FInternetPatientID = 0;
    QList<int> FAgentIDs, FTreatmentIDs, FSetIDs, FJobIDs, FAgentConfirmedIDs, FAgentIgEIDs,
        FAgentChallengeResultIDs, FJobExposedIDs;
    int FCompanyID = 0, FPosGSID = 0, FNegGSID = 0, FMeterID = 0, FConfoundID = 0, FExposureLevelID = 0,
        FRaceID = 0;
};
