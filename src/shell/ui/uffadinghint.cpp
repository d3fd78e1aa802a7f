/*
 * Shows short messages in a small frameless hint that fades away, moves with the control it
 * belongs to and keeps earlier messages to step through. Each Show hides the hint, settles its
 * parent, sizes and places it, then starts the delay and follow timers; the delay starts the fade,
 * whose last step hides the hint. On Wayland, where a client cannot place its own top-level
 * windows, the hint becomes a child of the host window. The timers come from a replaceable clock,
 * and the current controller hands out the hint.
 */
#include "shell/ui/uffadinghint.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr Qt::WindowFlags HintWindowFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
// The design: the label at (13, 16), the buttons 23 x 22 under it, 10 pixels below them.
constexpr int DesignWidth = 371;
constexpr int DesignHeight = 68;
constexpr int LabelLeft = 13;
constexpr int LabelTop = 16;
constexpr int ButtonTop = 36;
constexpr int ButtonWidth = 23;
constexpr int ButtonHeight = 22;
constexpr int ButtonStep = 24;

// An untouched hint stays opaque for 2000 ms and then loses 3 of its 255 alpha every 20 ms: 85
// steps, or about 1.7 seconds.
constexpr int StartFadeMs = 2000;
constexpr int FadeMs = 20;
constexpr int FollowMs = 10;
constexpr int FadeStepAlpha = 3;

// The timer repeats until stopped, so a callback meant to run once has to stop it itself, as the
// one of tstartfade does.
class TEventLoopTimer : public THintTimer
{
public:
    TEventLoopTimer(int intervalMs, std::function<void()> timeout)
    {
        FTimer.setInterval(intervalMs);
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, std::move(timeout));
    }
    void start() override { FTimer.start(); }
    void stop() override { FTimer.stop(); }
    bool isActive() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

class TEventLoopClock : public IHintClock
{
public:
    std::unique_ptr<THintTimer> NewTimer(int intervalMs, std::function<void()> timeout) override
    {
        return std::make_unique<TEventLoopTimer>(intervalMs, std::move(timeout));
    }
};

TFadingHintController *CurrentController = nullptr;

} // namespace

IHintClock &EventLoopHintClock()
{
    static TEventLoopClock clock;
    return clock;
}

Tffadinghint::Tffadinghint(IHintClock *clock)
    : QWidget(nullptr, HintWindowFlags), lmessage(new QLabel(this)), sbprevious(new QToolButton(this)),
      sbnext(new QToolButton(this)), actnPrevious(new QAction(tr("Previous"), this)),
      actnNext(new QAction(tr("Next"), this)),
      FEmbedded(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
    // With the no-focus flag and policies, this leaves the keyboard focus where the user is
    // typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    QFont hintFont(QStringLiteral("Tahoma"));
    hintFont.setPointSize(8);
    setFont(hintFont);
    resize(DesignWidth, DesignHeight);

    lmessage->setTextFormat(Qt::PlainText);
    lmessage->setWordWrap(true);
    lmessage->setAutoFillBackground(true);
    QPalette labelColours = lmessage->palette();
    labelColours.setColor(QPalette::Window, labelColours.color(QPalette::ToolTipBase));
    labelColours.setColor(QPalette::WindowText, labelColours.color(QPalette::ToolTipText));
    lmessage->setPalette(labelColours);
    lmessage->setGeometry(LabelLeft, LabelTop, DesignWidth - 2 * LabelLeft, ButtonTop - LabelTop);

    actnPrevious->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    actnNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    const QList<std::pair<QToolButton *, QAction *>> buttons{{sbprevious, actnPrevious}, {sbnext, actnNext}};
    for (const auto &[button, action] : buttons) {
        // The shortcuts work only in a window that holds the actions, which is why ShowActionsOn
        // lends them to the followed control's window.
        action->setShortcutContext(Qt::WindowShortcut);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(action->text());
        button->resize(ButtonWidth, ButtonHeight);
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
    }
    sbprevious->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    sbnext->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    sbprevious->move(LabelLeft, ButtonTop);
    sbnext->move(LabelLeft + ButtonStep, ButtonTop);
    // With no messages yet, Previous asks for index 0 and Next for -1, and ShowMessageAt turns
    // both away.
    connect(actnPrevious, &QAction::triggered, this,
            [this] { ShowMessageAt(std::max(FMessageIndex - 1, 0)); });
    connect(actnNext, &QAction::triggered, this,
            [this] { ShowMessageAt(std::min(FMessageIndex + 1, int(FMessages.size()) - 1)); });
    UpdateActions();

    IHintClock &timers = clock ? *clock : EventLoopHintClock();
    tfade = timers.NewTimer(FadeMs, [this] { FadeStep(); });
    tstartfade = timers.NewTimer(StartFadeMs, [this] {
        tstartfade->stop();
        tfade->start();
    });
    tfollow = timers.NewTimer(FollowMs, [this] { Follow(); });
}

