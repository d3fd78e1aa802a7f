#pragma once
// Receives the answer of a server record search and shows it as rows of a record list, each named from
// the patient-details file. A record the file does not know shows "no data" as its patient, with the
// server's dates, and is marked read only: opening it can put no patient back, and a save would file it
// under a new server patient.

#include "server/utelvoservermessages_search.h"

class QTreeWidget;
class TfrInternetRecordList;

class TListRecordsInFrame : public ITransferTTelvoOpenFiles
{
public:
    // Fills list (the frame's own or a staging list of the owner) with the frame's rows; owns neither,
    // and both must outlive the search.
    TListRecordsInFrame(TfrInternetRecordList &frrecords, QTreeWidget &lvrecords);

    void TransferRecords(const ttelvoopenfiles &records, IProcessUserMessage &UserMessageProcessor) override;

private:
    TfrInternetRecordList &frrecords;
    QTreeWidget &lvrecords;
};
