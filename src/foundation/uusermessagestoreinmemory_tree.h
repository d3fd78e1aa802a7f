#pragma once
// The lines in which a store of messages is shown to the user when an operation is over: a tree
// with the store's title at its root. The tree view only draws it.

#include <QList>
#include <QString>

class IStoreUserMessages;

// One line of the tree with the lines below it.
struct TMessageTreeNode
{
    QString Text;
    QList<TMessageTreeNode> Children;
};

// Under the store's title: per status word, how many of its immediate sub-reports carry it
// ("word: count", sorted ignoring case); then its messages in arrival order ("caption: text", or
// the text alone when there is no caption), each with its help address as a line below when it has
// one; then the tree of each sub-report in creation order.
TMessageTreeNode StoredMessagesTree(const IStoreUserMessages &store);
