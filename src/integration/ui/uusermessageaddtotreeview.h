#pragma once
// A nestable message sink that writes into a tree view: its own node titled with its caption, a node per
// message under it, and its child sinks' nodes under it too.
//
// The nodes belong to the tree view; the sink only adds to them, and is not used after the tree is
// cleared.

#include "foundation/uusermessagebase.h"

#include <QPointer>
#include <QString>
#include <QTreeWidget>

class QTreeWidgetItem;

class TProcessUserMessageInTreeview : public TProcessUserMessageNestable
{
public:
    // Adds its node under the parent node, at the top level when there is none, and expands the parent.
    TProcessUserMessageInTreeview(QTreeWidget *treeNodes, const QString &containerNodeTitle,
                                  QTreeWidgetItem *parentNode);

    IProcessUserMessageNestable *createChildProcessor(const QString &SubProcessorCaption) override;
    // A node "caption: text" (the text alone without a caption), and a node "(link)" when there is a
    // link.
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;

    QTreeWidgetItem *RootNode() const { return FRootNode; }

private:
    QTreeWidgetItem *OwnNode();

    QPointer<QTreeWidget> FTreeNodes;
    QTreeWidgetItem *FParentNode;
    QTreeWidgetItem *FRootNode = nullptr;
    QString FContainerNodeTitle;
};
