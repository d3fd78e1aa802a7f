#pragma once
// One serial peak-flow record: its header, the Vitalograph import facts, the timeline, comments and
// opinions, and three views of it. Readers get the Locked view; editors the Editable view, refused for
// a read-only record; the file writers live on the Saveable view, refused for a record that may not
// be written. Every change of a part reaches the record, which marks itself modified and tells its
// registered clients what kind of change it was.

#include "record/uobjects_comments.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_opinions.h"
#include "record/uobjects_timeline.h"
#include "record/uobjects_vitalographheader.h"

#include <QStringList>

#include <memory>
#include <set>
#include <vector>

class QIODevice;
class IProcessUserMessage;
class TTextFile;
class TSpirometryRecordContainer;

enum TRecordChangeType
{
    cDemographic, // header or file name
    cTimeline,
    cComment, // comments or opinions
    cBatch,   // several changes, or one of no particular kind
    cClosing  // the record is being destroyed
};

enum TTelvoLoadingOption
{
    loReadOnly,
    loAllowInDatabase,
    loNoAddToMRU
};
using TTelvoLoadingOptions = std::set<TTelvoLoadingOption>;

// Whether changes to a server record wait in its encrypted local backup on this computer. Known only
// while the record is open; never stored.
enum class TLocalBackupState
{
    None,
    // Written from this record when its save failed: the record holds every change the backup holds.
    HoldsThisRecord,
    // A backup this record does not hold: the record was opened from the server past it.
    HoldsOtherChanges,
    // No backup: the user kept a later save on the server in place of the backup this record wrote. The
    // record still holds the backup's changes, so that its save would replace that later save.
    BehindLaterServerSave
};

// Told of every change of a record it registered with, for as long as its subscription lasts.
class ISerialSpirometryRecordClient
{
public:
    virtual void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) = 0;

protected:
    ~ISerialSpirometryRecordClient() = default;
};

// The clients of one record, in the order they registered. The record owns the list; subscriptions
// only watch it, so that a subscription that outlives its record does nothing.
class TRecordClientList
{
public:
    struct TEntry
    {
        int Id;
        ISerialSpirometryRecordClient *Client;
    };
    int Add(ISerialSpirometryRecordClient *client);
    void Remove(int id);
    // Tells every client, last registered first. A client may end its own subscription, or another's,
    // while it is told.
    void Tell(TSpirometryRecordContainer *record, TRecordChangeType change) const;

private:
    std::vector<TEntry> FEntries;
    int FLastId = 0;
};

// One client's registration with a record. Ending it, or destroying it, unregisters the client; the
// client is told nothing more. It does nothing when the record went first. Clients keep it as a
// member, so that a client that goes is never told of a later change.
class [[nodiscard]] TRecordSubscription
{
public:
    TRecordSubscription() = default;
    TRecordSubscription(TRecordSubscription &&other) noexcept;
    TRecordSubscription &operator=(TRecordSubscription &&other) noexcept;
    TRecordSubscription(const TRecordSubscription &) = delete;
    TRecordSubscription &operator=(const TRecordSubscription &) = delete;
    ~TRecordSubscription() { Cancel(); }

    void Cancel();
    // False once cancelled or once the record has closed.
    bool Active() const { return !FClients.expired(); }

private:
    friend class TSpirometryRecordReadOnly;
    TRecordSubscription(std::weak_ptr<TRecordClientList> clients, int id)
        : FClients(std::move(clients)), FId(id)
    {
    }
    std::weak_ptr<TRecordClientList> FClients;
    int FId = 0;
};

// Told by the open-records controller when the set of open records, or one of them, changed.
class IOpenRecordsClient
{
public:
    virtual void OpenRecordsChanged() = 0;
    virtual void OneRecordChanged(TSpirometryRecordContainer *record) = 0;

protected:
    ~IOpenRecordsClient() = default;
};

class TSpirometryRecordBase : public TJarnBaseListObject
{
public:
    TSpirometryRecordBase();
    ~TSpirometryRecordBase() override;

