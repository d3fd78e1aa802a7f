#pragma once
// The EPR data module: the one access point to a hospital's EPR database, its demographics database and
// the folder tree of its record files. One module per process, made at start-up; the connections it
// opens stay open for later operations. Main thread only, one operation at a time.

#include "foundation/plugpoint.h"
#include "foundation/uoptions.h"
#include "integration/eprstatements.h"
#include "integration/udatabaseinteractionhelpers.h"
#include "shell/eprlookups.h"

#include "analysis/ucombineandsplit.h"
#include "foundation/jarnlists_strings.h"
#include "foundation/uusermessagesuppress.h"
#include "integration/eprpictures.h"
#include "record/uobjects_agents.h"
#include "record/uobjects_recordlists.h"

#include <array>
#include <functional>

TELVO_DECLARE_EXCEPTION(EEPR, Exception)

// What the EPR and the hospital system know of a patient, gathered for a new EPR record. The values
// are plain fields; the lists are owned and read through their read-only views.
class TNewRecordData
{
public:
    TNewRecordData();
    ~TNewRecordData();
    TNewRecordData(const TNewRecordData &) = delete;
    TNewRecordData &operator=(const TNewRecordData &) = delete;

    TDateTime DOB = 0;
    TDateTime StartDate = 0;
    // The names in tblMain, and the hospital system's.
    QString FirstName1, Surname1, FirstName2, Surname2;
    // The hospital system's ethnic-group and sex codes.
    QString HISSEthnicity, SGender;
    // Meter and race names from tblMain.
    QString SMeter, SRace;
    QString PID, Workplace, ExposureLevel;
    float Height = 0;
    TelvoMeterType Meter = omUnknown;
    TSex Sex = tsUnknown;
    TPredictedRace Race = orUnknown;
    int RecordID = 0;
    // The record's folder under the EPR root (with backslashes, as stored) and its file stub.
    QString RelFilePath, Filename;

    // Sorted, duplicates ignored; each job's object is true when the patient was exposed in it.
    const TJarnStringListReadOnly *Jobs() const { return FJobs.Locked(); }
    const TJarnStringListReadOnly *Sets() const { return FSets.Locked(); }
    const TJarnStringListReadOnly *Treatments() const { return FTreatments.Locked(); }
    const TTelvoAgentListReadOnly *Agents() const { return FAgents.Locked(); }
    // Lower-cased, in reading order.
    const TJarnStringListReadOnly *GoldStandards() const { return FGoldStandards.Locked(); }
    TJarnStringList *EditableJobs() const { return FJobs.Editable(); }
    TJarnStringList *EditableSets() const { return FSets.Editable(); }
    TJarnStringList *EditableTreatments() const { return FTreatments.Editable(); }
    TTelvoAgentList *EditableAgents() const { return FAgents.Editable(); }
    TJarnStringList *EditableGoldStandards() const { return FGoldStandards.Editable(); }

    // Both first names and both surnames equal, each trimmed and ignoring letter case.
    bool matchingNames() const;

private:
    TJarnStringListContainer FJobs, FSets, FTreatments, FGoldStandards;
    TTelvoAgentListContainer FAgents;
};

// The decimal digits of the file stub in order, or "0" when it has none.
QString EPRFileStubDigits(const QString &fileStub);
// The patient id without blanks around it, without "qxn" in any letter case and without the characters
// that a folder name cannot hold.
QString RepairedEPRPatientID(const QString &id);
// The folder of a record added from elsewhere, relative to the EPR root and ending in a backslash:
// pieces of two characters of the patient id, or "nopatientid\" and pieces of the file stub.
QString HistoricalRelativePath(const QString &pid, const QString &fileStub);
// Raises EEPR when a piece of the relative folder is "." or "..", which would lead out of the EPR root.
void CheckEPRRelativePath(const QString &relativePath);
// A file or folder of the EPR's tree as this machine names it: backslashes become slashes.
QString EPRLocalPath(const QString &path);
// The local folder of a relative folder under the EPR root, ending in a slash.
QString EPRFolder(const QString &root, const QString &relativePath);

class TSpirometryRecordContainer;

class TdmEPR : public IEPRDatabase, public IEPRLookups
{
public:
    TdmEPR();
    ~TdmEPR() override;
    TdmEPR(const TdmEPR &) = delete;
    TdmEPR &operator=(const TdmEPR &) = delete;

    // Opens the EPR database (an empty string keeps the one given before) and reads the twelve tables
    // it keeps open, so that a database missing one fails here. Raises EDatabaseError with the
    // driver's text; the database is closed again then.
    void OpenAllEPR(const QString &connectionString) override;
    // The configuration variable's value, its name compared ignoring case; empty when there is none.
    QString getConfigVar(const QString &name) override;
    void OpenAllDemographic(const QString &connectionString) override;
    // Closes the EPR database and opens it again with the same string.
    void Reconnect();

    // The program's EPR mode.
    bool EPRMode() const override;
    // The field's values over the rows of the table as last read, sorted; none while it is not open.
    QStringList TableValues(TEPRLookupTable table, const QString &fieldName) override;
    // The two connections; qTemp's statements run on the EPR's.
    TEPRConnection &cEPR() { return FEPR; }
    TEPRConnection &cDemographic() { return FDemographic; }
    TEPRDialect Dialect() const { return FEPR.Dialect(); }
    TDataRows Query(const TEPRStatement &statement) { return FEPR.Query(statement); }

