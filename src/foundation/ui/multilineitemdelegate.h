#pragma once
// Draws list items on as many lines as their text needs: the text wraps at words into the list's width
// less 4 pixels (less the check box, when the item has one), is drawn 2 pixels in from the left, and the
// item is 2 pixels taller than its text. Lists, check lists and combo boxes share it.

#include <QStyledItemDelegate>

class TMultiLineItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width the items wrap into less 4; 0 (the default) takes the width of the list's viewport.
    int ListWidth() const { return FListWidth; }
    void setListWidth(int width) { FListWidth = width; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The width the item's text wraps at in a list of that width.
    static int TextWidth(int listWidth, bool checkable, const QWidget *widget);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    static QRect CheckRect(const QStyleOptionViewItem &option);
    int ListWidthOf(const QStyleOptionViewItem &option) const;

    int FListWidth = 0;
};
