/*
 * Keeps the open records in two lists sorted by text, source and destination, and tells registered
 * clients when the set or a single record changes. The lists own the records; FAllRecords and
 * FDestRecords are plain pointers into them, stale from the moment an entry goes until
 * RebuildViews runs. Records enter through AddRecord into the destination list, closing goes
 * through FPatients, and MoveEntries carries entries across. A change in a record arrives at
 * RecordChanged, which brings lists and views up to date before the clients hear of it.
 */
#include "shell/ucontroller.h"

#include "foundation/brackets.h"
#include "foundation/dates.h"
#include "foundation/fileio.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uusermessagesuppress.h"
#include "record/uobjects_recordlists.h"
#include "shell/umultipletdfs.h"

#include <algorithm>

namespace {

void Inform(IProcessUserMessage &sink, const QString &text)
{
    sink.processUserMessage(QString(), text, QString());
}

// The one order of both lists: Insert searches by it and RefreshTexts sorts by it, so the two must
// keep using the same comparison.
bool TextBefore(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

// TOpenRecordList

const QString &TOpenRecordList::Text(int index) const
{
    return EntryAt(index).Text;
}

TSpirometryRecordContainer *TOpenRecordList::Record(int index) const
{
    return EntryAt(index).Record.get();
}

int TOpenRecordList::IndexOfRecord(const TSpirometryRecordContainer *record) const
{
    for (int i = 0; i < Count(); ++i)
        if (FEntries[size_t(i)].Record.get() == record)
            return i;
    return -1;
}

// The entry starts without a subscription; AddToDst subscribes once it has its place.
int TOpenRecordList::Add(const QString &text, std::unique_ptr<TSpirometryRecordContainer> record)
{
    return Insert(TEntry{text, std::move(record), {}});
}

// The subscription is cancelled first, so the caller receives a record that no longer reports
// here. The views still hold its pointer until they are next rebuilt.
std::unique_ptr<TSpirometryRecordContainer> TOpenRecordList::Take(int index)
{
    TEntry &entry = EntryAt(index);
    entry.Subscription.Cancel();
    std::unique_ptr<TSpirometryRecordContainer> record = std::move(entry.Record);
    FEntries.erase(FEntries.begin() + index);
    return record;
}

int TOpenRecordList::Insert(TEntry entry)
{
    // Equal texts go after those already there: adding "BOB" to "Ann", "bob", "Cid" gives index 2.
    const auto place =
        std::upper_bound(FEntries.begin(), FEntries.end(), entry.Text,
                         [](const QString &text, const TEntry &e) { return TextBefore(text, e.Text); });
    // Taken before the insertion, which invalidates the iterator.
    const int index = int(place - FEntries.begin());
    FEntries.insert(place, std::move(entry));
    return index;
}

TOpenRecordList::TEntry &TOpenRecordList::EntryAt(int index)
{
    if (index < 0 || index >= Count())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FEntries[size_t(index)];
}

const TOpenRecordList::TEntry &TOpenRecordList::EntryAt(int index) const
{
    // Casting const away is harmless here, because the other overload only checks the range and
    // returns the element.
    return const_cast<TOpenRecordList *>(this)->EntryAt(index);
}

// Descriptions are read again because a change in a record can alter them. Indices held from
// before may then mean other records.
void TOpenRecordList::RefreshTexts()
{
    for (TEntry &entry : FEntries)
        entry.Text = entry.Record->Description();
    std::stable_sort(FEntries.begin(), FEntries.end(),
                     [](const TEntry &a, const TEntry &b) { return TextBefore(a.Text, b.Text); });
}

// TFileController

TFileController::TFileController(TPatients &patients) : FPatients(patients)
{
    FPatients.setFileController(this);
}

TFileController::~TFileController()
{
    // Clients go first, so that closing the records notifies none of them.
    ClientList.clear();
    for (TOpenRecordList *list : {&FSrcList, &FDstList}) {
        // Backwards, so that removing an entry does not shift those still to come.
        for (int i = list->Count() - 1; i >= 0; --i) {
            // An exception leaving a destructor would end the program, so a record whose closing
            // raises is passed over and the rest are still closed.
            try {
                FPatients.DeleteOneFromListNoQueryClose(*list, i);
            } catch (...) {
            }
        }
    }
    // FPatients is used up to this point, so it has to outlive the controller.
    FPatients.setFileController(nullptr);
}

TSpirometryRecordContainer *TFileController::getAllRecord(int index) const
{
    if (index < 0 || index >= int(FAllRecords.size()))
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FAllRecords[size_t(index)];
}

TSpirometryRecordContainer *TFileController::getDestRecord(int index) const
{
    if (index < 0 || index >= int(FDestRecords.size()))
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FDestRecords[size_t(index)];
}

// The stub must come without an extension, since only the records' names are cut. The result is an
// index for getAllRecord and holds until the views are rebuilt.
int TFileController::IndexOfFilename(const QString &fileStub) const
{
    for (size_t i = 0; i < FAllRecords.size(); ++i)
        if (FileNameWithoutExtension(FAllRecords[i]->Locked()->Filename()) == fileStub)
            return int(i);
    return -1;
}

int TFileController::IndexOfRecord(const TSpirometryRecordContainer *record) const
{
    const auto found = std::find(FAllRecords.begin(), FAllRecords.end(), record);
    return found == FAllRecords.end() ? -1 : int(found - FAllRecords.begin());
}

bool TFileController::IsDuplicate(const TSpirometryRecordContainer &record) const
{
    for (const TOpenRecordList *list : {&FSrcList, &FDstList}) {
        for (int i = 0; i < list->Count(); ++i) {
            const TSpirometryRecordContainer &open = *list->Record(i);
            // A record of the internet database is matched by its record ID alone; a negative ID
            // matches nothing, and file names are not compared.
            if (record.InInternetDatabase()) {
                if (record.InternetRecordID() >= 0 && open.InternetRecordID() == record.InternetRecordID())
                    return true;
                continue;
            }
            const QString &name = record.Locked()->Filename();
            // Records without a file name never match, so several can be open together. Extensions
            // are ignored: names differing only there count as the same record.
            if (!name.isEmpty() && !open.Locked()->Filename().isEmpty() &&
                FileNameWithoutExtension(open.Locked()->Filename()) == FileNameWithoutExtension(name))
                return true;
        }
    }
    return false;
}

// Two internet records clash on patient ID; any other pair needs the same ID and the same name,
// neither of them empty. In both cases the dates must overlap too.
bool TFileController::ClashesWith(const TSpirometryRecordContainer &a, const TSpirometryRecordContainer &b)
{
    const bool overlap = DateTimeRangesOverlap(a.StartDate(), a.EndDate(), b.StartDate(), b.EndDate());
    if (a.InInternetDatabase() && b.InInternetDatabase())
        return a.InternetPatientID() == b.InternetPatientID() && overlap;
    return !a.ID().isEmpty() && a.ID() == b.ID() && !a.PatientName().isEmpty() &&
           a.PatientName() == b.PatientName() && overlap;
}

// A duplicate or a disallowed database record is refused with a message; a clash of patient and
// dates only warns.
bool TFileController::CanAdd(const TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                             const TTelvoLoadingOptions &options) const
{
    if (IsDuplicate(record)) {
        Inform(sink, QStringLiteral("This record has already been opened"));
        return false;
    }
    if (record.InDatabase() && !options.contains(loAllowInDatabase)) {
        Inform(sink,
               QStringLiteral("This file is in the Telvo Database and is not to be modified externally."));
        return false;
    }
    for (const TOpenRecordList *list : {&FSrcList, &FDstList}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (ClashesWith(record, *list->Record(i))) {
                Inform(sink,
                       QStringLiteral("Data for the same patient during the same dates has already been "
                                      "loaded. Clashes with ") +
                           list->Record(i)->Description());
                // Only the first clash is reported, and the record may still be added.
                return true;
            }
        }
    }
    return true;
}

// Messages are suppressed, so a caller that wants the reason or the clash warning has to call
// CanAdd with its own sink. A refused record is freed on return, as this method owns it by then.
bool TFileController::AddRecord(std::unique_ptr<TSpirometryRecordContainer> record,
                                const TTelvoLoadingOptions &options)
{
    TProcessMessageSupress silent;
    if (!CanAdd(*record, silent, options))
        return false;
    AddToDst(std::move(record));
    NotifyClientsOpenRecordsChanged();
    return true;
}

void TFileController::AddToDst(std::unique_ptr<TSpirometryRecordContainer> record)
{
    // Read before the call, because the record pointer is moved away in it.
    const QString text = record->Description();
    const int index = FDstList.Add(text, std::move(record));
    Subscribe(FDstList.EntryAt(index));
}

// Compares the whole name exactly, extension included, unlike IsDuplicate.
bool TFileController::DuplicateFilename(const QString &fileName) const
{
    for (const TOpenRecordList *list : {&FSrcList, &FDstList})
        for (int i = 0; i < list->Count(); ++i)
            if (list->Record(i)->Locked()->Filename() == fileName)
                return true;
    return false;
}

// Clients are told even when nothing closed; a record in neither list gives false.
bool TFileController::CloseRecord(TSpirometryRecordContainer *record)
{
    bool closed = false;
    if (const int index = FDstList.IndexOfRecord(record); index >= 0)
        closed = FPatients.DeleteOneFromList(FDstList, index);
    else if (const int index = FSrcList.IndexOfRecord(record); index >= 0)
        closed = FPatients.DeleteOneFromList(FSrcList, index);
    NotifyClientsOpenRecordsChanged();
    return closed;
}

void TFileController::DeleteObjects(TOpenRecordList &list, bool ask)
{
    if (ask)
        FPatients.DeleteObjects(list);
    else
        FPatients.DeleteObjectsNoQueryClose(list);
}

// Source entries move over first, so that one pass through the destination list covers every open
// record.
void TFileController::CloseAll()
{
    MoveAll(FSrcList, FDstList);
    CloseDstFiles();
}

void TFileController::CloseAllNoCloseQuery()
{
    MoveAll(FSrcList, FDstList);
    CloseDstFilesNoQueryClose();
}

void TFileController::CloseDstFiles()
{
    {
        // While the bracket is open RecordChanged returns early, so a record that changes as it
        // closes cannot re-sort the list in the middle of the deletion.
        TUpdateBracket updates(*this);
        DeleteObjects(FDstList, true);
    }
    NotifyClientsOpenRecordsChanged();
}

void TFileController::CloseDstFilesNoQueryClose()
{
    {
        TUpdateBracket updates(*this);
        DeleteObjects(FDstList, false);
    }
    NotifyClientsOpenRecordsChanged();
}

void TFileController::DeleteFromList(TOpenRecordList &list, QList<int> indices)
{
    // Sorted so the loop can run from the highest index down: removing 3 leaves 1 where it was.
    std::sort(indices.begin(), indices.end());
    for (auto i = indices.crbegin(); i != indices.crend(); ++i)
        if (*i >= 0 && *i < list.Count())
            FPatients.DeleteOneFromList(list, *i);
    NotifyClientsOpenRecordsChanged();
}

void TFileController::MoveEntries(TOpenRecordList &from, QList<int> indices, TOpenRecordList &to)
{
    std::sort(indices.begin(), indices.end());
    // A repeated index would move a neighbour as well: with 2 given twice, the second pass would
    // take the entry that slid from 3 to 2.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (auto i = indices.crbegin(); i != indices.crend(); ++i) {
        if (*i < 0 || *i >= from.Count())
            continue;
        // The entry moves whole, subscription included, so the record goes on reporting without a
        // new registration.
        TOpenRecordList::TEntry entry = std::move(from.FEntries[size_t(*i)]);
        from.FEntries.erase(from.FEntries.begin() + *i);
        to.Insert(std::move(entry));
    }
    // Only the views are renewed; clients are not told of a move from here.
    RebuildViews();
}

