#include "integration/ui/uusermessageaddtotreeview.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The node's text and, indented, its children's.
QStringList Lines(const QTreeWidgetItem &node, const QString &indent = QString())
{
    QStringList lines{indent + node.text(0)};
    for (int i = 0; i < node.childCount(); ++i)
        lines += Lines(*node.child(i), indent + "  ");
    return lines;
}

} // namespace

// A sink's node holds its messages, each with its link on a line of its own, and its children's nodes;
// every node that received something is expanded.
TEST(TreeViewSink, NodesAndLinkLines)
{
    QTreeWidget tree;
    TProcessUserMessageInTreeview sink(&tree, "Results of loading", nullptr);
    sink.processUserMessage("Row 2", "Bad quotes", "");
    IProcessUserMessageNestable *file = sink.createChildProcessor("/data/A1.tdf");
    file->processUserMessage("", "This file does not exist.", "https://help.example/4458");
    file->addStatus("error");
    file->createChildProcessor("Ann Lee")->processUserMessage("Clash", "Same patient", "");

    ASSERT_EQ(tree.topLevelItemCount(), 1);
    const QTreeWidgetItem &root = *tree.topLevelItem(0);
    EXPECT_EQ(Lines(root), (QStringList{"Results of loading", "  Row 2: Bad quotes", "  /data/A1.tdf",
                                        "    This file does not exist.", "    (https://help.example/4458)",
                                        "    Ann Lee", "      Clash: Same patient"}));
    EXPECT_TRUE(root.isExpanded());
    EXPECT_TRUE(root.child(1)->isExpanded());
    EXPECT_EQ(sink.childProcessorCount(), 1);
    EXPECT_TRUE(sink.anyChildHasStatus("error"));
    EXPECT_FALSE(sink.hasStatus("error"));

    // Under a given parent node.
    TProcessUserMessageInTreeview nested(&tree, "More", root.child(1));
    EXPECT_EQ(root.child(1)->child(root.child(1)->childCount() - 1)->text(0), "More");
}
