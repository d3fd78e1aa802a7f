#include "foundation/ui/wrappedtreelines.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Rows as tall as their text wrapped at words to the column's width (the view's own rows stay one line).
class TWrappingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto *tree = qobject_cast<const QTreeView *>(option.widget);
        if (!tree)
            return size;
        int depth = 1;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        constexpr int TextMargins = 8;
        const int width =
            tree->header()->sectionSize(index.column()) - depth * tree->indentation() - TextMargins;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect wrapped =
            option.fontMetrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::TextWordWrap, text);
        size.setHeight(std::max(size.height(), wrapped.height() + 2));
        return size;
    }
};

} // namespace

void WrapLongLines(QTreeWidget &tree)
{
    tree.header()->setStretchLastSection(true);
    tree.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree.setTextElideMode(Qt::ElideNone);
    tree.setWordWrap(true);
    tree.setUniformRowHeights(false);
    tree.setItemDelegate(new TWrappingDelegate(&tree));
    // The rows take their heights from the column's width: they are measured again when it changes.
    QObject::connect(tree.header(), &QHeaderView::sectionResized, &tree, [&tree] { tree.doItemsLayout(); });
}
