/*
 * Holds one patient's anonymised details, reports changes to registered clients, and converts the
 * details to and from XML. The read-only and editable classes both work on a base object that owns
 * the plain values, five lists and the notifier. A setter passes through Store, which opens an
 * edit bracket only for a real change; clients are told when the outermost edit closes. Writing
 * leaves out values in their unset state, and reading gives missing values their defaults, then
 * adds the list entries. The functions at the end create an empty document and check its version,
 * which belongs before any patient is read.
 */
#include "protocol/uanonymousdetailsobjects.h"

#include "foundation/brackets.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

#include <array>

namespace {

// The position of each text is the numeric value of its TAuditTimeline state, because the
// conversions below cast between the two. Reordering or inserting a text changes the meaning of
// every later position. The texts are also what the XML holds, so rewording one makes values
// already written under the old wording read back as atnotsure.
const std::array<QString, 5> &AuditTimelineTexts()
{
    // Built on the first call rather than at program start, so the order in which other static
    // objects are initialised does not matter.
    static const std::array<QString, 5> texts = {QStringLiteral("Not sure"), QStringLiteral("By Visit 1"),
                                                 QStringLiteral("By Visit 2"), QStringLiteral("By Visit 3"),
                                                 QStringLiteral("After Visit 3")};
    return texts;
}

// The four-state values are written "Not Sure", "Yes", "No" and "Various", and read exactly.
QString T4SText(T4S value)
{
    return T4SToString(value, QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No"),
                       QStringLiteral("Various"));
}

// Must list the same texts in the same order as T4SText, or a written state would not come back as
// itself.
T4S T4SOfText(const QString &text)
{
    return StringToT4S(text, QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No"),
                       QStringLiteral("Various"));
}

// A list of names with exposed flags: one element per entry, each with "name" and "exposed".
void WriteExposedList(const pugi::xml_node &parent, const char *listName, const char *itemName,
                      const TJarnStringListReadOnly &list)
{
    // An empty list leaves no element at all; ReadLists accepts that by skipping a list whose
    // element is missing.
    if (list.Count() == 0)
        return;
    pugi::xml_node element = NodeNew(parent, listName);
    for (int i = 0; i < list.Count(); ++i) {
        pugi::xml_node item = NodeNew(element, itemName);
        WriteString(item, "name", list.getByIndex(i));
        WriteBool(item, "exposed", list.getBoolObject(i));
    }
}

// Appends one entry per child, each named exactly itemName and holding a "name"; the exposed flag is
// set when the entry has one.
void ReadExposedList(const pugi::xml_node &list, const char *listName, const char *itemName,
                     TJarnStringList &target)
{
    // Comments and white-space text between the entries are not elements and are passed over, but
    // an element of any other name stops the reading with an exception. Entries added before that
    // point stay in the target.
    for (pugi::xml_node item = list.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue;
        if (!NodeNameIs(item, itemName))
            throw EInvalidXML(QStringLiteral("Invalid XML: Only \"%1\" nodes allowed under \"%2\"")
                                  .arg(QLatin1String(itemName), QLatin1String(listName)));
        const pugi::xml_node name = NodeByName(item, QStringLiteral("name"));
        // An entry without its name cannot be told from any other: refused like any malformed entry.
        if (!name)
            throw EInvalidXML(QStringLiteral("Invalid XML: No \"name\" node in a \"%1\" node under \"%2\"")
                                  .arg(QLatin1String(itemName), QLatin1String(listName)));
        // The flag is set at the index Add returns, so this does not depend on where the list puts
        // a new entry. Without an "exposed" node the entry keeps whatever flag Add gave it.
        const int index = target.Add(ValueAsString(name));
        if (const pugi::xml_node exposed = NodeByName(item, QStringLiteral("exposed")))
            target.setBoolObject(index, ValueAsBool(exposed));
    }
}

void CopyStringList(TJarnStringList &target, const TJarnStringListReadOnly &source)
{
    // Two different list objects can stand on the same base, so comparing addresses would not be
    // enough to recognise a list being copied onto itself.
    if (!target.SharesBaseWith(source))
        target.Copy(source);
}

void CopyAgentList(TTelvoAgentList &target, const TTelvoAgentListReadOnly &source)
{
    // The two parameters have different types, so the addresses are compared through the list base
    // class they have in common.
    if (static_cast<const TJarnListReadOnly *>(&target) != &source)
        target.Copy(source);
}

} // namespace

