/*
 * Saves a changed record to the EPR: its TXF file, its graph pictures and its database rows.
 * SaveRecordInDatabase drives the steps, which pass their results on through fields that Prepare
 * resets first. The checks come before any file is written, because they settle the folder, the
 * patient ID and the feedback that the user has to accept. The record's rows come last, in one
 * transaction, since they hold picture names that are known only once the pictures have been
 * written.
 */
#include "integration/udmepr.h"

#include "analysis/ucalcobjects.h"
#include "foundation/fileio.h"
#include "foundation/uyesnocancelall.h"
#include "foundation/windowsapi.h"
#include "record/uobjects_record.h"
#include "shell/shellquestions.h"
#include "shell/usavelocalrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <tuple>

namespace {

const QString FolderFailure = QStringLiteral(
    "Could not Create directory for this file. This is a major problem. Please contact someone helpful.");

// The file's folder with a trailing slash.
QString FolderOf(const QString &fileName)
{
    return AddTrailingBackslash(QFileInfo(fileName).path());
}

// Both ends belong to a record, so two that merely touch overlap: one ending at 10:00 and one
// starting at 10:00 give true. The order of the arguments does not matter.
bool RecordsOverlap(const TSpirometryRecordContainer &a, const TSpirometryRecordContainer &b)
{
    return a.StartDateTime() <= b.EndDateTime() && b.StartDateTime() <= a.EndDateTime();
}

} // namespace

// Has to run before the other steps, as they fill in or add to fields that may still hold a former
// save. Old picture endings, for instance, would put pictures into this record's row that it does
// not have. The record is held by pointer, so it must outlive the operation.
void TdmEPR::Prepare(TSpirometryRecordContainer &record)
{
    FFeedback.Clear();
    FRaveVuriData = {};
    FRecord = &record;
    // The name without its folder and last extension: 123.a.TXF gives 123.a. It is compared with
    // the database's file name and begins the names of the record's own pictures.
    FFileStub = QFileInfo(record.Locked()->Filename()).completeBaseName();
    FIFileStub = EPRFileStubDigits(FFileStub);
    FPatientID = record.ID();
    FRecordData.reset();
    FAllRecords.Editable()->Clear();
    FCombinedOK = false;
    FHospitalPid = false;
    FRelativePath.clear();
    FFilesPath.clear();
    FWrittenFiles.clear();
    for (QString *ending : {&FDailyfn, &FHourlyfn, &FHourlyFWfn, &FShiftsfn, &FConclusionsfn, &FCombinedfn})
        ending->clear();
}

// The program options take precedence; the configuration variable is read only when no options are
// registered or their path is empty. A root of blanks counts as empty, but an accepted root is
// returned untrimmed.
QString TdmEPR::RootPath()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    const QString root = options && !options->EPRRootPath().isEmpty()
                             ? options->EPRRootPath()
                             : getConfigVar(QStringLiteral("rootpath"));
    // Without a root the files would go wherever the program happens to run.
    if (root.trimmed().isEmpty())
        throw EEPR(
            QStringLiteral("The EPR has no root folder: its configuration variable rootpath is empty."));
    return root;
}

// An ID that the lookup does not find is no error. It leaves a message and FHospitalPid false,
// which makes the save skip the combined graph and set nonhospitalrecord in the row. A found ID
// still gets a message when either name differs; case is ignored, so Smith and SMITH agree.
void TdmEPR::CheckHospitalPid()
{
    TEPRCall check = GetPidCheckCall(FPatientID);
    const TDataRows rows = FEPR.Call(check);
    FHospitalPid = rows.RowCount() > 0;
    if (!FHospitalPid) {
        FFeedback.Add(FPatientID +
                          QStringLiteral(": This is not a valid Patient ID and will be saved as a research "
                                         "record. These cannot be seen via the epr but can still be "
                                         "opened by Telvo."),
                      true, false, false);
        return;
    }
    const QString forename = FieldAsString(rows.Value(0, QStringLiteral("forename1")));
    const QString surname = FieldAsString(rows.Value(0, QStringLiteral("surname")));
    const TDemographicReadOnly &demographic = *FRecord->Locked()->Demographic();
    if (forename.toLower() != demographic.FirstName().toLower() ||
        surname.toLower() != demographic.FamilyName().toLower())
        FFeedback.Add(QStringLiteral("Patient name (") + demographic.PatientName() +
                          QStringLiteral(") for this PID does not match HISS (") + forename +
                          QLatin1Char(' ') + surname + QStringLiteral(")."),
                      false, false, true);
}