void TFileController::MoveAll(TOpenRecordList &from, TOpenRecordList &to)
{
    QList<int> all;
    for (int i = 0; i < from.Count(); ++i)
        all.append(i);
    MoveEntries(from, all, to);
}

// The client is told at once, so it starts from the current state. It is not owned and must
// unregister before it is freed.
void TFileController::RegisterClient(IOpenRecordsClient *client)
{
    ClientList.push_back(client);
    client->OpenRecordsChanged();
}

void TFileController::UnregisterClient(IOpenRecordsClient *client)
{
    std::erase(ClientList, client);
}

void TFileController::BeginUpdates()
{
    ++FUpdateCount;
}

// Brackets nest: after two BeginUpdates only the second EndUpdates notifies. An unmatched call is
// ignored, which keeps the count from going below zero.
void TFileController::EndUpdates()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        NotifyClientsOpenRecordsChanged();
}

// Must run after every change to the lists, before anyone reads the views.
void TFileController::RebuildViews()
{
    FAllRecords.clear();
    FDestRecords.clear();
    for (const TOpenRecordList *list : {&FSrcList, &FDstList})
        for (int i = 0; i < list->Count(); ++i)
            FAllRecords.push_back(list->Record(i));
    // Being stable, the sort keeps source records ahead of destination records that compare equal.
    std::stable_sort(FAllRecords.begin(), FAllRecords.end(),
                     [](const TSpirometryRecordContainer *a, const TSpirometryRecordContainer *b) {
                         return CompareRecords(rsmNamePidDateDesc, a, b) < 0;
                     });
    // This view keeps the destination list's own text order, so its indices match that list's.
    for (int i = 0; i < FDstList.Count(); ++i)
        FDestRecords.push_back(FDstList.Record(i));
}