QString AuditTimelineToString(TAuditTimeline value)
{
    const auto index = static_cast<size_t>(value);
    // With five texts, 0 to 4 are valid and 5 raises. A negative value is caught by the same test,
    // since the conversion to size_t turns it into a very large number.
    if (index >= AuditTimelineTexts().size())
        throw ERangeError(QStringLiteral("Range check error"));
    return AuditTimelineTexts()[index];
}

// Ignores case, unlike the four-state texts: "by visit 2" matches the text at position 2 and
// yields the state with value 2. Text that matches nothing, including empty text, gives atnotsure
// instead of an error, so a caller cannot tell unknown text from a stored "Not sure".
TAuditTimeline StringToAuditTimeline(const QString &text)
{
    for (size_t i = 0; i < AuditTimelineTexts().size(); ++i)
        if (AuditTimelineTexts()[i].compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<TAuditTimeline>(i);
    return atnotsure;
}

// Replaces the content of the given list. The texts come in state order, so an index into the
// result is also the numeric value of the state.
void GetAuditTimelineStrings(QStringList &strings)
{
    strings.clear();
    for (const QString &text : AuditTimelineTexts())
        strings << text;
}

// TBaseAnonymousPatientDetails

TBaseAnonymousPatientDetails::TBaseAnonymousPatientDetails()
    : FNotifier(std::make_unique<TNotifier>()), FJobs(std::make_unique<TJarnStringListContainer>()),
      FAgents(std::make_unique<TTelvoAgentListContainer>()),
      FRecordWorkplaces(std::make_unique<TJarnStringListContainer>()),
      FRecordJobs(std::make_unique<TJarnStringListContainer>()),
      FRecordAgents(std::make_unique<TTelvoAgentListContainer>())
{
}

// TAnonymousPatientDetailsReadOnly

void TAnonymousPatientDetailsReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    // The source arrives as the general list type and must in fact be patient details; the cast
    // checks this before anything is changed.
    const auto &from = CheckedCast<TAnonymousPatientDetailsReadOnly>(source);
    // The values are replaced as a whole, past the setters and Store, so no edit is opened for
    // them here. Copy puts the bracket around this call.
    FBase->FValues = from.Values();
    CopyStringList(*FBase->FJobs->Editable(), *from.Jobs());
    CopyAgentList(*FBase->FAgents->Editable(), *from.Agents());
    CopyStringList(*FBase->FRecordWorkplaces->Editable(), *from.RecordWorkplaces());
    CopyStringList(*FBase->FRecordJobs->Editable(), *from.RecordJobs());
    CopyAgentList(*FBase->FRecordAgents->Editable(), *from.RecordAgents());
}

bool TAnonymousPatientDetailsReadOnly::EqualTo(const TAnonymousPatientDetailsReadOnly &other) const
{
    // The plain values are compared first and the five lists after them, stopping at the first
    // difference. A new list has to be added here as well as in AssignFrom, setDefaults, AddNodes
    // and ReadLists.
    return Values() == other.Values() && Jobs()->EqualTo(*other.Jobs()) &&
           Agents()->EqualTo(*other.Agents()) && RecordWorkplaces()->EqualTo(*other.RecordWorkplaces()) &&
           RecordJobs()->EqualTo(*other.RecordJobs()) && RecordAgents()->EqualTo(*other.RecordAgents());
}

