/*
 * Shows messages as nodes of a tree view. The constructor makes the sink's own node at once, and
 * later calls reach it through OwnNode. A child sink gets that node as its parent, so nested sinks
 * become nested branches. Each message adds its nodes beneath the sink's own node and expands it.
 */
#include "integration/ui/uusermessageaddtotreeview.h"

#include <QTreeWidgetItem>

TProcessUserMessageInTreeview::TProcessUserMessageInTreeview(QTreeWidget *treeNodes,
                                                             const QString &containerNodeTitle,
                                                             QTreeWidgetItem *parentNode)
    : FTreeNodes(treeNodes), FParentNode(parentNode), FContainerNodeTitle(containerNodeTitle)
{
    OwnNode();
    if (FParentNode)
        FParentNode->setExpanded(true);
}

QTreeWidgetItem *TProcessUserMessageInTreeview::OwnNode()
{
    // Makes the node on the first call and answers the same one afterwards. Without a tree view it
    // stays null, and processUserMessage then drops its message.
    if (!FRootNode && FTreeNodes) {
        FRootNode = FParentNode ? new QTreeWidgetItem(FParentNode) : new QTreeWidgetItem(FTreeNodes.data());
        FRootNode->setText(0, FContainerNodeTitle);
    }
    return FRootNode;
}

IProcessUserMessageNestable *
TProcessUserMessageInTreeview::createChildProcessor(const QString &SubProcessorCaption)
{
    return AddChildProcessor(
        std::make_unique<TProcessUserMessageInTreeview>(FTreeNodes.data(), SubProcessorCaption, OwnNode()));
}

void TProcessUserMessageInTreeview::processUserMessage(const QString &caption, const QString &messagetext,
                                                       const QString &url)
{
    QTreeWidgetItem *node = OwnNode();
    if (!node)
        return;
    new QTreeWidgetItem(node,
                        {caption.isEmpty() ? messagetext : caption + QStringLiteral(": ") + messagetext});
    if (!url.isEmpty())
        new QTreeWidgetItem(node, {QStringLiteral("(") + url + QStringLiteral(")")});
    node->setExpanded(true);
}
