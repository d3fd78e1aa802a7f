/*
 * Implements a spirometry record as one shared base object with three views on it, read only,
 * editable and saveable, all made by the container. Changes in the timeline, demographic, comments
 * and opinions come back through handlers that the container registers; these set the modified
 * flag and pass a change type on to the record's clients. While an update bracket is open such
 * notices are dropped, and closing the outermost one sends a single batch notice instead. The
 * container hands out the editable or saveable view only when the record's flags allow it. Its
 * destructor tells the clients first, then closes open brackets and unregisters the handlers.
 */
#include "record/uobjects_record.h"

#include "foundation/dates.h"
#include "foundation/fileio.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/identifyingtext.h"
#include "record/prefetchitems.h"
#include "record/readproblems.h"
#include "record/recorduserquestions.h"

#include <algorithm>

namespace {

constexpr int64_t MSecsPerYear = 31557600000; // 365.25 days

QString FileStub(const QString &filename)
{
    return FileNameWithoutExtension(filename);
}

// The patient name, then ", " and the ID, or the words for neither.
QString NameAndID(const TDemographicReadOnly &demographic)
{
    // Without a first name the name begins with the blank before the next one.
    QString text = demographic.PatientName().trimmed();
    if (!demographic.ID().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + demographic.ID();
    if (text.isEmpty())
        text = QStringLiteral("No name or hospital number");
    return text;
}

// A record from the server has no file: its description ends with the patient, not with ", ".
QString CommaAndName(const QString &name)
{
    return name.isEmpty() ? QString() : QStringLiteral(", ") + name;
}

// Compatibility forms and every case variant become one form, so that a name hides in no spelling
// (ß and SS, a decomposed É and the composed one, Ǆ and ǆ).
QString FoldedForSearch(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).toUpper().toCaseFolded();
}

// The lines of a text, as a string list takes a text: a final line break ends the last line.
QStringList LinesOf(const QString &text)
{
    QString normal = text;
    // The pair goes first: replacing a lone "\r" before it would turn each "\r\n" into two line
    // breaks.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives "a", "b" and an empty string; the last is no line of the text and
    // is dropped.
    if (normal.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

QString ReadingStatusText(TDFReadingCommentStatus status)
{
    switch (status) {
    case rcsOK:
        return QStringLiteral("has been checked and is valid");
    case rcsSuspect:
        return QStringLiteral("has been checked and is suspect");
    case rcsNotOK:
        return QStringLiteral("has been checked and is not valid");
    default:
        return QStringLiteral("has not been checked");
    }
}

} // namespace

// True means that none of the details was found. Empty details are skipped, because every text
// contains the empty string. A detail also matches inside a longer word: the name Ann is found in
// "annual".
bool TextFreeOfPersonalDetails(const QString &text, const QStringList &details)
{
    const QString folded = FoldedForSearch(text);
    for (const QString &detail : details)
        if (!detail.isEmpty() && folded.contains(FoldedForSearch(detail)))
            return false;
    return true;
}

// TRecordClientList

int TRecordClientList::Add(ISerialSpirometryRecordClient *client)
{
    // Ids count up and are not used again, so an old subscription cannot remove a client that came
    // later. The entry holds a plain pointer, so the client must stay alive until it is removed.
    FEntries.push_back({++FLastId, client});
    return FLastId;
}

void TRecordClientList::Remove(int id)
{
    std::erase_if(FEntries, [id](const TEntry &entry) { return entry.Id == id; });
}

// Tells the clients from the last registered to the first.
void TRecordClientList::Tell(TSpirometryRecordContainer *record, TRecordChangeType change) const
{
    // A client may unregister itself while it is told; the walk goes on with those before it.
    for (int i = static_cast<int>(FEntries.size()) - 1; i >= 0; --i) {
        // Several clients may have gone during the last call. With five entries, if three go while
        // index 4 is told, i comes down to 3 and is then pulled back to 1, the last one left.
        i = std::min(i, static_cast<int>(FEntries.size()) - 1);
        // The list may have become empty, which makes i -1.
        if (i < 0)
            break;
        FEntries[static_cast<size_t>(i)].Client->RecordChanged(record, change);
    }
}

// TRecordSubscription

TRecordSubscription::TRecordSubscription(TRecordSubscription &&other) noexcept
    : FClients(std::move(other.FClients)), FId(other.FId)
{
    // The emptied source finds no list in Cancel, so it cannot end the registration that this
    // object now holds.
    other.FClients.reset();
}

TRecordSubscription &TRecordSubscription::operator=(TRecordSubscription &&other) noexcept
{
    if (this != &other) {
        // Ends the old registration before its id is overwritten; otherwise nothing could remove
        // that client any more.
        Cancel();
        FClients = std::move(other.FClients);
        FId = other.FId;
        other.FClients.reset();
    }
    return *this;
}

void TRecordSubscription::Cancel()
{
    // The link to the list is weak, so a subscription may outlive the record: the lock then fails
    // and there is nothing to remove.
    if (const std::shared_ptr<TRecordClientList> clients = FClients.lock())
        clients->Remove(FId);
    FClients.reset();
}

// TSpirometryRecordBase

TSpirometryRecordBase::TSpirometryRecordBase()
    : FTimeline(std::make_unique<TSpirometryListContainer>()),
      FComments(std::make_unique<TTelvoCommentReadOnlyObjectListContainer>()),
      FAllComments(std::make_unique<TTelvoCommentListContainer>()),
      FOpinions(std::make_unique<TTelvoOpinionReadOnlyObjectListContainer>()),
      FAllOpinions(std::make_unique<TTelvoOpinionListContainer>()),
      FDemographic(std::make_unique<TDemographicContainer>()),
      FVHeader(std::make_unique<TVitalographHeader>())
{
}

TSpirometryRecordBase::~TSpirometryRecordBase()
{
    // The selections let go of their items before the full lists free them.
    FComments->Editable()->Clear();
    FOpinions->Editable()->Clear();
}

// TSpirometryRecordReadOnly

void TSpirometryRecordReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const TSpirometryRecordReadOnly &from = CheckedCast<TSpirometryRecordReadOnly>(source);
    // The target keeps its own clients, update count, FLocalBackup and FAllowSave; these are not
    // taken from the source.
    FBase->FFilename = from.FBase->FFilename;
    FBase->FCheckOverwrite = from.FBase->FCheckOverwrite;
    FBase->FReadOnly = from.FBase->FReadOnly;
    FBase->FAddToMRU = from.FBase->FAddToMRU;
    FBase->FServerSave = from.FBase->FServerSave;
    FBase->FTriedServerSaves = from.FBase->FTriedServerSaves;
    FBase->FDemographic->Editable()->Copy(*from.DemographicReadOnly());
    FBase->FVHeader->Copy(*from.VHeader());
    // Just the full lists are copied. The selections of undeleted items are rebuilt by
    // AllCommentsChanged and AllOpinionsChanged, so that they point to this record's own items and
    // not to those of the source.
    FBase->FAllComments->Editable()->Copy(*from.AllComments());
    FBase->FAllOpinions->Editable()->Copy(*from.AllOpinions());
    FBase->FTimeline->Editable()->Copy(*from.TimelineReadOnly());
    // Set after the parts, because copying them can call the handlers that turn the flag on.
    FBase->FModified = from.Modified();
}

TRecordSubscription TSpirometryRecordReadOnly::RegisterClient(ISerialSpirometryRecordClient *client) const
{
    TRecordSubscription subscription(FBase->FClients, FBase->FClients->Add(client));
    // Told directly and not through NotifyClients, so that a new client gets the present state at
    // once, even while an update bracket is open.
    client->RecordChanged(FBase->FParentContainer, cBatch);
    return subscription;
}

void TSpirometryRecordReadOnly::NotifyClients(TRecordChangeType change) const
{
    // The notice is dropped, not queued; EndUpdates makes up for it with one cBatch.
    if (FBase->FUpdateCount > 0)
        return;
    FBase->FClients->Tell(FBase->FParentContainer, change);
}

void TSpirometryRecordReadOnly::TellClosing() const
{
    // Held by the walk, so that a client that ends its subscription while it is told is safe.
    const std::shared_ptr<TRecordClientList> clients = std::move(FBase->FClients);
    // A fresh list takes the place of the moved one, because NotifyClients uses FClients without a
    // null test. The old list is freed when this method's hold on it ends, and subscriptions to it
    // then find nothing to cancel.
    FBase->FClients = std::make_shared<TRecordClientList>();
    clients->Tell(FBase->FParentContainer, cClosing);
}

QString TSpirometryRecordReadOnly::DescriptionNoDates() const
{
    return NameAndID(*DemographicReadOnly()) + CommaAndName(FileStub(FBase->FFilename));
}

QString TSpirometryRecordReadOnly::Description() const
{
    return DescriptionNoDates() + DatesText();
}

TDateTime TSpirometryRecordReadOnly::FirstDay() const
{
    const TSpirometryListReadOnly *timeline = TimelineReadOnly();
    // Without items the start date chosen in the header stands in for the first day.
    return timeline->Count() == 0 ? DemographicReadOnly()->ChosenStartDate() : timeline->StartDate();
}

QString TSpirometryRecordReadOnly::DatesText() const
{
    // A record without items has no dates: its empty timeline's 0 is not a day of the record.
    const TSpirometryListReadOnly *timeline = TimelineReadOnly();
    if (timeline->Count() == 0)
        return QString();
    return QStringLiteral(": ") + DateToDMY(timeline->StartDate()) + QStringLiteral(" - ") +
           DateToDMY(timeline->EndDate());
}

QString TSpirometryRecordReadOnly::LongDescriptionNoDates() const
{
    return NameAndID(*DemographicReadOnly()) + CommaAndName(FBase->FFilename);
}

QString TSpirometryRecordReadOnly::LongDescription() const
{
    // The file appears twice: in full before the dates and as its short name after them.
    return LongDescriptionNoDates() + DatesText() + CommaAndName(FileStub(FBase->FFilename));
}

// The result refers to a buffer in the record that OpinionStrings fills too. The next call of
// either method overwrites it, so a caller that needs both must copy the first.
const QStringList &TSpirometryRecordReadOnly::CommentStrings() const
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    for (int i = 0; i < Comments()->Count(); ++i)
        text += Comments()->getCommentReadOnly(i)->Comment() + lineEnd;
    const TSpirometryListReadOnly &timeline = *TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        // The type is tested first, so that AsReading is used on readings only. Readings without a
        // comment give no line.
        if (item->ItemType() != oeReading || item->AsReading()->Comment().isEmpty())
            continue;
        const TSpirometryReadingReadOnly &reading = *item->AsReading();
        const TDemographicReadOnly &header = *DemographicReadOnly();
        // Only the value of the reading type chosen in the header is named. The blank that ends
        // the time format parts the time from the status words, as in "at 3 pm has not been
        // checked".
        text += QStringLiteral("The reading of ") +
                header.FormatForReadingType(reading.getValue(header.ReadingType())) +
                QStringLiteral(" on the ") +
                DateToText(true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy"), reading.DateTime()) +
                QStringLiteral(" at ") + FormatDateTime(QStringLiteral("h am/pm "), reading.DateTime()) +
                ReadingStatusText(reading.Status()) + QStringLiteral(". ") + reading.Comment() + lineEnd;
    }
    // The text is split only now, so a comment with line breaks of its own becomes several
    // entries.
    FBase->FReturnStrings = LinesOf(text);
    return FBase->FReturnStrings;
}

