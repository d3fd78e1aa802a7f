// The record views' operations on the XML record format.

#include "record/txf.h"

#include "foundation/fileio.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/uobjects_record.h"
#include "record/writtentimeline.h"
#include "record/xmlvalues.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

namespace {

const char RootName[] = "serialspirometryrecords";
const char RecordName[] = "serialspirometryrecord";
const char DemographicName[] = "demographic";

QString MissingNodeMessage(const char *name)
{
    return QStringLiteral("Invalid XML: %1 node missing.").arg(QLatin1String(name));
}

QByteArray FileBytes(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(filename, file.errorString()));
    return file.readAll();
}

// The document's own name for where a file went wrong. Answers the elements whose NUL references the
// parse left out. The document is parsed in the file's bytes, which must outlive it; plain is whether
// DocumentBytesPlainASCII found them plain, asked before the parse, which changes them.
QList<pugi::xml_node> ParseFileBytes(pugi::xml_document &document, QByteArray &bytes, bool plain,
                                     const QString &filename)
{
    try {
        return XMLDocumentInBytes(document, bytes, plain);
    } catch (const EInvalidXML &e) {
        throw EInvalidXML(QStringLiteral("%1: %2").arg(filename, e.Message()));
    }
}

// A file whose timeline is in the writer's plainest form (TWrittenTimeline, scanned from the plain
// bytes): the parser reads the rest of the file, in rest, which must outlive the document. False when
// the file is not such a file, or when what the parser finds is not exactly what the general read
// would read of it (a fault in the rest, a timeline elsewhere): that read then reads the bytes, which
// are as they were.
bool ParseWrittenFile(pugi::xml_document &document, QByteArray &bytes, QByteArray &rest,
                      TWrittenTimeline &timeline)
{
    if (!timeline.Scan(bytes))
        return false;
    rest = timeline.Rest();
    try {
        XMLDocumentInBytes(document, rest, true);
    } catch (const EInvalidXML &) {
        return false;
    }
    const pugi::xml_node record = NodeByName(document.document_element(), QLatin1String(RecordName));
    return record && timeline.IsElementIn(NodeByName(record, QStringLiteral("timeline")), rest);
}

// Where a text stands: "the reading at 01/02/2003 08:30" and its field "comment/comment" for the
// item of a timeline, else the path of its field below the record, such as "demographic/firstname".
void DescribePlace(const pugi::xml_node &element, QString &item, QString &field)
{
    QList<pugi::xml_node> chain;
    for (pugi::xml_node node = element; node.type() == pugi::node_element; node = node.parent())
        chain.prepend(node);
    // From the record element's children down.
    while (!chain.isEmpty() &&
           (NodeName(chain.first()).compare(QLatin1String(RootName), Qt::CaseInsensitive) == 0 ||
            NodeName(chain.first()).compare(QLatin1String(RecordName), Qt::CaseInsensitive) == 0))
        chain.removeFirst();
    if (chain.size() >= 2 &&
        NodeName(chain.first()).compare(QLatin1String("timeline"), Qt::CaseInsensitive) == 0) {
        const pugi::xml_node itemNode = chain.at(1);
        item = QStringLiteral("the ") + NodeName(itemNode);
        try {
            item += QStringLiteral(" at ") +
                    FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                   ValueAsDateTime(NodeByName(itemNode, QStringLiteral("datetime"))));
        } catch (const Exception &) {
            // The item's own reading reports a date it cannot read.
        }
        chain = chain.mid(2);
    }
    QStringList names;
    for (const pugi::xml_node &node : chain)
        names << NodeName(node);
    field = names.join(u'/');
}

// Where a text stands, for the user: "\"comment/comment\" of the reading at 01/02/2003 08:30".
QString PlaceOf(const pugi::xml_node &element)
{
    QString item, field;
    DescribePlace(element, item, field);
    QString place = QStringLiteral("\"%1\"").arg(field);
    if (!item.isEmpty())
        place = field.isEmpty() ? item : place + QStringLiteral(" of ") + item;
    return place;
}

// Texts that were not UTF-8 are read all the same; the user is told which, and what they now say.
void ReportMendedTexts(pugi::xml_document &document, IProcessUserMessage &sink)
{
    for (const pugi::xml_node &element : MendTextsNotInUTF8(document))
        ReportReadProblem(
            sink, QStringLiteral("Invalid text: The text of %1 is not valid UTF-8. Its unreadable bytes were "
                                 "read as Windows-1252 characters, giving \"%2\". Please check it.")
                      .arg(PlaceOf(element), ValueAsString(element)));
}

} // namespace

