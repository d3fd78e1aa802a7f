#pragma once
// The record server's roads as the main window takes them: the checks of the patient-details file,
// opening records from the server, the start date of the last new record, and the upload of local
// backups, and the patient-details tools. The audit windows are not offered yet.

#include "shell/serverroads.h"

class TFileController;
class TProgramOptions;
class TTelvoServerSaveRoad;

class TTelvoServerRoads : public ITelvoServerRoads
{
public:
    // All three must outlive the roads.
    TTelvoServerRoads(const TProgramOptions &options, TFileController &controller,
                      const TTelvoServerSaveRoad &saveRoad)
        : FOptions(options), FController(controller), FSaveRoad(saveRoad)
    {
    }

    bool Offers(TServerRoad road) const override;

    bool CanOpenPersonalDetailsFile(IProcessUserMessage &sink) override;
    bool PersonalDetailsFileExists(IProcessUserMessage &sink) override;
    bool ConfirmCreatePersonalDetailsFile() override;

    QList<int> OpenRecords() override;
    TDateTime NewRecordStartDate() const override;

    void SaveLocalBackups() override;
    void CopyPersonalDetails(const TSpirometryRecordContainer &from, TSpirometryRecordContainer &to) override;

    void BackupPersonalDetails() override;
    void RestorePersonalDetails() override;
    void ImportPatientDetails() override;
    void ExportPatientDetails() override;
    void ExportPatientDetailsOfOpenRecords() override;
    void DeletePatientsAndRecords() override;

    // Not offered: nothing happens.
    void ShowAuditPatientData(int) override {}
    void ShowAuditPatientReport() override {}
    void ShowAuditCentreReport() override {}

private:
    const TProgramOptions &FOptions;
    TFileController &FController;
    const TTelvoServerSaveRoad &FSaveRoad;
};