const QStringList &TSpirometryRecordReadOnly::OpinionStrings() const
{
    QString text;
    for (int i = 0; i < Opinions()->Count(); ++i) {
        const TTelvoOpinionReadOnly &opinion = *Opinions()->getOpinionReadOnly(i);
        text += opinion.Opinion();
        if (!opinion.UserName().isEmpty())
            text += QStringLiteral(" (") + opinion.UserName() + QLatin1Char(')');
        text += QStringLiteral("\r\n");
    }
    // Replaces what CommentStrings may have left in the same buffer.
    FBase->FReturnStrings = LinesOf(text);
    return FBase->FReturnStrings;
}

// Compares the file name and the contents. The modified and read only flags, the server save times
// and FVHeader do not count.
bool TSpirometryRecordReadOnly::EqualTo(const TSpirometryRecordReadOnly &other) const
{
    return FBase->FFilename == other.FBase->FFilename &&
           DemographicReadOnly()->EqualTo(*other.DemographicReadOnly()) &&
           TimelineReadOnly()->Equal(*other.TimelineReadOnly()) &&
           AllComments()->Equal(*other.AllComments()) && AllOpinions()->Equal(*other.AllOpinions());
}

// Ignores case and asks for both name and ID to match. Two records that have neither also count as
// equal.
bool TSpirometryRecordReadOnly::EqualNameIDTo(const TSpirometryRecordReadOnly &other) const
{
    const TDemographicReadOnly &a = *DemographicReadOnly();
    const TDemographicReadOnly &b = *other.DemographicReadOnly();
    return a.PatientName().compare(b.PatientName(), Qt::CaseInsensitive) == 0 &&
           a.ID().compare(b.ID(), Qt::CaseInsensitive) == 0;
}

