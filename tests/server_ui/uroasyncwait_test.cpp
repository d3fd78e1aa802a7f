#include "server/ui/uroasyncwait.h"

#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "protocol/roproxy.h"
#include "server/utelvoservermessages.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A proxy whose answer comes when the test says.
class TFakeProxy : public IROAsyncInterface
{
public:
    bool Busy() const override { return FBusy; }
    bool AnswerReceived() const override { return FArrived; }
    void setOnAnswerReceived(std::function<void()> handler) override { FHandler = std::move(handler); }

    void Arrive()
    {
        FArrived = true;
        if (FHandler)
            FHandler();
    }
    void EndWithoutAnswer()
    {
        FBusy = false;
        if (FHandler)
            FHandler();
    }

    bool FBusy = true;
    bool FArrived = false;
    std::function<void()> FHandler;
};

// Runs what each time the form shows, before the form's own handling of the showing.
class TOnShow : public QObject
{
public:
    TOnShow(QWidget &form, std::function<void()> what) : FForm(form), FWhat(std::move(what))
    {
        form.installEventFilter(this);
    }
    ~TOnShow() override { FForm.removeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            FWhat();
        return false;
    }

private:
    QWidget &FForm;
    std::function<void()> FWhat;
};

// Every height the form takes, and whether its animation ever ran.
class THeightWatch : public QObject
{
public:
    explicit THeightWatch(Tfroasyncwait &form) : FForm(form) { form.installEventFilter(this); }
    ~THeightWatch() override { FForm.removeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            Heights << FForm.height();
        return false;
    }

    QList<int> Heights;

private:
    Tfroasyncwait &FForm;
};

} // namespace

// Nothing for the first second (the form is there, one row high and see-through, and holds the other
// windows), the animation after it, the progress line too after five seconds; the answer ends the wait at
// once, the form goes and the hourglass with it.
TEST(Tfroasyncwait, ShowsItsStagesAsTheWaitGoesOn)
{
    auto form = TJarnForm::CreateForm<Tfroasyncwait>();
    TFakeProxy proxy;
    QList<int> heights;
    QList<bool> animated;
    QElapsedTimer sinceAnswer;
    // The looks are timed from the showing, as the stages are: however long a busy machine takes to show
    // the form, each look comes between the same two stages.
    TOnShow looks(*form, [&] {
        for (const int at : {500, 1500, 5500})
            QTimer::singleShot(at, Qt::PreciseTimer, [&] {
                heights << form->height();
                animated << form->Image1->Running();
                EXPECT_TRUE(form->isVisible());
                EXPECT_EQ(QApplication::activeModalWidget(), form.get());
                EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                         : Qt::ArrowCursor,
                          Qt::WaitCursor);
            });
        QTimer::singleShot(5600, Qt::PreciseTimer, [&] {
            proxy.Arrive();
            sinceAnswer.start();
        });
    });
    EXPECT_TRUE(form->WaitFor(proxy, nullptr));
    // At once: the bound only allows for a busy machine.
    EXPECT_LT(sinceAnswer.elapsed(), 3000);
    EXPECT_EQ(heights, (QList<int>{1, 54, 91}));
    EXPECT_TRUE(form->mask().intersected(QRect(0, 0, 294, 1)).isEmpty());
    EXPECT_EQ(animated, (QList<bool>{false, true, true}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Image1->Running());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An answer within 50 ms never shows the animation, and one that came before the wait shows nothing.
TEST(Tfroasyncwait, AnEarlyAnswerShowsNothing)
{
    auto form = TJarnForm::CreateForm<Tfroasyncwait>();
    {
        TFakeProxy proxy;
        THeightWatch watch(*form);
        QTimer::singleShot(30, [&] { proxy.Arrive(); });
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(form->WaitFor(proxy, nullptr));
        // At once: the bound only allows for a busy machine.
        EXPECT_LT(timer.elapsed(), 3000);
        for (const int height : watch.Heights)
            EXPECT_LE(height, 1);
    }
    TFakeProxy answered;
    answered.Arrive();
    THeightWatch watch(*form);
    EXPECT_TRUE(form->WaitFor(answered, nullptr));
    EXPECT_TRUE(watch.Heights.isEmpty());

    TFakeProxy ended;
    ended.FBusy = false;
    EXPECT_FALSE(form->WaitFor(ended, nullptr));
}

// Escape, closing the window and reject do nothing while the wait lasts; a request that ends without an
// answer ends it all the same.
TEST(Tfroasyncwait, TheUserCannotEndAWait)
{
    auto form = TJarnForm::CreateForm<Tfroasyncwait>();
    TFakeProxy proxy;
    QTimer::singleShot(100, [&] {
        QTest::keyClick(form.get(), Qt::Key_Escape);
        form->close();
        form->reject();
    });
    QTimer::singleShot(200, [&] {
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), form.get());
        proxy.EndWithoutAnswer();
    });
    EXPECT_FALSE(form->WaitFor(proxy, nullptr));
    EXPECT_FALSE(form->isVisible());
}

