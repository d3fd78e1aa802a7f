#include "server/ui/utelvoserverroads.h"

#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "server/ui/uencryptdetails.h"
#include "server/ui/ufdeleteinternetpatientsandrecords.h"
#include "server/ui/ufexportpatientdetails.h"
#include "server/ui/ufimportpatientdetails.h"
#include "server/ui/ufopeninternetprogress.h"
#include "server/ui/ufrestorepersonaldetails.h"
#include "server/ui/ufsavelocalbackupstointernet.h"
#include "server/ui/usaverecordtodatabases.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"

bool TTelvoServerRoads::Offers(TServerRoad road) const
{
    return road == TServerRoad::Records || road == TServerRoad::LocalBackups ||
           road == TServerRoad::PatientDetails;
}

bool TTelvoServerRoads::CanOpenPersonalDetailsFile(IProcessUserMessage &sink)
{
    return ::CanOpenPersonalDetailsFile(FOptions.InternetPersonalDetailsFilename(), sink);
}

bool TTelvoServerRoads::PersonalDetailsFileExists(IProcessUserMessage &sink)
{
    return ::PersonalDetailsFileExists(FOptions.InternetPersonalDetailsFilename(), sink);
}

bool TTelvoServerRoads::ConfirmCreatePersonalDetailsFile()
{
    return ::ConfirmCreatePersonalDetailsFile(FOptions.InternetPersonalDetailsFilename());
}

QList<int> TTelvoServerRoads::OpenRecords()
{
    return OpenRecordsFromTelvoServer(FController);
}

TDateTime TTelvoServerRoads::NewRecordStartDate() const
{
    return FSaveRoad.NewRecordStartDate();
}

void TTelvoServerRoads::SaveLocalBackups()
{
    ShowSaveLocalBackups(FOptions);
}

void TTelvoServerRoads::CopyPersonalDetails(const TSpirometryRecordContainer &from,
                                            TSpirometryRecordContainer &to)
{
    // A read-only record keeps what it has.
    if (to.Locked()->IsReadOnly())
        return;
    TInternetPersonalDetails details;
    details.readFromSpirometryRecord(*from.Locked());
    details.writePatientToSpirometryRecord(*to.Editable());
}

void TTelvoServerRoads::BackupPersonalDetails()
{
    ::BackupPersonalDetails(FOptions);
}

void TTelvoServerRoads::RestorePersonalDetails()
{
    ShowRestorePersonalDetails(FOptions);
}

void TTelvoServerRoads::ImportPatientDetails()
{
    ShowImportPatientDetails(FOptions);
}

void TTelvoServerRoads::ExportPatientDetails()
{
    ShowExportPatientDetails(FOptions);
}

void TTelvoServerRoads::ExportPatientDetailsOfOpenRecords()
{
    ShowExportPatientDetailsOpenRecords(FOptions, FController);
}

void TTelvoServerRoads::DeletePatientsAndRecords()
{
    ShowDeleteInternetPatientsAndRecords(FOptions);
}
