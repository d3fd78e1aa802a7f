#pragma once
// The open-records controller: the one owner of every open record. Its records sit in two lists, the
// records in use (DstList) and the records set aside (SrcList), which an operation over many records
// divides with the picker. It admits records (duplicates refused, same-patient clashes reported),
// closes them through the open-record set (TPatients), and tells its clients of every change to the
// set and to any one of its records.
//
// Ownership: an entry of either list owns its record; only the controller and the open-record set
// add or remove entries, and a record leaves its list before it is freed. Everyone else (windows,
// the views AllRecords and DestRecords) keeps plain pointers, valid until the next OpenRecordsChanged.
// A record window also hears the record's own cClosing, the last thing it is told.

#include "record/uobjects_record.h"
#include "shell/ucontroller_doall.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class IProcessUserMessage;
class TFileController;
class TPatients;

// The picker form "Please select files ...", in which the user divides the open records between the
// records in use and the records set aside before an operation over many records. The windows register
// it with the controller.
class IRecordPicker
{
public:
    virtual ~IRecordPicker() = default;
    // Shows the form modally with the title and the captions of its two lists; true for OK, which it
    // accepts only with some record in use. The division stays as the user left it, after Cancel too.
    virtual bool PickRecords(TFileController &controller, const QString &title, const QString &yesCaption,
                             const QString &noCaption) = 0;
};

// One of the controller's two lists: each entry is a record's description and the record. The entries
// stay sorted by their description, ignoring letter case; an entry also holds the controller's
// subscription to its record.
class TOpenRecordList
{
public:
    int Count() const { return int(FEntries.size()); }
    // Raise ERangeError outside 0 .. Count() - 1.
    const QString &Text(int index) const;
    TSpirometryRecordContainer *Record(int index) const;
    // -1 when the record is not in the list.
    int IndexOfRecord(const TSpirometryRecordContainer *record) const;

    // Puts the record under the text in its sorted place; answers its index.
    int Add(const QString &text, std::unique_ptr<TSpirometryRecordContainer> record);
    // Takes the entry out and hands its record over; the controller hears no more of it.
    std::unique_ptr<TSpirometryRecordContainer> Take(int index);

private:
    friend class TFileController;
    struct TEntry
    {
        QString Text;
        std::unique_ptr<TSpirometryRecordContainer> Record;
        TRecordSubscription Subscription;
    };
    int Insert(TEntry entry);
    TEntry &EntryAt(int index);
    const TEntry &EntryAt(int index) const;
    // Every entry's text becomes its record's description, and the list sorts again.
    void RefreshTexts();

    std::vector<TEntry> FEntries;
};

class TFileController : private ISerialSpirometryRecordClient
{
public:
    explicit TFileController(TPatients &patients);
    // Frees what is still open without asking: the main window's close has asked already.
    ~TFileController();
    TFileController(const TFileController &) = delete;
    TFileController &operator=(const TFileController &) = delete;

    TOpenRecordList &SrcList() { return FSrcList; }
    TOpenRecordList &DstList() { return FDstList; }
    const TOpenRecordList &SrcList() const { return FSrcList; }
    const TOpenRecordList &DstList() const { return FDstList; }

    // Every open record, sorted by patient name, patient ID and date, latest first.
    const std::vector<TSpirometryRecordContainer *> &AllRecords() const { return FAllRecords; }
    // The records in use, in DstList's order.
    const std::vector<TSpirometryRecordContainer *> &DestRecords() const { return FDestRecords; }
    // Raise ERangeError outside the lists.
    TSpirometryRecordContainer *getAllRecord(int index) const;
    TSpirometryRecordContainer *getDestRecord(int index) const;
    // The index in AllRecords of the first record whose file name, without folder and extension, is the
    // stub exactly; -1 when none.
    int IndexOfFilename(const QString &fileStub) const;
    int IndexOfRecord(const TSpirometryRecordContainer *record) const;
    int SrcCount() const { return FSrcList.Count(); }
    int DestCount() const { return FDstList.Count(); }
    int TotalCount() const { return SrcCount() + DestCount(); }

    // The admission test: a duplicate of an open record is refused ("This record has already been
    // opened"), and so is a record of the external record database unless loAllowInDatabase is given;
    // a clash with an open record of the same patient is only reported.
    bool CanAdd(const TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                const TTelvoLoadingOptions &options) const;
    // Admits the record silently into DstList and tells the clients; false (the record freed) when it
    // is refused.
    bool AddRecord(std::unique_ptr<TSpirometryRecordContainer> record, const TTelvoLoadingOptions &options);
    // Puts an admitted record into DstList under its description and becomes its client; the clients
    // hear of it with the next notification.
    void AddToDst(std::unique_ptr<TSpirometryRecordContainer> record);
    // An open record's file name equals the name exactly.
    bool DuplicateFilename(const QString &fileName) const;
    // The two records belong to one patient over overlapping dates.
    static bool ClashesWith(const TSpirometryRecordContainer &a, const TSpirometryRecordContainer &b);

