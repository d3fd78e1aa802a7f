#pragma once
// The main window's hint line: one line of plain text that takes the width it is given and never asks for
// more, so that a long hint cannot push the panels beside it out of the window. A text longer than the line
// ends in an ellipsis and is shown whole in the tooltip.

#include <QLabel>

class THintLine : public QLabel
{
    Q_OBJECT

public:
    explicit THintLine(QWidget *parent = nullptr);

    void SetHint(const QString &text);
    // The text as the line shows it.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateToolTip();
};