    QString FFilename;
    bool FModified = false;
    bool FCheckOverwrite = false;
    bool FReadOnly = false;
    bool FAllowSave = true;
    bool FAddToMRU = true;
    TLocalBackupState FLocalBackup = TLocalBackupState::None;
    TDateTime FServerSave = 0;
    QList<TDateTime> FTriedServerSaves;
    TSpirometryRecordContainer *FParentContainer = nullptr;
    std::shared_ptr<TRecordClientList> FClients = std::make_shared<TRecordClientList>();
    int FUpdateCount = 0;
    // The parts, created in this order.
    std::unique_ptr<TSpirometryListContainer> FTimeline;
    std::unique_ptr<TTelvoCommentReadOnlyObjectListContainer> FComments;
    std::unique_ptr<TTelvoCommentListContainer> FAllComments;
    std::unique_ptr<TTelvoOpinionReadOnlyObjectListContainer> FOpinions;
    std::unique_ptr<TTelvoOpinionListContainer> FAllOpinions;
    std::unique_ptr<TDemographicContainer> FDemographic;
    std::unique_ptr<TVitalographHeader> FVHeader;
    QStringList FReturnStrings;
};

// The most saves tried since the record's start that it keeps: each may have reached the server, and all
// travel with every later save and in its local backup.
constexpr qsizetype MaxTriedServerSaves = 16;

class TSpirometryRecordReadOnly : public TJarnAccessListObject
{
public:
    explicit TSpirometryRecordReadOnly(TSpirometryRecordBase *base) : FBase(base) {}

    // Copies the file name, the flags and every part; the clients and AllowSave stay.
    void AssignFrom(const TJarnAccessListObject &source) override;

    bool IsReadOnly() const { return FBase->FReadOnly; }
    bool AllowSave() const { return FBase->FAllowSave && !FBase->FReadOnly; }
    bool AddToMRU() const { return FBase->FAddToMRU; }
    const QString &Filename() const { return FBase->FFilename; }
    bool CheckOverwrite() const { return FBase->FCheckOverwrite; }
    TLocalBackupState LocalBackup() const { return FBase->FLocalBackup; }
    // The save of the server's copy that this record was read from or last saved as ("savedtoserver"),
    // so that its next save can tell a later save by someone else; 0 when that copy had none. Known only
    // while the record is open; never stored.
    TDateTime ServerSave() const { return FBase->FServerSave; }
    // The saves of this record sent since that one whose answers did not come (the server may hold any of
    // them), so that none is taken for someone else's; known only while the record is open and in its
    // local backup.
    const QList<TDateTime> &TriedServerSaves() const { return FBase->FTriedServerSaves; }
    // A record that may not be saved never reports itself modified.
    bool Modified() const { return FBase->FModified && FBase->FAllowSave; }
    bool Updating() const { return FBase->FUpdateCount > 0; }
    const TDemographicReadOnly *DemographicReadOnly() const { return FBase->FDemographic->Locked(); }
    const TDemographicReadOnly *Demographic() const { return DemographicReadOnly(); }
    const TReadOnlyVitalographHeader *VHeader() const { return FBase->FVHeader.get(); }
    const TSpirometryListReadOnly *TimelineReadOnly() const { return FBase->FTimeline->Locked(); }
    const TSpirometryListReadOnly *Timeline() const { return TimelineReadOnly(); }
    // The comments and opinions that are not deleted; the All lists hold every one.
    const TTelvoCommentListReadOnly *Comments() const { return FBase->FComments->Locked(); }
    const TTelvoCommentListReadOnly *AllComments() const { return FBase->FAllComments->Locked(); }
    const TTelvoOpinionListReadOnly *Opinions() const { return FBase->FOpinions->Locked(); }
    const TTelvoOpinionListReadOnly *AllOpinions() const { return FBase->FAllOpinions->Locked(); }

    // Appends the client and tells it cBatch at once. The client is told of every change until the
    // subscription ends or the record closes (cClosing, the last thing it is told).
    TRecordSubscription RegisterClient(ISerialSpirometryRecordClient *client) const;

