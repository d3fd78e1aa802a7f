#pragma once
// One serial peak-flow record: its header, the Vitalograph import facts, the timeline, comments and
// opinions, and three views of it. Readers get the Locked view; editors the Editable view, refused for
// a read-only record; the file writers live on the Saveable view, refused for a record that may not
// be written. Every change of a part reaches the record, which marks itself modified and tells its
// registered clients what kind of change it was.

#include "uobjects_demographic.h"
#include "uobjects_vitalographheader.h"

#include <QStringList>

#include <set>

class QIODevice;
class IProcessUserMessage;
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

// Told of every change of a record it registered with. A client must unregister before it goes.
class ISerialSpirometryRecordClient
{
public:
    virtual void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) = 0;

protected:
    ~ISerialSpirometryRecordClient() = default;
};

class TSpirometryRecordBase : public TJarnBaseListObject
{
public:
    TSpirometryRecordBase();
    ~TSpirometryRecordBase() override;

    QString FFilename;
    bool FModified = false;
    bool FCheckOverwrite = false;
    std::unique_ptr<TDemographicContainer> FDemographic;
    std::unique_ptr<TVitalographHeader> FVHeader;
    bool FReadOnly = false;
    bool FAllowSave = true;
    bool FAddToMRU = true;
    TSpirometryRecordContainer *FParentContainer = nullptr;
    std::vector<ISerialSpirometryRecordClient *> FClientList;
    int FUpdateCount = 0;
    QStringList FReturnStrings;
};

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
    // A record that may not be saved never reports itself modified.
    bool Modified() const { return FBase->FModified && FBase->FAllowSave; }
    bool Updating() const { return FBase->FUpdateCount > 0; }
    const TDemographicReadOnly *DemographicReadOnly() const { return FBase->FDemographic->Locked(); }
    const TDemographicReadOnly *Demographic() const { return DemographicReadOnly(); }
    const TReadOnlyVitalographHeader *VHeader() const { return FBase->FVHeader.get(); }

    // Appends the client and tells it cBatch at once.
    void RegisterClient(ISerialSpirometryRecordClient *client) const;
    // Removes the first entry of the client; an unknown client is ignored.
    void UnregisterClient(ISerialSpirometryRecordClient *client) const;

    // The patient name and ID, or "No name or hospital number", then ", " and the file stub.
    QString DescriptionNoDates() const;
    // As DescriptionNoDates, ending with the full file name.
    QString LongDescriptionNoDates() const;

    bool EqualTo(const TSpirometryRecordReadOnly &other) const;
    // Same patient name and ID, ignoring letter case.
    bool EqualNameIDTo(const TSpirometryRecordReadOnly &other) const;
    // True when the text holds none of the patient's ID, first, middle or family name, compared
    // without regard to letter case; an empty field never matches.
    bool checkForPersonalDetails(const QString &text) const;

    // Deletes every element that identifies the patient from the demographic element of a record
    // document, before it goes to the anonymous record store.
    static void RemoveIdentifiableNodes(pugi::xml_document &document);

protected:
    friend class TSpirometryRecordContainer;
    // Tells every client, last registered first; nothing while an update bracket is open.
    void NotifyClients(TRecordChangeType change) const;

    TSpirometryRecordBase *FBase;
};

class TSpirometryRecord : public TSpirometryRecordReadOnly
{
public:
    explicit TSpirometryRecord(TSpirometryRecordBase *base);

    TDemographic *Demographic() const { return FBase->FDemographic->Editable(); }
    TVitalographHeader *VHeader() const { return FBase->FVHeader.get(); }

    void setAddToMRU(bool value) { FBase->FAddToMRU = value; }
    void setCheckOverwrite(bool value) { FBase->FCheckOverwrite = value; }
    void setModified(bool value) { FBase->FModified = value; }
    void setIsReadOnly(bool value) { FBase->FReadOnly = value; }
    // A new name asks before the first save overwrites a file, and is told as cDemographic.
    void setFilename(const QString &value);

    // Brackets nest; the outermost EndUpdates tells the clients one cBatch and leaves the record
    // modified.
    void BeginUpdates();
    void EndUpdates();

    // Copies the whole record inside one update bracket; force editable clears the read-only flag.
    void Copy(const TSpirometryRecordReadOnly &source, bool forceEditable);
    void ApplyLoadingOptions(const TTelvoLoadingOptions &options);

    // Reads the file named by Filename inside one update bracket, then finishes the load. A file
    // that cannot be read or is not XML raises; problems of its content go to the sink.
    void ReadFromTXF(IProcessUserMessage *sink);
    // Read one record from a parsed document, a text or a stream, without a bracket and without
    // finishing the load. With force editable the record ends editable and the answer says whether
    // it was read only; otherwise the answer is false.
    bool ReadFromTXF(const pugi::xml_document &document, IProcessUserMessage *sink, bool forceEditable);
    bool ReadFromTXFString(const QString &text, IProcessUserMessage *sink, bool forceModifiable);
    bool ReadFromTXFStream(QIODevice &stream, IProcessUserMessage *sink, bool forceModifiable);

    // After a file is read: check the work exposures, recompute the age, clear the flags.
    void FinishLoad(IProcessUserMessage *sink);

    void DemographicChanged(TListNotificationType type);

private:
    void ReadRecordNode(const pugi::xml_node &root, IProcessUserMessage *sink);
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
    // Raises "This record cannot be saved." unless the record may be saved.
    TSpirometryRecordSaveable *Saveable() const;

private:
    TSpirometryRecordBase *Base() const { return static_cast<TSpirometryRecordBase *>(FBase.get()); }
    std::unique_ptr<TSpirometryRecordSaveable> FSaveable;
};
