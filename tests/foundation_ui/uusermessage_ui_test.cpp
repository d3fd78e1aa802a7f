/*
 * Checks two ways of showing user messages: at once in a modal dialog, and afterwards as a tree
 * built from a store with nested sub-reports. For the dialog, CloseNextMessage is armed before the
 * message is sent, because processUserMessage returns only after the dialog closes; this holds for
 * a worker thread too, whose message is shown on the main thread.
 */
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/ui/uusermessageshowstoredintreeview.h"

#include "foundation/ui/linklabel.h"
#include "foundation/ui/threads.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "support_ui/windowtesting.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// CancelShown starts as true, so a test that expects no Cancel button fails if the dialog was not
// seen at all.
struct TShownMessage
{
    QString Caption;
    QString Text;
    QString Link;
    bool CancelShown = true;
};

// Closes the next message dialog with OK and keeps what it showed.
void CloseNextMessage(TShownMessage &shown)
{
    // The callback runs later and writes through the reference, so shown must live until the
    // dialog has closed. The contents are read before OK is clicked, while the dialog still shows
    // them.
    WhenModal([&shown](QWidget *modal) {
        auto *dialog = qobject_cast<Tfshowmessageandurl *>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = {dialog->windowTitle(), dialog->lmessage->text(), dialog->lblurl->text(),
                 !dialog->bCancel->isHidden()};
        dialog->OK->click();
    });
}

// The first column of the direct children only; deeper levels are checked by calling it on a
// child.
QStringList Texts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

} // namespace

TEST(TProcessMessageInPopup, ShowsTheMessageCaptionedWithTheApplicationsTitleWhenItHasNone)
{
    TProcessMessageInPopup popup;
    const struct
    {
        const char *caption;
        const char *shownCaption;
    } cases[] = {{"", "Telvo February 2020"}, {"Opening record", "Opening record"}};
    for (const auto &c : cases) {
        TShownMessage shown;
        CloseNextMessage(shown);
        popup.processUserMessage(QString::fromUtf8(c.caption), QStringLiteral("The file could not be read."),
                                 QStringLiteral("https://help.example.org/open_file"));
        EXPECT_EQ(shown.Caption, c.shownCaption);
        EXPECT_EQ(shown.Text, "The file could not be read.");
        EXPECT_EQ(shown.Link, "https://help.example.org/open file");
        EXPECT_FALSE(shown.CancelShown);
    }
}

TEST(TProcessMessageInPopup, AWorkersMessageIsShownOnTheMainThreadWhileTheWorkerWaits)
{
    TProcessMessageInPopup popup;
    TShownMessage shown;
    bool returnedAfterClosing = false;
    CloseNextMessage(shown);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        popup.processUserMessage(QString(), QStringLiteral("From a worker"), QString());
        returnedAfterClosing = !shown.Text.isEmpty();
    }));
    worker->start();
    // The main thread has to keep handling events here because the dialog opens on it. Calling
    // wait() straight away would block it while the worker waits for the dialog, and neither would
    // go on.
    WaitForFinished(*worker);
    worker->wait();
    EXPECT_EQ(shown.Text, "From a worker");
    EXPECT_TRUE(returnedAfterClosing) << "the worker waited until the user closed the message";
}

TEST(ShowStoredMessagesInTreeView, ShowsTheStoreThenItsSubReportsInOrder)
{
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Save all"));
    store.processUserMessage(QString(), QStringLiteral("Batch started"), QString());
    IProcessUserMessageNestable *first = store.createChildProcessor(QStringLiteral("Record A"));
    first->processUserMessage(QStringLiteral("Server"), QStringLiteral("Saved"),
                              QStringLiteral("https://help.example.org/save"));
    first->addStatus(QStringLiteral("Success"));
    IProcessUserMessageNestable *second = store.createChildProcessor(QStringLiteral("Record B"));
    second->addStatus(QStringLiteral("success"));
    second->addStatus(QStringLiteral("Failed"));
    IProcessUserMessageNestable *grandchild = second->createChildProcessor(QStringLiteral("Backup"));
    grandchild->processUserMessage(QString(), QStringLiteral("Written"), QString());

    QTreeWidget tree;
    auto *top = new QTreeWidgetItem(&tree, {QStringLiteral("Results")});
    ShowStoredMessagesInTreeView(tree, top, store);

    ASSERT_EQ(top->childCount(), 1);
    const QTreeWidgetItem *batch = top->child(0);
    EXPECT_EQ(batch->text(0), "Save all");
    // The top node sums the statuses of its sub-reports without regard to case: "Success" and
    // "success" make 2. They come before the messages, with Failed first although it was added
    // last. The sub-reports follow the store's own message, so Record A is child 3 and Record B
    // child 4, and neither lists statuses of its own.
    EXPECT_EQ(Texts(batch),
              QStringList({"Failed: 1", "Success: 2", "Batch started", "Record A", "Record B"}));
    // A caption is put before the text with a colon, and the address becomes a child of the
    // message.
    EXPECT_EQ(Texts(batch->child(3)), QStringList({"Server: Saved"}));
    EXPECT_EQ(Texts(batch->child(3)->child(0)), QStringList({"https://help.example.org/save"}));
    EXPECT_EQ(Texts(batch->child(4)), QStringList({"Backup"}));
    EXPECT_EQ(Texts(batch->child(4)->child(0)), QStringList({"Written"}));
    EXPECT_TRUE(top->isExpanded());
    const QTreeWidgetItem *stores[] = {batch, batch->child(3), batch->child(4), batch->child(4)->child(0)};
    for (const QTreeWidgetItem *node : stores)
        EXPECT_TRUE(node->isExpanded()) << node->text(0).toStdString();
    EXPECT_FALSE(batch->child(3)->child(0)->isExpanded()) << "a message with its address stays closed";

    QTreeWidget topLevel;
    // Without a parent item the store becomes a top-level item of the tree.
    ShowStoredMessagesInTreeView(topLevel, nullptr, store);
    ASSERT_EQ(topLevel.topLevelItemCount(), 1);
    EXPECT_EQ(topLevel.topLevelItem(0)->text(0), "Save all");
}
