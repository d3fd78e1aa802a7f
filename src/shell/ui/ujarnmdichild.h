#pragma once
// The base of every child window of the main window: a sub-window of the main window's MDI area that
// frees itself when closed, with a help page opened by F1 and a flag that says whether it prints.
// Page set-up, printing and print preview of a report document come with the printing of record
// windows; DoPrint and DoPrintPreview are where they go.

#include <QMdiSubWindow>
#include <QString>

class QAction;

class TJarnMDIChild : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit TJarnMDIChild(QWidget *parent = nullptr);

    const QString &HelpUrl() const { return FHelpUrl; }
    void setHelpUrl(const QString &url) { FHelpUrl = url; }
    // Opens the help page in the browser.
    virtual void HelpClick();

    // The main window enables Print, Print Preview and Print Setup only for a window that prints.
    bool CanPrint() const { return FCanPrint; }
    void setCanPrint(bool canPrint) { FCanPrint = canPrint; }
    virtual void DoPrint() {}
    virtual void DoPrintPreview() {}

    // Draws itself again, for instance after the options changed.
    virtual void Refresh() {}
    // Lays itself out again in its own bounds; full-screen windows fill the usable area instead.
    virtual void MaximiseUsableArea(bool maximise);
    // Puts the value being typed into the record before the main window judges whether the record
    // changed (closing the program does not ask its child windows first). False when the value cannot be
    // taken.
    virtual bool CommitPendingEdit() { return true; }

    // Set once the window has begun to close; it is then freed.
    bool Closing() const { return FClosing; }
    void DoClose();

protected:
    void closeEvent(QCloseEvent *event) override;

    bool FClosing = false;

private:
    QString FHelpUrl;
    bool FCanPrint = false;
    QAction *actnHelp;
};
