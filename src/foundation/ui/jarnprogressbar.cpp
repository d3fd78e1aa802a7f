/*
 * Shows a wait as a strip with cancel links, a bar and an estimate of the time left, and can block
 * the rest of the window meanwhile. BeginWait takes a hold on a block shared by the bars of a
 * window, and EndWait or the destructor gives it back. Steps move the position in the bar's own
 * thread and refresh the estimate. Cancel only raises a flag, while Cancel Now asks the thread to
 * stop and ends the wait once it has. A second kind of bar measures nothing and is moved by a
 * timer in random steps.
 */
#include "foundation/ui/jarnprogressbar.h"

#include "foundation/dates.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/linklabel.h"
#include "foundation/ui/threads.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const int BarHeight = 19;
const TDateTime TimeLeftStep = 5 * OneSecond;

// Climbs from the object through its parents until it meets a bar or a window. Stopping at the
// window keeps a dialog whose parent is a bar from counting as part of that bar.
bool InsideWaitBar(const QObject *object)
{
    for (; object; object = object->parent()) {
        if (qobject_cast<const TJarnProgressBar *>(object))
            return true;
        if (object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow())
            return false;
    }
    return false;
}

// The window that an event's receiver belongs to, or nullptr for an object that is no widget.
QWidget *WindowOf(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget ? widget->window() : nullptr;
}

// While some bar of a window waits, the rest of the window is shown disabled and its keys, mouse and
// shortcuts are swallowed. The window itself stays enabled: a disabled Qt parent would disable the
// bars' links too.
class TInputBlock : public QObject
{
public:
    // One block serves all bars of a window and counts them: with two bars waiting the count is 2,
    // and the window is freed only when the second one releases it.
    static void Acquire(QWidget *window)
    {
        TInputBlock *&block = Blocks()[window];
        if (!block)
            block = new TInputBlock(window);
        ++block->FCount;
    }

    static void Release(QWidget *window)
    {
        const auto found = Blocks().find(window);
        if (found == Blocks().end() || --found.value()->FCount > 0)
            return;
        delete found.value();
        Blocks().erase(found);
    }