    // A kept table's rows as last read, and reading them again.
    const TDataRows &Table(TEPRTable table) const { return FTables[table]; }
    void RefreshTable(TEPRTable table);

    // The names of the development sets, sorted by name.
    void listDevSets(QStringList &names);
    // Whether the hospital system knows the patient id.
    bool HospitalPidCheck(const QString &pid);
    // Whether tblMain holds a record of that file stub.
    bool fileInDatabase(const QString &fileStub);
    // Fills the data from the record's row, the patient's plotted records, their jobs, agents,
    // treatments and sets, and the hospital system's details.
    void getRecordData(TNewRecordData &data, int recordID, const QString &pid);

    // Writes a changed record that belongs to the EPR back into it: checks, scores and combines it, asks
    // the user about what the checks found, looks up its named values (first transaction), writes its
    // file and pictures into its EPR folder and replaces its rows (second transaction). False when the
    // user declined or cancelled, or declined to overwrite the record file; stops raise EEPR or the
    // database's error.
    bool SaveRecordInDatabase(TSpirometryRecordContainer &record);

    // Moves a record kept elsewhere into the EPR: a folder from its patient id, the tidying of values
    // older databases left, the checks of a save, its file and pictures in the new folder, new rows, and
    // its source file deleted. False when the user declined or cancelled. When the files or rows cannot
    // be written, this attempt's files are removed and the record keeps its file name and mark.
    bool AddHistoricalRecordToDatabase(TSpirometryRecordContainer &record);

    // Finds the lookup id of every named value of the record, asking the user (EPRQuestions) about each
    // name a table lacks; the record takes the answers (renamed or removed values). New values are
    // inserted on the EPR connection, inside the caller's transaction. False when the user cancelled;
    // a setter that refuses a chosen spelling raises.
    bool LookupIDs(TSpirometryRecordContainer &record);
    const TDatabaseRaveVuriData &RaveVuriData() const { return FRaveVuriData; }
    const TDatabaseErrorList &Feedback() const { return FFeedback; }

private:
    void Prepare(TSpirometryRecordContainer &record);
    QString RootPath();
    void CheckHospitalPid();
    void CheckRecordLocation();
    void RepairPatientID();
    void ScoreRecord();
    // Runs the combination; its failure becomes a feedback message. True when it ran without one.
    bool CombineWithFeedback();
    void CombinePatientRecords();
    // Runs the work in a transaction on the EPR connection: committed when it answers true, rolled back
    // when it answers false or raises.
    bool InTransaction(const std::function<bool()> &work);
    void MakeFilesFolder();
    void WriteFile(const QString &fileName, const QByteArray &data);
    void SaveCombinedGraph();
    // False when the user declined to overwrite the file.
    bool WriteRecordFile();
    void SaveGraphFiles();
    TEPRRecordRow RowValues() const;
    void DeleteRecordDetails();
    // pf_AddRaveVuriRecord in place of pf_upateRaveVuriRecord when add; its new id becomes the record id.
    void UpdateRecordRows(bool add);
    void EndOperation();
    void CheckHistoricalDestination();
    void TidyHistoricalRecord();
    void WriteHistoricalRecord(bool combined);

    // The row of the table whose name equals the value ignoring case, reading the table again when it
    // has none; -1 when there is none still.
    int LocateWithRefresh(const QString &value, TEPRTable table);
    // The id of the value in the table, asking the user when the table lacks it. The answer is the
    // value as the record is to keep it, empty when removed; ok turns false when the user cancelled.
    int LookupValue(const QString &value, QString &answer, bool allowRemove, bool &ok, int id,
                    TEPRTable table, const QString &valueDescription);
    bool LookupListIDs(TSpirometryRecordContainer &record);
    bool LookupSingleIDs(TSpirometryRecordContainer &record);

    TEPRConnection FEPR;
    TEPRConnection FDemographic;
    QString FEPRConnectionString;
    QString FDemographicConnectionString;
    std::array<TDataRows, EPRTableCount> FTables;
    TDatabaseRaveVuriData FRaveVuriData;
    TDatabaseErrorList FFeedback;
    // The operation under way.
    TSpirometryRecordContainer *FRecord = nullptr;
    QString FFileStub, FIFileStub, FPatientID;
    std::unique_ptr<TCalculateTelvo2bScore> FRecordData;
    TSpirometryRecordListContainer FAllRecords;
    TProcessMessageSupress FDiscard;
    TCombineAndSplitRecords FCombinedRecords{FDiscard};
    bool FCombinedOK = false;
    bool FHospitalPid = false;
    // The record's folder under the root as the database holds it (backslashes), and as a local path.
    QString FRelativePath, FFilesPath;
    // The files this attempt wrote, removed again when it fails.
    QStringList FWrittenFiles;
    QString FDailyfn, FHourlyfn, FHourlyFWfn, FShiftsfn, FConclusionsfn, FCombinedfn;
};

// The process's module, not owned; nullptr when there is none.
extern TPlugPoint<TdmEPR> EPRModulePoint;
TdmEPR *EPRModule();
