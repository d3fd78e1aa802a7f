/*
 * Carries page settings between a window's own layout and the shared printer. ExecuteDialog first
 * calls ApplyTo, then lends the printer the window's margins while the dialog runs, reads the
 * result back and restores the printer's margins.
 */
#include "shell/ui/jarnpagesetup.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace {

// 2500 hundredths of a millimetre.
constexpr qreal DefaultMarginMillimetres = 25;

// The printer's layout with other margins, in the units given; unchanged when they do not fit its
// minimum margins.
QPageLayout WithMargins(QPageLayout layout, const QMarginsF &margins, QPageLayout::Unit units)
{
    // The units come first, because setMargins reads its numbers in the layout's current units.
    layout.setUnits(units);
    layout.setMargins(margins);
    return layout;
}

} // namespace

TJarnPageSetup::TJarnPageSetup()
    : FLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
              QMarginsF(DefaultMarginMillimetres, DefaultMarginMillimetres, DefaultMarginMillimetres,
                        DefaultMarginMillimetres),
              QPageLayout::Millimeter, QMarginsF())
{
}

void TJarnPageSetup::ApplyTo(QPrinter &printer)
{
    // This happens once, so a default orientation set later has no effect on this window.
    if (!FDefaultOrientationSet) {
        FLayout.setOrientation(FDefaultOrientation);
        FDefaultOrientationSet = true;
    }
    if (printer.pageLayout().orientation() != FLayout.orientation())
        printer.setPageOrientation(FLayout.orientation());
    FLayout.setPageSize(printer.pageLayout().pageSize());
}

bool TJarnPageSetup::Execute(QPrinter &printer, QWidget *parent)
{
    return ExecuteDialog(printer, [&] {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    });
}

bool TJarnPageSetup::ExecuteDialog(QPrinter &printer, const std::function<bool()> &exec)
{
    ApplyTo(printer);
    const QPageLayout printerOwn = printer.pageLayout();
    printer.setPageLayout(WithMargins(printerOwn, FLayout.margins(), FLayout.units()));
    // Margins below the printer's minimum show as the printer's own: unchanged, they are not the user's.
    const QPageLayout shown = printer.pageLayout();
    const bool accepted = exec();
    QPageLayout back = printerOwn;
    if (accepted) {
        const QPageLayout chosen = printer.pageLayout();
        FLayout.setPageSize(chosen.pageSize());
        FLayout.setOrientation(chosen.orientation());
        // Compared in the chosen units, so switching units alone is no change. If the window has 2
        // mm and the printer's minimum is 5 mm, the dialog shows the printer's margins; left
        // alone, they do not replace the 2 mm.
        if (shown.margins(chosen.units()) != chosen.margins()) {
            FLayout.setUnits(chosen.units());
            FLayout.setMargins(chosen.margins());
        }
        // Without the second argument the minimum margins would become zero.
        back.setPageSize(chosen.pageSize(), printerOwn.minimumMargins());
        back.setOrientation(chosen.orientation());
    }
    // After a cancel this also undoes whatever the dialog left on the printer.
    printer.setPageLayout(back);
    return accepted;
}
