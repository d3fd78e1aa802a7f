#pragma once
// The fading hint: a small balloon that shows a short message next to a control without taking the
// focus, stays two seconds, then fades out over about 1.7 s; while the pointer rests on it, it stays
// opaque. It follows its control when the control's window moves and hides as soon as the control no
// longer shows. It keeps every message shown since the program started; Ctrl+Q and Ctrl+W step back
// and forth through them. One hint serves the whole program, handed out by the controller that the
// start-up makes.
//
// The hint is a frameless tool window faded through its window opacity. Where the platform lets no
// program place its own windows (Wayland), it is laid inside the followed control's window instead and
// its contents fade.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QGraphicsOpacityEffect;
class QLabel;
class QToolButton;

// A repeating timer of the hint.
class THintTimer
{
public:
    virtual ~THintTimer() = default;
    // Starts anew: the first timeout comes one interval from now.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where the hint's timers come from: the event loop's clock, or a test's.
class IHintClock
{
public:
    virtual ~IHintClock() = default;
    virtual std::unique_ptr<THintTimer> NewTimer(int intervalMs, std::function<void()> timeout) = 0;
};

// The event loop's clock.
IHintClock &EventLoopHintClock();

class Tffadinghint : public QWidget
{
    Q_OBJECT

public:
    // The clock must outlive the hint; nullptr takes the event loop's.
    explicit Tffadinghint(IHintClock *clock = nullptr);
    ~Tffadinghint() override;

    // The desired width is the widest the hint grows, whatever the font; it is never narrower than its
    // two buttons with their margins.
    // Shown with its top-left corner at the screen point, following nothing.
    void Show(const QString &message, int x, int desiredWidth, int y);
    // Shown with its left edge at the control's and its middle at the control's vertical middle.
    void Show(const QString &message, QWidget *control, int desiredWidth);
    // As wide as the control at most, centred on it both ways.
    void Show(const QString &message, QWidget *control);
    // Stops every timer and hides, moving and activating nothing.
    void HideNow();

    // Inside the followed control's window rather than a window of its own.
    bool Embedded() const { return FEmbedded; }
    void setEmbedded(bool embedded);

    // 255 opaque, 0 gone.
    int Alpha() const { return FAlpha; }
    const QStringList &Messages() const { return FMessages; }
    int MessageIndex() const { return FMessageIndex; }
    QWidget *FollowControl() const { return FFollowControl; }

    QLabel *lmessage;
    QToolButton *sbprevious;
    QToolButton *sbnext;
    QAction *actnPrevious;
    QAction *actnNext;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowBeside(const QString &message, QWidget *control, int desiredWidth, bool centred);
    void SizeForMessage(const QString &message, int desiredWidth);
    void AddAndShowMessage(const QString &message);
    void ShowMessageAt(int index);
    void UpdateActions();
    void setAlpha(int alpha);
    void StartFade();
    void FadeStep();
    void Follow();
    // Embedded: the control's window holds the hint; otherwise the hint is a window of its own.
    void AttachTo(QWidget *control);
    void PlaceAtScreenPoint(const QPoint &point);
    QPoint ScreenPosition() const;
    void ShowActionsOn(QWidget *window);

    QStringList FMessages;
    int FMessageIndex = -1;
    int FDesiredWidth = 0;
    // A control is followed; it may have gone since.
    bool FFollowing = false;
    QPointer<QWidget> FFollowControl;
    int FFollowControlX = 0;
    int FFollowControlY = 0;

    bool FEmbedded;
    int FAlpha = 255;
    QGraphicsOpacityEffect *FOpacity = nullptr;
    // The window that holds the two actions while the hint shows.
    QPointer<QWidget> FActionsWindow;
    std::unique_ptr<THintTimer> tfade;
    std::unique_ptr<THintTimer> tstartfade;
    std::unique_ptr<THintTimer> tfollow;
};

// Hands out the program's one hint. The start-up makes one; while it lives, GetFadingHint answers its
// hint, made on first request.
class TFadingHintController
{
public:
    // The clock must outlive the controller; nullptr takes the event loop's.
    explicit TFadingHintController(IHintClock *clock = nullptr);
    ~TFadingHintController();
    TFadingHintController(const TFadingHintController &) = delete;
    TFadingHintController &operator=(const TFadingHintController &) = delete;

    Tffadinghint *GetFadingHint();

private:
    IHintClock *FClock;
    TFadingHintController *FPrevious;
    QPointer<Tffadinghint> pfadinghint;
};

// The hint of the controller made last, nullptr when none lives.
Tffadinghint *GetFadingHint();
