#include "server/ui/uroasyncwait.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "protocol/roproxy.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <vector>

namespace {

// The shapes of the form: the disc behind the animation and the band of the progress line.
const QRect AnimationBackground(109, 1, 62, 54);
const QRect ProgressBackground(0, 60, 294, 31);
const QColor Cream(0xFF, 0xFB, 0xF0);

// The wait forms that are waiting, the innermost last.
std::vector<Tfroasyncwait *> &OpenWaits()
{
    static std::vector<Tfroasyncwait *> waits;
    return waits;
}

QPoint CentredOn(const QRect &area)
{
    return QPoint(area.left() + area.width() / 2 - Tfroasyncwait::DesignWidth / 2,
                  area.top() + area.height() / 2 - Tfroasyncwait::DesignHeight / 2);
}

} // namespace

TBusyAnimation::TBusyAnimation(QWidget *parent) : QWidget(parent), FTimer(new QTimer(this))
{
    FTimer->setInterval(80);
    connect(FTimer, &QTimer::timeout, this, [this] {
        FStep = (FStep + 1) % 12;
        update();
    });
}

void TBusyAnimation::Start()
{
    FTimer->start();
}

void TBusyAnimation::Stop()
{
    FTimer->stop();
}

bool TBusyAnimation::Running() const
{
    return FTimer->isActive();
}

void TBusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = std::min(width(), height()) / 2.0 - 6;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        // The dot at the head of the turn is darkest; those behind it fade.
        const int age = (FStep - i + 12) % 12;
        painter.setBrush(QColor(0x20, 0x50, 0x90, 255 - age * 18));
        painter.save();
        painter.rotate(i * 30.0);
        painter.drawEllipse(QPointF(0, -radius), 4, 4);
        painter.restore();
    }
}

Tfroasyncwait::Tfroasyncwait(QWidget *parent)
    : TJarnForm(parent), Image1(new TBusyAnimation(this)), lprogress(new QLabel(tr("Uploading ..."), this)),
      Timer2(new QTimer(this)), Timer3(new QTimer(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    // Only the two shapes show; the rest of the form is see-through.
    setMask(QRegion(AnimationBackground, QRegion::Ellipse) + QRegion(ProgressBackground));
    Image1->setGeometry(112, 4, 56, 49);
    lprogress->setGeometry(8, 64, 278, 23);
    lprogress->setAlignment(Qt::AlignCenter);
    lprogress->setAutoFillBackground(true);
    QPalette cream = lprogress->palette();
    cream.setColor(QPalette::Window, Cream);
    lprogress->setPalette(cream);
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setSingleShot(true);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &Tfroasyncwait::Timer2Timer);
    Timer3->setTimerType(Qt::PreciseTimer);
    Timer3->setSingleShot(true);
    Timer3->setInterval(5000);
    connect(Timer3, &QTimer::timeout, this, &Tfroasyncwait::Timer3Timer);
    // Centred by its design size, but never seen at it: the form grows only as the wait goes on.
    resize(DesignWidth, 1);
}

Tfroasyncwait::~Tfroasyncwait()
{
    std::erase(OpenWaits(), this);
}

bool Tfroasyncwait::WaitFor(IROAsyncInterface &waited, QWidget *parentform)
{
    // An answer that came before the wait began is taken at once.
    if (waited.AnswerReceived() || !waited.Busy())
        return waited.AnswerReceived();
    proxy = &waited;
    fcanclose = false;
    QWidget *over = parentform ? parentform->window() : ApplicationMainWindow();
    if (over)
        move(CentredOn(over->frameGeometry()));
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(CentredOn(screen->availableGeometry()));
    // The answer is handled by the form's own event loop, never inside the network's signal.
    waited.setOnAnswerReceived(
        [this] { QMetaObject::invokeMethod(this, &Tfroasyncwait::EndWait, Qt::QueuedConnection); });
    OpenWaits().push_back(this);
    exec();
    std::erase(OpenWaits(), this);
    waited.setOnAnswerReceived(nullptr);
    const bool arrived = waited.AnswerReceived();
    proxy = nullptr;
    return arrived;
}

void Tfroasyncwait::EndWait()
{
    if (!proxy || (!proxy->AnswerReceived() && proxy->Busy()))
        return;
    Timer2->stop();
    Timer3->stop();
    Image1->Stop();
    fcanclose = true;
    accept();
}

void Tfroasyncwait::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    if (!FCursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FCursorShown = true;
    }
    Timer2->start();
    Timer3->start();
    // Present but not to be seen until the first second has passed: one row high, and that row lies
    // outside both shapes. (A window of no height at all is taken off the screen, and then blocks
    // nothing.)
    SetFormHeight(1);
    Image1->Stop();
}

void Tfroasyncwait::hideEvent(QHideEvent *event)
{
    if (FCursorShown) {
        QApplication::restoreOverrideCursor();
        FCursorShown = false;
    }
    Timer2->stop();
    Timer3->stop();
    Image1->Stop();
    TJarnForm::hideEvent(event);
}

void Tfroasyncwait::closeEvent(QCloseEvent *event)
{
    if (fcanclose)
        TJarnForm::closeEvent(event);
    else
        event->ignore();
}

void Tfroasyncwait::reject()
{
    if (fcanclose)
        TJarnForm::reject();
}

void Tfroasyncwait::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(AnimationBackground);
    painter.setBrush(Cream);
    painter.drawRect(ProgressBackground);
}

void Tfroasyncwait::Timer2Timer()
{
    SetFormHeight(AnimationBackground.height());
    Image1->Start();
}

void Tfroasyncwait::Timer3Timer()
{
    SetFormHeight(ProgressBackground.top() + ProgressBackground.height());
}

void Tfroasyncwait::SetFormHeight(int height)
{
    resize(DesignWidth, height);
}

void Tfroasyncwait::ShowTransferProgress(bool sending, qint64 transferred, qint64 total)
{
    if (sending && transferred == total)
        lprogress->setText(tr("Server processing message ..."));
    else if (sending)
        lprogress->setText(tr("Uploading message %1 of %2").arg(transferred).arg(total));
    else
        lprogress->setText(tr("Downloading reply %1 of %2").arg(transferred).arg(total));
}

bool TWaitFormServerWait::WaitForAnswer(IROAsyncInterface &proxy, QObject *parentform)
{
    const TCachedForm<Tfroasyncwait> form = TJarnForm::CreateForm<Tfroasyncwait>();
    return form->WaitFor(proxy, qobject_cast<QWidget *>(parentform));
}

void TWaitFormServerWait::ShowError(const QString &message)
{
    ShowMessage(message);
}

void ShowTransferProgressOnWaitForm(bool sending, qint64 transferred, qint64 total)
{
    if (QThread::currentThread() != qApp->thread() || OpenWaits().empty())
        return;
    OpenWaits().back()->ShowTransferProgress(sending, transferred, total);
}

QWidget *ApplicationMainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return window;
    return nullptr;
}