Tffadinghint::~Tffadinghint()
{
    ShowActionsOn(nullptr);
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void Tffadinghint::setEmbedded(bool embedded)
{
    HideNow();
    FEmbedded = embedded;
    AttachTo(nullptr);
}

void Tffadinghint::Show(const QString &message, int x, int desiredWidth, int y)
{
    HideNow();
    FFollowing = false;
    FFollowControl = nullptr;
    FDesiredWidth = desiredWidth;
    AttachTo(nullptr);
    SizeForMessage(message, desiredWidth);
    PlaceAtScreenPoint(QPoint(x, y));
    AddAndShowMessage(message);
}

void Tffadinghint::Show(const QString &message, QWidget *control, int desiredWidth)
{
    ShowBeside(message, control, desiredWidth, false);
}

void Tffadinghint::Show(const QString &message, QWidget *control)
{
    ShowBeside(message, control, control->width(), true);
}

// The control must not be null. Its screen position is kept as the base from which Follow measures
// moves. The hint is sized before it is placed because centring needs its final height: a hint 40
// high over a control 20 high starts 10 above it.
void Tffadinghint::ShowBeside(const QString &message, QWidget *control, int desiredWidth, bool centred)
{
    control->repaint();
    HideNow();
    FFollowing = true;
    FFollowControl = control;
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    FFollowControlX = origin.x();
    FFollowControlY = origin.y();
    FDesiredWidth = desiredWidth;
    AttachTo(control);
    SizeForMessage(message, desiredWidth);
    const int left = centred ? origin.x() + (control->width() - width()) / 2 : origin.x();
    PlaceAtScreenPoint(QPoint(left, origin.y() + (control->height() - height()) / 2));
    AddAndShowMessage(message);
}

// Stops all three timers and takes the shortcuts back, but keeps the messages, so a later hint can
// still step back to them.
void Tffadinghint::HideNow()
{
    tfade->stop();
    tstartfade->stop();
    tfollow->stop();
    hide();
    ShowActionsOn(nullptr);
}

void Tffadinghint::SizeForMessage(const QString &message, int desiredWidth)
{
    // The gap under the buttons is read from the present layout, at first 68 - 36 - 22 = 10, and
    // the moves below keep it the same for the next call.
    const int margin = height() - sbnext->y() - sbnext->height();
    const int left = lmessage->x();
    // The label and its equal margins keep within the desired width whatever the font; a word too long
    // for the line is cut rather than widen the hint. Never narrower than the two buttons, which would
    // otherwise be cut off under a short message.
    const int widest = std::max(desiredWidth - 2 * left, ButtonStep + ButtonWidth);
    const QRect measured =
        lmessage->fontMetrics().boundingRect(QRect(0, 0, widest, 1 << 20), Qt::TextWordWrap, message);
    lmessage->resize(std::min(measured.width(), widest), measured.height() + 2);
    // With the label at 13, a message 30 pixels wide still gets 47 for the buttons, so the hint is
    // 13 + 47 + 13 = 73 wide.
    const int contentWidth = std::max(lmessage->width(), ButtonStep + ButtonWidth);
    resize(left + contentWidth + left, lmessage->y() + lmessage->height() + margin + sbnext->height());
    const int buttonTop = height() - sbnext->height() - margin;
    sbprevious->move(left, buttonTop);
    sbnext->move(left + ButtonStep, buttonTop);
}

void Tffadinghint::AddAndShowMessage(const QString &message)
{
    FMessages.append(message);
    FMessageIndex = int(FMessages.size()) - 1;
    lmessage->setText(message);
    // An earlier fade may have left the hint partly or wholly transparent.
    setAlpha(255);
    tstartfade->start();
    show();
    raise();
    UpdateActions();
    ShowActionsOn(FFollowing && FFollowControl ? FFollowControl->window() : nullptr);
    tfollow->start();
}

// Keeps the bottom edge in place, so that the buttons stay under the mouse while the message above
// them changes height. A hint at y 100 and 68 high ends at 168; if the next message needs 88, it
// moves up to 80.
void Tffadinghint::ShowMessageAt(int index)
{
    if (index < 0 || index >= FMessages.size())
        return;
    const int bottom = y() + height();
    FMessageIndex = index;
    SizeForMessage(FMessages.at(index), FDesiredWidth);
    move(x(), bottom - height());
    lmessage->setText(FMessages.at(index));
    UpdateActions();
}

void Tffadinghint::UpdateActions()
{
    const int last = int(FMessages.size()) - 1;
    actnNext->setEnabled(last >= 0 && FMessageIndex < last);
    actnPrevious->setEnabled(last >= 0 && FMessageIndex > 0);
    sbnext->setEnabled(actnNext->isEnabled());
    sbprevious->setEnabled(actnPrevious->isEnabled());
}

// Window opacity has no effect on a child widget, so an embedded hint fades through its graphics
// effect instead.
void Tffadinghint::setAlpha(int alpha)
{
    FAlpha = alpha;
    if (FOpacity)
        FOpacity->setOpacity(alpha / 255.0);
    else
        setWindowOpacity(alpha / 255.0);
}

void Tffadinghint::FadeStep()
{
    setAlpha(std::max(FAlpha - FadeStepAlpha, 0));
    if (FAlpha == 0)
        HideNow();
}

void Tffadinghint::Follow()
{
    // A window of its own stays on top by its flags; inside a window the hint keeps above its siblings.
    if (!FFollowing) {
        if (parentWidget())
            raise();
        return;
    }
    QWidget *control = FFollowControl;
    // A control also counts as invisible when a parent of it is hidden, such as a tab page, and
    // the hint then goes too.
    if (!control || !control->isVisible() || !control->window()->isVisible()) {
        HideNow();
        return;
    }
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    // The hint is shifted by the control's move since the last tick: from (100, 50) to (110, 50)
    // takes it 10 pixels to the right and keeps its offset.
    const QPoint moved = origin - QPoint(FFollowControlX, FFollowControlY);
    FFollowControlX = origin.x();
    FFollowControlY = origin.y();
    // Inside the control's window only the control's own moves there count; the window's do not, and
    // they cancel out of the difference.
    if (!moved.isNull())
        move(pos() + moved);
    if (parentWidget())
        raise();
}

// Makes the hint a child of the host window when embedded, or a window of its own otherwise.
// Nothing is reparented while the host stays the same. setParent hides the widget, so callers that
// want it seen must show it afterwards.
void Tffadinghint::AttachTo(QWidget *control)
{
    QWidget *host = nullptr;
    if (FEmbedded)
        host = control ? control->window() : QApplication::activeWindow();
    // The active window may be the hint itself, which cannot be its own parent.
    if (host == this)
        host = nullptr;
    if (parentWidget() != host) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(host, host ? Qt::Widget : HintWindowFlags);
        if (host)
            host->installEventFilter(this);
    }
    if (host && !FOpacity) {
        FOpacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(FOpacity);
    } else if (!host && FOpacity) {
        // Setting another effect deletes the old one, so the pointer is cleared along with it.
        setGraphicsEffect(nullptr);
        FOpacity = nullptr;
    }
}

