/*
 * Builds the display tree in one depth-first walk: each store contributes its own counts and
 * messages through the two helpers, then the walk calls itself for the children. The nodes hold
 * their own strings, so the tree stays valid after the store is gone.
 */
#include "foundation/uusermessagestoreinmemory_tree.h"

#include "foundation/uusermessagestoreinmemory.h"

#include <algorithm>

namespace {

QList<TMessageTreeNode> StatusCountNodes(const IStoreUserMessages &store)
{
    TStatusCounts counts;
    store.populateImmediateChildStatusis(counts);
    // Words that differ only in case compare equal here; the stable sort keeps them in the order
    // the store gave.
    std::stable_sort(counts.begin(), counts.end(), [](const TStatusCount &a, const TStatusCount &b) {
        return a.Status.compare(b.Status, Qt::CaseInsensitive) < 0;
    });
    QList<TMessageTreeNode> nodes;
    for (const TStatusCount &count : counts)
        nodes.append({count.Status + QStringLiteral(": ") + QString::number(count.Count), {}});
    return nodes;
}

TMessageTreeNode MessageNode(const TStoreUserMessage &message)
{
    TMessageTreeNode node;
    node.Text = message.Caption().isEmpty()
                    ? message.MessageText()
                    : message.Caption() + QStringLiteral(": ") + message.MessageText();
    // A message without an address stays a leaf.
    if (!message.Url().isEmpty())
        node.Children.append({message.Url(), {}});
    return node;
}

} // namespace

TMessageTreeNode StoredMessagesTree(const IStoreUserMessages &store)
{
    TMessageTreeNode node;
    node.Text = store.GetTitle();
    node.Children = StatusCountNodes(store);
    for (const TStoreUserMessage &message : store.UserMessages())
        node.Children.append(MessageNode(message));
    for (int i = 0; i < store.childProcessorCount(); ++i)
        node.Children.append(StoredMessagesTree(*store.getChildProcessor(i)));
    return node;
}
