#pragma once
// The EPR's statements and stored-procedure calls, one builder each. Values are always bound; the
// texts differ between SQL Server and the SQLite stand-in only where their SQL does.

#include "integration/eprconnection.h"

#include <QStringList>

// The tables that the EPR module keeps open, in the order it opens them.
enum TEPRTable
{
    etAgentsConstrain,
    etNegGS,
    etConfound,
    etPosGS,
    etTreatmentsConstrain,
    etSetsConstrain,
    etCompanies,
    etExposureLevels,
    etMeters,
    etRace,
    etJobsConstrain,
    etConfiguration
};
constexpr int EPRTableCount = etConfiguration + 1;

QString EPRTableName(TEPRTable table);

// Texts joined in SQL: "a + b" on SQL Server, "a || b" on SQLite.
QString EPRConcat(TEPRDialect dialect, const QStringList &parts);

// Every row of the table.
TEPRStatement SelectTableStatement(TEPRTable table);
// The row of the file stub in tblMain, when there is one.
TEPRStatement FileInDatabaseStatement(const QString &fileStub);
// The record's names, start, folder, file, height and meter name.
TEPRStatement RecordMainStatement(int recordID);
// The patient's plotted records, oldest first, with the names of their lookup values.
TEPRStatement PatientPlottedRecordsStatement(const QString &pid);
// The files of the patient's other plotted records that are not deleted.
TEPRStatement CombinedRecordsStatement(const QString &pid, const QString &fileStub);
// The deletions of a record's details, in order: its agents, treatments, sets, jobs, opinions, its
// errors removed on save, and the patient's combined-graph errors removed on save.
std::vector<TEPRStatement> DeleteRecordDetailsStatements(TEPRDialect dialect, int recordID,
                                                         const QString &pid);
// Adds a value to a lookup table; its rows answer the new id.
TEPRStatement InsertLookupValueStatement(TEPRDialect dialect, TEPRTable table, const QString &name);

// The stored procedures that read.
TEPRCall GetPatientJobsCall(const QString &pid);
TEPRCall GetPatientAgentsCall(const QString &pid);
TEPRCall GetTreatmentsCall(int recordID);
TEPRCall GetSetsCall(int recordID);
TEPRCall GetRecordCheckDataCall(int recordID);
TEPRCall GetPidCheckCall(const QString &pid);
// Of the demographics database.
TEPRCall GetPatientCall(const QString &patientID);

// The stored procedures that write a record's details.
TEPRCall AddAgentCall(int recordID, int agentID, int confirmedID);
TEPRCall AddJobCall(int recordID, int jobID, int exposedID);
TEPRCall AddDevSetCall(int recordID, int setID);
TEPRCall AddTreatmentCall(int recordID, int treatmentID);
TEPRCall AddOpinionCall(int recordID, const QString &opinion, const QString &score, const QString &userName,
                        TDateTime opinionDate);
TEPRCall AddErrorCall(int recordID, const QString &error, TDateTime errorDate, bool deleteOnSave,
                      bool combined);
TEPRCall SetCombinedPicCall(const QString &pid, bool anyErrors, const QString &combinedPic);

// The values of a record's row in tblMain. A score that could not be calculated is bound as null.
struct TEPRRecordRow
{
    QString pid, firstname, surname;
    int race = 0;
    double height = 0;
    QString relativepath, filename;
    int ifilename = 0;
    QString usernamemodified;
    TDateTime plotdate = 0;
    int quality = 0, company = 0, posgs = 0, neggs = 0, meter = 0, confound = 0, exposure = 0;
    TDateTime startdate = 0, enddate = 0;
    double telvo2b = 0, ostikabs = 0, ostikpcnt = 0, hourly = 0;
    int hasopinion = 0;
    QString interpretation;
    QString dailypic, hourlypic, hourlyfwpic, shifttrendspic, conclusionspic;
    int recordid = 0;
    bool nonhospitalrecord = false;
};

// A new row: visit type 1, plotted, copied into the notes and stored; @recordid answers the new id.
TEPRCall AddRaveVuriRecordCall(const TEPRRecordRow &row);
// The row of row.recordid; the visit type is left null.
TEPRCall UpdateRaveVuriRecordCall(const TEPRRecordRow &row);
