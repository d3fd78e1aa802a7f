/*
 * Turns file names into open records and closes them again. ReadRecordFile picks a reader by
 * extension; the reader appends new records to a vector and reports to a message sink, and the
 * main AddFromFilename then prepares each record, offers it to the controller's CanAdd and moves
 * it into the list. The readers return nothing, so a failure travels as the "error" status on the
 * sink. The overloads that fill a TMessageTreeNode wrap the same work in a message store. Closing,
 * with or without the save question, ends in RemoveEntry, whose steps depend on their order.
 * Anonymise changes open records in place.
 */
#include "shell/umultipletdfs.h"

#include "foundation/fileio.h"
#include "foundation/mainformservices.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "foundation/uusermessagestoreinmemory_tree.h"
#include "foundation/uyesnocancelall.h"
#include "foundation/waitbar.h"
#include "shell/shellquestions.h"
#include "shell/ucontroller.h"
#include "shell/usaveroad.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <map>

namespace {

// The word that marks failure: Fail sets it, and StoreIsClean and AddFromFilename look for it.
// ReadPK1, in its own source file, writes the same word as a literal, so the two must change
// together.
const QString ErrorStatus = QStringLiteral("error");

void Tell(IProcessUserMessage &sink, const QString &text)
{
    sink.processUserMessage(QString(), text, QString());
}

// The text is for the user and the status is for the code. A problem reported through Tell alone
// would not make AddFromFilename return false.
void Fail(IProcessUserMessage &sink, const QString &text)
{
    Tell(sink, text);
    sink.addStatus(ErrorStatus);
}

// Stricter than the error status: a mere notice in a child counts too. A .TDF opened in a batch
// gets the conversion notice from ReadOldFormat, so AddFromFilenames returns false even though the
// record is open.
bool StoreIsClean(const TProcessUserMessagesStoreInMemory &store)
{
    return !store.anyChildHasStatus(ErrorStatus) && !store.anyChildHasMessages();
}

// The partner of a pair file; the files come from Windows, so a partner whose name differs only in
// letter case ("x SESSIONS.CSV" and "x DEMOGRAPHIC.CSV") is taken too.
QString PairPartner(const QString &name)
{
    const QString found = FindFileIgnoringCase(name);
    // An empty result means no file was found; the name as built is handed on instead, so the
    // converter still gets a file name for the missing half.
    return found.isEmpty() ? name : found;
}

// The file's partner of a Mini-Wright Digital export: "...Sessions.csv" and "...Demographic.csv".
bool MiniWrightPair(const QString &fileName, QString &demographic, QString &sessions)
{
    const QString sessionsEnd = QStringLiteral("Sessions.csv");
    const QString demographicEnd = QStringLiteral("Demographic.csv");
    if (fileName.endsWith(sessionsEnd, Qt::CaseInsensitive)) {
        sessions = fileName;
        // "x Sessions.csv" loses its last 12 characters, which leaves "x ", and becomes "x
        // Demographic.csv". Only the length of the ending is used, so the stem keeps its own
        // spelling.
        demographic = PairPartner(fileName.left(fileName.size() - sessionsEnd.size()) + demographicEnd);
        return true;
    }
    if (fileName.endsWith(demographicEnd, Qt::CaseInsensitive)) {
        demographic = fileName;
        sessions = PairPartner(fileName.left(fileName.size() - demographicEnd.size()) + sessionsEnd);
        return true;
    }
    return false;
}

void ReadTXF(const QString &fileName, IProcessUserMessage &sink, TReadRecords &records)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    try {
        // ReadFromTXF is given only the sink, so the record must know its file name before the
        // call.
        record->Editable()->setFilename(fileName);
        record->Editable()->ReadFromTXF(sink);
        // Handed over only once the reading has returned; after an exception the half-read record
        // is freed here and never reaches the admission test.
        records.push_back(std::move(record));
    } catch (const Exception &e) {
        Fail(sink, QStringLiteral("Unexpected error when loading from .txf: ") + e.Message());
    }
}