TTimelineXMLNames TimelineXMLNames(const TDemographicReadOnly &header)
{
    TTimelineXMLNames names;
    const TWorkExposureListReadOnly &exposures = *header.Interpretation()->WorkExposures();
    for (int i = 0; i < exposures.Count(); ++i)
        names.WorkExposures << exposures.getWorkExposureReadOnly(i)->Description();
    const TCustomTimelineListReadOnly &custom = *header.CustomTimelinesReadOnly();
    for (int i = 0; i < custom.Count(); ++i)
        names.CustomTimelines << custom.getCustomTimelineReadOnly(i)->Description();
    return names;
}

void ReportTextsReadOtherwise(pugi::xml_document &document, const QList<pugi::xml_node> &nulsLeftOut,
                              IProcessUserMessage &sink)
{
    ReportMendedTexts(document, sink);
    for (const TNonXMLText &text : RemoveNonXMLCharacters(document, nulsLeftOut))
        ReportReadProblem(sink, QStringLiteral("Invalid text: ") +
                                    NonXMLCharactersLeftOutMessage(PlaceOf(text.Element), text.Characters));
}

QString TXFNewerVersionMessage()
{
    return QStringLiteral(
        "This file was saved by a newer version of Telvo so has been opened as read only to "
        "avoid overwriting any extra information from the newer version.");
}

// Reading

void TSpirometryRecord::ReadFromTXF(IProcessUserMessage &sink)
{
    QByteArray bytes = FileBytes(Filename()); // the document's texts: they go first
    QByteArray rest;
    TWrittenTimeline written;
    pugi::xml_document document;
    // Asked before the parse, which changes the bytes.
    const bool plain = DocumentBytesPlainASCII(bytes);
    const bool writtenRead = plain && ParseWrittenFile(document, bytes, rest, written);
    if (!writtenRead) {
        const QList<pugi::xml_node> nulsLeftOut = ParseFileBytes(document, bytes, plain, Filename());
        if (!plain)
            ReportTextsReadOtherwise(document, nulsLeftOut, sink);
    }
    {
        const TUpdateBracket updates(*this);
        ReadRecordNode(document.document_element(), sink, writtenRead ? &written : nullptr);
    }
    // A file is never the open record that went to the server as new: with the key (a file written before
    // the key stayed out of files), its save would replace that record.
    Demographic()->setNewRecordKey(QString());
    FinishLoad(sink);
}

bool TSpirometryRecord::ReadFromTXF(const pugi::xml_document &document, IProcessUserMessage &sink,
                                    bool forceEditable)
{
    ReadRecordNode(document.document_element(), sink);
    if (!forceEditable)
        return false;
    const bool wasReadOnly = IsReadOnly();
    setIsReadOnly(false);
    return wasReadOnly;
}

bool TSpirometryRecord::ReadFromTXFString(const QString &text, IProcessUserMessage &sink,
                                          bool forceModifiable)
{
    // Parsed as Unicode throughout, so that no name outside any one code page is lost.
    pugi::xml_document document;
    QByteArray bytes = TextAsXMLBytes(text);
    const bool plain = DocumentBytesPlainASCII(bytes);
    const QByteArray mark = MarkNULReferences(bytes);
    const pugi::xml_parse_result result = document.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), XMLParseOptions, pugi::encoding_utf8);
    if (!result)
        throw EInvalidXML(QStringLiteral("Invalid XML: %1 at offset %2")
                              .arg(QString::fromUtf8(result.description()))
                              .arg(result.offset));
    CheckXMLDepth(document);
    const QList<pugi::xml_node> nulsLeftOut = LeaveOutNULMarks(document, mark);
    if (!plain)
        ReportTextsReadOtherwise(document, nulsLeftOut, sink);
    return ReadFromTXF(document, sink, forceModifiable);
}

bool TSpirometryRecord::ReadFromTXFStream(QIODevice &stream, IProcessUserMessage &sink, bool forceModifiable)
{
    pugi::xml_document document;
    const QByteArray bytes = stream.readAll();
    const QList<pugi::xml_node> nulsLeftOut = XMLDocumentFromBytes(document, bytes);
    if (!DocumentBytesPlainASCII(bytes))
        ReportTextsReadOtherwise(document, nulsLeftOut, sink);
    return ReadFromTXF(document, sink, forceModifiable);
}

