#pragma once
// A multi-line text that can refuse the focus: then it stays out of the tab order, shows the arrow cursor
// and swallows mouse presses.

#include <QPlainTextEdit>

class TJarnMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

    bool AllowFocus() const { return FAllowFocus; }
    void setAllowFocus(bool allow);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool FAllowFocus = true;
    QCursor FCursorWhenAllowed;
};