// True means that the text is free of the ID and the names, so a caller acts on false.
bool TSpirometryRecordReadOnly::checkForPersonalDetails(const QString &text) const
{
    const TDemographicReadOnly &d = *DemographicReadOnly();
    return TextFreeOfPersonalDetails(text, {d.ID(), d.FirstName(), d.MiddleNames(), d.FamilyName()});
}

// Goes through the undeleted comments and opinions and the comments of the readings, and stops at
// the first text that holds a detail.
bool TSpirometryRecordReadOnly::checkForPersonalDetails() const
{
    for (int i = 0; i < Comments()->Count(); ++i)
        if (!checkForPersonalDetails(Comments()->getCommentReadOnly(i)->Comment()))
            return false;
    for (int i = 0; i < Opinions()->Count(); ++i)
        if (!checkForPersonalDetails(Opinions()->getOpinionReadOnly(i)->Opinion()))
            return false;
    const TSpirometryListReadOnly &timeline = *TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        if (item->ItemType() == oeReading && !checkForPersonalDetails(item->AsReading()->Comment()))
            return false;
    }
    return true;
}

// TSpirometryRecord

TSpirometryRecord::TSpirometryRecord(TSpirometryRecordBase *base) : TSpirometryRecordReadOnly(base) {}

void TSpirometryRecord::setServerSave(TDateTime value, const QList<TDateTime> &tried)
{
    FBase->FServerSave = value;
    // Keeps the end of the list, where addTriedServerSave puts the newest. With a limit of 3, five
    // entries start at position 2 and the last three stay; a shorter list starts at 0 and stays
    // whole.
    FBase->FTriedServerSaves = tried.mid(std::max<qsizetype>(0, tried.size() - MaxTriedServerSaves));
}

