#pragma once
// What the server windows' tests share: a stand-in record server for each test with the program's
// endpoints pointed at it, the wait form behind every request, the options in a settings folder of the
// test's own, a main window that keeps its hint, and the message-and-link dialog answered and written
// down.

#include "foundation/mainformservices.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "server/telvoserverendpoints.h"
#include "server/ui/uroasyncwait.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoserverservicelocator.h"
#include "support/eventdeadline.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// Whether the program waits for the server now. Such a wait is bounded by the channel's time-outs, and on
// a loaded machine a batch of calls may outlast any fixed time: the helpers below stop their clocks
// meanwhile. (Giving up while a batch still works leaves its window open with nobody to close it, and
// the test never ends.)
inline bool WaitingForTheServer(QWidget *modal)
{
    return qobject_cast<Tfroasyncwait *>(modal) != nullptr;
}

// Acts on the next modal window that ready accepts, as soon as it is open; other modal windows (the wait
// form above all) are passed over. Fails the test when none is ready within the event deadline, not counting
// waits for the server. Chains of windows (a dialog, its wait forms, a batch) are answered by one call
// per window, in order.
inline void WhenModalWindow(std::function<bool(QWidget *)> ready, std::function<void(QWidget *)> act)
{
    QElapsedTimer waited;
    waited.start();
    auto *look = new QTimer;
    look->setInterval(5);
    QObject::connect(look, &QTimer::timeout, look, [look, waited, ready, act]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        const bool found = modal && ready(modal);
        if (WaitingForTheServer(modal))
            waited.restart();
        if (!found && waited.elapsed() < EventDeadlineMs)
            return;
        look->stop();
        look->deleteLater();
        if (!found) {
            ADD_FAILURE() << "no such modal window opened; the modal window is "
                          << (modal ? modal->metaObject()->className() : "none");
            return;
        }
        act(modal);
    });
    ModalWatchers().append(look);
    look->start();
}

// The same for the next modal window of class Form, once ready (when given) accepts it.
template <class Form>
void WhenModalForm(std::function<void(Form *)> act, std::function<bool(Form *)> ready = {})
{
    WhenModalWindow(
        [ready](QWidget *modal) {
            auto *form = qobject_cast<Form *>(modal);
            return form && (!ready || ready(form));
        },
        [act](QWidget *modal) { act(qobject_cast<Form *>(modal)); });
}

// The lines of a results tree, each indented by two blanks a level.
inline QStringList TreeLines(const QTreeWidget &tree)
{
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *node, int level) {
        lines << QString(level * 2, QLatin1Char(' ')) + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            add(node->child(i), level + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        add(tree.topLevelItem(i), 0);
    return lines;
}

// Answers every message-and-link dialog with OK while it lives, writing down "caption: text".
class TAnswerEveryMessage
{
public:
    TAnswerEveryMessage()
    {
        FLook.setInterval(5);
        QObject::connect(&FLook, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<Tfshowmessageandurl *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            Shown << dialog->windowTitle() + QStringLiteral(": ") + dialog->lmessage->text();
            dialog->OK->click();
        });
        FLook.start();
    }
    QStringList Shown;

private:
    QTimer FLook;
};

class THintMainForm : public IMainForm
{
public:
    void SetHint(const QString &text) override { Hint = text; }
    IWaitBar *getSingleWaitBar() override { return nullptr; }
    void SetEnabled(bool) override {}
    QString Hint;
};

class TServerWindowTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        ASSERT_TRUE(Server.Start(ServerArguments())) << Server.Error().toStdString();
        Endpoints = std::make_unique<TTelvoServerEndpoints>();
        Endpoints->setEndpoints(Server.BinaryAddress(), Server.SOAPAddress());
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        TelvoServerWaitPoint.Plug(&Wait);
        MainFormPoint.Plug(&MainWindow);
    }
    void TearDown() override
    {
        MainFormPoint.Plug(nullptr);
        TelvoServerWaitPoint.Plug(nullptr);
        ClearLoginInfo();
        Options.reset();
        Store.reset();
        Endpoints.reset();
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
        TSettingsFolderTest::TearDown();
    }

    // Logs on with the account, which the stand-in must know, and fails the test when that fails.
    static void LogOn(const QString &email, const QString &password)
    {
        TRecordingSink sink;
        TTelvoServerAsyncCall runner(
            sink, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
            std::make_shared<TCallLogin>(email, password, TelvoClientVersion, nullptr),
            std::make_shared<TServiceAuthenticationProxy>());
        runner.callMessage(nullptr);
        ASSERT_TRUE(runner.WasCallSuccessfull()) << sink.Messages.join(QLatin1Char('|')).toStdString();
    }

    // What the stand-in starts with besides its test switches.
    virtual QStringList ServerArguments() const { return {}; }

    // Answers the next message-and-link dialog with OK and writes down its caption and text. The wait
    // form, modal itself, comes first and is passed over; its time does not count against the event
    // deadline.
    void AnswerNextMessage()
    {
        QElapsedTimer waited;
        waited.start();
        auto *look = new QTimer;
        look->setInterval(5);
        QObject::connect(look, &QTimer::timeout, look, [this, look, waited]() mutable {
            QWidget *modal = QApplication::activeModalWidget();
            auto *dialog = qobject_cast<Tfshowmessageandurl *>(modal);
            if (WaitingForTheServer(modal))
                waited.restart();
            if (!dialog && waited.elapsed() < EventDeadlineMs)
                return;
            look->stop();
            look->deleteLater();
            ASSERT_NE(dialog, nullptr) << "no message was shown";
            Shown << dialog->windowTitle() + QStringLiteral(": ") + dialog->lmessage->text();
            CheckerOffered << !dialog->bconnectionchecker->isHidden();
            dialog->OK->click();
        });
        ModalWatchers().append(look);
        look->start();
    }

    TRecordServerProcess Server;
    std::unique_ptr<TTelvoServerEndpoints> Endpoints;
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
    TWaitFormServerWait Wait;
    THintMainForm MainWindow;
    QStringList Shown;
    // Whether each message shown offered the connection checker.
    QList<bool> CheckerOffered;
};