    // The patient name and ID, or "No name or hospital number", then ", " and the file stub when the
    // record has a file.
    QString DescriptionNoDates() const;
    // DescriptionNoDates, then ": " and the first and last day of the timeline when it has items.
    QString Description() const;
    // As DescriptionNoDates, ending with the full file name (when there is one).
    QString LongDescriptionNoDates() const;
    QString LongDescription() const;
    // The timeline's first day; while it has no items, the start date chosen for the record (0 when
    // none was).
    TDateTime FirstDay() const;
    // The comments, then a sentence for every reading with a comment; one entry per line. The list
    // is the record's own: a later call of either replaces it.
    const QStringList &CommentStrings() const;
    // Each opinion, with its user name in brackets.
    const QStringList &OpinionStrings() const;

    // Same file name, header, timeline and every comment and opinion.
    bool EqualTo(const TSpirometryRecordReadOnly &other) const;
    // Same patient name and ID, ignoring letter case.
    bool EqualNameIDTo(const TSpirometryRecordReadOnly &other) const;
    // True when the text holds none of the patient's ID, first, middle or family name, compared
    // after Unicode case folding; an empty field never matches.
    bool checkForPersonalDetails(const QString &text) const;
    // True when no comment, opinion or reading comment holds one.
    bool checkForPersonalDetails() const;

    // Deletes every element that identifies the patient from the demographic elements of a record
    // document, before it goes to the anonymous record store.
    static void RemoveIdentifiableNodes(pugi::xml_document &document);

    // Fills the document with a clipboard snippet of the items between start and end: the readings,
    // the event markers or both, with the record's work exposures.
    void getXMLRecordsSnippet(pugi::xml_document &document, bool includeEvents, TDateTime start,
                              TDateTime end, bool includeReadings) const;

protected:
    friend class TSpirometryRecordContainer;
    // Tells every client, last registered first; nothing while an update bracket is open.
    void NotifyClients(TRecordChangeType change) const;
    // Tells every client that the record is closing, even inside an update bracket, and lets them go.
    void TellClosing() const;

    TSpirometryRecordBase *FBase;

private:
    // ": " and the first and last day of the timeline; nothing when it has no items.
    QString DatesText() const;
};

class TSpirometryRecord : public TSpirometryRecordReadOnly
{
public:
    explicit TSpirometryRecord(TSpirometryRecordBase *base);

    TDemographic *Demographic() const { return FBase->FDemographic->Editable(); }
    TVitalographHeader *VHeader() const { return FBase->FVHeader.get(); }
    TSpirometryList *Timeline() const { return FBase->FTimeline->Editable(); }
    TTelvoCommentList *AllComments() const { return FBase->FAllComments->Editable(); }
    TTelvoOpinionList *AllOpinions() const { return FBase->FAllOpinions->Editable(); }

    void setAddToMRU(bool value) { FBase->FAddToMRU = value; }
    void setCheckOverwrite(bool value) { FBase->FCheckOverwrite = value; }
    void setModified(bool value) { FBase->FModified = value; }
    void setIsReadOnly(bool value) { FBase->FReadOnly = value; }
    // A new start forgets the saves tried since the old one, unless they are given (the latest
    // MaxTriedServerSaves of them).
    void setServerSave(TDateTime value, const QList<TDateTime> &tried = {});
    // Keeps the latest MaxTriedServerSaves: a save the server holds that has dropped out is asked about as
    // someone else's.
    void addTriedServerSave(TDateTime value);
    // A save the server is known not to hold.
    void removeTriedServerSave(TDateTime value) { FBase->FTriedServerSaves.removeAll(value); }
    // Told as cDemographic, so that the windows can say where the record's last changes are; the record
    // stays as modified as it was.
    void setLocalBackup(TLocalBackupState value);
    // A new name asks before the first save overwrites a file, and is told as cDemographic.
    void setFilename(const QString &value);

    // Brackets nest; the outermost EndUpdates tells the clients one cBatch and leaves the record
    // modified.
    void BeginUpdates();
    void EndUpdates();