// The database decides where the file belongs. No row or another file name raises EEPR, while a
// wrong folder is corrected and reported. FRelativePath and FFilesPath are set here, and both the
// file-writing steps and the row depend on them.
void TdmEPR::CheckRecordLocation()
{
    TEPRCall check = GetRecordCheckDataCall(FRaveVuriData.FRecordID);
    const TDataRows rows = FEPR.Call(check);
    if (rows.RowCount() == 0)
        throw EEPR(
            QStringLiteral("This record (number ") + QString::number(FRaveVuriData.FRecordID) +
            QStringLiteral(") does not exist in the database. This is a serious problem. Please contact "
                           "someone helpful, such as Jarn."));
    const QString fileName = FieldAsString(rows.Value(0, QStringLiteral("filename")));
    const QString relativePath = FieldAsString(rows.Value(0, QStringLiteral("relativepath")));
    // Compared exactly, case included, and without the extension, which the database does not
    // hold.
    if (fileName != FFileStub)
        throw EEPR(QStringLiteral("Filename (") + FFileStub + QStringLiteral(") does not match EPR (") +
                   fileName + QStringLiteral(")."));
    CheckEPRRelativePath(relativePath);
    const QString root = RootPath();
    const QString folder = EPRFolder(root, relativePath);
    const QString recordFile = FRecord->Locked()->Filename();
    if (folder != FolderOf(recordFile)) {
        FFeedback.Add(
            QStringLiteral("This file is set to be saved in the wrong location. This has been updated to: ") +
                root + relativePath,
            false, false, true);
        // Only the folder changes, and only in memory; WriteRecordFile later creates the file in
        // the new place.
        FRecord->Editable()->setFilename(folder + QFileInfo(recordFile).fileName());
    }
    FRelativePath = relativePath;
    FFilesPath = folder;
}

// FPatientID holds the repaired form from here on. A repair that changes nothing but case is
// neither reported nor put into the record at this point; SaveRecordInDatabase does that later.
void TdmEPR::RepairPatientID()
{
    const QString id = FRecord->ID();
    FPatientID = RepairedEPRPatientID(id);
    if (FPatientID.compare(id, Qt::CaseInsensitive) == 0)
        return;
    FFeedback.Add(QStringLiteral("Patient ID repaired from \"") + id + QStringLiteral("\" to \"") +
                      FPatientID + QLatin1Char('"'),
                  false, false, false);
    FRecord->Editable()->Demographic()->setID(FPatientID);
}

// SaveGraphFiles and RowValues use FRecordData without checking it for null, so the scores have to
// be calculated before either runs.
void TdmEPR::ScoreRecord()
{
    const TSpirometryRecordReadOnly &record = *FRecord->Locked();
    FRecordData = CalculateRecord(record, *record.Demographic()->Interpretation(), FDiscard);
}

// A failed combination does not stop the save: its reason becomes feedback, and the false result
// makes the caller leave the combined graph unwritten. Exceptions not derived from std::exception
// pass through.
bool TdmEPR::CombineWithFeedback()
{
    try {
        CombinePatientRecords();
        return true;
    } catch (const std::exception &e) {
        // CombinePatientRecords sets this to true before its loop, and an exception other than
        // Exception can leave that loop with the value still true.
        FCombinedOK = false;
        const QString reason = dynamic_cast<const Exception *>(&e)
                                   ? static_cast<const Exception &>(e).Message()
                                   : QString::fromLocal8Bit(e.what());
        FFeedback.Add(
            QStringLiteral("Unable to combine all records for this patient. The combined graph will not be "
                           "updated. Error reported is: ") +
                reason,
            true, true, false);
        return false;
    }
}

