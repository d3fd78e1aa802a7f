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
    if (!FDefaultOrientationSet) {
        FLayout.setOrientation(FDefaultOrientation);
        FDefaultOrientationSet = true;
    }
    if (printer.pageLayout().orientation() != FLayout.orientation())
        printer.setPageOrientation(FLayout.orientation());
    FLayout.setPageSize(printer.pageLayout().pageSize());
}

void TJarnPageSetup::TakeOrientationFrom(const QPrinter &printer)
{
    FLayout.setOrientation(printer.pageLayout().orientation());
}

bool TJarnPageSetup::Execute(QPrinter &printer, QWidget *parent)
{
    ApplyTo(printer);
    const QPageLayout printerOwn = printer.pageLayout();
    printer.setPageLayout(WithMargins(printerOwn, FLayout.margins(), FLayout.units()));
    QPageSetupDialog dialog(&printer, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QPageLayout back = printerOwn;
    if (accepted) {
        FLayout = printer.pageLayout();
        FLayout.setMinimumMargins(QMarginsF());
        back.setPageSize(FLayout.pageSize(), printerOwn.minimumMargins());
        back.setOrientation(FLayout.orientation());
    }
    printer.setPageLayout(back);
    return accepted;
}
