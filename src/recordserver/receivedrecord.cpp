#include "recordserver/receivedrecord.h"

#include "foundation/uusermessagesuppress.h"
#include "protocol/roexceptions.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"

#include <QRegularExpression>

#include <cmath>
#include <set>
#include <utility>

namespace {

const char RootName[] = "serialspirometryrecords";
const char RecordName[] = "serialspirometryrecord";
const char DemographicName[] = "demographic";
const char SavedToServerName[] = "savedtoserver";
// What a save is based on, under the demographic: the base's save time and the sender's own earlier
// attempts since. Read, then left out of the stored text.
const char SaveBaseName[] = "savebase";
const char TriedSaveName[] = "triedsavetoserver";

char LowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the element's name is the ASCII name given, letter case ignored. Every element of a long
// record is asked, so an ASCII name is compared in its bytes; one with a character beyond ASCII is
// compared in Unicode, where a few such letters fold to ASCII ones.
bool NameIs(const pugi::xml_node &node, const char *name)
{
    for (const char *own = node.name(), *wanted = name;; ++own, ++wanted) {
        if (static_cast<unsigned char>(*own) >= 0x80)
            return NodeName(node).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        if (LowerASCII(*own) != LowerASCII(*wanted))
            return false;
        if (*own == '\0')
            return true;
    }
}

// Every "demographic" element of the document, at any depth: nothing that identifies a patient may hide
// in a second one.
void CollectDemographics(const pugi::xml_node &node, std::vector<pugi::xml_node> &found)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (NameIs(child, DemographicName))
            found.push_back(child);
        CollectDemographics(child, found);
    }
}

// Whether the record reader takes an element of that name for the element named: it ignores letter case as
// Unicode folds it, so that "firſtname", with a long s, is "firstname".
bool ReadAs(const QString &elementName, const QString &name)
{
    return elementName.compare(name, Qt::CaseInsensitive) == 0;
}

QString IdentityRefusal(const pugi::xml_document &document)
{
    std::vector<pugi::xml_node> demographics;
    CollectDemographics(document, demographics);
    QStringList named;
    bool workplaceInClear = false;
    for (const pugi::xml_node &demographic : demographics)
        for (pugi::xml_node child : demographic.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const QString name = NodeName(child);
            for (const QString &identifying : IdentifyingDemographicElements())
                if (ReadAs(name, identifying) && !named.contains(identifying))
                    named << identifying;
            if (ReadAs(name, QStringLiteral("workplace")) && !IsWorkplaceDigest(ValueAsString(child)))
                workplaceInClear = true;
        }
    if (!named.isEmpty())
        return QStringLiteral(
                   "The record holds details that identify the patient (%1). This record server keeps "
                   "anonymous records only.")
            .arg(named.join(QStringLiteral(", ")));
    if (workplaceInClear)
        return QStringLiteral(
            "The record's workplace is not a digest of 32 hexadecimal digits. This record server "
            "keeps anonymous records only.");
    return QString();
}

int CountRecords(const pugi::xml_node &root)
{
    int count = 0;
    for (pugi::xml_node child : root.children())
        if (child.type() == pugi::node_element && NameIs(child, RecordName))
            ++count;
    return count;
}

int DayOf(TDateTime dt)
{
    return static_cast<int>(std::floor(dt));
}

// Calendar days that have readings and no start-work marker.
int RestDaysOf(const TSpirometryListReadOnly &timeline)
{
    std::set<int> withReadings;
    std::set<int> withWork;
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        if (item->IsReading())
            withReadings.insert(DayOf(item->DateTime()));
        else if (item->ItemType() == oeStartWork)
            withWork.insert(DayOf(item->DateTime()));
    }
    int days = 0;
    for (const int day : withReadings)
        if (!withWork.count(day))
            ++days;
    return days;
}

// The element under the demographic, made when it is missing.
pugi::xml_node DemographicChild(pugi::xml_node demographic, const char *name)
{
    pugi::xml_node node = NodeByName(demographic, QLatin1String(name));
    if (!node)
        node = NodeNew(demographic, name);
    return node;
}

void SetText(pugi::xml_node node, const QString &text)
{
    node.text().set(text.toUtf8().constData());
}

// What the places of the identifiers hold until they are filled in: plain text that XML writes as it is.
const char RecordIdMark[] = "#internetrecordid#";
const char PatientIdMark[] = "#internetpatientid#";

// Where the mark is, when it is in the text once only.
qsizetype OnlyPlaceOf(const QByteArray &text, const char *mark)
{
    const qsizetype at = text.indexOf(mark);
    return at >= 0 && text.indexOf(mark, at + 1) < 0 ? at : -1;
}