// linear is passed to the converter unchanged: false for a .TDF file and true for a .TD1 file,
// whether it was chosen directly or found through a .DIF file.
void ReadOldFormat(const QString &fileName, bool linear, IProcessUserMessage &sink, TReadRecords &records)
{
    Tell(sink,
         QStringLiteral("This is an old format Telvo file (.TDF, .TD1). It will be converted to the new "
                        "Telvo format (.TXF) when it is saved."));
    const auto &reader = RecordFileConverters().OldFormat;
    // The converter is empty when nothing has been registered for this format, and calling it then
    // would throw, so every converter is tested before use.
    if (!reader) {
        Fail(sink, QStringLiteral("This type of file cannot be opened by Telvo"));
        return;
    }
    reader(fileName, linear, sink, records);
}

void ReadDIF(const QString &fileName, IProcessUserMessage &sink, TReadRecords &records)
{
    // The files come from Windows: their extensions may be in any letter case.
    const QString tdf = FindFileIgnoringCase(ChangeExtension(fileName, QStringLiteral(".TDF")));
    // The .DIF file itself is not read; it only leads to a data file of the same base name. When
    // both kinds exist, the .TDF file wins and the .TD1 file is ignored.
    const QString td1 = FindFileIgnoringCase(ChangeExtension(fileName, QStringLiteral(".TD1")));
    if (!tdf.isEmpty())
        ReadOldFormat(tdf, false, sink, records);
    else if (!td1.isEmpty())
        ReadOldFormat(td1, true, sink, records);
    else
        Fail(sink, QStringLiteral("No corresponding TDF file for this DIF file."));
}

void ReadWK1(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)
{
    const auto &reader = RecordFileConverters().MicroMedicalWK1;
    if (!reader) {
        Fail(sink,
             QStringLiteral("Excel is required to open this type of file. Check that it is installed and "
                            "that the correct version is specified in the options."));
        return;
    }
    reader(fileName, sink, records);
}

void ReadMDB(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)
{
    // An EasyOne database, else a Spida 5 one. When neither reads it, the user learns why (no mdbtools,
    // no Access database, a broken table) unless the file was simply of neither kind.
    QStringList reasons;
    // The order matters: the second converter gets its turn only when the first is not registered
    // or throws.
    for (const TRecordFileConverter *reader :
         {&RecordFileConverters().EasyOneMDB, &RecordFileConverters().Spida5MDB}) {
        if (!*reader)
            continue;
        try {
            (*reader)(fileName, sink, records);
            // A converter that returns without throwing ends the search, even if it has put
            // problems on the sink or read no record.
            return;
        } catch (const EFileOfAnotherKind &) {
        } catch (const Exception &e) {
            // Both converters may fail for the same cause; the user is then told of it once.
            if (!reasons.contains(e.Message()))
                reasons << e.Message();
        }
    }
    for (const QString &reason : reasons)
        Tell(sink, reason);
    // Comes after the reasons and is the only step here that sets the error status. It is also
    // reached with no reasons at all, when no converter is registered or both found a file of
    // another kind.
    Fail(sink, QStringLiteral("Telvo can't convert this file"));
}

void ReadMiniWrightDigital(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)
{
    QString demographic;
    QString sessions;
    const auto &reader = RecordFileConverters().MiniWrightDigital;
    // A .csv file with any other ending stops here. ReadRecordFile has checked only that the
    // chosen file exists; whether its partner does is left to the converter.
    if (!MiniWrightPair(fileName, demographic, sessions) || !reader) {
        Fail(sink, QStringLiteral("Telvo can't convert this file"));
        return;
    }
    reader(demographic, sessions, sink, records);
}

IProcessUserMessage &RecordSink(IProcessUserMessageNestable &sink, int index)
{
    // A reader need not make a child for each record. With two children and three records, records
    // 0 and 1 report to their own child and record 2 to the file's sink.
    if (index < sink.childProcessorCount())
        return *sink.getChildProcessorNestable(index);
    return sink;
}

} // namespace

TSpirometryRecordContainer *TPatients::GetPatient(const TOpenRecordList &list, int index)
{
    return index < list.Count() ? list.Record(index) : nullptr;
}

