#pragma once
// A combo box whose items wrap over several lines in its drop-down list.

#include <QComboBox>

class TMultiLineItemDelegate;

class TMultiLineComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TMultiLineComboBox(QWidget *parent = nullptr);

    // The width of the drop-down list, which the items wrap into; the list is never narrower than the
    // box (the box's width when made).
    int DropDownWidth() const { return FDropDownWidth; }
    void setDropDownWidth(int width) { FDropDownWidth = width; }

    void showPopup() override;

private:
    int FDropDownWidth;
    TMultiLineItemDelegate *FDelegate;
};
