/*
 * Shows how far a running print has got in a small dialog. The first ShowPage makes the dialog and
 * ties its Cancel to the printer, later calls refresh it, and Close deletes it, so that a ShowPage
 * after that starts with a new bar. Caption, texts and maximum arrive with each step, while the
 * position is kept in the progress bar itself.
 */
#include "document/ui/pageprnt_progress.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lengths of the dialog's design, at 96 pixels per inch.
int Scaled(const QWidget &widget, int designPixels)
{
    return qRound(designPixels * widget.logicalDpiY() / 96.0);
}

} // namespace

TPPPrnPrgDlg::TPPPrnPrgDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Print Progress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    lblStatus = new QLabel(bevel);
    lblPageNumber = new QLabel(bevel);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblPageNumber->setAlignment(Qt::AlignCenter);
    auto *labels = new QVBoxLayout(bevel);
    labels->addWidget(lblStatus);
    labels->addWidget(lblPageNumber);
    ProgBar = new QProgressBar(this);
    ProgBar->setMinimum(0);
    ProgBar->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addWidget(ProgBar);
    layout->addLayout(buttons);
    setShowCancel(true);
}

void TPPPrnPrgDlg::setShowCancel(bool show)
{
    btnCancel->setEnabled(show);
    btnCancel->setVisible(show);
    // At 144 pixels per inch the height 133 becomes 199.5, rounded to 200. The width follows the
    // vertical resolution too.
    setFixedSize(Scaled(*this, 293), Scaled(*this, show ? 133 : 98));
}

TPagePrinterProgressDialog::TPagePrinterProgressDialog(TPagePrinter &printer, QWidget *window)
    : FPrinter(printer), FWindow(window)
{
}

TPagePrinterProgressDialog::~TPagePrinterProgressDialog()
{
    Close();
}

void TPagePrinterProgressDialog::ProcessEvents()
{
    // This object may be gone when the events have run: nothing follows.
    QCoreApplication::processEvents();
}

void TPagePrinterProgressDialog::ShowPage(const TPagePrinterProgressStep &step)
{
    if (!FDialog) {
        FDialog = new TPPPrnPrgDlg(FWindow ? FWindow->window() : nullptr);
        FDialog->setWindowModality(Qt::WindowModal);
        // A new QProgressBar holds -1, so without this the first page would only bring it to 0.
        FDialog->ProgBar->setValue(0);
        TPagePrinter *printer = &FPrinter;
        QObject::connect(FDialog->btnCancel, &QPushButton::clicked, FDialog,
                         [printer] { printer->Cancel(); });
        // Escape is Cancel too, and never closes the dialog under a running print.
        QObject::connect(FDialog, &QDialog::rejected, FDialog, [printer] { printer->Cancel(); });
    }
    FDialog->setShowCancel(step.ShowCancel);
    FDialog->setWindowTitle(step.Caption);
    FDialog->lblStatus->setText(step.Status);
    FDialog->ProgBar->setMaximum(step.Maximum);
    // Escape hides the dialog without deleting it, so a step that still follows shows it again.
    if (!FDialog->isVisible())
        FDialog->show();
    // The maximum has to be set before this, because QProgressBar ignores a value outside its
    // range.
    FDialog->ProgBar->setValue(FDialog->ProgBar->value() + 1);
    FDialog->lblPageNumber->setText(step.PageLabel);
    // Paints at once, without waiting for the event loop to get its turn.
    FDialog->repaint();
}

// Deleting the dialog clears the QPointer, so a second Close, such as the destructor's, does
// nothing.
void TPagePrinterProgressDialog::Close()
{
    delete FDialog.data();
}