void TPatients::ReadRecordFile(const QString &fileName, IProcessUserMessageNestable &sink,
                               TReadRecords &records) const
{
    if (!FileExistsFollowingLinks(fileName)) {
        Fail(sink, QStringLiteral("This file does not exist."));
        return;
    }
    // Tested before any reading, so a file that is already open is not parsed a second time.
    // Without a controller the test is skipped.
    if (FController && FController->DuplicateFilename(fileName)) {
        Fail(sink, QStringLiteral("This record is already open"));
        return;
    }
    // By the extension in capitals, compared exactly: "x.tdf.bak" is no record file.
    const QString ext = FileExtension(fileName).toUpper();
    if (ext == QStringLiteral(".TXF"))
        ReadTXF(fileName, sink, records);
    else if (ext == QStringLiteral(".TDF"))
        ReadOldFormat(fileName, false, sink, records);
    else if (ext == QStringLiteral(".TD1"))
        ReadOldFormat(fileName, true, sink, records);
    else if (ext == QStringLiteral(".DIF"))
        ReadDIF(fileName, sink, records);
    else if (ext == QStringLiteral(".WK1"))
        ReadWK1(fileName, sink, records);
    else if (ext == QStringLiteral(".MDB"))
        ReadMDB(fileName, sink, records);
    else if (ext == QStringLiteral(".PK1"))
        ReadPK1(fileName, sink, records);
    else if (ext == QStringLiteral(".CSV"))
        ReadMiniWrightDigital(fileName, sink, records);
    else
        Fail(sink, QStringLiteral("This type of file cannot be opened by Telvo"));
}

bool TPatients::AddFromFilenames(const QStringList &fileNames, TMessageTreeNode &nodes,
                                 const QList<int> *eprRecordIds, const TTelvoLoadingOptions &options,
                                 TOpenRecordList &list)
{
    // A single file takes the shorter way: no wait bar, and its messages stand directly under its
    // own name instead of under "Results of Loading". An empty list goes on below and opens
    // nothing.
    if (fileNames.size() == 1) {
        // An ID of -1 is passed when the caller gives no IDs; the batch below does the same for
        // files beyond the end of a shorter ID list.
        const int id = eprRecordIds && !eprRecordIds->isEmpty() ? eprRecordIds->first() : -1;
        return AddFromFilename(fileNames.first(), nodes, id, options, list);
    }
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of Loading"));
    {
        // The inner block ends the bar's life before the file views are updated and the message
        // tree is built. Files opened before a Cancel stay in the list.
        TWaitBarInUse bar(GetSingleWaitBar(), int(fileNames.size()));
        for (qsizetype i = 0; i < fileNames.size() && !bar.Cancelled(); ++i) {
            IProcessUserMessageNestable &fileSink = *store.createChildProcessor(fileNames[i]);
            const int id = eprRecordIds && i < eprRecordIds->size() ? eprRecordIds->at(i) : -1;
            AddFromFilename(fileNames[i], fileSink, id, options, list);
            bar.StepIt();
            // Lets the bar's Cancel be pressed.
            QCoreApplication::processEvents();
        }
    }
    if (FController)
        FController->UpdateFiles();
    nodes = StoredMessagesTree(store);
    return StoreIsClean(store);
}

bool TPatients::AddFromFilename(const QString &fileName, TMessageTreeNode &nodes, int eprRecordId,
                                const TTelvoLoadingOptions &options, TOpenRecordList &list)
{
    TProcessUserMessagesStoreInMemory store(fileName);
    AddFromFilename(fileName, store, eprRecordId, options, list);
    nodes = StoredMessagesTree(store);
    return StoreIsClean(store);
}