bool ContainsFolded(const TJarnStringListReadOnly &list, const QString &name)
{
    return list.IndexOf(name, 0, sllCaseInsensitive) >= 0;
}

bool ContainsAgent(const TTelvoAgentListReadOnly &list, const QString &name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.getAgentReadOnly(i)->Agent().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

const QStringList &IdentifyingDemographicElements()
{
    static const QStringList names = {QStringLiteral("patientid"),   QStringLiteral("height"),
                                      QStringLiteral("firstname"),   QStringLiteral("familyname"),
                                      QStringLiteral("middlenames"), QStringLiteral("dob")};
    return names;
}

bool IsWorkplaceDigest(const QString &workplace)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return workplace.isEmpty() || digest.match(workplace).hasMatch();
}

QString TReceivedRecord::Read(QByteArray txf)
{
    FBytes = std::move(txf);
    // The parser would store such a reference changed (left out, cut short, or as bytes that are no
    // UTF-8): a record that was not sent.
    if (const QByteArray reference = FirstNonCharacterReference(FBytes); !reference.isEmpty())
        return QStringLiteral("The record could not be read: it is not well-formed XML: %1 refers to no "
                              "character XML allows.")
            .arg(QString::fromLatin1(reference.left(40)));
    try {
        XMLDocumentInBytes(FDocument, FBytes);
    } catch (const EXMLTooDeep &e) {
        throw EROReadError(QStringLiteral("The record cannot be read: %1").arg(e.Message()));
    } catch (const Exception &e) {
        return QStringLiteral("The record could not be read: %1").arg(e.Message());
    }
    const pugi::xml_node root = FDocument.document_element();
    if (!NameIs(root, RootName))
        return QStringLiteral("The record could not be read: it is not a \"%1\" document.").arg(RootName);
    const QString refusal = IdentityRefusal(FDocument);
    if (!refusal.isEmpty())
        return refusal;
    const int records = CountRecords(root);
    if (records != 1)
        return QStringLiteral("A save holds one record; this one holds %1.").arg(records);
    // The reader reads nothing of a record without one (the program would open it empty), and the stored
    // text could not name the ids: a later save of it would make another record.
    if (!NodeByName(NodeByName(root, QLatin1String(RecordName)), QLatin1String(DemographicName)))
        return QStringLiteral("The record could not be read: it has no \"%1\" element.").arg(DemographicName);
    try {
        // What the program itself reads with a notice (an unknown value, a missing optional element) is
        // kept as it came: the record stays the client's, the server only reads its facts.
        TProcessMessageSupress notices;
        FRecord.Editable()->ReadFromTXF(FDocument, notices, true);
    } catch (const Exception &e) {
        return QStringLiteral("The record could not be read: %1").arg(e.Message());
    }
    if (NewRecordKey().size() > MaxNewRecordKeyLength)
        return QStringLiteral("The record's key as a new record is longer than %1 characters.")
            .arg(MaxNewRecordKeyLength);
    ReadSaveBase();
    return QString();
}

void TReceivedRecord::ReadSaveBase()
{
    pugi::xml_node demographic = NodeByName(
        NodeByName(FDocument.document_element(), QLatin1String(RecordName)), QLatin1String(DemographicName));
    FSavedToServer = SaveTimeOfRecord(demographic);
    const pugi::xml_node base = NodeByName(demographic, QLatin1String(SaveBaseName));
    if (!base)
        return;
    FBase.emplace();
    for (pugi::xml_node child = base.first_child(); child; child = child.next_sibling()) {
        if (NameIs(child, SavedToServerName))
            FBase->Base = SaveTimeText(child);
        else if (NameIs(child, TriedSaveName))
            FBase->Own << SaveTimeText(child);
    }
    demographic.remove_child(base);
}

void TReceivedRecord::FillFacts(TRecordRow &row) const
{
    const TSpirometryRecordReadOnly &record = *FRecord.Locked();
    const TDemographicReadOnly &header = *record.Demographic();
    // A record without items starts on the day chosen for it and has no last day yet.
    row.StartDate = record.FirstDay();
    row.EndDate = FRecord.EndDate();
    row.PositiveGoldStandard = header.PosGSReason() != pgsNot;
    row.NegativeGoldStandard = header.NegGSReason() != ngsNot;
    row.RestDays = RestDaysOf(*record.Timeline());
    row.Agents.clear();
    const TTelvoAgentListReadOnly &agents = *header.AgentsReadOnly();
    for (int i = 0; i < agents.Count(); ++i)
        row.Agents << agents.getAgentReadOnly(i)->Agent().toCaseFolded();
    row.SavedToServer = FSavedToServer;
}

