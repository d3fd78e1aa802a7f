#pragma once
// The save road of a program with a record server: a changed record that belongs on the server goes to
// it (a record without a server patient first through the new-record wizard); a record of the EPR or a
// local record takes the local road's branch. "Save All" runs as a batch with a results tree.

#include "foundation/sysutils.h"
#include "shell/usaveroad.h"

class TProgramOptions;

class TTelvoServerSaveRoad : public TLocalSaveRoad
{
public:
    // The options name the patient-details file; the open records (nullptr for none) show their
    // patients' latest values in the new-record wizard. Both must outlive the road.
    TTelvoServerSaveRoad(const TProgramOptions &options, const TFileController *openRecords)
        : FOptions(options), FOpenRecords(openRecords)
    {
    }

    void SaveAll(TFileController &controller) override;

    // The start date the user gave in the wizard at the last first save of a new record.
    TDateTime NewRecordStartDate() const { return FNewRecordStartDate; }

protected:
    bool SaveRecordToRecordServer(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                  bool isNew) override;

private:
    const TProgramOptions &FOptions;
    const TFileController *FOpenRecords;
    TDateTime FNewRecordStartDate = 0;
};
