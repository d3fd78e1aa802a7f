#pragma once
// The base form of every operation that runs one server call (or one step) per item of a list: it walks
// the items one at a time from a timer on the main thread, shows progress, can pause and cancel between
// items, and collects each item's outcome in a results tree of successes and failures. Descendants say
// how many items there are and what one item does.
//
// States: armed (OK disabled) -> started at the first timer tick at which the form is visible
// (ResetBatch) -> running, possibly paused -> finished (OK enabled, FinishBatch done) -> closed by OK.
// While it runs, Escape and the window's close button do nothing; once finished they act as OK.

#include "foundation/ui/ujarnform.h"

#include <QString>
#include <QStringList>

#include <functional>

class IStoreUserMessages;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The help page whose address a failed opening or saving item shows beneath its node.
constexpr int BatchItemHelpPage = 4461;

class Tfperformmultipleasyncmessages : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfperformmultipleasyncmessages(QWidget *parent = nullptr);

    int SuccessCount() const { return FSuccessCount; }
    int FailureCount() const { return FFailureCount; }
    // What the batch reached, read by the caller before the form goes back to the cache.
    bool Finished() const { return FFinished; }
    int Completed() const { return FCompleted; }
    int Count() const { return FCount; }

    QLabel *Label1;
    // "Paused" while the batch is paused.
    QLabel *lpaused;
    QLabel *lprogresscount;
    QProgressBar *pProgress;
    QLabel *Label2;
    QTreeWidget *tvresults;
    QPushButton *bok;
    // Cancel, Pause and Restart, and edtIndex (the index of the next item), are hidden: only the
    // developer test forms show them.
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QLineEdit *edtIndex;
    // tstart starts the batch once the form shows; tnext walks the items every 100 ms; thavearest
    // (5000 ms, off) is for descendants that rest between steps.
    QTimer *tstart;
    QTimer *tnext;
    QTimer *thavearest;

public slots:
    // Escape and the close button: ignored while the batch runs, OK once it has finished.
    void reject() override;

protected:
    // Descendants set up their items and FCount, then call this.
    virtual void ResetBatch();
    // Reports the totals and frees the items.
    virtual void FinishBatch() = 0;
    // Sets lprogresscount to a verb, the item number (FIndex + 1), " of " and FCount.
    virtual void ShowItemProgress() = 0;
    // Does item FIndex, records its outcome and sets FFinishedOne once it is done (ProcessItemGuarded
    // does both for an item done at once).
    virtual void ProcessItem() = 0;
    virtual QString SuccessCaption() = 0;
    virtual QString FailureCaption() = 0;

    // A child of the success (failure) root, which is made on first use; the root is expanded and the
    // node counted.
    QTreeWidgetItem *AddSuccessNode(const QString &text);
    QTreeWidgetItem *AddFailureNode(const QString &text);
    // A child of a root of the descendant's own, made with the caption on first use and expanded.
    QTreeWidgetItem *AddRootChild(QTreeWidgetItem *&root, const QString &caption, const QString &text);
    // Each line of the text (runs of CR and LF are one break) as a child of the node; a help topic's
    // address shows as HelpTopicLine, and a double-click opens it.
    void AddMessageLines(const QString &text, QTreeWidgetItem *node);
    static QString HelpTopicLine(int topic);
    // Under the failure (success) root: each item as "item: its lines" without help lines; an item that
    // succeeded without a word is left out.
    QStringList ResultLines(bool success) const;
    // A node with the caption under the success or failure root, and beneath it the lines of each stored
    // message's text and link; a message without text adds nothing, and captions are not shown.
    void AddResultMessages(bool success, const QString &caption, const IStoreUserMessages &store);
    // Runs one item's work: an exception becomes a failure node captioned with the item's name, with
    // errorPrefix and the exception's message beneath it, and the help address when one is given. The
    // item is marked done however the work ends.
    void ProcessItemGuarded(const QString &itemName, const QString &errorPrefix, const QString &helpUrl,
                            const std::function<void()> &work);

    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The item being processed.
    int FIndex = 0;
    // The number of items, set by the descendant's ResetBatch.
    int FCount = 0;
    // Items that succeeded, counted by the descendant.
    int FCompleted = 0;
    int FSuccessCount = 0;
    int FFailureCount = 0;
    QTreeWidgetItem *successnode = nullptr;
    QTreeWidgetItem *failurenode = nullptr;
    bool FCancel = false;
    bool FFinished = false;
    // The current item is done and the next may start: the only guard against a tick that comes while
    // an item's server call waits in its own event loop.
    bool FFinishedOne = false;
    bool fpaused = false;

private:
    void Arm();
    void tstartTimer();
    void tnextTimer();
    void EndBatch();
    void SetNextIndex(int index);
    int NextIndex();
    void actnOKExecute();
    void actnCancelExecute();
    void Button2Click();
    void Button3Click();
    void tvresultsDblClick(QTreeWidgetItem *node);

    // ResetBatch has run for this use of the form.
    bool FStarted = false;
    // The index written to edtIndex last, used when its text is not an index.
    int FNextIndex = 0;
};
