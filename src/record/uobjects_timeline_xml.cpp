// The XML forms of uobjects_timeline.h.

#include "record/uobjects_timeline.h"

#include "foundation/objectarena.h"
#include "record/readproblems.h"
#include "record/writtentimeline.h"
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

constexpr size_t ItemsAddedTogether = 64;

// Makes the item numbered number (for a message; made a text only then) with make and reads it with
// read; an item that cannot be read or is dated before 1900 is reported and left out. The items are
// handed to `add` a few dozen at a time, while their memory is still at hand (adding them attaches
// them); the last of them may be left in `read`.
template <typename TMake, typename TRead, typename TAdd>
void ReadTimelineItem(int number, const TMake &make, const TRead &readItem, IProcessUserMessage &sink,
                      std::vector<std::unique_ptr<TJarnContainerListObject>> &read, const TAdd &add)
{
    std::unique_ptr<TSpirometryContainer> item;
    try {
        item = make();
        if (!readItem(*item))
            return;
    } catch (const Exception &e) {
        ReportReadProblem(sink, QStringLiteral("Unknown error when reading record ") +
                                    QString::number(number) + QStringLiteral(": ") + e.Message());
        return;
    }
    if (IsDateBefore1900(item->DateTime())) {
        ReportReadProblem(sink,
                          QStringLiteral("Invalid date (before 1900) in record ") + QString::number(number));
        return;
    }
    read.push_back(std::move(item));
    if (read.size() == ItemsAddedTogether) {
        add(read);
        read.clear();
    }
}

// Reads the timeline's items in the order read.
template <typename TAdd>
void ReadTimelineItems(const pugi::xml_node &timeline, const TTimelineXMLNames &names,
                       IProcessUserMessage &sink,
                       std::vector<std::unique_ptr<TJarnContainerListObject>> &read, const TAdd &add)
{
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
        const auto make = [&child] {
            // An element of unknown name is one bad item like any other: the rest is still read.
            const TelvoEventType kind = ItemKindOfElement(child.name());
            return kind != oeNothing ? TSpirometryContainer::FactoryCreate(kind)
                                     : TSpirometryContainer::FactoryCreate(NodeName(child));
        };
        const auto readItem = [&](TSpirometryContainer &item) {
            return item.ReadFromXML(child, names, sink);
        };
        ReadTimelineItem(i++, make, readItem, sink, read, add);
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
    ReadItems([&](TReadItems &read, const std::function<void(TReadItems &)> &add) {
        ReadTimelineItems(timeline, names, sink, read, add);
    });
}

void TSpirometryListElectronicMeter::ReadFromWritten(TWrittenTimeline &timeline,
                                                     const TTimelineXMLNames &names,
                                                     IProcessUserMessage &sink)
{
    ReadItems([&](TReadItems &read, const std::function<void(TReadItems &)> &add) {
        TWrittenItem written;
        int i = 0;
        for (size_t cursor = 0; timeline.Next(cursor, written);) {
            const auto make = [&written] { return TSpirometryContainer::FactoryCreate(written.Kind); };
            const auto readItem = [&](TSpirometryContainer &item) {
                return item.ReadFromWritten(written, names, sink);
            };
            ReadTimelineItem(i++, make, readItem, sink, read, add);
        }
    });
}

void TSpirometryListElectronicMeter::ReadItems(
    const std::function<void(TReadItems &, const std::function<void(TReadItems &)> &)> &readAll)
{
    // One bracket for the whole read: the list sorts and tidies once, not after every item.
    const TUpdateBracket updates(*this);
    // The items come from one arena, made and freed in bulk: tens of thousands of objects, each of
    // which would otherwise be a heap allocation. Its memory goes with the last of them: a record
    // closed or read only to be checked leaves nothing behind until the next read.
    TObjectArenaOwner items;
    const TObjectArenaScope arena(items);
    // The items are added in batches, each as AddItem would have added it when read: nothing in an
    // item's read looks at the list. What was read before a failure that ends the read (a raising
    // sink) is added all the same, as it was then.
    TReadItems read;
    StartReadOrder();
    const std::function<void(TReadItems &)> add = [this](TReadItems &items) { AddReadItems(items); };
    try {
        readAll(read, add);
    } catch (...) {
        AddItems(read);
        throw;
    }
    add(read);
    KeepReadOrder();
}
