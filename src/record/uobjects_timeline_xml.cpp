// The XML forms of uobjects_timeline.h.

#include "record/uobjects_timeline.h"

#include "foundation/objectarena.h"
#include "record/readproblems.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

#include <array>

namespace {

// The kind whose element name is exactly this one, as the item factory matches names; oeNothing when
// none is (the factory then reports the name). A long record has tens of thousands of items: the
// kinds' names begin with different letters, so the first letter picks the one name to compare.
TelvoEventType ItemKindOfElement(const char *name)
{
    struct TKindName
    {
        QByteArray Name;
        TelvoEventType Kind = oeNothing;
    };
    static const std::array<TKindName, 256> byFirstLetter = [] {
        std::array<TKindName, 256> result;
        for (int type = oeWakeUp; type <= oeCustom; ++type) {
            const QByteArray kindName = XMLNodeNameOf(static_cast<TelvoEventType>(type)).toLatin1();
            TKindName &entry = result.at(static_cast<unsigned char>(kindName.at(0)));
            Q_ASSERT(entry.Kind == oeNothing);
            entry = {kindName, static_cast<TelvoEventType>(type)};
        }
        return result;
    }();
    const TKindName &entry = byFirstLetter[static_cast<unsigned char>(name[0])];
    return entry.Kind != oeNothing && SameNameBytes(name, entry.Name.constData()) ? entry.Kind : oeNothing;
}

// Reads the timeline's items in the order read; an item that cannot be read or is dated before 1900 is
// reported and left out. The items are handed to `add` a few dozen at a time, while their memory is
// still at hand (adding them attaches them); the last of them may be left in `read`.
template <typename TAdd>
void ReadTimelineItems(const pugi::xml_node &timeline, const TTimelineXMLNames &names,
                       IProcessUserMessage &sink,
                       std::vector<std::unique_ptr<TJarnContainerListObject>> &read, const TAdd &add)
{
    constexpr size_t ItemsAddedTogether = 64;
    int i = 0;
    TNodePrefetch prefetch;
    // A null node's type ends the walk: one question to each child where two were asked.
    for (pugi::xml_node child = timeline.first_child();; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_null)
            break;
        if (type != pugi::node_element)
            continue;
        prefetch.Reached(child);
        const int number = i++; // for a message; made a text only then
        std::unique_ptr<TSpirometryContainer> item;
        try {
            // An element of unknown name is one bad item like any other: the rest is still read.
            const TelvoEventType kind = ItemKindOfElement(child.name());
            item = kind != oeNothing ? TSpirometryContainer::FactoryCreate(kind)
                                     : TSpirometryContainer::FactoryCreate(NodeName(child));
            if (!item->ReadFromXML(child, names, sink))
                continue;
        } catch (const Exception &e) {
            ReportReadProblem(sink, QStringLiteral("Unknown error when reading record ") +
                                        QString::number(number) + QStringLiteral(": ") + e.Message());
            continue;
        }
        if (IsDateBefore1900(item->DateTime())) {
            ReportReadProblem(sink, QStringLiteral("Invalid date (before 1900) in record ") +
                                        QString::number(number));
            continue;
        }
        read.push_back(std::move(item));
        if (read.size() == ItemsAddedTogether) {
            add(read);
            read.clear();
        }
    }
}

} // namespace

void TSpirometryListReadOnly::AddNodes(pugi::xml_node parent, const TTimelineXMLNames &names) const
{
    pugi::xml_node timeline = NodeNew(parent, "timeline");
    for (int i = 0; i < Count(); ++i)
        getSpirometryReadOnly(i)->AddNode(timeline, names);
}

void TSpirometryListElectronicMeter::ReadFromXML(const pugi::xml_node &timeline,
                                                 const TTimelineXMLNames &names, IProcessUserMessage &sink)
{
    // One bracket for the whole read: the list sorts and tidies once, not after every item.
    const TUpdateBracket updates(*this);
    // The items come from one arena, made and freed in bulk: tens of thousands of objects, each of
    // which would otherwise be a heap allocation. Its memory goes when the last of them has gone and
    // the next timeline is read here: freed at once, megabytes at the heap's top would go back to the
    // system and be faulted in afresh by the next read.
    static thread_local TObjectArenaOwner items;
    items.Renew();
    const TObjectArenaScope arena(items);
    // The items are added in batches, each as AddItem would have added it when read: nothing in an
    // item's read looks at the list. What was read before a failure that ends the read (a raising
    // sink) is added all the same, as it was then.
    std::vector<std::unique_ptr<TJarnContainerListObject>> read;
    StartReadOrder();
    const auto add = [this](std::vector<std::unique_ptr<TJarnContainerListObject>> &items) {
        AddReadItems(items);
    };
    try {
        ReadTimelineItems(timeline, names, sink, read, add);
    } catch (...) {
        AddItems(read);
        throw;
    }
    add(read);
    KeepReadOrder();
}