// Builds a list from the record being saved and the patient's other records, read from their
// files, and combines it. A record is left out when it cannot be read or overlaps one already in
// the list. FCombinedOK ends true only if none was left out and the meter linearity is valid.
void TdmEPR::CombinePatientRecords()
{
    TSpirometryRecordList &all = *FAllRecords.Editable();
    all.Clear();
    auto copy = std::make_unique<TSpirometryRecordContainer>();
    // The record in memory is used, not its file, which WriteRecordFile has yet to write.
    copy->Editable()->Copy(*FRecord->Locked(), true);
    all.AddItem(copy);
    const TDataRows rows = Query(CombinedRecordsStatement(FRecord->ID(), FFileStub));
    const QString root = RootPath();
    FCombinedOK = true;
    // Never set back to true: if the second of three rows overlaps the saved record, the first is
    // added, and the third is left out even if it overlaps nothing.
    bool include = true;
    for (int row = 0; row < rows.RowCount(); ++row) {
        auto other = std::make_unique<TSpirometryRecordContainer>();
        try {
            other->Editable()->setFilename(
                EPRFolder(root, FieldAsString(rows.Value(row, QStringLiteral("relativepath")))) +
                FieldAsString(rows.Value(row, QStringLiteral("filename"))) + QStringLiteral(".TXF"));
            other->Editable()->ReadFromTXF(FDiscard);
            for (int i = 0; i < all.Count() && include; ++i)
                if (RecordsOverlap(*other, *all.getSpirometryRecordContainer(i)))
                    include = false;
        } catch (const Exception &) {
            include = false;
        }
        if (!include)
            FCombinedOK = false;
        // Once one is left out, every later one is too.
        if (include)
            all.AddItem(other);
    }
    // Linearity is not to stand in the way of combining; it is checked after the combination and
    // then only affects FCombinedOK.
    FCombinedRecords.setIgnoreMeterLinearity(true);
    try {
        FCombinedRecords.Combine(*FAllRecords.Locked());
        // The combined graph needs its calculation: a failure belongs to the combination.
        FCombinedRecords.CombinedData();
    } catch (...) {
        FCombinedOK = false;
        throw;
    }
    // Linearity matters between records, so a list holding just the saved record cannot fail here.
    if (!FCombinedRecords.ValidMeterLinearity() && all.Count() >= 2)
        FCombinedOK = false;
}

// Commits when the work returns true, and rolls back when it returns false or throws. The
// exception is passed on after the rollback, so a false result means that the work itself
// declined.
bool TdmEPR::InTransaction(const std::function<bool()> &work)
{
    FEPR.BeginTrans();
    try {
        if (!work()) {
            FEPR.RollbackTrans();
            return false;
        }
    } catch (...) {
        FEPR.RollbackTrans();
        throw;
    }
    FEPR.CommitTrans();
    return true;
}

void TdmEPR::MakeFilesFolder()
{
    // mkpath creates parent folders as well and succeeds if the folder already exists, so each
    // writing step can call this afresh.
    if (!QDir().mkpath(FFilesPath))
        throw EEPR(FolderFailure);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// existing file as it was. The name is noted in FWrittenFiles only after that.
void TdmEPR::WriteFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EEPR(QStringLiteral("Could not write ") + fileName + QStringLiteral(": ") + file.errorString());
    FWrittenFiles << fileName;
}

// The picture is named after the patient, not the record, so saving another of the patient's
// records in the same folder replaces it: ID P12 gives P12dailyc.emf. Without a daily picture
// FCombinedfn stays empty.
void TdmEPR::SaveCombinedGraph()
{
    MakeFilesFolder();
    const TEPRPictures pictures =
        MakeEPRPictures(*FCombinedRecords.CombinedContainer(), *FCombinedRecords.CombinedData());
    if (pictures[epDaily].isEmpty())
        return;
    WriteFile(FFilesPath + FPatientID + QStringLiteral("dailyc.emf"), pictures[epDaily]);
    FCombinedfn = QStringLiteral("dailyc.emf");
}

bool TdmEPR::WriteRecordFile()
{
    MakeFilesFolder();
    TSpirometryRecord &record = *FRecord->Editable();
    record.setAddToMRU(false);
    // CombinePatientRecords looks for a patient's files under this extension, so a record saved
    // with another one would not be found there.
    record.setFilename(ChangeExtension(record.Filename(), QStringLiteral(".TXF")));
    if (!SaveRecordWithOverwriteCheck(*FRecord->Saveable()))
        return false;
    FWrittenFiles << record.Filename();
    return true;
}

