/*
 * Sends what a reader finds wrong to the caller's sink, and builds the list walk and the header
 * number reading on that. Both carry on after a report only if the sink returns. With the raising
 * sink the exception leaves them at the first problem, and items already handed to the callback
 * stay read.
 */
#include "record/readproblems.h"

#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"

void TRaisingSink::processUserMessage(const QString &, const QString &messagetext, const QString &)
{
    throw EInvalidXML(messagetext);
}

QString TRaisingSink::getStatus(int i) const
{
    throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

IProcessUserMessage &RaisingSink()
{
    static TRaisingSink sink;
    return sink;
}

void ReportReadProblem(IProcessUserMessage &sink, const QString &message)
{
    sink.processUserMessage(QString(), message, QString());
}

void ReportReadNotice(IProcessUserMessage &sink, const QString &message)
{
    // The type is tested, not the shared object's address, so any TRaisingSink drops the notice.
    if (!dynamic_cast<TRaisingSink *>(&sink))
        sink.processUserMessage(QString(), message, QString());
}

void ReadListItems(const pugi::xml_node &list, const char *itemName,
                   const std::function<QString(const pugi::xml_node &)> &unexpected,
                   IProcessUserMessage &sink, const std::function<void(const pugi::xml_node &)> &read,
                   TOtherElement other)
{
    // The next sibling is taken after the callback returns, so the callback must not remove the
    // item from the list.
    for (pugi::xml_node item = list.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue;
        if (!NodeNameIs(item, itemName)) {
            ReportReadProblem(sink, unexpected(item));
            if (other == TOtherElement::Skip)
                continue;
        }
        read(item);
    }
}

void ReadListItems(const pugi::xml_node &list, const char *itemName, const QString &unexpected,
                   IProcessUserMessage &sink, const std::function<void(const pugi::xml_node &)> &read,
                   TOtherElement other)
{
    ReadListItems(
        list, itemName, [&](const pugi::xml_node &) { return unexpected; }, sink, read, other);
}

std::optional<float> HeaderSingle(const pugi::xml_node &node, IProcessUserMessage &sink)
{
    try {
        return ValueAsSingle(node);
    } catch (const ENumberOutOfRange &) {
        // Where the number stands below the header, such as "predicteds/pef".
        QString path = NodeName(node);
        // For "pef" inside "predicteds" the path grows to "predicteds/pef" and stops at
        // "demographic"; without such an ancestor it stops at the document node, which is no
        // element.
        for (pugi::xml_node parent = node.parent();
             parent.type() == pugi::node_element &&
             NodeName(parent).compare(QLatin1String("demographic"), Qt::CaseInsensitive) != 0;
             parent = parent.parent())
            path = NodeName(parent) + u'/' + path;
        ReportReadProblem(sink, QStringLiteral("Invalid XML: The number %1 in \"%2\" is out of range and has "
                                               "been left out.")
                                    .arg(ValueAsString(node).trimmed(), path));
        // Reached only when the sink returned; the raising sink's EInvalidXML leaves from this
        // handler instead.
        return std::nullopt;
    }
}