    // Adds the item to the timeline, which takes it; an item dated before 1900 or after 9999 is refused
    // and stays with the caller.
    void Add(std::unique_ptr<TSpirometryContainer> &item);
    // A reading with values[i] for types[i]; fewer types than values is a range error and nothing is
    // added. Answers the reading, which the timeline owns.
    TSpirometryReadingContainer *AddReading(const std::vector<float> &values, TDateTime dt,
                                            const std::vector<TDFReadingType> &types);
    TSpirometryContainer *AddEvent(TelvoEventType type, TDateTime dt);
    void AddComment(const QString &userName, const QString &comment, TDateTime start, TDateTime end,
                    bool excludeReadings);
    // A date-time of 0 stamps the opinion with the current time.
    void AddOpinion(const QString &userName, const QString &opinion, TExpertScore score, TDateTime dt);

    // Copies the whole record inside one update bracket; force editable clears the read-only flag.
    void Copy(const TSpirometryRecordReadOnly &source, bool forceEditable);
    void ApplyLoadingOptions(const TTelvoLoadingOptions &options);
    // The age in whole 365.25-day years from the date of birth to the first item; nothing changes
    // for an empty timeline or a birth after the first item.
    void setAgeFromDOBAndStartDate();
    // Adds the markers a timeline lacks at its ends: a go-to-bed (after an end-work when the last
    // day marker is a start-work) and a wake-up (before a start-work when the first is an end-work).
    void TidyMarkersAtStartAndEnd();
    // Asks, then deletes the work exposure; start-work markers that used it fall back to exposure 0
    // and later ones move down by one.
    void DeleteWorkExposure(int index);

    // Reads the file named by Filename inside one update bracket, then finishes the load. A file
    // that cannot be read or is not XML raises; problems of its content go to the sink.
    void ReadFromTXF(IProcessUserMessage &sink);
    // Read one record from a parsed document, a text or a stream, without a bracket and without
    // finishing the load. With force editable the record ends editable and the answer says whether
    // it was read only; otherwise the answer is false.
    bool ReadFromTXF(const pugi::xml_document &document, IProcessUserMessage &sink, bool forceEditable);
    bool ReadFromTXFString(const QString &text, IProcessUserMessage &sink, bool forceModifiable);
    bool ReadFromTXFStream(QIODevice &stream, IProcessUserMessage &sink, bool forceModifiable);

    // The older format. Reads the file named by Filename, a ".td1" file being of a linear meter, and
    // its day file. A file that cannot be opened raises; problems of the content go to the sink.
    void ReadFromTDF(IProcessUserMessage &sink);
    // Reads an open readings file and the day file beside it, then finishes the load. Filename becomes
    // the readings file's name, a ".td1" extension turned into ".tdf" in the same letter case.
    void ReadFromTDF(TTextFile &f, IProcessUserMessage &sink, bool linear);
    // Each day (an index from the timeline's first day) that an old day file marked excluded becomes a
    // comment that excludes that whole day's readings.
    void convertOldFormatDayData(const std::vector<int> &excludedDays);

    // After a file is read: check the work exposures, recompute the age, clear the flags.
    void FinishLoad(IProcessUserMessage &sink);
    // Start-work markers whose exposure is not in the settings are reported and set to exposure 0.
    void ValidateWorkExposures(IProcessUserMessage &sink);

    // Inserts the snippet's readings, event markers or both, moved so that the snippet's start
    // falls on insertAt. Every control element is checked before anything changes.
    void insertXMLRecordsSnippet(const pugi::xml_document &document, bool includeEvents, TDateTime insertAt,
                                 bool includeReadings, IProcessUserMessage &sink);
    // The copied period of a snippet; merges its work exposures into the record's.
    void getClipboardControlData(const pugi::xml_document &document, TDateTime &start, TDateTime &end,
                                 IProcessUserMessage &sink);
    // Pastes the snippet's readings, event markers or both at insertAt as one change; with moveCells
    // every item from insertAt on first moves later by the snippet's period, so that nothing is
    // overwritten. The snippet is checked whole before anything moves, and a snippet refused on the
    // way raises and leaves the timeline and the work exposures as they were.
    void pasteXMLRecordsSnippet(const pugi::xml_document &document, bool moveCells, bool includeEvents,
                                TDateTime insertAt, bool includeReadings, IProcessUserMessage &sink);

