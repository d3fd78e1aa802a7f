// The XML forms of uobjects_opinions.h.

#include "record/uobjects_opinions.h"

#include "record/readproblems.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

// Writes one "opinion" element. Date, user name, score and text are left out while unset, so a
// blank opinion gives an element holding only "deleted", which is written even when false.
void TTelvoOpinionReadOnly::AddNode(pugi::xml_node parent) const
{
    pugi::xml_node node = NodeNew(parent, "opinion");
    if (DT() != 0)
        WriteDateTime(node, "date", DT());
    if (!UserName().isEmpty())
        WriteString(node, "username", UserName());
    if (ExpertScore() != esNone)
        WriteString(node, "score", ExpertScoreDescription());
    if (!Opinion().isEmpty())
        WriteString(node, "opinion", Opinion());
    WriteBool(node, "deleted", Deleted());
}

// Sets just the fields whose child node is found; a missing one leaves the field as it was. This
// fits AddNode, which leaves unset values out.
void TTelvoOpinion::ReadFromXML(const pugi::xml_node &node)
{
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("date")))
        setDT(ValueAsDateTime(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("username")))
        setUserName(ValueAsString(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("score")))
        setExpertScore(StringToExpertScore(ValueAsString(child)));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("opinion")))
        setOpinion(ValueAsString(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("deleted")))
        setDeleted(ValueAsBool(child));
}

void TTelvoOpinionListReadOnly::AddNodes(pugi::xml_node parent) const
{
    // An empty list writes no "opinions" element at all, rather than an empty one.
    if (Count() == 0)
        return;
    pugi::xml_node opinions = NodeNew(parent, "opinions");
    for (int i = 0; i < Count(); ++i)
        getOpinionReadOnly(i)->AddNode(opinions);
}

// Does not clear the list first, so the opinions read join those it already holds.
void TTelvoOpinionList::ReadFromXML(const pugi::xml_node &opinions, IProcessUserMessage &sink)
{
    const auto unexpected = [](const pugi::xml_node &child) {
        return QStringLiteral(
                   "Invalid XML: TTelvoOpinionList.ReadFromXML: Invalid node, expecting \"opinion\", "
                   "actual: ") +
               NodeName(child);
    };
    ReadListItems(
        opinions, "opinion", unexpected, sink,
        [&](const pugi::xml_node &child) {
            // Filled before it is added, so that the list gets a finished opinion; if the reading
            // throws, the pointer frees it and the list is unchanged.
            auto container = std::make_unique<TTelvoOpinionContainer>();
            container->Editable()->ReadFromXML(child);
            Add(container);
        },
        TOtherElement::Read);
}