void TAnonymousPatientDetailsReadOnly::AddNodes(const pugi::xml_node &patient) const
{
    const TAnonymousDetailsValues &v = Values();
    const auto text = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            WriteString(patient, name, value);
    };
    // A missing node is read back as t4sNotSure, so leaving that state out loses nothing. The
    // timeline helper below relies on the same rule with atnotsure.
    const auto fourState = [&](const char *name, T4S value) {
        if (value != t4sNotSure)
            WriteString(patient, name, T4SText(value));
    };
    const auto timeline = [&](const char *name, TAuditTimeline value) {
        if (value != atnotsure)
            WriteString(patient, name, AuditTimelineToString(value));
    };
    // Only -1 counts as having no identifier; 0 is written like any other number.
    if (v.DatabasePatientID != -1)
        WriteInteger(patient, "databasepatientid", v.DatabasePatientID);
    if (v.Smoking != smkUnknown)
        WriteString(patient, "smoking", SmokingToString(v.Smoking));
    fourState("atopy", v.Atopy);
    fourState("preexistingasthma", v.PreExistingAsthma);
    fourState("improvingweekends", v.ImprovingWeekends);
    fourState("improvingholidays", v.ImprovingHolidays);
    text("subsequenthistory", v.SubsequentHistory);
    text("pd20atwork", v.PD20AtWork);
    text("pd20awayfromwork", v.PD20AwayFromWork);
    // Against 0, not the unknown date: details at their defaults carry 1 January 3000.
    if (v.FirstExposure != 0)
        WriteDateTime(patient, "firstexposure", v.FirstExposure);
    text("notificationregion", v.NotificationRegion);
    fourState("oamorelikelythannot", v.OAMoreLikelyThanNot);
    timeline("occupationhistory", v.OccupationHistory);
    timeline("fev1fvc", v.FEV1FVC);
    timeline("serialpefs", v.SerialPEFs);
    timeline("specificige", v.SpecificIgE);
    timeline("employmentadvice", v.EmploymentAdvice);
    timeline("compensationadvice", v.CompensationAdvice);
    text("workplace", v.Workplace);
    WriteExposedList(patient, "jobs", "job", *Jobs());
    if (Agents()->Count() > 0)
        Agents()->AddNodes("agents", patient);
    // These entries have the same element name as the single "workplace" text written directly
    // under the patient; they sit one level deeper, inside their own list element.
    WriteExposedList(patient, "recordworkplaces", "workplace", *RecordWorkplaces());
    WriteExposedList(patient, "recordjobs", "job", *RecordJobs());
    if (RecordAgents()->Count() > 0)
        RecordAgents()->AddNodes("recordagents", patient);
}

// TAnonymousPatientDetails

void TAnonymousPatientDetails::StartEdit()
{
    TAnonymousPatientDetailsReadOnly::StartEdit();
    // Counted only after the inherited StartEdit has returned, so if that raises, the depth is
    // unchanged.
    ++FEditDepth;
}

void TAnonymousPatientDetails::EndEdit()
{
    TAnonymousPatientDetailsReadOnly::EndEdit();
    // Only the end of the outermost edit notifies. When ReadFromXML changes three values, each
    // setter takes the depth from 1 to 2 and back, and the single notification follows when the
    // outer bracket brings it to 0. The inherited EndEdit has already run by then. Every StartEdit
    // needs its EndEdit, or the depth never returns to 0 and clients hear nothing more.
    if (--FEditDepth == 0)
        Notifier()->NotifyClients(lntEdit);
}

// Setting a value that is already there opens no edit and so causes no notification. The field
// must belong to this object's base, since the bracket announces the change on this object's
// behalf.
template <class T> void TAnonymousPatientDetails::Store(T &field, const T &value)
{
    if (field == value)
        return;
    const TEditBracket edit(*this);
    field = value;
}

void TAnonymousPatientDetails::setDatabasePatientID(int32_t value)
{
    Store(FBase->FValues.DatabasePatientID, value);
}

void TAnonymousPatientDetails::setSmoking(TelvoSmoking value)
{
    Store(FBase->FValues.Smoking, value);
}

void TAnonymousPatientDetails::setAtopy(T4S value)
{
    Store(FBase->FValues.Atopy, value);
}

void TAnonymousPatientDetails::setpreExistingAsthma(T4S value)
{
    Store(FBase->FValues.PreExistingAsthma, value);
}

void TAnonymousPatientDetails::setImprovingWeekends(T4S value)
{
    Store(FBase->FValues.ImprovingWeekends, value);
}

void TAnonymousPatientDetails::setImprovingHolidays(T4S value)
{
    Store(FBase->FValues.ImprovingHolidays, value);
}

void TAnonymousPatientDetails::setSubsequentHistory(const QString &value)
{
    Store(FBase->FValues.SubsequentHistory, value);
}

void TAnonymousPatientDetails::setPD20AtWork(const QString &value)
{
    Store(FBase->FValues.PD20AtWork, value);
}

void TAnonymousPatientDetails::setPD20AwayFromWork(const QString &value)
{
    Store(FBase->FValues.PD20AwayFromWork, value);
}

void TAnonymousPatientDetails::setFirstExposure(TDateTime value)
{
    Store(FBase->FValues.FirstExposure, value);
}

