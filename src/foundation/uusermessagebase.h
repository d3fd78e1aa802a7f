#pragma once
// The base classes of every message sink: the set of status words, and the list of child sinks.

#include "foundation/uiusermessageprocessor.h"

#include <QStringList>

#include <memory>
#include <vector>

// Keeps the status words; processUserMessage is each concrete sink's own.
class TProcessUserMessage : public virtual IProcessUserMessage
{
public:
    void addStatus(const QString &status) override;
    bool hasStatus(const QString &status) const override;
    int getStatusCount() const override;
    // Raises ERangeError outside 0 .. getStatusCount() - 1.
    QString getStatus(int i) const override;

private:
    // Sorted ignoring case, no two words equal ignoring case.
    QStringList FStatusis;
};

// Keeps the child sinks; createChildProcessor is left to each nestable sink.
class TProcessUserMessageNestable : public TProcessUserMessage, public virtual IProcessUserMessageNestable
{
public:
    // Raises ERangeError outside 0 .. childProcessorCount() - 1.
    IProcessUserMessageNestable *getChildProcessorNestable(int i) const override;
    int childProcessorCount() const override;
    bool anyChildHasStatus(const QString &status) const override;
    void populateImmediateChildStatusis(TStatusCounts &statusis) const override;

protected:
    // Appends the child to the list, which owns it, and hands it back.
    template <typename Child> Child *AddChildProcessor(std::unique_ptr<Child> child)
    {
        Child *added = child.get();
        IChildProcessors.push_back(std::move(child));
        return added;
    }

private:
    std::vector<std::unique_ptr<IProcessUserMessageNestable>> IChildProcessors;
};
