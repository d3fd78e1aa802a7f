#pragma once
// Shows a store of messages, with all of its sub-reports, as nodes of a tree view.

class IStoreUserMessages;
struct TMessageTreeNode;
class QTreeWidget;
class QTreeWidgetItem;

// Adds the store's tree under the parent node (nullptr: at the top level of the tree) and expands the
// parent and every node of a store.
void ShowStoredMessagesInTreeView(QTreeWidget &tree, QTreeWidgetItem *parent,
                                  const IStoreUserMessages &store);

// Adds the lines under the parent node (nullptr: at the top level), every line that has lines below it
// expanded.
void ShowMessageTreeInTreeView(QTreeWidget &tree, QTreeWidgetItem *parent, const TMessageTreeNode &node);