// An ending is stored only after its file has been written, so an empty ending means that there is
// no such picture.
void TdmEPR::SaveGraphFiles()
{
    MakeFilesFolder();
    const TEPRPictures pictures = MakeEPRPictures(*FRecord, *FRecordData);
    // The order has to match the picture indexes used by MakeEPRPictures, because the loop pairs
    // the two by position.
    const std::pair<const char *, QString *> endings[EPRPictureCount] = {
        {"daily.emf", &FDailyfn},
        {"hourly.emf", &FHourlyfn},
        {"hourlyfw.emf", &FHourlyFWfn},
        {"shift.emf", &FShiftsfn},
        {"conclusions.emf", &FConclusionsfn}};
    for (int picture = 0; picture < EPRPictureCount; ++picture) {
        if (pictures[picture].isEmpty())
            continue;
        const QString ending = QLatin1String(endings[picture].first);
        WriteFile(FFilesPath + FFileStub + ending, pictures[picture]);
        *endings[picture].second = ending;
    }
}

// Runs twice in a save: before any file is written, for its checks alone, and again for the row
// itself, once the picture endings are known. A patient ID of 12 characters passes and one of 13
// raises EEPR.
TEPRRecordRow TdmEPR::RowValues() const
{
    const TSpirometryRecordReadOnly &record = *FRecord->Locked();
    const TDemographicReadOnly &demographic = *record.Demographic();
    TEPRRecordRow row;
    row.pid = demographic.ID();
    row.firstname = demographic.FirstName();
    row.surname = demographic.FamilyName();
    row.race = FRaveVuriData.FRaceID;
    row.height = demographic.Height();
    row.relativepath = FRelativePath;
    row.filename = FFileStub;
    row.ifilename = StrToInt(FIFileStub);
    row.usernamemodified = GetDomainUserName();
    row.plotdate = Now();
    row.quality = FRecordData->Quality() && FRecordData->Quality()->Telvo2Quality() ? 1 : 0;
    row.company = FRaveVuriData.FCompanyID;
    row.posgs = FRaveVuriData.FPosGSID;
    row.neggs = FRaveVuriData.FNegGSID;
    row.meter = FRaveVuriData.FMeterID;
    row.confound = FRaveVuriData.FConfoundID;
    row.exposure = FRaveVuriData.FExposureLevelID;
    row.startdate = FRecord->StartDate();
    row.enddate = FRecord->EndDate();
    // A calculation that failed gives no scores.
    const bool valid = FRecordData->DataValid();
    const double none = std::numeric_limits<double>::quiet_NaN();
    row.telvo2b = valid ? FRecordData->Utilities2() : none;
    row.ostikabs = valid ? FRecordData->OstikWR() : none;
    row.ostikpcnt = valid ? FRecordData->OstikPredicted() : none;
    row.hourly = valid ? FRecordData->AverageHour()->WorkRestAreas()->TotalArea() : none;
    row.hasopinion = record.Opinions()->Count() > 0 ? 1 : 0;
    row.interpretation = FRecordData->Interpreter()->Interpretation()->Description();
    // The ending follows the file stub directly: 123 and daily.emf give 123daily.emf.
    row.dailypic = FFileStub + FDailyfn;
    row.hourlypic = FFileStub + FHourlyfn;
    row.hourlyfwpic = FFileStub + FHourlyFWfn;
    row.shifttrendspic = FFileStub + FShiftsfn;
    row.conclusionspic = FFileStub + FConclusionsfn;
    row.recordid = FRaveVuriData.FRecordID;
    row.nonhospitalrecord = !FHospitalPid;
    // The database would cut a longer value short and file the record under another id or file.
    const std::tuple<const char *, QString, int> limited[] = {
        {"patient id", row.pid, 12}, {"file name", row.filename, 50}, {"folder", row.relativepath, 50}};
    for (const auto &[what, value, length] : limited)
        if (value.size() > length)
            throw EEPR(QStringLiteral("The %1 (%2) is longer than the EPR holds (%3 characters).")
                           .arg(QLatin1String(what), value)
                           .arg(length));
    return row;
}

void TdmEPR::DeleteRecordDetails()
{
    for (const TEPRStatement &statement :
         DeleteRecordDetailsStatements(FEPR.Dialect(), FRaveVuriData.FRecordID, FPatientID))
        FEPR.Execute(statement);
}

