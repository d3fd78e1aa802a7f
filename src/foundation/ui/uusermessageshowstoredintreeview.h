#pragma once
// Shows a store of messages, with all of its sub-reports, as nodes of a tree view.

class IStoreUserMessages;
class QTreeWidget;
class QTreeWidgetItem;

// Adds the store's tree under the parent node (nullptr: at the top level of the tree) and expands the
// parent and every node of a store.
void ShowStoredMessagesInTreeView(QTreeWidget &tree, QTreeWidgetItem *parent,
                                  const IStoreUserMessages &store);
