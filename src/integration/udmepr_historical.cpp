/*
 * Moves a record kept elsewhere into the EPR, passing the state of the operation from step to step
 * in the module's fields. The destination is worked out and checked before the record is tidied,
 * scored and shown to the user with the feedback. Lookup ids are then settled in a first
 * transaction, and only after that are files written and rows added in a second one. The source
 * file is deleted last, when both the files and the rows are in place.
 */
#include "integration/udmepr.h"

#include "integration/eprquestions.h"
#include "record/uobjects_record.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// TidyHistoricalRecord compares the whole text for equality, so a change of a single character or
// space here would leave such opinions in the records.
const QString FalseOpinion =
    QStringLiteral("This file is currently stored in the Telvo database and should not be viewed or modified "
                   "elsewhere. If you "
                   "wish to view this file please Extract it from the Telvo Database.");

} // namespace

// Refuses the record on any of three signs that it is already there: its own mark, its file stub
// in the database, or one of its files in the destination folder. Needs FFilesPath and FFileStub
// to be set.
void TdmEPR::CheckHistoricalDestination()
{
    if (FRecord->Locked()->Demographic()->InEPRDatabase())
        throw EEPR(QStringLiteral("This file is marked as already being in the database"));
    if (fileInDatabase(QFileInfo(FRecord->Locked()->Filename()).completeBaseName()))
        throw EEPR(QStringLiteral("A record with this filename is already in the database"));
    // The endings follow the stub directly: folder "root/ab/12/" and stub "p7" give
    // "root/ab/12/p7daily.gif". One existing file is enough to stop, before anything is written.
    for (const char *ending :
         {".TXF", "daily.gif", "daily.emf", "hourly.gif", "hourly.emf", "hourlyfw.gif", "hourlyfw.emf",
          "shift.gif", "shift.emf", "conclusions.gif", "conclusions.emf"})
        if (QFileInfo::exists(FFilesPath + FFileStub + QLatin1String(ending)))
            throw EEPR(
                QStringLiteral("Some or all of the files to be saved already exist on the destination. This "
                               "should not happen and means that there is a problem. Please contact someone "
                               "helpful who can deal with these things."));
}

void TdmEPR::TidyHistoricalRecord()
{
    TSpirometryRecord &record = *FRecord->Editable();
    TTelvoOpinionList &opinions = *record.AllOpinions();
    // Runs from the last entry to the first, as do the loops below, so that a deletion does not
    // shift entries still to be visited.
    for (int i = opinions.Count() - 1; i >= 0; --i) {
        const TTelvoOpinionReadOnly &opinion = *opinions.getOpinion(i)->Locked();
        // Both conditions must hold: an opinion with this text but with an expert score stays.
        if (opinion.ExpertScore() == esNone && opinion.Opinion() == FalseOpinion) {
            // The message is built before the deletion because opinion refers to an entry of the
            // list.
            FFeedback.Add(QStringLiteral("False Opinion from old database removed: ") + opinion.Opinion(),
                          false, false, false);
            opinions.Delete(i);
        }
    }
    TJarnStringList &sets = *record.Demographic()->DevSets();
    for (int i = sets.Count() - 1; i >= 0; --i)
        if (sets.getByIndex(i) == QLatin1String("Unknown - Unknown")) {
            FFeedback.Add(QStringLiteral("Unknown set in historical record removed: ") + sets.getByIndex(i),
                          false, false, false);
            sets.Delete(i);
        }
    TJarnStringList &treatments = *record.Demographic()->Treatments();
    for (int i = treatments.Count() - 1; i >= 0; --i) {
        // This name is matched in any letter case, whereas "Unknown" below must match exactly.
        if (treatments.getByIndex(i).toLower() == QLatin1String("inhaled salbutamol")) {
            treatments.setByIndex(i, QStringLiteral("Inhaled short acting b-agonist"));
            FFeedback.Add(
                QStringLiteral("Inhaled Salbutamol treatment in historical record changed to inhaled short "
                               "acting b-agonist"),
                false, false, false);
        }
        if (treatments.getByIndex(i) == QLatin1String("Unknown")) {
            FFeedback.Add(QStringLiteral("Unknown treatment in historical record removed: ") +
                              treatments.getByIndex(i),
                          false, false, false);
            treatments.Delete(i);
        }
    }
}

void TdmEPR::WriteHistoricalRecord(bool combined)
{
    if (combined)
        SaveCombinedGraph();
    SaveGraphFiles();
    // A declined overwrite answers false. Raising here turns it into a failure, so that the caller
    // removes the files already written and restores the record.
    if (!WriteRecordFile())
        throw EEPR(QStringLiteral("The record file was not written"));
    // The work answers true or raises, so the rows are either committed or rolled back, and a
    // raise reaches the caller's clean-up.
    InTransaction([this] {
        UpdateRecordRows(true);
        return true;
    });
}

bool TdmEPR::AddHistoricalRecordToDatabase(TSpirometryRecordContainer &record)
{
    Prepare(record);
    RepairPatientID();
    FRelativePath = HistoricalRelativePath(FPatientID, FFileStub);
    // Must precede the use of the path: a patient id "..12" would give "..\12\", whose first piece
    // climbs out of the root.
    CheckEPRRelativePath(FRelativePath);
    FFilesPath = EPRFolder(RootPath(), FRelativePath);
    CheckHistoricalDestination();
    CheckHospitalPid();
    TidyHistoricalRecord();
    // Calls EndOperation on every way out from here on, whether by return or exception. The
    // deleter does not free the module.
    const std::unique_ptr<TdmEPR, void (*)(TdmEPR *)> end(this,
                                                          [](TdmEPR *module) { module->EndOperation(); });
    ScoreRecord();
    // The combination is tried only for a patient id the hospital check accepted.
    const bool combined = FHospitalPid && CombineWithFeedback();
    if (FFeedback.Count() > 0 && !EPRQuestions().AskYesNo(FFeedback.Text() + QStringLiteral("\r\n") +
                                                          QStringLiteral("Do you wish to continue?")))
        return false;
    // Brings the kept tables up to date for the lookups. It closes the connection, so it has to
    // come before the transaction starts.
    Reconnect();
    // A cancelled lookup answers false, which rolls back the names inserted so far.
    if (!InTransaction([&] { return LookupIDs(record); }))
        return false;
    // Every row value is checked before a file is written.
    RowValues();
    // Kept because the record's file name is replaced next; the clean-up and the final deletion
    // both need the old one.
    const QString source = record.Locked()->Filename();
    record.Editable()->Demographic()->setInEPRDatabase(true);
    record.Editable()->setFilename(FFilesPath + QFileInfo(source).fileName());
    try {
        WriteHistoricalRecord(combined);
    } catch (...) {
        // Only files of this attempt are listed, and the rows have been rolled back by
        // InTransaction, so file name and mark can return to their old values.
        for (const QString &file : std::as_const(FWrittenFiles))
            QFile::remove(file);
        record.Editable()->setFilename(source);
        record.Editable()->Demographic()->setInEPRDatabase(false);
        throw;
    }
    // The source goes unless it is the file just written.
    if (QFileInfo(source).absoluteFilePath() != QFileInfo(record.Locked()->Filename()).absoluteFilePath()) {
        // A read-only file cannot be deleted on Windows, so the owner's write permission is added
        // first.
        QFile::setPermissions(source, QFile::permissions(source) | QFileDevice::WriteOwner);
        QFile::remove(source);
    }
    return true;
}
