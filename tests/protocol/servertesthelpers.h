#pragma once
// Helpers for the server tests: a list client that writes down what it hears, the message of what an
// action raises, and XML text made into a document.

#include "foundation/jarnlists.h"
#include "record/xmlvalues.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"

#include <QStringList>

#include <pugixml.hpp>

#include <functional>
#include <vector>

struct TListRecorder
{
    std::vector<TListNotificationType> Heard;
    void Hear(TListNotificationType type) { Heard.push_back(type); }
    TListNotificationFunction Client() { return TListNotificationFunction::Of<&TListRecorder::Hear>(this); }
};

// The message of the exception the action raises.
inline QString RaisedMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

inline void ParseXML(pugi::xml_document &document, const char *xml)
{
    XMLDocumentFromBytes(document, QByteArray(xml));
}

// The names of the element's children, in order.
inline QStringList ChildNames(const pugi::xml_node &node)
{
    QStringList names;
    for (const pugi::xml_node &child : node.children())
        names << QString::fromUtf8(child.name());
    return names;
}

// The element as XML text, without blanks between elements.
inline QString RawText(const pugi::xml_node &node)
{
    struct : pugi::xml_writer
    {
        QByteArray bytes;
        void write(const void *data, size_t size) override
        {
            bytes.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
        }
    } writer;
    node.print(writer, "", pugi::format_raw);
    return QString::fromUtf8(writer.bytes);
}