    // Closes the record, from whichever list holds it, after the save question, and tells the clients;
    // false when the record stays open.
    bool CloseRecord(TSpirometryRecordContainer *record);
    // Moves every record into DstList and closes them all, with the question or without.
    void CloseAll();
    void CloseAllNoCloseQuery();
    void CloseDstFiles();
    void CloseDstFilesNoQueryClose();
    // Closes the entries of the list at the indices, last first, each after the save question, and
    // tells the clients.
    void DeleteFromList(TOpenRecordList &list, QList<int> indices);
    // Moves the entries at the indices from one list into the other, keeping text and record.
    void MoveEntries(TOpenRecordList &from, QList<int> indices, TOpenRecordList &to);
    void MoveAll(TOpenRecordList &from, TOpenRecordList &to);

    // The client hears OpenRecordsChanged at once; clients stay the caller's.
    void RegisterClient(IOpenRecordsClient *client);
    void UnregisterClient(IOpenRecordsClient *client);
    // While a bracket is open the changes of single records are not passed on; the outermost close
    // tells OpenRecordsChanged.
    void BeginUpdates();
    void EndUpdates();
    int UpdateCount() const { return FUpdateCount; }
    // Rebuilds the views, then tells every client, in registration order, also inside a bracket.
    void NotifyClientsOpenRecordsChanged();
    void NotifyClientsRecordChanged(TSpirometryRecordContainer *record);
    // The views follow the two lists again; run before a record that left them is freed, so that no
    // view points at it.
    void RebuildViews();
    // Inside one bracket the controller becomes a client of every listed record afresh.
    void UpdateFiles();

    // The picker: with no record open only the message of CheckNoTotal (and Cancel); with one record it
    // goes into use (and OK) without the form; otherwise the form decides. False for Cancel.
    bool ShowModal(const QString &title, const QString &yesCaption, const QString &noCaption,
                   IProcessUserMessage &sink);
    // Not owned; nullptr removes it (and the picker answers Cancel).
    void setPicker(IRecordPicker *picker) { FPicker = picker; }

    // The batch job over open records (ucontroller_doall.h). DoOne and DoOneNoStart treat the record;
    // DoMany, DoManyNoStart, DoAnyNoStart and DoAny the records in use, and DoAllNoStart every open
    // record, those in use first. Each checks first that there are records (CheckNoDest, or CheckNoTotal
    // for DoAllNoStart) and tells messages otherwise; DoMany then answers false, DoAny true.
    void DoOne(TSpirometryRecordContainer &record, IProcessUserMessage &messages, const TFinishFn &vclFinish,
               const TFinishFn &finish, const TProcessOnePatientStarter &starterOne, const TStartFn &start,
               const TProcessOnePatient &handler);
    void DoOneNoStart(TSpirometryRecordContainer &record, IProcessUserMessage &messages,
                      const TFinishFn &vclFinish, const TFinishFn &finish, const TStartFn &start,
                      const TProcessOnePatient &handler);
    bool DoMany(IProcessUserMessage &messages, const TFinishFn &vclFinish, const TFinishFn &finish,
                const TStartFn &start, const TProcessManyPatientsStarter &starterMany,
                const TProcessManyPatients &handler);
    void DoManyNoStart(IProcessUserMessage &messages, const TFinishFn &vclFinish, const TFinishFn &finish,
                       const TStartFn &start, const TProcessManyPatients &handler);
    void DoAllNoStart(IProcessUserMessage &messages, const TFinishFn &vclFinish, const TFinishFn &finish,
                      const TStartFn &start, const TProcessManyPatients &handler);
    void DoAnyNoStart(IProcessUserMessage &messages, const TFinishFn &vclFinish, const TFinishFn &finish,
                      const TStartFn &start, const TProcessManyPatients &handler,
                      const TProcessOnePatient &single);
    bool DoAny(IProcessUserMessage &messages, const TFinishFn &vclFinish, const TFinishFn &finish,
               const TStartFn &start, const TProcessManyPatientsStarter &starterMany,
               const TProcessOnePatientStarter &starterOne, const TProcessManyPatients &handler,
               const TProcessOnePatient &single);

    // False, with the message, when DstList is empty, or when no record is open.
    bool CheckNoDest(IProcessUserMessage &sink) const;
    bool CheckNoTotal(IProcessUserMessage &sink) const;

private:
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override;
    bool IsDuplicate(const TSpirometryRecordContainer &record) const;
    void Subscribe(TOpenRecordList::TEntry &entry);
    // Closes every entry of the list, last first, with the question or without.
    void DeleteObjects(TOpenRecordList &list, bool ask);

    TPatients &FPatients;
    IRecordPicker *FPicker = nullptr;
    std::vector<IOpenRecordsClient *> ClientList;
    int FUpdateCount = 0;
    TOpenRecordList FSrcList;
    TOpenRecordList FDstList;
    std::vector<TSpirometryRecordContainer *> FAllRecords;
    std::vector<TSpirometryRecordContainer *> FDestRecords;
};