void TAnonymousPatientDetails::setNotificationRegion(const QString &value)
{
    Store(FBase->FValues.NotificationRegion, value);
}

void TAnonymousPatientDetails::setOAMoreLikelyThanNot(T4S value)
{
    Store(FBase->FValues.OAMoreLikelyThanNot, value);
}

void TAnonymousPatientDetails::setOccupationHistory(TAuditTimeline value)
{
    Store(FBase->FValues.OccupationHistory, value);
}

void TAnonymousPatientDetails::setFEV1FVC(TAuditTimeline value)
{
    Store(FBase->FValues.FEV1FVC, value);
}

void TAnonymousPatientDetails::setSerialPEFs(TAuditTimeline value)
{
    Store(FBase->FValues.SerialPEFs, value);
}

void TAnonymousPatientDetails::setSpecificIgE(TAuditTimeline value)
{
    Store(FBase->FValues.SpecificIgE, value);
}

void TAnonymousPatientDetails::setEmploymentAdvice(TAuditTimeline value)
{
    Store(FBase->FValues.EmploymentAdvice, value);
}

void TAnonymousPatientDetails::setCompensationAdvice(TAuditTimeline value)
{
    Store(FBase->FValues.CompensationAdvice, value);
}

void TAnonymousPatientDetails::setWorkplace(const QString &value)
{
    Store(FBase->FValues.Workplace, value);
}

void TAnonymousPatientDetails::Copy(const TAnonymousPatientDetailsReadOnly &source)
{
    // There is no comparison beforehand as in Store: copying details equal to the present ones
    // still counts as an edit and notifies.
    const TEditBracket edit(*this);
    AssignFrom(source);
}

void TAnonymousPatientDetails::setDefaults()
{
    // Joins the reset of the values and the clearing of all five lists into one edit, so clients
    // do not see a half-reset patient.
    const TEditBracket edit(*this);
    FBase->FValues = TAnonymousDetailsValues();
    Jobs()->Clear();
    Agents()->Clear();
    RecordWorkplaces()->Clear();
    RecordJobs()->Clear();
    RecordAgents()->Clear();
}

void TAnonymousPatientDetails::ReadFromXML(const pugi::xml_node &patient)
{
    // One bracket spans both steps, so clients get one notification however many values change.
    // The values are stored before the lists are read; a malformed list entry therefore raises
    // when the new values are already in place.
    const TEditBracket edit(*this);
    ReadValues(patient);
    ReadLists(patient);
}

void TAnonymousPatientDetails::ReadValues(const pugi::xml_node &patient)
{
    // A fresh set of values supplies what the document lacks, the same source setDefaults uses.
    // Details holding patient identifier 12 that are read from a node without "databasepatientid"
    // end up with the default, not with 12.
    const TAnonymousDetailsValues defaults;
    const auto child = [&](const char *name) { return NodeByName(patient, QLatin1String(name)); };
    const auto text = [&](const char *name, const QString &missing) {
        const pugi::xml_node node = child(name);
        return node ? ValueAsString(node) : missing;
    };
    const auto fourState = [&](const char *name) {
        const pugi::xml_node node = child(name);
        return node ? T4SOfText(ValueAsString(node)) : t4sNotSure;
    };
    const auto timeline = [&](const char *name) {
        const pugi::xml_node node = child(name);
        return node ? StringToAuditTimeline(ValueAsString(node)) : atnotsure;
    };
    const pugi::xml_node id = child("databasepatientid");
    setDatabasePatientID(id ? ValueAsInteger(id) : defaults.DatabasePatientID);
    const pugi::xml_node smoking = child("smoking");
    setSmoking(smoking ? StringToSmoking(ValueAsString(smoking)) : defaults.Smoking);
    setAtopy(fourState("atopy"));
    setpreExistingAsthma(fourState("preexistingasthma"));
    setImprovingWeekends(fourState("improvingweekends"));
    setImprovingHolidays(fourState("improvingholidays"));
    setSubsequentHistory(text("subsequenthistory", defaults.SubsequentHistory));
    setPD20AtWork(text("pd20atwork", defaults.PD20AtWork));
    setPD20AwayFromWork(text("pd20awayfromwork", defaults.PD20AwayFromWork));
    const pugi::xml_node firstExposure = child("firstexposure");
    setFirstExposure(firstExposure ? ValueAsDateTime(firstExposure) : defaults.FirstExposure);
    setNotificationRegion(text("notificationregion", defaults.NotificationRegion));
    setOAMoreLikelyThanNot(fourState("oamorelikelythannot"));
    setOccupationHistory(timeline("occupationhistory"));
    setFEV1FVC(timeline("fev1fvc"));
    setSerialPEFs(timeline("serialpefs"));
    setSpecificIgE(timeline("specificige"));
    setEmploymentAdvice(timeline("employmentadvice"));
    setCompensationAdvice(timeline("compensationadvice"));
    setWorkplace(text("workplace", defaults.Workplace));
}

