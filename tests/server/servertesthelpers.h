#pragma once
// Helpers for the server tests: a sink that keeps every message, a list client that writes down what
// it hears, the message of what an action raises, and XML text made into a document.

#include "foundation/jarnlists.h"
#include "foundation/uusermessagebase.h"
#include "record/xmlvalues.h"

#include <QStringList>

#include <pugixml.hpp>

#include <functional>
#include <ostream>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class TRecordingSink : public TProcessUserMessage
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override
    {
        Captions << caption;
        Messages << messagetext;
        Urls << url;
    }
    QStringList Captions, Messages, Urls;
};

struct TRecordingClient
{
    std::vector<TListNotificationType> Heard;
    void Hear(TListNotificationType type) { Heard.push_back(type); }
    TListNotificationFunction Client()
    {
        return TListNotificationFunction::Of<&TRecordingClient::Hear>(this);
    }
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
