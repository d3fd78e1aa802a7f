#pragma once
// How every reader reports what it finds wrong in what it reads (a record file, a clipboard snippet, a
// server's answer): one rule and one helper for all of them.
//
// A reader takes the caller's sink as an object, never as a null pointer. Each problem goes to the sink
// with an empty caption and help address (ReportReadProblem), and the reader mends or skips what was
// wrong and goes on. A caller with no one to tell hands in RaisingSink(): a problem then raises
// EInvalidXML with its message, and the read stops there. A notice (a newer file opened read only, a
// work exposure mended) is not a problem: it goes to the sink too (ReportReadNotice), but it never
// stops a read, so the raising sink drops it.

#include "foundation/uiusermessageprocessor.h"

#include <functional>
#include <optional>

namespace pugi {
class xml_node;
}

// A sink for callers with no one to tell: every message it is given is raised as EInvalidXML. It keeps
// no status words.
class TRaisingSink final : public IProcessUserMessage
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;
    void addStatus(const QString &) override {}
    bool hasStatus(const QString &) const override { return false; }
    int getStatusCount() const override { return 0; }
    // Raises ERangeError: there is no status word.
    QString getStatus(int i) const override;
};

// The one raising sink; it holds no state, so any reader may share it.
IProcessUserMessage &RaisingSink();

void ReportReadProblem(IProcessUserMessage &sink, const QString &message);
void ReportReadNotice(IProcessUserMessage &sink, const QString &message);

// What a list reader does with a child element of another name once it is reported.
enum class TOtherElement
{
    Skip,
    Read
};

// Calls read for every child element of the list named exactly itemName, in order. Any other child
// element is reported to the sink with the message that unexpected gives for it, then skipped or read
// all the same. Text and comments between the elements are passed over.
void ReadListItems(const pugi::xml_node &list, const char *itemName,
                   const std::function<QString(const pugi::xml_node &)> &unexpected,
                   IProcessUserMessage &sink, const std::function<void(const pugi::xml_node &)> &read,
                   TOtherElement other = TOtherElement::Skip);
// The same with one message for every element of another name.
void ReadListItems(const pugi::xml_node &list, const char *itemName, const QString &unexpected,
                   IProcessUserMessage &sink, const std::function<void(const pugi::xml_node &)> &read,
                   TOtherElement other = TOtherElement::Skip);

// A number of a record's header. One beyond single precision is reported and left out, so that the
// record still opens with the field's default (a header that raises ends the whole read); a text that
// is no number raises.
std::optional<float> HeaderSingle(const pugi::xml_node &node, IProcessUserMessage &sink);