void Tffadinghint::PlaceAtScreenPoint(const QPoint &point)
{
    move(parentWidget() ? parentWidget()->mapFromGlobal(point) : point);
}

void Tffadinghint::ShowActionsOn(QWidget *window)
{
    if (FActionsWindow == window)
        return;
    if (FActionsWindow) {
        FActionsWindow->removeAction(actnPrevious);
        FActionsWindow->removeAction(actnNext);
    }
    FActionsWindow = window;
    if (window)
        window->addActions({actnPrevious, actnNext});
}

void Tffadinghint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen border(palette().color(QPalette::Highlight));
    border.setWidth(3);
    painter.setPen(border);
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    // The 3-pixel pen is centred on the outline, so the rectangle is drawn in by 1.5 to keep the
    // whole border inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 9, 9);
}

void Tffadinghint::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without a compositor a translucent window shows black outside its rounded edge: cut it off.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

// The mouse holds the hint at full opacity; when it leaves, the fade starts at once, without the
// two-second delay.
void Tffadinghint::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    tstartfade->stop();
    tfade->stop();
    setAlpha(255);
}

void Tffadinghint::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (isVisible())
        tfade->start();
}

bool Tffadinghint::eventFilter(QObject *watched, QEvent *event)
{
    // The window that holds an embedded hint is going: the hint leaves it rather than go with it.
    if (watched == parentWidget() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        HideNow();
        // The filter has to come off before setParent, after which parentWidget() is null.
        parentWidget()->removeEventFilter(this);
        setParent(nullptr, HintWindowFlags);
        if (FOpacity) {
            setGraphicsEffect(nullptr);
            FOpacity = nullptr;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Controllers nest: the newest is current, and its destructor brings back the one it found, so
// they should be destroyed in reverse order of creation.
TFadingHintController::TFadingHintController(IHintClock *clock) : FClock(clock), FPrevious(CurrentController)
{
    CurrentController = this;
}

TFadingHintController::~TFadingHintController()
{
    if (CurrentController == this)
        CurrentController = FPrevious;
    delete pfadinghint.data();
}

Tffadinghint *TFadingHintController::GetFadingHint()
{
    // Made on first request, so a controller that is never asked creates no widget.
    if (!pfadinghint)
        pfadinghint = new Tffadinghint(FClock);
    return pfadinghint;
}

// Gives null when no controller is alive, so callers must check the result.
Tffadinghint *GetFadingHint()
{
    return CurrentController ? CurrentController->GetFadingHint() : nullptr;
}