void TSpirometryRecord::addTriedServerSave(TDateTime value)
{
    QList<TDateTime> &tried = FBase->FTriedServerSaves;
    tried.append(value);
    // Drops from the front, so the oldest go first.
    if (tried.size() > MaxTriedServerSaves)
        tried.remove(0, tried.size() - MaxTriedServerSaves);
}

void TSpirometryRecord::setLocalBackup(TLocalBackupState value)
{
    // An unchanged state sends no notice. A changed one is announced like a demographic change but
    // leaves the modified flag alone.
    if (FBase->FLocalBackup == value)
        return;
    FBase->FLocalBackup = value;
    NotifyClients(cDemographic);
}

void TSpirometryRecord::setFilename(const QString &value)
{
    if (FBase->FFilename == value)
        return;
    // Under a new name a save could meet another file, so the overwrite check is turned on.
    // FinishLoad turns it off again for a record just loaded.
    FBase->FCheckOverwrite = true;
    FBase->FFilename = value;
    NotifyClients(cDemographic);
}

// Brackets may be nested, and each call needs its EndUpdates. The record's count goes up first, so
// that nothing the parts announce from here on reaches the clients.
void TSpirometryRecord::BeginUpdates()
{
    ++FBase->FUpdateCount;
    Timeline()->BeginUpdates();
    Demographic()->Notifier()->BeginUpdates();
}

