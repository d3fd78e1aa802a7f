#pragma once

#include "foundation/sysutils.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/xmlvalues.h"

#include <optional>

// A problem a reader mends or skips goes to the caller's sink with an empty caption and address;
// without a sink it is raised.
inline void ReportReadProblem(IProcessUserMessage *sink, const QString &message)
{
    if (!sink)
        throw Exception(message);
    sink->processUserMessage(QString(), message, QString());
}

// A number of a record's header. One beyond single precision is reported and left out, so that the
// record still opens with the field's default (a header that raises ends the whole read); a text
// that is no number raises.
inline std::optional<float> HeaderSingle(const pugi::xml_node &node, IProcessUserMessage *sink)
{
    try {
        return ValueAsSingle(node);
    } catch (const ENumberOutOfRange &) {
        // Where the number stands below the header, such as "predicteds/pef".
        QString path = NodeName(node);
        for (pugi::xml_node parent = node.parent();
             parent.type() == pugi::node_element &&
             NodeName(parent).compare(QLatin1String("demographic"), Qt::CaseInsensitive) != 0;
             parent = parent.parent())
            path = NodeName(parent) + u'/' + path;
        ReportReadProblem(sink, QStringLiteral("Invalid XML: The number %1 in \"%2\" is out of range and has "
                                               "been left out.")
                                    .arg(ValueAsString(node).trimmed(), path));
        return std::nullopt;
    }
}