bool TPatients::AddFromFilename(const QString &fileName, IProcessUserMessageNestable &sink, int eprRecordId,
                                const TTelvoLoadingOptions &options, TOpenRecordList &list)
{
    bool result = true;
    // Follows the record in hand, so that an exception or the closing summary is reported beside
    // the last record handled. Until the first record it is the file's own sink.
    IProcessUserMessage *lastSink = &sink;
    try {
        TReadRecords records;
        ReadRecordFile(fileName, sink, records);
        // A file that could not be read at all is no success, although no record was refused.
        if (sink.hasStatus(ErrorStatus))
            result = false;
        int admitted = 0;
        const int read = int(records.size());
        for (int i = 0; i < read; ++i) {
            IProcessUserMessage &recordSink = RecordSink(sink, i);
            lastSink = &recordSink;
            // Taken out of the vector, so a record that is refused is freed at the end of its
            // turn.
            std::unique_ptr<TSpirometryRecordContainer> record = std::move(records[size_t(i)]);
            TSpirometryRecord &editable = *record->EditableIgnoringReadOnly();
            // Both flags are saved before the record is unlocked, because the ID and the loading
            // options are written into it even when it is read only.
            const bool readOnly = record->Locked()->IsReadOnly();
            const bool modified = record->Locked()->Modified();
            editable.setIsReadOnly(false);
            editable.Demographic()->setEPRRecordID(eprRecordId);
            // Failing options cost only a message: the record still gets its flags back and goes
            // on to the admission test.
            try {
                editable.ApplyLoadingOptions(options);
            } catch (const Exception &) {
                Tell(recordSink, QStringLiteral("Unable to apply loading options to the patient."));
            }
            // The options may make the record read only; they never make it editable.
            editable.setIsReadOnly(readOnly || record->Locked()->IsReadOnly());
            // Put back last, so that the changes made while loading do not count as the user's.
            // Otherwise DeleteOneFromList would ask to save a record nobody has touched.
            editable.setModified(modified);
            if (FController && FController->CanAdd(*record, recordSink, options)) {
                // Fetched in a statement of its own, because record may already be empty when the
                // other arguments of the Add call are evaluated.
                const QString text = record->Description();
                list.Add(text, std::move(record));
                ++admitted;
            } else {
                result = false;
            }
        }
        // Summarises files with several records only: 2 admitted of 3 gives "Only 2 out of 3
        // patients opened from this file.", while 0 of 3 is an error. A lone refused record gets
        // no summary, but the result is already false.
        if (admitted < read && read > 1) {
            if (admitted == 0) {
                Fail(*lastSink, QStringLiteral("Nothing converted from this file."));
                result = false;
            } else {
                Tell(*lastSink, QStringLiteral("Only ") + QString::number(admitted) +
                                    QStringLiteral(" out of ") + QString::number(read) +
                                    QStringLiteral(" patients opened from this file."));
            }
        }
    } catch (const Exception &e) {
        // Records admitted before the exception stay in the list; those still in the vector are
        // freed with it.
        Fail(*lastSink, QStringLiteral("Unexpected Error: ") + e.Message());
        result = false;
    } catch (const std::exception &e) {
        Fail(*lastSink, QStringLiteral("Unexpected Error: ") + QString::fromLocal8Bit(e.what()));
        result = false;
    }
    // Runs after a failure too, since some records may have been added before it.
    if (FController)
        FController->UpdateFiles();
    return result;
}

bool TPatients::DeleteOneFromList(TOpenRecordList &list, int index)
{
    TSpirometryRecordContainer &record = *list.Record(index);
    // An unsaved change in a read-only record does not raise the question by itself; a backup the
    // user has not been told of does, even when the record is not marked as modified.
    if ((record.Locked()->Modified() && !record.Locked()->IsReadOnly()) || BackupNotToldAtClosing(record)) {
        const QString name =
            record.Locked()->Filename().isEmpty() ? record.Description() : record.Locked()->Filename();
        const TDialogReturnType answer =
            AskYesNoCancelAll(ShellQuestions().YesNoCancelAll(),
                              name + QStringLiteral(" has changed\r\rDo you wish to save it?"), rtYes,
                              QStringLiteral("recordclosequerysave"), QString(), true, true);
        // Cancel keeps the entry open. An answer that is neither Cancel nor Yes falls through to
        // RemoveEntry, and the changes go with the record.
        if (answer == rtCancel)
            return false;
        if (answer == rtYes) {
            MarkBackedUpChangesForSaving(record);
            {
                // The block gives the main window back and drops the message sink before the
                // notice below can be shown.
                TMainFormDisabled hourglass;
                const std::unique_ptr<IProcessUserMessage> messages = ShellQuestions().NewPopupSink();
                SaveRoad().SaveRecordToDatabasesLocked(record, *messages, false);
            }
            // The record's own flag tells whether the save worked: if it is still set, the entry
            // stays open so that the changes are not lost.
            if (record.Locked()->Modified())
                return false;
            if (MaySave(record)) {
                NoteLeftInBackupAtClosing(record);
                ShellQuestions().ShowNotice(RecordChangesOnlyInBackupNotice(record.Description()));
                return false;
            }
        }
    }
    RemoveEntry(list, index);
    return true;
}

