// The XML forms of uobjects_comments.h.

#include "record/uobjects_comments.h"

#include "record/readproblems.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

// Zero dates and empty texts count as not set and get no element, while both marks are written
// even when false. A comment with only a start date and a text therefore gives startdate, comment,
// deleted and excludereadings, in that order.
void TTelvoCommentReadOnly::AddNode(pugi::xml_node parent) const
{
    pugi::xml_node node = NodeNew(parent, "comment");
    if (StartDate() != 0)
        WriteDateTime(node, "startdate", StartDate());
    if (EndDate() != 0)
        WriteDateTime(node, "enddate", EndDate());
    if (!UserName().isEmpty())
        WriteString(node, "username", UserName());
    // The text's element has the same name as the element that holds it, one level further down.
    if (!Comment().isEmpty())
        WriteString(node, "comment", Comment());
    WriteBool(node, "deleted", Deleted());
    WriteBool(node, "excludereadings", ExcludeReadings());
}

// Goes through the setters, so a value equal to the present one makes no edit, and a missing child
// leaves its field as it was. A conversion that raises stops the reading with the earlier fields
// already stored.
void TTelvoComment::ReadFromXML(const pugi::xml_node &node)
{
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("startdate")))
        setStartDate(ValueAsDateTime(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("enddate")))
        setEndDate(ValueAsDateTime(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("username")))
        setUserName(ValueAsString(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("comment")))
        setComment(ValueAsString(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("deleted")))
        setDeleted(ValueAsBool(child));
    if (const pugi::xml_node child = NodeByName(node, QStringLiteral("excludereadings")))
        setExcludeReadings(ValueAsBool(child));
}

void TTelvoCommentListReadOnly::AddNodes(pugi::xml_node parent) const
{
    if (Count() == 0)
        return;
    pugi::xml_node comments = NodeNew(parent, "comments");
    for (int i = 0; i < Count(); ++i)
        getCommentReadOnly(i)->AddNode(comments);
}

void TTelvoCommentList::ReadFromXML(const pugi::xml_node &comments, IProcessUserMessage &sink)
{
    const auto unexpected = [](const pugi::xml_node &child) {
        return QStringLiteral(
                   "Invalid XML: TTelvoCommentList.ReadFromXML: Invalid node, expecting \"comment\", "
                   "actual: ") +
               NodeName(child);
    };
    ReadListItems(
        comments, "comment", unexpected, sink,
        [&](const pugi::xml_node &child) {
            // The new container stays local until it has been read in full: if a value raises, the
            // half-read comment is freed and never reaches the list.
            auto container = std::make_unique<TTelvoCommentContainer>();
            container->Editable()->ReadFromXML(child);
            Add(container);
        },
        TOtherElement::Read);
}