    // Change handlers of the parts.
    void AllCommentsChanged(TListNotificationType type);
    void AllOpinionsChanged(TListNotificationType type);
    void DemographicChanged(TListNotificationType type);
    void TimelineChanged(TListNotificationType type);

private:
    // With written, the record's timeline element (left empty) is read from it instead.
    void ReadRecordNode(const pugi::xml_node &root, IProcessUserMessage &sink,
                        TWrittenTimeline *written = nullptr);
    void CommentsChanged();
    // The age rule of a load: from the date of birth to the first day, when both make sense.
    void SetAgeAt(TDateTime start);
};

class TSpirometryRecordSaveable : public TSpirometryRecord
{
public:
    using TSpirometryRecord::TSpirometryRecord;

    void setAllowSave(bool value);
    // Writes the file named by Filename, replacing it only once the new one is whole; clears
    // CheckOverwrite and Modified. A failure raises and leaves the flags.
    bool SaveToXMLNoOverwriteCheck();
    // Appends one "serialspirometryrecord" element to the parent.
    void AddNodes(pugi::xml_node parent) const;
    // The same with the key of a new record ("newrecordkey", for a record without a server id): what the
    // record's saves to the server and its own backup hold, and nothing else.
    void AddNodesWithNewRecordKey(pugi::xml_node parent) const;

    // The older format, written to Filename (which must end in ".tdf" or ".td1") and its day file,
    // each to the file of that name in any letter case when one exists. Everything that would stop
    // the save (a day file of a newer version, values of custom timelines, a text the files cannot
    // hold) is found before any file is touched, and the old pair is replaced only once both new
    // files are whole. Makes a missing folder; clears CheckOverwrite and Modified. Answers true.
    bool SaveToTDFNoOverwriteCheck();
    // The readings file alone, and the day file alone.
    void SaveToTDF();
    void SaveToDIF();
};

class TSpirometryRecordContainer : public TJarnContainerListObject
{
public:
    TSpirometryRecordContainer();
    ~TSpirometryRecordContainer() override;

    TSpirometryRecordReadOnly *Locked() const
    {
        return static_cast<TSpirometryRecordReadOnly *>(FReadOnly.get());
    }
    // Raises "This record is read only." for a read-only record.
    TSpirometryRecord *Editable() const;
    // The editable view even of a read-only record, for the steps that prepare a record just read (its
    // EPR record id, the loading options) before anyone sees it; the caller puts back the flags.
    TSpirometryRecord *EditableIgnoringReadOnly() const
    {
        return static_cast<TSpirometryRecord *>(FEditable.get());
    }
    // Raises "This record cannot be saved." unless the record may be saved.
    TSpirometryRecordSaveable *Saveable() const;

    // Of the timeline's first and last item; 0 when empty.
    TDateTime StartDate() const { return Locked()->Timeline()->StartDate(); }
    TDateTime StartDateTime() const { return Locked()->Timeline()->StartDateTime(); }
    TDateTime EndDate() const { return Locked()->Timeline()->EndDate(); }
    TDateTime EndDateTime() const { return Locked()->Timeline()->EndDateTime(); }
    // Of the header, for the lists of open records.
    QString Description() const { return Locked()->Description(); }
    bool InInternetDatabase() const { return Locked()->Demographic()->InInternetDatabase(); }
    bool InDatabase() const { return Locked()->Demographic()->InDatabase(); }
    int InternetRecordID() const { return Locked()->Demographic()->InternetRecordID(); }
    int InternetPatientID() const { return Locked()->Demographic()->InternetPatientID(); }
    QString PatientName() const { return Locked()->Demographic()->PatientName(); }
    QString ID() const { return Locked()->Demographic()->ID(); }

private:
    TSpirometryRecordBase *Base() const { return static_cast<TSpirometryRecordBase *>(FBase.get()); }
    template <auto Handler> TListNotificationFunction PartClient() const;
    std::unique_ptr<TSpirometryRecordSaveable> FSaveable;
};
