#pragma once
// Message trees show the whole of each line: a long line wraps at words to the tree's width, and its row
// grows to hold it, so that no instruction at a message's end is cut off.

class QTreeWidget;

// One column, the width of the tree, rows measured again whenever the column's width changes.
void WrapLongLines(QTreeWidget &tree);
