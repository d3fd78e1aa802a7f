#pragma once
// Message sinks. Long or remote operations never raise their problems at the user: they report
// each one as a caption, a text and a help address into a sink handed to them by whoever started
// the operation, and mark outcomes with status words. The starter decides what the user sees.
//
// A sink is owned by its starter and lent to operations as a plain pointer or reference. A child
// sink belongs to the sink that made it and lives as long as its parent.

#include <QList>
#include <QString>

class IProcessUserMessage
{
public:
    virtual ~IProcessUserMessage() = default;

    // An empty caption means the message has no caption of its own; an empty url, no help address.
    virtual void processUserMessage(const QString &caption, const QString &messagetext,
                                    const QString &url) = 0;

    // Status words form a set: letter case is ignored and they are handed out in sorted order.
    virtual void addStatus(const QString &status) = 0;
    virtual bool hasStatus(const QString &status) const = 0;
    virtual int getStatusCount() const = 0;
    virtual QString getStatus(int i) const = 0;
};

// One status word and the number of sinks that carry it.
struct TStatusCount
{
    QString Status;
    int Count = 0;
};
using TStatusCounts = QList<TStatusCount>;

// A sink that can open a child sink for each sub-task (for example one record of a batch).
class IProcessUserMessageNestable : public virtual IProcessUserMessage
{
public:
    virtual IProcessUserMessageNestable *getChildProcessorNestable(int i) const = 0;
    virtual int childProcessorCount() const = 0;
    // What the caption is used for depends on the sink. The child belongs to this sink.
    virtual IProcessUserMessageNestable *createChildProcessor(const QString &SubProcessorCaption) = 0;
    // True when this sink or any child, grandchild, ... carries the status.
    virtual bool anyChildHasStatus(const QString &status) const = 0;
    // Adds to statusis, per word, the number of immediate children that carry it; statusis is
    // not cleared first.
    virtual void populateImmediateChildStatusis(TStatusCounts &statusis) const = 0;
};