    ~TInputBlock() override
    {
        // Holds only the controls this block disabled itself; those deleted during the wait have
        // become null and are passed over.
        for (const QPointer<QWidget> &widget : FDisabled)
            if (widget)
                widget->setEnabled(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
            // The filter is installed on the application and sees the events of other windows too.
            // Those pass, so a message box can still be answered while this window is blocked.
            return WindowOf(watched) == FWindow && !InsideWaitBar(watched);
        case QEvent::Shortcut:
            // Shortcuts of actions belong to no widget; while the window is the active one, none runs.
            return QApplication::activeWindow() == FWindow && !InsideWaitBar(watched);
        case QEvent::Close:
            // A close asked for by the window system, as from the title bar, is refused while the
            // block lasts.
            if (watched == FWindow && event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    explicit TInputBlock(QWidget *window) : FWindow(window)
    {
        DisableOutsideBars(window);
        qApp->installEventFilter(this);
    }

    static QHash<QWidget *, TInputBlock *> &Blocks()
    {
        static QHash<QWidget *, TInputBlock *> blocks;
        return blocks;
    }

    void DisableOutsideBars(QWidget *widget)
    {
        for (QObject *child : widget->children()) {
            auto *control = qobject_cast<QWidget *>(child);
            if (!control || control->isWindow() || qobject_cast<TJarnProgressBar *>(control))
                continue;
            // Disabling a container would disable a bar inside it, so the container stays enabled
            // and its children are handled one by one. A panel with a bar and two buttons stays
            // enabled and only the buttons are disabled.
            if (!control->findChildren<TJarnProgressBar *>().isEmpty()) {
                DisableOutsideBars(control);
            } else if (!control->testAttribute(Qt::WA_Disabled)) {
                // Controls that were already disabled are not recorded, or the end of the wait
                // would enable them.
                control->setEnabled(false);
                FDisabled.append(control);
            }
        }
    }

    QPointer<QWidget> FWindow;
    QList<QPointer<QWidget>> FDisabled;
    int FCount = 0;
};

} // namespace

TJarnProgressBar::TJarnProgressBar(QWidget *parent)
    : QWidget(parent), FBtnCancel(new TLinkLabel(tr("Cancel"), this)),
      FBtnCancelNow(new TLinkLabel(tr("Cancel Now"), this)), FLblTimeLeft(new QLabel(this)),
      FPbWait(new QProgressBar(this)), FClock(&Now)
{
    FBtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    FBtnCancelNow->setObjectName(QStringLiteral("BtnCancelNow"));
    FLblTimeLeft->setObjectName(QStringLiteral("LblTimeLeft"));
    FPbWait->setObjectName(QStringLiteral("PbWait"));
    FPbWait->setTextVisible(false);
    connect(FBtnCancel, &TLinkLabel::clicked, this, &TJarnProgressBar::CancelClick);
    connect(FBtnCancelNow, &TLinkLabel::clicked, this, &TJarnProgressBar::CancelNowClick);
    setFixedHeight(BarHeight);
    hide();
}

TJarnProgressBar::~TJarnProgressBar()
{
    // A bar destroyed during its wait must give up its hold, or the window would stay blocked.
    if (FBlockedWindow)
        TInputBlock::Release(FBlockedWindow);
}

void TJarnProgressBar::StartWait(int min, int max, TJarnThread *thread, bool showTimeLeft, bool showCancel)
{
    BeginWait(min, max, thread, showTimeLeft, showCancel);
}

void TJarnProgressBar::BeginWait(int min, int max, TJarnThread *thread, bool showTimeLeft, bool showCancel)
{
    // Drops the link to the thread of an earlier Cancel Now, whose finish would otherwise end the
    // new wait.
    if (FThreadFinished)
        disconnect(FThreadFinished);
    FJarnThread = thread;
    FShowCancel = showCancel;
    FShowCancelNow = thread != nullptr;
    FShowTimeLeft = showTimeLeft;
    FCancelled = false;
    FirstTime = FClock();
    LastTime = 0;
    FLblTimeLeft->clear();
    // A wait begun again without EndWait keeps its first hold, so that one release is enough.
    if (FDisableParent && !FBlockedWindow) {
        FBlockedWindow = window();
        TInputBlock::Acquire(FBlockedWindow);
    }
    FMin = min;
    FMax = max;
    FPosition = min;
    FPbWait->setRange(min, max);
    FPbWait->setValue(min);
    FBtnCancel->setEnabled(true);
    FBtnCancelNow->setEnabled(true);
    if (FControlToReplace)
        FControlToReplace->hide();
    FWaiting = true;
    show();
    ArrangeControls();
}

void TJarnProgressBar::EndWait()
{
    if (FThreadFinished)
        disconnect(FThreadFinished);
    if (FBlockedWindow) {
        TInputBlock::Release(FBlockedWindow);
        // Cleared so that a second EndWait does not release the hold of another bar in the same
        // window.
        FBlockedWindow = nullptr;
    }
    FWaiting = false;
    hide();
    if (FControlToReplace)
        FControlToReplace->show();
}

void TJarnProgressBar::StepBy(int n)
{
    // Widgets may be touched only in their own thread, so a step from a worker is queued to the
    // bar's thread and runs there later.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, n] { StepBy(n); }, Qt::QueuedConnection);
        return;
    }
    Advance(n);
    // Lets the bar repaint and the cancel links react while the operation itself occupies this
    // thread. Other handlers can therefore run before StepBy returns.
    QCoreApplication::processEvents();
}

void TJarnProgressBar::Advance(int n)
{
    // A full bar starts over at its minimum and gives no more estimates in this wait, as its
    // position no longer measures the whole. In a range of 0 to 300, a step of 7 from 297 stops at
    // 300, and the next 7 leads to 7.
    if (FPosition >= FMax) {
        FPosition = FMin;
        FShowTimeLeft = false;
        ArrangeControls();
    }
    FPosition = std::clamp(FPosition + n, FMin, FMax);
    FPbWait->setValue(FPosition);
    UpdateTimeLeft();
}

void TJarnProgressBar::UpdateTimeLeft()
{
    // A bar that has not moved past its minimum gives no estimate.
    if (!FShowTimeLeft || FirstTime == 0 || FPosition <= 0 || FPosition >= FMax || FPosition <= FMin)
        return;
    // Assumes the rest goes at the speed so far: at 25 of 0 to 100 after 10 seconds, 75 / 25 * 10
    // gives 30 seconds.
    const TDateTime estimate = double(FMax - FPosition) / (FPosition - FMin) * (FClock() - FirstTime);
    TDateTime shown = LastTime;
    // The label changes only when the estimate is a step or more away from it, which keeps it from
    // flickering. An estimate of 30 seconds is shown as 6 * 5 + 5 = 35; a later 32 leaves that
    // alone, and 27 gives 5 * 5 + 5 = 30.
    if (LastTime == 0 || std::fabs(estimate - LastTime) >= TimeLeftStep)
        shown = double(Round(estimate / TimeLeftStep)) * TimeLeftStep + TimeLeftStep;
    if (shown == LastTime)
        return;
    FLblTimeLeft->setText(DurationToWords(shown, true, true, true, true, true, true, false));
    LastTime = shown;
    ArrangeControls();
    update();
}

void TJarnProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

// Lays out the links from the left, the label at the right and the bar in what remains. Hidden
// parts get no width, so this must run again whenever a part is shown or hidden or the label's
// text changes.
void TJarnProgressBar::ArrangeControls()
{
    const int clientHeight = height();
    const int linkHeight = clientHeight - 4;
    const int linkTop = (clientHeight - linkHeight - 2) / 2 + 2;

    const int cancelLeft = FShowCancel ? 5 : 0;
    const int cancelWidth =
        FShowCancel ? FBtnCancel->fontMetrics().horizontalAdvance(FBtnCancel->text()) + 5 : 0;
    FBtnCancel->setGeometry(cancelLeft, linkTop, cancelWidth, linkHeight);
    FBtnCancel->setVisible(FShowCancel);

    const int cancelNowLeft = cancelLeft + cancelWidth + (FShowCancelNow ? 5 : 0);
    const int cancelNowWidth =
        FShowCancelNow ? FBtnCancelNow->fontMetrics().horizontalAdvance(FBtnCancelNow->text()) + 5 : 0;
    FBtnCancelNow->setGeometry(cancelNowLeft, linkTop, cancelNowWidth, linkHeight);
    FBtnCancelNow->setVisible(FShowCancelNow);

    const int labelHeight = FLblTimeLeft->fontMetrics().height();
    const int labelWidth =
        FShowTimeLeft ? FLblTimeLeft->fontMetrics().horizontalAdvance(FLblTimeLeft->text()) + 10 : 0;
    const int labelLeft = width() - labelWidth + 5;
    FLblTimeLeft->setGeometry(labelLeft, (clientHeight - labelHeight - 2) / 2, labelWidth, labelHeight);
    FLblTimeLeft->setVisible(FShowTimeLeft);

    const int barLeft = FShowCancel || FShowCancelNow ? cancelNowLeft + cancelNowWidth + 5 : 0;
    // In a width of 200 without links, a label text 50 wide takes 60 and starts at 145, which
    // leaves the bar 140. A strip too narrow for all gives the bar 0 instead of a negative width.
    FPbWait->setGeometry(barLeft, 2, std::max(0, labelLeft - barLeft - 5), clientHeight - 2);
}

void TJarnProgressBar::WithOperationPaused(const std::function<void()> &question)
{
    PauseOperation();
    const TDateTime asked = FClock();
    // The destructor resumes the operation on every way out of the question, an exception
    // included. It also moves the start time on by the time spent asking: a wait begun at 0, asked
    // at 10 seconds and answered at 25 then counts from 15, so the elapsed time is still 10.
    struct TResume
    {
        TJarnProgressBar *Bar;
        TDateTime Asked;
        ~TResume()
        {
            Bar->FirstTime += Bar->FClock() - Asked;
            Bar->ResumeOperation();
        }
    } resume{this, asked};
    question();
}

void TJarnProgressBar::CancelClick()
{
    WithOperationPaused([this] {
        if (FCancelled) {
            QString text = tr("The process will be cancelled at the next available opportunity.");
            if (FShowCancelNow)
                text +=
                    QStringLiteral("\n\n") + tr("If this is not soon enough use the 'Cancel Now' button.");
            ShowMessage(text);
            return;
        }
        // A yes only sets the flag; the bar stays up until EndWait is called.
        if (ApplicationMessageBox(tr("Are you sure you wish to cancel the operation"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            FCancelled = true;
    });
}

void TJarnProgressBar::CancelNowClick()
{
    WithOperationPaused([this] {
        QString text = tr("Are you sure you wish to terminate the operation immediately?");
        if (FShowCancel)
            text += QStringLiteral("\n\n") + tr("Only do this if 'Cancel' hasn't worked.");
        if (ApplicationMessageBox(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
        FCancelled = true;
        // Nothing more to cancel: the wait ends when the thread has stopped.
        FShowCancel = false;
        FShowCancelNow = false;
        ArrangeControls();
        TJarnThread *stopping = FJarnThread;
        // A thread that is not running will send no finished signal to wait for, so the wait ends
        // at once.
        if (!stopping || stopping->isFinished() || !stopping->isRunning()) {
            ThreadStopped();
            return;
        }
        // Connected before the thread is asked to stop, so that the finish this causes ends the
        // wait. The signal comes from the other thread and is queued to the bar's.
        FThreadFinished = connect(stopping, &QThread::finished, this, &TJarnProgressBar::ThreadStopped);
        stopping->requestInterruption();
        stopping->TidyUp();
    });
}

void TJarnProgressBar::ThreadStopped()
{
    FJarnThread = nullptr;
    EndWait();
}

TJarnRandomProgressBar::TJarnRandomProgressBar(QWidget *parent)
    : TJarnProgressBar(parent), Timer(new QTimer(this))
{
    Timer->setInterval(250);
    // Steps of 0 to 9, on average 4.5, fill a range of 300 in about 67 ticks or 17 seconds, after
    // which Advance starts over.
    connect(Timer, &QTimer::timeout, this, [this] { Advance(int(FRandom.bounded(10))); });
}

void TJarnRandomProgressBar::StartWait(TJarnThread *CancelNowThread)
{
    BeginWait(0, 300, CancelNowThread, false, false);
    FRandom.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    Timer->start();
}

void TJarnRandomProgressBar::EndWait()
{
    Timer->stop();
    Bar()->setValue(Bar()->maximum());
    // Paints the full bar at once, since EndWait hides it before the event loop could.
    Bar()->repaint();
    TJarnProgressBar::EndWait();
}

void TJarnRandomProgressBar::Pause()
{
    Timer->stop();
}

void TJarnRandomProgressBar::Resume()
{
    // The wait may have ended during the pause, and then the timer must stay stopped.
    if (Waiting())
        Timer->start();
}

void TJarnRandomProgressBar::PauseOperation()
{
    Pause();
    TJarnProgressBar::PauseOperation();
}

void TJarnRandomProgressBar::ResumeOperation()
{
    TJarnProgressBar::ResumeOperation();
    Resume();
}