void TFileController::NotifyClientsOpenRecordsChanged()
{
    RebuildViews();
    // A client may unregister itself, or another, while it is told.
    const std::vector<IOpenRecordsClient *> clients = ClientList;
    // The copy keeps the loop valid, and the search skips clients removed meanwhile. One that
    // registers during the round is not in the copy, but RegisterClient has already told it.
    for (IOpenRecordsClient *client : clients)
        if (std::find(ClientList.begin(), ClientList.end(), client) != ClientList.end())
            client->OpenRecordsChanged();
}

void TFileController::NotifyClientsRecordChanged(TSpirometryRecordContainer *record)
{
    const std::vector<IOpenRecordsClient *> clients = ClientList;
    for (IOpenRecordsClient *client : clients)
        if (std::find(ClientList.begin(), ClientList.end(), client) != ClientList.end())
            client->OneRecordChanged(record);
}

// A change inside an update bracket is dropped, not queued; the outermost EndUpdates tells clients
// that the set changed instead.
void TFileController::RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change)
{
    // A record leaves its list before it is freed, so its closing never reaches the controller.
    if (FUpdateCount > 0 || change == cClosing)
        return;
    FSrcList.RefreshTexts();
    FDstList.RefreshTexts();
    // The sort by name and date may have changed with the record.
    RebuildViews();
    NotifyClientsRecordChanged(record);
}

