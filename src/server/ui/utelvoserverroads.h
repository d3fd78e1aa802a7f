#pragma once
// The record server's roads as the main window takes them: the checks of the patient-details file,
// opening records from the server, the start date of the last new record, the upload of local backups,
// the patient-details tools and the audit windows of the surveillance scheme.

#include "shell/serverroads.h"

class TFileController;
class TJarnMDIFrame;
class TProgramOptions;
class TTelvoServerSaveRoad;

class TTelvoServerRoads : public ITelvoServerRoads
{
public:
    // All must outlive the roads; the audit reports open in the frame's MDI area (none without a frame).
    TTelvoServerRoads(const TProgramOptions &options, TFileController &controller,
                      const TTelvoServerSaveRoad &saveRoad, TJarnMDIFrame *frame = nullptr)
        : FOptions(options), FController(controller), FSaveRoad(saveRoad), FFrame(frame)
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

    // The audit data form when a window of that patient is active, else the chooser preset with it.
    void ShowAuditPatientData(int internetPatientId) override;
    // The report window open in the frame, brought forward, or a new one.
    void ShowAuditPatientReport() override;
    void ShowAuditCentreReport() override;

    void BackupPersonalDetails() override;
    void RestorePersonalDetails() override;
    void ImportPatientDetails() override;
    void ExportPatientDetails() override;
    void ExportPatientDetailsOfOpenRecords() override;
    void DeletePatientsAndRecords() override;

private:
    const TProgramOptions &FOptions;
    TFileController &FController;
    const TTelvoServerSaveRoad &FSaveRoad;
    TJarnMDIFrame *FFrame;
};
