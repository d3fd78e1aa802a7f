#pragma once
// What the two print previews (of text pages and of report documents) share: their tool bar of Print,
// Setup ..., the four page buttons, the zoom list and Close, the meaning of the zoom list's items, and
// showing the preview over the whole screen.

#include <QString>
#include <QToolBar>

class QAction;
class QComboBox;

class TPreviewToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TPreviewToolBar(QWidget *parent = nullptr);

    QAction *PrintBtn;
    QAction *PrintSetupBtn;
    QAction *FirstBtn;
    QAction *PreviousBtn;
    QAction *NextBtn;
    QAction *LastBtn;
    // "500%" to "10%", "Page Width", "Page Height" and "Whole Page", all shown when dropped down.
    QComboBox *ZoomCombo;
    QAction *CloseBtn;
};

enum class TPreviewZoomChoice
{
    Percentage,
    PageWidth,
    PageHeight,
    WholePage
};

// What the zoom list's item asks for; a percentage gives its number too.
TPreviewZoomChoice ZoomChoice(const QString &item, int &percent);

// Maximised, over the screen's whole available area also where no window manager maximises windows.
void MaximiseOnScreen(QWidget &form);
