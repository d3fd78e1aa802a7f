/*
 * Turns stored messages into tree items. ShowStoredMessagesInTreeView walks a store and its node
 * tree side by side and opens the containers of stores but leaves message lines closed, while
 * ShowMessageTreeInTreeView opens every node that has children. Both add to what the tree already
 * holds.
 */
#include "foundation/ui/uusermessageshowstoredintreeview.h"

#include "foundation/strings_text.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "foundation/uusermessagestoreinmemory_tree.h"

#include <QTreeWidget>

namespace {

QTreeWidgetItem *AddNode(QTreeWidget &tree, QTreeWidgetItem *parent, const QString &text)
{
    // Without a parent the item is added at the top level; either constructor hands its ownership
    // to the tree.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    item->setText(0, DisplayedLineBreaks(text));
    return item;
}

void AddLines(QTreeWidget &tree, QTreeWidgetItem *parent, const TMessageTreeNode &node)
{
    QTreeWidgetItem *item = AddNode(tree, parent, node.Text);
    for (const TMessageTreeNode &child : node.Children)
        AddLines(tree, item, child);
}

void AddExpandedLines(QTreeWidget &tree, QTreeWidgetItem *parent, const TMessageTreeNode &node)
{
    QTreeWidgetItem *item = AddNode(tree, parent, node.Text);
    for (const TMessageTreeNode &child : node.Children)
        AddExpandedLines(tree, item, child);
    item->setExpanded(!node.Children.isEmpty());
}

// The node of a store: its own lines first, then the node of each sub-report, which come last.
void AddStore(QTreeWidget &tree, QTreeWidgetItem *parent, const IStoreUserMessages &store,
              const TMessageTreeNode &node)
{
    QTreeWidgetItem *container = AddNode(tree, parent, node.Text);
    // With 5 children and 2 sub-reports, children 0 to 2 are own lines, and children 3 and 4 pair
    // with child processors 0 and 1.
    const int ownLines = int(node.Children.size()) - store.childProcessorCount();
    for (int i = 0; i < ownLines; ++i)
        AddLines(tree, container, node.Children.at(i));
    for (int i = 0; i < store.childProcessorCount(); ++i)
        AddStore(tree, container, *store.getChildProcessor(i), node.Children.at(ownLines + i));
    container->setExpanded(true);
}

} // namespace

void ShowStoredMessagesInTreeView(QTreeWidget &tree, QTreeWidgetItem *parent, const IStoreUserMessages &store)
{
    AddStore(tree, parent, store, StoredMessagesTree(store));
    // The caller's node is opened as well, so that the new report under it shows.
    if (parent)
        parent->setExpanded(true);
}

void ShowMessageTreeInTreeView(QTreeWidget &tree, QTreeWidgetItem *parent, const TMessageTreeNode &node)
{
    AddExpandedLines(tree, parent, node);
}
