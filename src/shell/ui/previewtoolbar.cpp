/*
 * Builds the tool bar shared by the print previews, reads the zoom list's items and spreads a
 * preview over the screen. The bar only creates its actions and the zoom list; a preview connects
 * them and passes the chosen text to ZoomChoice. The item texts are the link between the two, so a
 * changed text must be changed in both places.
 */
#include "shell/ui/previewtoolbar.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

TPreviewToolBar::TPreviewToolBar(QWidget *parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds the action to the bar at once, so the order of the calls below is the order on the bar.
    const auto button = [this](const QString &text, const QString &hint) {
        QAction *action = addAction(text);
        // A tool button would drop the dots of "Setup ...".
        action->setIconText(text);
        action->setToolTip(hint);
        return action;
    };
    PrintBtn = button(QStringLiteral("Print"), QStringLiteral("Print"));
    PrintSetupBtn = button(QStringLiteral("Setup ..."), QStringLiteral("Print Setup"));
    addSeparator();
    FirstBtn = button(QStringLiteral("|<"), QStringLiteral("First Page"));
    PreviousBtn = button(QStringLiteral("<"), QStringLiteral("Previous Page"));
    NextBtn = button(QStringLiteral(">"), QStringLiteral("Next Page"));
    LastBtn = button(QStringLiteral(">|"), QStringLiteral("Last Page"));
    addSeparator();
    ZoomCombo = new QComboBox(this);
    // The first item added to an empty list becomes the current one, so the zoom reads "500%"
    // until a preview selects another.
    ZoomCombo->addItems({QStringLiteral("500%"), QStringLiteral("200%"), QStringLiteral("150%"),
                         QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                         QStringLiteral("25%"), QStringLiteral("10%"), QStringLiteral("Page Width"),
                         QStringLiteral("Page Height"), QStringLiteral("Whole Page")});
    // Qt shows ten items before it scrolls, and this list has eleven.
    ZoomCombo->setMaxVisibleItems(ZoomCombo->count());
    ZoomCombo->setToolTip(QStringLiteral("Set the Zoom at which the preview is displayed"));
    addWidget(ZoomCombo);
    addSeparator();
    CloseBtn = button(QStringLiteral("&Close"), QStringLiteral("Exit the preview"));
}

TPreviewZoomChoice ZoomChoice(const QString &item, int &percent)
{
    if (item == QLatin1String("Whole Page"))
        return TPreviewZoomChoice::WholePage;
    if (item == QLatin1String("Page Width"))
        return TPreviewZoomChoice::PageWidth;
    if (item == QLatin1String("Page Height"))
        return TPreviewZoomChoice::PageHeight;
    // Dropping the last character turns "150%" into "150" and so into 150; a text that is no
    // number gives 0. The three page choices return earlier and leave percent as the caller set
    // it.
    percent = item.chopped(1).toInt();
    return TPreviewZoomChoice::Percentage;
}

void MaximiseOnScreen(QWidget &form)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    // Adding the flag keeps the window's other states. The geometry set before it already fills
    // the screen if the flag has no effect.
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
}