// Centred by the design size on the form given, else on the main window.
TEST(Tfroasyncwait, IsCentredOnItsParentOrTheMainWindow)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    QMainWindow main;
    main.setGeometry(0, 50, 1000, 700);
    main.show();
    auto form = TJarnForm::CreateForm<Tfroasyncwait>();
    for (QWidget *over : {&parent, static_cast<QWidget *>(nullptr)}) {
        TFakeProxy proxy;
        QPoint shownAt;
        QTimer::singleShot(50, [&] {
            shownAt = form->pos();
            proxy.Arrive();
        });
        form->WaitFor(proxy, over);
        const QRect area = over ? parent.frameGeometry() : main.frameGeometry();
        EXPECT_EQ(shownAt,
                  QPoint(area.left() + area.width() / 2 - 147, area.top() + area.height() / 2 - 101));
    }
}

// The progress line speaks of the binary channel's bytes, on the innermost wait; nested waits end in
// the order they began, whichever answer comes first.
TEST(Tfroasyncwait, ProgressAndNestedWaits)
{
    auto outer = TJarnForm::CreateForm<Tfroasyncwait>();
    auto inner = TJarnForm::CreateForm<Tfroasyncwait>();
    ASSERT_NE(outer.get(), inner.get());
    TFakeProxy outerProxy, innerProxy;
    QStringList texts, ended;
    QTimer::singleShot(50, [&] {
        ShowTransferProgressOnWaitForm(true, 100, 4000);
        texts << outer->lprogress->text();
        QTimer::singleShot(50, [&] {
            ShowTransferProgressOnWaitForm(true, 4000, 4000);
            texts << inner->lprogress->text() << outer->lprogress->text();
            outerProxy.Arrive();
        });
        QTimer::singleShot(200, [&] {
            ShowTransferProgressOnWaitForm(false, 30, 900);
            texts << inner->lprogress->text();
            innerProxy.Arrive();
        });
        EXPECT_TRUE(inner->WaitFor(innerProxy, nullptr));
        ended << QStringLiteral("inner");
    });
    EXPECT_TRUE(outer->WaitFor(outerProxy, nullptr));
    ended << QStringLiteral("outer");
    EXPECT_EQ(texts, (QStringList{"Uploading message 100 of 4000", "Server processing message ...",
                                  "Uploading message 100 of 4000", "Downloading reply 30 of 900"}));
    EXPECT_EQ(ended, (QStringList{"inner", "outer"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // No wait open: nothing to tell.
    ShowTransferProgressOnWaitForm(true, 1, 2);
    EXPECT_EQ(inner->lprogress->text(), QStringLiteral("Downloading reply 30 of 900"));
}

// Through the runner against the stand-in: a server that answers later than a shortened time-out ends
// the wait at the time-out, with the time-out's own words; the binary channel moves the progress line.
TEST(Tfroasyncwait, AServerPastTheTimeOutEndsTheWaitAtTheTimeOut)
{
    TRecordServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    TWaitFormServerWait wait;
    TelvoServerWaitPoint.Plug(&wait);
    auto channel = std::make_shared<TROHTTPChannel>();
    channel->setTargetURL(server.BinaryAddress());
    channel->setOnProgress(ShowTransferProgressOnWaitForm);
    auto format = std::make_shared<TROBinMessage>();

    // The answer comes long after the look at the form, however busy the machine.
    ASSERT_EQ(server.Command(QStringLiteral("delay 4000")), QStringLiteral("ok delay 4000"));
    TRecordingSink sink;
    QString whileWaiting;
    QTimer::singleShot(1200, [&] {
        if (auto *form = qobject_cast<Tfroasyncwait *>(QApplication::activeModalWidget()))
            whileWaiting = form->lprogress->text();
    });
    TTelvoServerAsyncCall online(sink, format, channel, std::make_shared<TCallCheckServerOnline>(),
                                 std::make_shared<TServiceAuthenticationProxy>());
    online.callMessage(nullptr);
    EXPECT_TRUE(online.WasCallSuccessfull());
    EXPECT_EQ(whileWaiting, QStringLiteral("Server processing message ..."));

    ASSERT_EQ(server.Command(QStringLiteral("delay 20000")), QStringLiteral("ok delay 20000"));
    channel->setTimeout(700);
    QElapsedTimer timer;
    timer.start();
    TTelvoServerAsyncCall late(sink, format, channel, std::make_shared<TCallCheckServerOnline>(),
                               std::make_shared<TServiceAuthenticationProxy>());
    late.callMessage(nullptr);
    EXPECT_FALSE(late.WasCallSuccessfull());
    // The network's timer may fire a little early; a busy machine may make it late, but not as late as the
    // server's answer.
    EXPECT_GE(timer.elapsed(), 600);
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_EQ(sink.Messages.constLast(),
              QStringLiteral("The Telvo Server did not answer in time. The Telvo Server sent nothing for 0.7 "
                             "seconds, so the request was given up.\r\n\r\nThe server may be busy, or the "
                             "connection slow: please try again in a while, and open the \"Connection "
                             "Checker\" if it keeps happening."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    TelvoServerWaitPoint.Plug(nullptr);
    EXPECT_EQ(0, server.Stop()) << server.ErrorOutput().toStdString();
}
