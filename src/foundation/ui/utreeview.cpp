#include "foundation/ui/utreeview.h"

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

TFrmTreeView::TFrmTreeView(QWidget *parent) : TJarnForm(parent), Items(new QTreeWidget(this))
{
    setWindowTitle(tr("Results of Operation ..."));
    Items->setHeaderHidden(true);
    Items->setColumnCount(1);
    // A long message wraps at words: the whole of it is read without scrolling sideways.
    Items->header()->setStretchLastSection(true);
    Items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Items->setTextElideMode(Qt::ElideNone);
    Items->setWordWrap(true);
    Items->setUniformRowHeights(false);
    Items->setItemDelegate(new TWrappingDelegate(Items));
    // The rows take their heights from the column's width: they are measured again when it changes.
    connect(Items->header(), &QHeaderView::sectionResized, Items, [this] { Items->doItemsLayout(); });
    LayOutWithCloseButton(Items, tr("&Ok"));
    resize(520, 400);
}

void TFrmTreeView::hideEvent(QHideEvent *event)
{
    TJarnForm::hideEvent(event);
    Items->clear();
}
