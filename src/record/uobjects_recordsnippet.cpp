// The clipboard snippet: readings and event markers of a period of one record as a small XML
// document, and their insertion into a record at a chosen date-time.

#include "foundation/uusermessagesuppress.h"
#include "record/tdfexceptions.h"
#include "record/txf.h"
#include "record/uobjects_record.h"
#include "record/uobjects_workexposures.h"
#include "record/xmlvalues.h"

namespace {

const char SnippetRootName[] = "serialspirometryrecordsnippet";

pugi::xml_node RequiredNode(const pugi::xml_node &parent, const char *name, const QString &message)
{
    const pugi::xml_node node = NodeByName(parent, QLatin1String(name));
    if (!node)
        throw EInvalidXML(message);
    return node;
}

QString MissingControlMessage(const char *name)
{
    return QStringLiteral("TRaveVuriPatient.insertXMLRecordsSnippet: No %1 node").arg(QLatin1String(name));
}

// The snippet's timeline element; raises for a document that is no snippet.
pugi::xml_node SnippetItems(const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!NodeNameIs(root, SnippetRootName))
        throw EInvalidXML(
            QStringLiteral("TRaveVuriPatient.insertXMLRecordsSnippet: Invalid root node name - ") +
            NodeName(root));
    return RequiredNode(root, "timeline",
                        QStringLiteral("TSpirometryRecord.insertXMLRecordsSnippet: No records node"));
}

} // namespace

void TSpirometryRecordReadOnly::getXMLRecordsSnippet(pugi::xml_document &document, bool includeEvents,
                                                     TDateTime start, TDateTime end,
                                                     bool includeReadings) const
{
    const TSpirometryListReadOnly &timeline = *TimelineReadOnly();
    const int first = timeline.IndexAfterDateTime(start);
    const int last = timeline.IndexBeforeDateTime(end);
    document.reset();
    pugi::xml_node root = document.append_child(SnippetRootName);
    pugi::xml_node control = NodeNew(root, "control");
    WriteDateTime(control, "clipboardstartdate", start);
    WriteDateTime(control, "clipboardenddate", end);
    DemographicReadOnly()->Interpretation()->WorkExposures()->AddNodes(control);
    pugi::xml_node items = NodeNew(root, "timeline");
    if (first < 0 || last < 0)
        return;
    const TTimelineXMLNames names = TimelineXMLNames(*DemographicReadOnly());
    for (int i = first; i <= last; ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        // Custom values are neither readings nor markers: they are never copied.
        if ((includeReadings && item.IsReading()) || (includeEvents && item.IsEventMarker()))
            item.AddNode(items, names);
    }
}

void TSpirometryRecord::getClipboardControlData(const pugi::xml_document &document, TDateTime &start,
                                                TDateTime &end, IProcessUserMessage &sink)
{
    const pugi::xml_node control =
        RequiredNode(document.document_element(), "control", MissingControlMessage("control"));
    const pugi::xml_node startNode =
        RequiredNode(control, "clipboardstartdate", MissingControlMessage("clipboardstartdate"));
    const pugi::xml_node endNode =
        RequiredNode(control, "clipboardenddate", MissingControlMessage("clipboardenddate"));
    const pugi::xml_node exposures =
        RequiredNode(control, "workexposures", MissingControlMessage("workexposures"));
    // Every element is found and read before the record's work exposures change: the exposures are
    // read once aside, silently, so that a bad value raises before anything is merged.
    const TDateTime readStart = ValueAsDateTime(startNode);
    const TDateTime readEnd = ValueAsDateTime(endNode);
    TProcessMessageSupress silent;
    TWorkExposureListContainer trial;
    trial.Editable()->ReadFromXML(exposures, false, silent);
    Demographic()->Interpretation()->WorkExposures()->ReadFromXML(exposures, true, sink);
    start = readStart;
    end = readEnd;
}

void TSpirometryRecord::insertXMLRecordsSnippet(const pugi::xml_document &document, bool includeEvents,
                                                TDateTime insertAt, bool includeReadings,
                                                IProcessUserMessage &sink)
{
    const pugi::xml_node items = SnippetItems(document);
    TDateTime start = 0, end = 0;
    getClipboardControlData(document, start, end, sink);
    const TTimelineXMLNames names = TimelineXMLNames(*DemographicReadOnly());
    const TUpdateBracket updates(*this);
    for (pugi::xml_node child = items.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(NodeName(child));
        if (!item->ReadFromXML(child, names, sink))
            continue;
        item->StoreDateTime(insertAt + (item->DateTime() - start));
        if ((includeEvents && item->Locked()->IsEventMarker()) ||
            (includeReadings && item->Locked()->IsReading()))
            Add(item);
    }
}

void TSpirometryRecord::pasteXMLRecordsSnippet(const pugi::xml_document &document, bool moveCells,
                                               bool includeEvents, TDateTime insertAt, bool includeReadings,
                                               IProcessUserMessage &sink)
{
    // The whole snippet is checked before anything moves: a refusal after the move would leave a gap.
    SnippetItems(document);
    TDateTime start = 0, end = 0;
    {
        TSpirometryRecordContainer probe;
        TProcessMessageSupress silent;
        probe.Editable()->getClipboardControlData(document, start, end, silent);
    }
    // Whatever fails on the way, the timeline and the exposures go back to how they were.
    TSpirometryListContainer timeline;
    timeline.Editable()->Copy(*TimelineReadOnly());
    TWorkExposureListContainer exposures;
    exposures.Editable()->Copy(*DemographicReadOnly()->Interpretation()->WorkExposures());
    const TUpdateBracket updates(*this);
    try {
        if (moveCells)
            Timeline()->IncrementDateTime(end - start, insertAt);
        insertXMLRecordsSnippet(document, includeEvents, insertAt, includeReadings, sink);
    } catch (...) {
        Timeline()->Copy(*timeline.Locked());
        Demographic()->Interpretation()->WorkExposures()->Copy(*exposures.Locked());
        throw;
    }
}
