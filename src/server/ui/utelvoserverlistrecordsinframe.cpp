#include "server/ui/utelvoserverlistrecordsinframe.h"

#include "foundation/uoptions.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"

TListRecordsInFrame::TListRecordsInFrame(TfrInternetRecordList &frrecords, QTreeWidget &lvrecords)
    : frrecords(frrecords), lvrecords(lvrecords)
{
}

void TListRecordsInFrame::TransferRecords(const ttelvoopenfiles &records,
                                          IProcessUserMessage &UserMessageProcessor)
{
    frrecords.clearRecords(lvrecords);
    const QString noData = QStringLiteral("no data");
    TInternetPersonalDetails placeholder;
    placeholder.PatientId = noData;
    placeholder.FirstName = noData;
    placeholder.FamilyName = noData;
    placeholder.InternetPatientId = -1;
    placeholder.ReadOnlyRecord = true;
    const TProgramOptions *options = RegisteredProgramOptions();
    const QString fileName = options ? options->InternetPersonalDetailsFilename() : QString();
    const auto known = LoadPersonalDetailsList(fileName, UserMessageProcessor);
    if (!known)
        return;
    // An entry of another server or account that has a record of the same id names someone else.
    const QString account = CurrentServerAccount();
    const auto entryOf = [&known, &account](int32_t recordId) -> const TInternetPersonalDetails * {
        for (int i = 0; i < known->Count(); ++i) {
            const TInternetPersonalDetails *entry = known->getByIndex(i);
            if (entry->InternetRecordId == recordId &&
                (entry->ServerAccount.isEmpty() || entry->ServerAccount == account))
                return entry;
        }
        return nullptr;
    };
    QList<TServerRecordDays> serverDays;
    for (int i = 0; i < records.Count(); ++i) {
        if (!records.Items(i))
            continue;
        const ttelvoopenfile &record = *records.Items(i);
        serverDays.append({record.recordid, record.startdate, record.enddate});
        if (const TInternetPersonalDetails *entry = entryOf(record.recordid)) {
            // Named from this computer's file, with the days the server holds now: another computer's
            // save may have moved them since this computer last saved the record.
            TInternetPersonalDetails row;
            row.Copy(*entry);
            row.StartDate = record.startdate;
            row.EndDate = record.enddate;
            frrecords.AddRecord(lvrecords, row);
            continue;
        }
        placeholder.InternetRecordId = record.recordid;
        placeholder.StartDate = record.startdate;
        placeholder.EndDate = record.enddate;
        frrecords.AddRecord(lvrecords, placeholder);
    }
    // The Open list, which reads only the file, then shows the same days.
    UpdatePersonalDetailsRecordDays(fileName, account, serverDays, UserMessageProcessor);
}