void TSpirometryRecord::EndUpdates()
{
    // The count comes down even when closing a part's bracket fails, so the record is never left
    // deaf to its own changes.
    try {
        // The parts close while the record's count is still above 0: their handlers set the
        // modified flag, but the clients hear only the one cBatch below.
        Timeline()->EndUpdates();
    } catch (...) {
        // The other part is still closed and the count lowered before the error goes on; in this
        // case no batch notice is sent.
        Demographic()->Notifier()->EndUpdates();
        --FBase->FUpdateCount;
        throw;
    }
    Demographic()->Notifier()->EndUpdates();
    --FBase->FUpdateCount;
    if (FBase->FUpdateCount == 0)
        NotifyClients(cBatch);
}

void TSpirometryRecord::Add(std::unique_ptr<TSpirometryContainer> &item)
{
    Timeline()->Add(item);
    FBase->FModified = true;
    NotifyClients(cBatch);
}

TSpirometryReadingContainer *TSpirometryRecord::AddReading(const std::vector<float> &values, TDateTime dt,
                                                           const std::vector<TDFReadingType> &types)
{
    auto reading = std::make_unique<TSpirometryReadingContainer>();
    reading->setDateTime(dt);
    for (size_t i = 0; i < values.size(); ++i) {
        // More values than types is an error, while surplus types are ignored. The reading is not
        // in the timeline yet, so the throw leaves the record unchanged.
        if (i >= types.size())
            throw ERangeError(QStringLiteral("Range check error"));
        reading->Editable()->setValue(types[i], values[i]);
    }
    TSpirometryReadingContainer *added = reading.get();
    // Add takes a reference to a pointer of the base type, to which a pointer of the derived type
    // cannot bind, so the ownership moves over first. The plain pointer kept above is what the
    // caller gets; the caller must not free it.
    std::unique_ptr<TSpirometryContainer> item(reading.release());
    Add(item);
    return added;
}

TSpirometryContainer *TSpirometryRecord::AddEvent(TelvoEventType type, TDateTime dt)
{
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(type);
    item->setDateTime(dt);
    TSpirometryContainer *added = item.get();
    Add(item);
    return added;
}

void TSpirometryRecord::AddComment(const QString &userName, const QString &comment, TDateTime start,
                                   TDateTime end, bool excludeReadings)
{
    auto item =
        std::make_unique<TTelvoCommentContainer>(start, end, userName, comment, false, excludeReadings);
    // The list's change notice leads to AllCommentsChanged, which renews the selection, sets the
    // modified flag and tells the clients.
    AllComments()->Add(item);
}

void TSpirometryRecord::AddOpinion(const QString &userName, const QString &opinion, TExpertScore score,
                                   TDateTime dt)
{
    auto item = std::make_unique<TTelvoOpinionContainer>();
    TTelvoOpinion &o = *item->Editable();
    // A time of 0 means now.
    o.setDT(dt == 0 ? Now() : dt);
    o.setOpinion(opinion);
    o.setUserName(userName);
    o.setExpertScore(score);
    // Added last, so that AllOpinionsChanged sees a finished opinion.
    AllOpinions()->Add(item);
}

void TSpirometryRecord::Copy(const TSpirometryRecordReadOnly &source, bool forceEditable)
{
    const TUpdateBracket updates(*this);
    AssignFrom(source);
    // Must follow AssignFrom, which has just copied the source's read only flag.
    if (forceEditable)
        FBase->FReadOnly = false;
}

void TSpirometryRecord::ApplyLoadingOptions(const TTelvoLoadingOptions &options)
{
    // This flag is set afresh by each call, but the read only flag is only turned on here: a
    // record that is read only already stays so without the option.
    FBase->FAddToMRU = !options.contains(loNoAddToMRU);
    if (options.contains(loReadOnly))
        FBase->FReadOnly = true;
}

