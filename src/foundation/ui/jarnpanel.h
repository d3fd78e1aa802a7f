#pragma once
// A panel that draws nothing of its own: its owner paints it through OnPaint. It can take the keyboard
// focus when clicked.

#include <QWidget>

#include <functional>

class QPainter;

class TJarnPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TJarnPanel(QWidget *parent = nullptr);

    std::function<void(QPainter &)> OnPaint;

    bool FocusOnClick() const { return FFocusOnClick; }
    void setFocusOnClick(bool focus);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool FFocusOnClick = false;
};
