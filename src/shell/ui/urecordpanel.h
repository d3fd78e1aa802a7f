#pragma once
// A panel of the main window's strip that names the current record or patient: its bevel rises while
// the mouse is over it (when it can be clicked) and a click on it is reported.

#include <QLabel>

class TRecordPanel : public QLabel
{
    Q_OBJECT

public:
    explicit TRecordPanel(QWidget *parent = nullptr);

    // Whether the panel rises under the mouse.
    bool Clickable() const { return FClickable; }
    void setClickable(bool clickable) { FClickable = clickable; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool FClickable = false;
};
