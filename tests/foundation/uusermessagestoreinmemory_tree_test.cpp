/*
 * Checks the tree built for showing a stored batch: the title at the root, then the counts of the
 * immediate children's status words, the store's own messages and its sub-reports, each level
 * built the same way. The helpers flatten the nodes depth first into indented lines, so that the
 * whole tree is compared as one text.
 */
#include "foundation/uusermessagestoreinmemory_tree.h"

#include "foundation/uusermessagestoreinmemory.h"

#include <gtest/gtest.h>

namespace {

// The tree as lines, each indented by two blanks per level.
void AppendLines(const TMessageTreeNode &node, int depth, QStringList &lines)
{
    lines.append(QString(2 * depth, u' ') + node.Text);
    for (const TMessageTreeNode &child : node.Children)
        AppendLines(child, depth + 1, lines);
}

QStringList Lines(const TMessageTreeNode &node)
{
    QStringList lines;
    AppendLines(node, 0, lines);
    return lines;
}

} // namespace

TEST(StoredMessagesTree, ABatchShowsItsCountsMessagesAndSubReports)
{
    TProcessUserMessagesStoreInMemory batch("Saving all records");
    batch.processUserMessage("", "Two records were not saved", "");
    IProcessUserMessageNestable *first = batch.createChildProcessor("first.txf");
    first->addStatus("Saved");
    first->processUserMessage("Server", "Timed out", "http://help/42");
    IProcessUserMessageNestable *second = batch.createChildProcessor("second.txf");
    second->addStatus("saved");
    second->addStatus("failed");
    second->processUserMessage("", "Disk full", "");
    IProcessUserMessageNestable *third = batch.createChildProcessor("third.txf");
    third->addStatus("Failed");
    // A grandchild's word counts only under its own parent.
    third->createChildProcessor("header")->addStatus("deep");

    // "Saved" comes from the first and second record, "failed" from the second and third, hence 2
    // each. A caption goes before its text with a colon, and a url becomes a line below its
    // message.
    const QString expected = QStringLiteral(R"(Saving all records
  failed: 2
  Saved: 2
  Two records were not saved
  first.txf
    Server: Timed out
      http://help/42
  second.txf
    Disk full
  third.txf
    deep: 1
    header)");
    EXPECT_EQ(Lines(StoredMessagesTree(batch)).join(u'\n'), expected);
}