void TSpirometryRecord::SetAgeAt(TDateTime start)
{
    // An empty timeline has no start, and a birth after the start gives no age.
    if (TimelineReadOnly()->Count() == 0)
        return;
    // Counts whole years of 365.25 days, and the division drops the rest: 7305 days give 20, 7304
    // days give 19.
    const int64_t msecs = Round((start - DemographicReadOnly()->DOB()) * MSecsPerDay);
    if (msecs < 0)
        return;
    Demographic()->setAge(CheckedInt32(msecs / MSecsPerYear));
}

void TSpirometryRecord::setAgeFromDOBAndStartDate()
{
    // For an empty timeline SetAgeAt returns before it uses the start passed here.
    SetAgeAt(TimelineReadOnly()->StartDateTime());
}

// Makes the markers begin with waking up and end with going to bed. A record without markers gets
// none, as both searches then give a negative index.
void TSpirometryRecord::TidyMarkersAtStartAndEnd()
{
    const TSpirometryListReadOnly &timeline = *TimelineReadOnly();
    const int last = timeline.PreviousEvent(-1);
    if (last >= 0 && timeline.getSpirometryReadOnly(last)->ItemType() != oeGoToBed) {
        // Taken before anything is added. With an end at 22:00 and work still open, work ends at
        // 23:00 and bed is at 24:00; read again after the first marker, the end would put bed at
        // 01:00.
        const TDateTime end = timeline.EndDateTime();
        if (timeline.getSpirometryReadOnly(last)->ItemType() == oeStartWork)
            AddEvent(oeEndWork, end + OneHour);
        AddEvent(oeGoToBed, end + 2 * OneHour);
    }
    const int first = timeline.NextEvent(-1);
    if (first >= 0 && timeline.getSpirometryReadOnly(first)->ItemType() != oeWakeUp) {
        const TelvoEventType firstType = timeline.getSpirometryReadOnly(first)->ItemType();
        // The start is that of the first item of any kind, which may be a reading before the first
        // marker. With a start at 10:00 and a first marker that ends work, work starts at 9:00 and
        // waking is at 8:00. Type and start are copied because adding a marker shifts the
        // positions.
        const TDateTime start = timeline.getSpirometryReadOnly(0)->DateTime();
        if (firstType == oeEndWork)
            AddEvent(oeStartWork, start - OneHour);
        AddEvent(oeWakeUp, start - 2 * OneHour);
    }
}

void TSpirometryRecord::DeleteWorkExposure(int index)
{
    TInterpretation &settings = *Demographic()->Interpretation();
    const TWorkExposureListReadOnly &exposures = *settings.WorkExposuresReadOnly();
    if (index < 0 || index >= exposures.Count())
        throw EListError(QStringLiteral("Index %1 out of bounds").arg(index));
    // Markers of the deleted exposure end at index 0. When exposure 0 itself goes, the present
    // exposure 1 moves up into that place, so its description is the one to show.
    const TWorkExposureReadOnly &replacement = *exposures.getWorkExposureReadOnly(index == 0 ? 1 : 0);
    const QString question = QStringLiteral("If you delete \"") +
                             exposures.getWorkExposureReadOnly(index)->Description() +
                             QStringLiteral("\" then any work periods using it will be reset to \"") +
                             replacement.Description() + QLatin1Char('"');
    // Asked before anything changes, so a cancel leaves exposures and markers as they were.
    if (!AskRecordOKCancel(question))
        return;
    settings.WorkExposures()->Delete(index);
    const TUpdateBracket updates(*this);
    const TSpirometryListReadOnly &timeline = *TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i) {
        if (timeline.getSpirometryReadOnly(i)->ItemType() != oeStartWork)
            continue;
        TSpirometryStartWork &marker = *Timeline()->getStartWork(i);
        // Follows the shift in the list. After deleting 2, markers at 2 go to 0, those at 3 and 4
        // go to 2 and 3, and those at 0 and 1 stay.
        if (marker.ExposureIndex() == index)
            marker.setExposureIndex(0);
        else if (marker.ExposureIndex() > index)
            marker.setExposureIndex(marker.ExposureIndex() - 1);
    }
}

