#pragma once
// The "Print Progress" dialog of the page printer and the progress display that shows it. The dialog is
// made on the first page of a print, window-modal over the window that prints, and freed when the print
// ends; its Cancel button only asks the page printer to stop before the next page.

#include "document/pageprnt.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class TPPPrnPrgDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TPPPrnPrgDlg(QWidget *parent = nullptr);

    // Without Cancel the button goes and the dialog is shorter.
    void setShowCancel(bool show);

    QLabel *lblStatus;
    QLabel *lblPageNumber;
    QProgressBar *ProgBar;
    QPushButton *btnCancel;
};

class TPagePrinterProgressDialog : public IPagePrinterProgress
{
public:
    // The dialog is modal over window (its top-level window); Cancel cancels printer's print.
    TPagePrinterProgressDialog(TPagePrinter &printer, QWidget *window);
    ~TPagePrinterProgressDialog() override;
    TPagePrinterProgressDialog(const TPagePrinterProgressDialog &) = delete;
    TPagePrinterProgressDialog &operator=(const TPagePrinterProgressDialog &) = delete;

    void ProcessEvents() override;
    void ShowPage(const TPagePrinterProgressStep &step) override;
    void Close() override;

    // The dialog while a print shows it, else none.
    TPPPrnPrgDlg *Dialog() const { return FDialog; }

private:
    TPagePrinter &FPrinter;
    QPointer<QWidget> FWindow;
    QPointer<TPPPrnPrgDlg> FDialog;
};
