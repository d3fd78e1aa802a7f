#pragma once
// A child window's page set-up: the margins and the orientation its reports are laid out with, 25 mm on
// every side of an A4 page at first, no minimum margins.
//
// The program has one printer, which every window shares. The paper is the printer's (what is in the
// tray); margins and orientation are the window's own. A window's default orientation becomes its
// orientation the first time it prints, previews or sets up the page; after that the user's choice in
// that window stays. The window's orientation goes onto the shared printer at every use, so a landscape
// window never leaves a portrait window printing in landscape.

#include <QPageLayout>

#include <functional>

class QPrinter;
class QWidget;

class TJarnPageSetup
{
public:
    TJarnPageSetup();

    // What the window's reports are laid out with; its paper follows the printer at each use.
    const QPageLayout &Layout() const { return FLayout; }
    void setLayout(const QPageLayout &layout) { FLayout = layout; }
    // The same margin, in inches, on every side.
    void setMarginsInches(double margin)
    {
        FLayout.setUnits(QPageLayout::Inch);
        FLayout.setMargins(QMarginsF(margin, margin, margin, margin));
    }

    QPageLayout::Orientation DefaultOrientation() const { return FDefaultOrientation; }
    void setDefaultOrientation(QPageLayout::Orientation orientation) { FDefaultOrientation = orientation; }
    bool DefaultOrientationSet() const { return FDefaultOrientationSet; }

    // Before every print, preview and page set-up: the default orientation on first use, then the
    // window's orientation onto the printer.
    void ApplyTo(QPrinter &printer);
    // The page set-up dialog on the printer, as ExecuteDialog.
    bool Execute(QPrinter &printer, QWidget *parent);
    // A dialog on the printer (the page set-up or the print dialog, run by exec, which answers whether
    // the user accepted it), showing the window's margins and orientation. On OK the window keeps the
    // paper and orientation chosen, and the margins when the user changed them; the printer keeps the
    // paper and orientation. The printer's own margins come back either way (other printing uses them).
    bool ExecuteDialog(QPrinter &printer, const std::function<bool()> &exec);

private:
    QPageLayout FLayout;
    QPageLayout::Orientation FDefaultOrientation = QPageLayout::Portrait;
    bool FDefaultOrientationSet = false;
};