// Works in two passes: the first only notes the positions of markers with an exposure that does
// not exist, the second mends them. A record with none is left untouched, without a bracket or a
// notice.
void TSpirometryRecord::ValidateWorkExposures(IProcessUserMessage &sink)
{
    TInterpretation &settings = *Demographic()->Interpretation();
    const TSpirometryList &timeline = *Timeline();
    const int exposures = settings.WorkExposuresReadOnly()->Count();
    std::vector<int> mend;
    for (int i = 0; i < timeline.Count(); ++i) {
        // Only a hint to load a later item early; it has no effect on the result. The test keeps
        // the index inside the timeline.
        if (i + PrefetchAhead < timeline.Count())
            PrefetchItem(timeline.getSpirometry(i + PrefetchAhead));
        if (timeline.getSpirometry(i)->ItemType() != oeStartWork)
            continue;
        const int exposure = timeline.getStartWork(i)->ExposureIndex();
        // With two exposures 0 and 1 are valid, and a marker at 2 or -1 is mended.
        if (exposure < 0 || exposure >= exposures)
            mend.push_back(i);
    }
    if (mend.empty())
        return;
    // A marker mended to exposure 0 needs an exposure 0 to refer to.
    if (settings.WorkExposuresReadOnly()->Count() == 0)
        settings.WorkExposures()->Add(UnknownExposure, true, DefaultColours[0]);
    // Read after an exposure may have been added, so that there is one to name.
    const QString fallback = settings.WorkExposuresReadOnly()->getWorkExposureReadOnly(0)->Description();
    // One bracket: the timeline re-sorts and announces once, however many markers are mended.
    const TUpdateBracket updates(*Timeline());
    for (int i : mend) {
        TSpirometryStartWork &marker = *Timeline()->getStartWork(i);
        // Mended, so a notice: it never stops the load.
        ReportReadNotice(sink,
                         QStringLiteral("Invalid work exposure found in file for work period starting at ") +
                             FormatDateTime(QStringLiteral("dd/mm/yyyy"), marker.DateTime()) +
                             QStringLiteral(". Work Exposure reset to ") + fallback + QLatin1Char('.'));
        marker.setExposureIndex(0);
    }
}

// To be called once the contents are read, since it works on the loaded timeline and exposures.
void TSpirometryRecord::FinishLoad(IProcessUserMessage &sink)
{
    ValidateWorkExposures(sink);
    const TDemographicReadOnly &header = *DemographicReadOnly();
    // Without an entered birth date that lies in the past, the age stays as it was loaded.
    if (header.DOBEntered() && header.DOB() > 0 && header.DOB() < Now())
        SetAgeAt(TimelineReadOnly()->StartDate());
    // Cleared last, because mending markers and setting the age can turn the modified flag on; a
    // record just loaded counts as unchanged.
    FBase->FModified = false;
    FBase->FCheckOverwrite = false;
}

void TSpirometryRecord::AllCommentsChanged(TListNotificationType type)
{
    // The list is being freed, so its items must not be collected again.
    if (type == lntFreeing)
        return;
    const TTelvoCommentListReadOnly &all = *FBase->FAllComments->Locked();
    TTelvoCommentReadOnlyObjectList &kept = *FBase->FComments->Editable();
    // Emptied and rebuilt on each change, so that the selection keeps no pointer to an item that
    // was deleted or removed. It points to the items of the full list and makes no copies.
    kept.Clear();
    for (int i = 0; i < all.Count(); ++i)
        if (!all.getCommentReadOnly(i)->Deleted())
            kept.Add(all.getCommentReadOnly(i));
    CommentsChanged();
}

void TSpirometryRecord::AllOpinionsChanged(TListNotificationType type)
{
    if (type == lntFreeing)
        return;
    const TTelvoOpinionListReadOnly &all = *FBase->FAllOpinions->Locked();
    TTelvoOpinionReadOnlyObjectList &kept = *FBase->FOpinions->Editable();
    // Rebuilt in full, as for the comments.
    kept.Clear();
    for (int i = 0; i < all.Count(); ++i)
        if (!all.getOpinionReadOnly(i)->Deleted())
            kept.Add(all.getOpinionReadOnly(i));
    CommentsChanged();
}