bool TPatients::DeleteOneFromListNoQueryClose(TOpenRecordList &list, int index)
{
    try {
        RemoveEntry(list, index);
    } catch (...) {
        // The entry goes whatever happened while it went.
    }
    return true;
}

void TPatients::RemoveEntry(TOpenRecordList &list, int index)
{
    // The entry is out of the list from here on and this pointer owns the record. If a later step
    // throws, the record is still freed, which is what lets DeleteOneFromListNoQueryClose swallow
    // the exception.
    std::unique_ptr<TSpirometryRecordContainer> record = list.Take(index);
    ForgetLeftInBackup(*record);
    const TSpirometryRecordReadOnly &view = *record->Locked();
    if (FileClosed && !view.CheckOverwrite() && view.AddToMRU()) {
        if (!view.Filename().isEmpty())
            FileClosed(view.Filename());
        // A converted record can report two names, its own and that of the file it was converted
        // from.
        if (!view.VHeader()->ConvertedFromFilename().isEmpty())
            FileClosed(view.VHeader()->ConvertedFromFilename());
    }
    // Nothing may point at the record while it tells its windows that it closes.
    if (FController)
        FController->RebuildViews();
    record.reset();
}

void TPatients::DeleteObjects(TOpenRecordList &list)
{
    // Going backwards, a removal does not shift the entries still to be visited. The count is
    // tested again because closing one entry may take others with it: if the list shrinks from 4
    // to 1 at index 3, indexes 2 and 1 are skipped and 0 comes next.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (i < list.Count())
            DeleteOneFromList(list, i);
}

void TPatients::DeleteObjectsNoQueryClose(TOpenRecordList &list)
{
    for (int i = list.Count() - 1; i >= 0; --i)
        if (i < list.Count())
            DeleteOneFromListNoQueryClose(list, i);
}

void TPatients::Anonymise(const TOpenRecordList &list)
{
    Anonymise(std::vector<const TOpenRecordList *>{&list});
}

void TPatients::Anonymise(const std::vector<const TOpenRecordList *> &lists)
{
    struct TIgnoreCaseLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };
    // Lives across all the lists, and its ordering ignores case, so "Patient A" and "PATIENT A"
    // find the same entry. Records with an empty patient name share one pseudonym as well.
    std::map<QString, QString, TIgnoreCaseLess> pseudonyms;
    int counter = 1;
    for (const TOpenRecordList *list : lists)
        for (int i = 0; i < list->Count(); ++i) {
            TSpirometryRecordContainer &record = *list->Record(i);
            // A read-only record cannot change; the others still get their pseudonyms.
            if (record.Locked()->IsReadOnly())
                continue;
            // Must be read before the setters below replace the name it is built from.
            const QString name = record.PatientName();
            auto known = pseudonyms.find(name);
            if (known == pseudonyms.end()) {
                // Padded to at least three digits: 1 gives "Anom001" and 1000 gives "Anom1000".
                // The counter moves only for a new name, so read-only records and repeated names
                // leave no gaps.
                known = pseudonyms.emplace(name, QString::asprintf("Anom%.3d", counter)).first;
                ++counter;
            }
            TDemographic &demographic = *record.Editable()->Demographic();
            demographic.setFirstName(known->second);
            demographic.setMiddleNames(QString());
            demographic.setFamilyName(QString());
            demographic.setID(QStringLiteral("Anom"));
            demographic.setWorkplace(QStringLiteral("Anom"));
        }
}
