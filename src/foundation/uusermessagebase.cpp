/*
 * Keeps a sink's status words in a sorted list and answers questions about them across a tree of
 * child sinks. Adding and looking up search by halves with the same comparison, so hasStatus
 * relies on the order that addStatus keeps. A search for one status descends the whole tree, while
 * the counts stop at the direct children.
 */
#include "foundation/uusermessagebase.h"

#include "foundation/sysutils.h"

#include <algorithm>

namespace {

bool LessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

bool SameIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

ERangeError IndexOutOfBounds(int i)
{
    return ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

} // namespace

void TProcessUserMessage::addStatus(const QString &status)
{
    // The first kept word not below the new one is the only place a duplicate can stand. With
    // "Error" and "Warning" kept, "error" finds "Error" and is dropped, while "Info" goes in
    // between.
    const auto place = std::lower_bound(FStatusis.begin(), FStatusis.end(), status, LessIgnoringCase);
    if (place != FStatusis.end() && SameIgnoringCase(*place, status))
        return;
    FStatusis.insert(place, status);
}

bool TProcessUserMessage::hasStatus(const QString &status) const
{
    return std::binary_search(FStatusis.begin(), FStatusis.end(), status, LessIgnoringCase);
}

int TProcessUserMessage::getStatusCount() const
{
    return static_cast<int>(FStatusis.size());
}

QString TProcessUserMessage::getStatus(int i) const
{
    if (i < 0 || i >= FStatusis.size())
        throw IndexOutOfBounds(i);
    return FStatusis[i];
}

IProcessUserMessageNestable *TProcessUserMessageNestable::getChildProcessorNestable(int i) const
{
    if (i < 0 || i >= childProcessorCount())
        throw IndexOutOfBounds(i);
    return IChildProcessors[i].get();
}

int TProcessUserMessageNestable::childProcessorCount() const
{
    return static_cast<int>(IChildProcessors.size());
}

bool TProcessUserMessageNestable::anyChildHasStatus(const QString &status) const
{
    // The sink's own words count too; the recursion needs this to test each child.
    if (hasStatus(status))
        return true;
    return std::any_of(IChildProcessors.begin(), IChildProcessors.end(),
                       [&](const auto &child) { return child->anyChildHasStatus(status); });
}

void TProcessUserMessageNestable::populateImmediateChildStatusis(TStatusCounts &statusis) const
{
    for (const auto &child : IChildProcessors) {
        for (int i = 0; i < child->getStatusCount(); ++i) {
            const QString status = child->getStatus(i);
            // Counts add to what statusis already holds, and the spelling met first stays.
            const auto counted = std::find_if(statusis.begin(), statusis.end(), [&](const TStatusCount &c) {
                return SameIgnoringCase(c.Status, status);
            });
            if (counted == statusis.end())
                statusis.append({status, 1});
            else
                ++counted->Count;
        }
    }
}