void TAnonymousPatientDetails::ReadLists(const pugi::xml_node &patient)
{
    const auto child = [&](const char *name) { return NodeByName(patient, QLatin1String(name)); };
    // Without a sink the agent reader raises at the first child that is not an agent.
    if (const pugi::xml_node jobs = child("jobs"))
        ReadExposedList(jobs, "jobs", "job", *Jobs());
    if (const pugi::xml_node agents = child("agents"))
        Agents()->ReadFromXML(agents, RaisingSink());
    if (const pugi::xml_node workplaces = child("recordworkplaces"))
        ReadExposedList(workplaces, "recordworkplaces", "workplace", *RecordWorkplaces());
    if (const pugi::xml_node jobs = child("recordjobs"))
        ReadExposedList(jobs, "recordjobs", "job", *RecordJobs());
    if (const pugi::xml_node agents = child("recordagents"))
        RecordAgents()->ReadFromXML(agents, RaisingSink());
}

void TAnonymousPatientDetails::RegisterClient(const TListNotificationFunction &client)
{
    Notifier()->RegisterClient(client);
}

void TAnonymousPatientDetails::UnRegisterClient(const TListNotificationFunction &client)
{
    Notifier()->UnRegisterClient(client);
}

void TAnonymousPatientDetails::BeginUpdates()
{
    // Passed to the notifier alone; the edit depth kept by StartEdit and EndEdit is not touched.
    Notifier()->BeginUpdates();
}

void TAnonymousPatientDetails::EndUpdates()
{
    Notifier()->EndUpdates();
}

// TAnonymousPatientDetailsContainer

TAnonymousPatientDetailsContainer::TAnonymousPatientDetailsContainer()
    : TJarnContainerListObjectOf(std::make_unique<TBaseAnonymousPatientDetails>())
{
    // The patient's own jobs and agents are part of the details; the record lists are not.
    Base()->FJobs->Editable()->setParentAccessListObject(Editable());
    Base()->FAgents->Editable()->setParentAccessListObject(Editable());
}

// The document

void NewAnonymousDetailsDocument(pugi::xml_document &document)
{
    // Discards whatever the document held, so node handles taken from it earlier must not be used
    // afterwards. The result is a root with the current version and an empty "patients" element.
    document.reset();
    pugi::xml_node root = document.append_child("anonymousdetails");
    WriteInteger(root, "version", AnonymousDetailsVersion);
    NodeNew(root, "patients");
}

// Returns true when the document must be refused, after the user has been given the reason through
// the sink, and false when reading may go on.
bool CheckAnonymousDetailsVersion(const pugi::xml_document &document, const QString &caption,
                                  const QString &helpLink, IProcessUserMessage &sink)
{
    int version = 0;
    try {
        const pugi::xml_node node = NodeByName(document.document_element(), QStringLiteral("version"));
        // Raised inside the try so that a missing version ends in the same message as one that is
        // not a number.
        if (!node)
            throw EConvertError(QStringLiteral("No version"));
        version = ValueAsInteger(node);
    } catch (const Exception &) {
        sink.processUserMessage(caption, QStringLiteral("Invalid XML Format for anonymous patient details."),
                                helpLink);
        return true;
    }
    // Older versions are accepted as well as the current one. If AnonymousDetailsVersion were 3,
    // documents of version 2 and 3 would pass and one of version 4 would be refused with the
    // upgrade message.
    if (version <= AnonymousDetailsVersion)
        return false;
    sink.processUserMessage(
        caption,
        QStringLiteral("These patient details are for a newer version of Telvo than the "
                       "one you are using. Please upgrade your Telvo software if you wish "
                       "to open them."),
        helpLink);
    return true;
}
