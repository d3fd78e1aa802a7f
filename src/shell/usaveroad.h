#pragma once
// Where a changed record is saved, and the saves the main window starts: one record ("Save", the
// closing question of a record) and every changed open record ("Save All", the closing question of
// the program).
//
// The save road is a plug point: the record-server client registers the road that saves to the
// server, the EPR or a local file. Until it does, the local road stands in: a record that belongs
// neither on the server nor in the EPR is saved to its local record file, and a record marked for
// either stays changed with a "Cannot Save Record" message.

#include "foundation/plugpoint.h"

class IProcessUserMessage;
class TFileController;
class TSpirometryRecordContainer;

class ISaveRoad
{
public:
    virtual ~ISaveRoad() = default;
    // Saves the changed record everywhere it belongs, inside one update bracket of the record; the
    // record's changed mark stays as the save left it. Answers whether it was saved; an unchanged record
    // is not saved and answers false. Never raises: failures go to the sink.
    virtual bool SaveRecordToDatabasesLocked(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                             bool isNew) = 0;
    // Saves every changed open record, each where it belongs, and tells the user how many were saved.
    virtual void SaveAll(TFileController &controller) = 0;
};

// Not owned; nullptr puts the local road back.
extern TPlugPoint<ISaveRoad> SaveRoadPoint;
ISaveRoad &SaveRoad();

// The road of a program without a record server.
class TLocalSaveRoad : public ISaveRoad
{
public:
    bool SaveRecordToDatabasesLocked(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                     bool isNew) override;
    // Saves the records one after another, messages in pop-ups, then shows "n records saved out of m
    // modified records".
    void SaveAll(TFileController &controller) override;

    // The steps inside the bracket; raises what the writer raises.
    bool SaveRecordToDatabases(TSpirometryRecordContainer &record, IProcessUserMessage &sink, bool isNew);

protected:
    // The server's part of the save, for a record that belongs on the server; answers whether the server
    // took it. Without a server the record stays changed and the sink is told why.
    virtual bool SaveRecordToRecordServer(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                          bool isNew);

    // Set when the user cancels a choice the save asks for (a file name, the server patient of a new
    // record), so that the rest of the run is skipped.
    bool SaveCancelled = false;
};

// The record is changed and may be saved by the Save action: not read only, and not a record of an
// EPR that is not in use.
bool IsSavableChanged(const TSpirometryRecordContainer &record);
bool AnySavableChanged(const TFileController &controller);
// What Save and Save All offer: a changed record as above, or one whose last changes wait in its backup
// on this computer only, after a failed save.
bool MaySave(const TSpirometryRecordContainer &record);
bool AnyMaySave(const TFileController &controller);
// A record whose last changes wait in its backup only is marked changed, so that a save sends them.
void MarkBackedUpChangesForSaving(TSpirometryRecordContainer &record);
// Closing asks to save a record whose last changes wait in its backup only, as it asks for a changed one,
// until the user has been told at a closing that they stay there: closing again then leaves them in the
// backup, until another save of the record fails.
bool BackupNotToldAtClosing(const TSpirometryRecordContainer &record);
bool AnyBackupNotToldAtClosing(const TFileController &controller);
// The user was told at a closing that the record's changes stay in its backup.
void NoteLeftInBackupAtClosing(const TSpirometryRecordContainer &record);
// The record is closed.
void ForgetLeftInBackup(const TSpirometryRecordContainer &record);
// Why closing stopped after the save of its question left changes in local backups only: the record, or
// every record and the program, stays open, and closing again leaves the changes there.
QString RecordChangesOnlyInBackupNotice(const QString &record);
QString ChangesOnlyInBackupsNotice();

// The main window's save of one record (one whose changes wait in its backup included): for a server record
// the patient-details file must open (and,
// unless the record is new, exist or be created); then the road saves it behind the hourglass, with its
// messages in pop-ups. "Record saved successfully" goes to the hint line only when the record is no
// longer changed afterwards (a declined overwrite saves nothing).
bool SaveRecord(TSpirometryRecordContainer &record, bool isNew);