void TFileController::Subscribe(TOpenRecordList::TEntry &entry)
{
    entry.Subscription = entry.Record->Locked()->RegisterClient(this);
}

// Gives each entry a new subscription in place of its old one, then notifies the clients once as
// the bracket ends.
void TFileController::UpdateFiles()
{
    TUpdateBracket updates(*this);
    for (TOpenRecordList *list : {&FSrcList, &FDstList})
        for (TOpenRecordList::TEntry &entry : list->FEntries)
            Subscribe(entry);
}

// With a single open record there is nothing to choose, so it goes straight to the destination
// list. With more the picker decides, and without a picker the answer is false.
bool TFileController::ShowModal(const QString &title, const QString &yesCaption, const QString &noCaption,
                                IProcessUserMessage &sink)
{
    if (!CheckNoTotal(sink))
        return false;
    if (TotalCount() == 1) {
        MoveAll(FSrcList, FDstList);
        return true;
    }
    return FPicker && FPicker->PickRecords(*this, title, yesCaption, noCaption);
}

// Despite the name, true means that something is selected; false comes with a message to the sink.
bool TFileController::CheckNoDest(IProcessUserMessage &sink) const
{
    if (DestCount() > 0)
        return true;
    Inform(sink,
           QStringLiteral("You have not selected any files\r\rUse the '<<', '>>', '<' and '>' buttons to "
                          "choose files"));
    return false;
}

// True when any record is open, in either list; ShowModal relies on this to stop before the
// picker.
bool TFileController::CheckNoTotal(IProcessUserMessage &sink) const
{
    if (TotalCount() > 0)
        return true;
    Inform(sink, QStringLiteral(
                     "You have not loaded any files\r\rUse 'File - Open from Telvo Server' to load some"));
    return false;
}