// Writes the combined picture, the record row and then the detail rows, which all carry the record
// number. Needs a transaction around it, or a failure halfway would leave a record with part of
// its details.
void TdmEPR::UpdateRecordRows(bool add)
{
    TEPRCall combined =
        SetCombinedPicCall(FRecord->ID(), !FCombinedOK, FRelativePath + FPatientID + FCombinedfn);
    FEPR.Call(combined);
    TEPRCall row = add ? AddRaveVuriRecordCall(RowValues()) : UpdateRaveVuriRecordCall(RowValues());
    FEPR.Call(row);
    // The call returns the new record's number in @recordid; the detail rows below cannot be added
    // without it.
    if (add)
        FRaveVuriData.FRecordID = FieldAsInteger(row.Value(QStringLiteral("@recordid")));
    const int id = FRaveVuriData.FRecordID;
    for (const int treatment : FRaveVuriData.FTreatmentIDs) {
        TEPRCall call = AddTreatmentCall(id, treatment);
        FEPR.Call(call);
    }
    // The confirmed flags run parallel to the agent IDs. If their list is shorter, value(i) gives
    // a default instead of reading past the end; the jobs below work the same way.
    for (int i = 0; i < FRaveVuriData.FAgentIDs.size(); ++i) {
        TEPRCall call =
            AddAgentCall(id, FRaveVuriData.FAgentIDs[i], FRaveVuriData.FAgentConfirmedIDs.value(i));
        FEPR.Call(call);
    }
    for (const int set : FRaveVuriData.FSetIDs) {
        TEPRCall call = AddDevSetCall(id, set);
        FEPR.Call(call);
    }
    for (int i = 0; i < FRaveVuriData.FJobIDs.size(); ++i) {
        TEPRCall call = AddJobCall(id, FRaveVuriData.FJobIDs[i], FRaveVuriData.FJobExposedIDs.value(i));
        FEPR.Call(call);
    }
    const TTelvoOpinionListReadOnly &opinions = *FRecord->Locked()->Opinions();
    for (int i = 0; i < opinions.Count(); ++i) {
        const TTelvoOpinionReadOnly &opinion = *opinions.getOpinionReadOnly(i);
        TEPRCall call = AddOpinionCall(id, opinion.Opinion(), opinion.ExpertScoreDescription(),
                                       opinion.UserName(), opinion.DT());
        FEPR.Call(call);
    }
    // The messages shown to the user before the save are also stored with the record.
    for (int i = 0; i < FFeedback.Count(); ++i) {
        const TDatabaseError &message = FFeedback.getByIndex(i);
        TEPRCall call = AddErrorCall(id, message.error, Now(), message.deleteonsave, message.combined);
        FEPR.Call(call);
    }
}

void TdmEPR::EndOperation()
{
    FRecordData.reset();
    FAllRecords.Editable()->Clear();
}

// Returns false when the user declines the feedback or the overwriting, or when LookupIDs does;
// failures are thrown.
bool TdmEPR::SaveRecordInDatabase(TSpirometryRecordContainer &record)
{
    Prepare(record);
    FRaveVuriData.FRecordID = record.Locked()->Demographic()->EPRRecordID();
    if (!record.Locked()->Demographic()->InEPRDatabase())
        throw EEPR(QStringLiteral("This file is not marked as being in the database"));
    CheckHospitalPid();
    CheckRecordLocation();
    RepairPatientID();
    // Calls EndOperation on each way out from here, by return or by exception. The steps above can
    // throw without it, as Prepare has already emptied what it clears.
    const std::unique_ptr<TdmEPR, void (*)(TdmEPR *)> end(this,
                                                          [](TdmEPR *module) { module->EndOperation(); });
    ScoreRecord();
    const bool combined = FHospitalPid && CombineWithFeedback();
    if (FFeedback.Count() > 0 &&
        AskYesNoCancelAll(ShellQuestions().YesNoCancelAll(),
                          FFeedback.Text() + QStringLiteral("\r\n") +
                              QStringLiteral("Do you wish to continue?"),
                          rtNo, QStringLiteral("eprsavefeedback"), QString(), true, true) != rtYes)
        return false;
    // The lookup has a transaction of its own, so none stays open while the files are written.
    if (!InTransaction([&] { return LookupIDs(record); }))
        return false;
    // Brings in a repair of case alone, such as p12 to P12, which RepairPatientID left out.
    // RowValues reads the ID from the record, so this has to come first.
    record.Editable()->Demographic()->setID(FPatientID);
    // Every row value is checked before a file is written.
    RowValues();
    if (combined)
        SaveCombinedGraph();
    // A file the user would not overwrite has no row to update.
    if (!WriteRecordFile())
        return false;
    SaveGraphFiles();
    // Old details are deleted and new ones added in one transaction, so a failure brings the old
    // ones back. The work returns true or throws, so the result needs no check.
    InTransaction([this] {
        DeleteRecordDetails();
        UpdateRecordRows(false);
        return true;
    });
    return true;
}
