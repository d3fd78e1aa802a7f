#pragma once
// Paints one picture of a list of pictures of one size, on a background colour.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QWidget>

class TILImage : public QWidget
{
    Q_OBJECT

public:
    explicit TILImage(QWidget *parent = nullptr);

    // The control takes the size of the list's pictures.
    const QList<QPixmap> &ImageList() const { return FImageList; }
    void setImageList(const QList<QPixmap> &images);
    // An index outside the list paints only the background.
    int ILIndex() const { return FILIndex; }
    void setILIndex(int index);
    // The button-face colour by default.
    QColor BGColor() const { return FBGColor; }
    void setBGColor(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPixmap> FImageList;
    int FILIndex = 0;
    QColor FBGColor;
};