QString SaveTimeText(const pugi::xml_node &node)
{
    try {
        return DateTimeToXMLText(ValueAsDateTime(node));
    } catch (const std::exception &) {
        return ValueAsString(node).trimmed();
    }
}

QString SaveTimeOfRecord(const pugi::xml_node &demographic)
{
    const pugi::xml_node saved = NodeByName(demographic, QLatin1String(SavedToServerName));
    return saved ? SaveTimeText(saved) : QString();
}

QByteArray TReceivedRecord::StoredText(int32_t recordId, int32_t patientId)
{
    return WrittenWith(IntegerToXMLText(recordId), IntegerToXMLText(patientId));
}

TStoredTextForm TReceivedRecord::StoredTextForm()
{
    TStoredTextForm form;
    form.FText = WrittenWith(QLatin1String(RecordIdMark), QLatin1String(PatientIdMark));
    const qsizetype recordIdAt = OnlyPlaceOf(form.FText, RecordIdMark);
    const qsizetype patientIdAt = OnlyPlaceOf(form.FText, PatientIdMark);
    if (recordIdAt >= 0 && patientIdAt >= 0) {
        form.FRecordIdAt = recordIdAt;
        form.FPatientIdAt = patientIdAt;
    }
    return form;
}

QByteArray TReceivedRecord::WrittenWith(const QString &recordId, const QString &patientId)
{
    pugi::xml_node record = NodeByName(FDocument.document_element(), QLatin1String(RecordName));
    pugi::xml_node demographic = NodeByName(record, QLatin1String(DemographicName));
    SetText(DemographicChild(demographic, "ininternetdatabase"), BooleanToXMLText(true));
    SetText(DemographicChild(demographic, "internetrecordid"), recordId);
    SetText(DemographicChild(demographic, "internetpatientid"), patientId);
    // The received text and the few bytes of the identifiers.
    return XMLDocumentToBytes(FDocument, false, FBytes.size() + 256);
}

QByteArray TStoredTextForm::With(int32_t recordId, int32_t patientId) const
{
    struct TPlace
    {
        qsizetype At;
        qsizetype MarkSize;
        QByteArray Text;
    };
    TPlace places[] = {{FRecordIdAt, qsizetype(sizeof RecordIdMark) - 1, QByteArray::number(recordId)},
                       {FPatientIdAt, qsizetype(sizeof PatientIdMark) - 1, QByteArray::number(patientId)}};
    if (places[1].At < places[0].At)
        std::swap(places[0], places[1]);
    QByteArray text;
    text.reserve(FText.size() + 24);
    qsizetype from = 0;
    for (const TPlace &place : places) {
        text.append(FText.constData() + from, place.At - from);
        text.append(place.Text);
        from = place.At + place.MarkSize;
    }
    text.append(FText.constData() + from, FText.size() - from);
    return text;
}

void AddJobsAndAgentsOfRecord(QByteArray txf, TAnonymousPatientDetails &details)
{
    // Parsed in the text's own bytes, and its demographic alone read: the readings, most of a record, are
    // neither copied nor made into objects.
    pugi::xml_document document;
    XMLDocumentInBytes(document, txf);
    const pugi::xml_node demographic = NodeByName(
        NodeByName(document.document_element(), QLatin1String(RecordName)), QLatin1String(DemographicName));
    if (!demographic)
        return;
    TDemographicContainer read;
    TProcessMessageSupress notices;
    read.Editable()->ReadFromXML(demographic, notices);
    const TDemographicReadOnly &header = *read.Locked();

    const TJarnStringListReadOnly &jobs = *header.JobsReadOnly();
    TJarnStringList &recordJobs = *details.RecordJobs();
    for (int i = 0; i < jobs.Count(); ++i)
        if (!ContainsFolded(recordJobs, jobs.getByIndex(i)))
            recordJobs.setBoolObject(recordJobs.Add(jobs.getByIndex(i)), jobs.getBoolObject(i));

    const TTelvoAgentListReadOnly &agents = *header.AgentsReadOnly();
    for (int i = 0; i < agents.Count(); ++i) {
        if (ContainsAgent(*details.RecordAgentsReadOnly(), agents.getAgentReadOnly(i)->Agent()))
            continue;
        auto copy = std::make_unique<TTelvoAgentContainer>();
        copy->Editable()->Copy(*agents.getAgentReadOnly(i));
        details.RecordAgents()->Add(copy);
    }
}
