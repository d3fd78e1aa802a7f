/*
 * Runs a batch in which each entry takes two items, a fetch and then a save. ProcessItem fetches
 * at once, but for a save it only starts the rest timer, and RestOver does the saving when that
 * fires. FFetchedEntry links the two: it holds the entry whose save is due, or -1 for none.
 */
#include "selfcheck/ui/utestbatch.h"

#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TTestFetchAndSaveBatch::TTestFetchAndSaveBatch(QWidget *parent) : Tfperformmultipleasyncmessages(parent)
{
    for (QWidget *control : {static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2),
                             static_cast<QWidget *>(Button3), static_cast<QWidget *>(edtIndex)})
        control->show();
    // One rest leads to one save; a repeating timer would call RestOver again with no entry due.
    thavearest->setSingleShot(true);
    connect(thavearest, &QTimer::timeout, this, &TTestFetchAndSaveBatch::RestOver);
}

void TTestFetchAndSaveBatch::FinishBatch()
{
    FreeEntries();
    ShowMessage(QString::number(FCompleted) + QStringLiteral(" records tested out of ") +
                QString::number(FCount));
}

void TTestFetchAndSaveBatch::ShowItemProgress()
{
    lprogresscount->setText(QStringLiteral("Testing ") + QString::number(FIndex + 1) +
                            QStringLiteral(" of ") + QString::number(FCount));
}

void TTestFetchAndSaveBatch::ProcessItem()
{
    // Items 6 and 7 both give entry 3: 6 fetches it and 7 saves it.
    const int entry = FIndex / 2;
    if (FIndex % 2 == 0) {
        // Cleared first, so a fetch that fails or throws leaves no save due.
        FFetchedEntry = -1;
        ProcessItemGuarded(EntryName(entry), FetchErrorPrefix(), HelpPageUrl(BatchItemHelpPage),
                           [this, entry] {
                               if (FetchEntry(entry))
                                   FFetchedEntry = entry;
                           });
    } else if (FFetchedEntry == entry) {
        thavearest->start();
    } else {
        FFinishedOne = true;
    }
}

void TTestFetchAndSaveBatch::RestOver()
{
    // Taken and cleared before the save, so an error in it cannot leave the entry due again.
    const int entry = FFetchedEntry;
    FFetchedEntry = -1;
    ProcessItemGuarded(EntryName(entry), SaveErrorPrefix(), HelpPageUrl(BatchItemHelpPage),
                       [this, entry] { SaveEntry(entry); });
}

void TTestFetchAndSaveBatch::Outcome(bool success)
{
    if (success)
        ++FCompleted;
    else
        fpaused = true;
}

void ShowTestBatchWindow(QWidget *mainwindow, TTestFetchAndSaveBatch *batch)
{
    // Passing the flags keeps the form a window; setParent with a parent alone would reset them
    // and embed it. It also hides the widget, so show comes last.
    batch->setParent(mainwindow, batch->windowFlags());
    batch->setAttribute(Qt::WA_DeleteOnClose);
    batch->show();
}