// Serves comments and opinions alike: clients get cComment for both and cannot tell which of them
// changed.
void TSpirometryRecord::CommentsChanged()
{
    FBase->FModified = true;
    NotifyClients(cComment);
}

void TSpirometryRecord::DemographicChanged(TListNotificationType type)
{
    if (type == lntFreeing)
        return;
    // Set even inside an update bracket, where the notice below is dropped.
    FBase->FModified = true;
    NotifyClients(cDemographic);
}

void TSpirometryRecord::TimelineChanged(TListNotificationType type)
{
    if (type == lntFreeing)
        return;
    FBase->FModified = true;
    NotifyClients(cTimeline);
}

// TSpirometryRecordSaveable

void TSpirometryRecordSaveable::setAllowSave(bool value)
{
    if (FBase->FAllowSave == value)
        return;
    const TEditBracket edit(*this);
    FBase->FAllowSave = value;
}

// TSpirometryRecordContainer

template <auto Handler> TListNotificationFunction TSpirometryRecordContainer::PartClient() const
{
    // Binds to the editable view directly, because Editable() would throw for a read only record.
    // Registering and unregistering both go through here, so that they name the same handler and
    // object.
    return TListNotificationFunction::Of<Handler>(static_cast<TSpirometryRecord *>(FEditable.get()));
}

TSpirometryRecordContainer::TSpirometryRecordContainer()
{
    auto base = std::make_unique<TSpirometryRecordBase>();
    // The three views share this plain pointer, while FBase keeps the ownership.
    TSpirometryRecordBase *shared = base.get();
    FBase = std::move(base);
    FReadOnly = std::make_unique<TSpirometryRecordReadOnly>(shared);
    FEditable = std::make_unique<TSpirometryRecord>(shared);
    FSaveable = std::make_unique<TSpirometryRecordSaveable>(shared);
    shared->FParentContainer = this;
    // Registered only now, because PartClient needs the editable view to exist.
    shared->FAllComments->RegisterClient(PartClient<&TSpirometryRecord::AllCommentsChanged>());
    shared->FAllOpinions->RegisterClient(PartClient<&TSpirometryRecord::AllOpinionsChanged>());
    shared->FDemographic->Editable()->Notifier()->RegisterClient(
        PartClient<&TSpirometryRecord::DemographicChanged>());
    shared->FTimeline->RegisterClient(PartClient<&TSpirometryRecord::TimelineChanged>());
}

TSpirometryRecordContainer::~TSpirometryRecordContainer()
{
    // Told even inside an update bracket: a window must not stay bound to a freed record.
    Locked()->TellClosing();
    // A bracket left open closes now, with no one left to tell, so that the parts go balanced.
    TSpirometryRecord &editable = *static_cast<TSpirometryRecord *>(FEditable.get());
    // Brackets may be nested, so this runs until the count is 0.
    while (editable.Updating()) {
        try {
            editable.EndUpdates();
        } catch (...) {
            // An exception must not leave a destructor, as that would end the program; the loop
            // gives up and the handlers are still unregistered.
            break;
        }
    }
    // The views go before the parts: the parts must no longer call them.
    TSpirometryRecordBase &base = *Base();
    base.FAllComments->UnregisterClient(PartClient<&TSpirometryRecord::AllCommentsChanged>());
    base.FAllOpinions->UnregisterClient(PartClient<&TSpirometryRecord::AllOpinionsChanged>());
    base.FDemographic->Editable()->Notifier()->UnRegisterClient(
        PartClient<&TSpirometryRecord::DemographicChanged>());
    base.FTimeline->UnregisterClient(PartClient<&TSpirometryRecord::TimelineChanged>());
}

TSpirometryRecord *TSpirometryRecordContainer::Editable() const
{
    if (Locked()->IsReadOnly())
        throw Exception(QStringLiteral("This record is read only."));
    return static_cast<TSpirometryRecord *>(FEditable.get());
}

TSpirometryRecordSaveable *TSpirometryRecordContainer::Saveable() const
{
    // Tests only the save permission, so a read only record can still hand out this view.
    if (!Locked()->AllowSave())
        throw Exception(QStringLiteral("This record cannot be saved."));
    return FSaveable.get();
}