void TSpirometryRecord::ReadRecordNode(const pugi::xml_node &root, IProcessUserMessage &sink,
                                       TWrittenTimeline *written)
{
    const pugi::xml_node record = NodeByName(root, QLatin1String(RecordName));
    if (!record)
        return ReportReadProblem(sink, MissingNodeMessage(RecordName));
    const pugi::xml_node demographic = NodeByName(record, QLatin1String(DemographicName));
    if (!demographic)
        return ReportReadProblem(sink, MissingNodeMessage(DemographicName));
    Demographic()->ReadFromXML(demographic, sink);
    AllComments()->ReadFromXML(NodeByName(demographic, QStringLiteral("comments")), sink);
    AllOpinions()->ReadFromXML(NodeByName(demographic, QStringLiteral("opinions")), sink);
    if (const pugi::xml_node timeline = NodeByName(record, QStringLiteral("timeline"))) {
        // One bracket around the items: the timeline sorts and tidies once, not after every item.
        const TUpdateBracket updates(*Timeline());
        const TTimelineXMLNames names = TimelineXMLNames(*DemographicReadOnly());
        if (written)
            Timeline()->ReadFromWritten(*written, names, sink);
        else
            Timeline()->ReadFromXML(timeline, names, sink);
    }
    // The version is looked at last: a newer file is read in full before it is marked read only.
    const pugi::xml_node version = NodeByName(record, QStringLiteral("version"));
    if (!version)
        return ReportReadProblem(sink, MissingNodeMessage("version"));
    if (ValueAsInteger(version) > TXFVersion) {
        // A notice, not a fault: with no one to tell, the record still opens, read only.
        ReportReadNotice(sink, TXFNewerVersionMessage());
        setIsReadOnly(true);
    }
}

// Writing

bool TSpirometryRecordSaveable::SaveToXMLNoOverwriteCheck()
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(RootName);
    AddNodes(root);
    RemoveEmptyElements(root);
    const QByteArray bytes = XMLDocumentToBytes(document, false);
    // Written beside the old file and renamed over it only once all of it is on the disk, so a
    // failure never leaves half a record.
    QSaveFile file(Filename());
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(Filename(), file.errorString()));
    WriteSaveFile(file, bytes);
    CommitSaveFile(file);
    setCheckOverwrite(false);
    setModified(false);
    return true;
}

void TSpirometryRecordSaveable::AddNodes(pugi::xml_node parent) const
{
    pugi::xml_node record = NodeNew(parent, RecordName);
    WriteInteger(record, "version", TXFVersion);
    pugi::xml_node demographic = NodeNew(record, DemographicName);
    DemographicReadOnly()->AddNodes(demographic);
    VHeader()->AddNodes(demographic);
    Comments()->AddNodes(demographic);
    Opinions()->AddNodes(demographic);
    TimelineReadOnly()->AddNodes(record, TimelineXMLNames(*DemographicReadOnly()));
}

void TSpirometryRecordSaveable::AddNodesWithNewRecordKey(pugi::xml_node parent) const
{
    AddNodes(parent);
    const TDemographicReadOnly &header = *DemographicReadOnly();
    if (header.InternetRecordID() == -1 && !header.NewRecordKey().isEmpty())
        WriteString(parent.last_child().child(DemographicName), "newrecordkey", header.NewRecordKey());
}

void TSpirometryRecordReadOnly::RemoveIdentifiableNodes(pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!NodeByName(root, QLatin1String(RecordName)))
        throw EInvalidXML(MissingNodeMessage(RecordName));
    if (!NodeByName(NodeByName(root, QLatin1String(RecordName)), QLatin1String(DemographicName)))
        throw EInvalidXML(MissingNodeMessage(DemographicName));
    // Every record, every demographic element and every match in any letter case: nothing that
    // identifies the patient may leave.
    for (pugi::xml_node record : root.children()) {
        if (NodeName(record).compare(QLatin1String(RecordName), Qt::CaseInsensitive) != 0)
            continue;
        for (pugi::xml_node demographic : record.children()) {
            if (NodeName(demographic).compare(QLatin1String(DemographicName), Qt::CaseInsensitive) != 0)
                continue;
            for (const char *name : {"patientid", "height", "firstname", "familyname", "middlenames", "dob"})
                while (pugi::xml_node node = NodeByName(demographic, QLatin1String(name)))
                    demographic.remove_child(node);
        }
    }
}
