/*
 * Draws a wizard's steps as a vertical list and keeps the pages and the navigation buttons in line
 * with the active step. Step changes pass through setActiveStep, which asks OnStepChanged before
 * it touches the pages. Button states are not set at once: changes and input in the window request
 * an update, which runs later from the event loop and ends by emitting Validate.
 */
#include "foundation/ui/wizardstep.h"

#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/sysutils.h"
#include "foundation/ui/jarnpagecontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Colours hold red in the low byte and blue in the third: 128 is half red, and 8388608 = 128 *
// 65536 is half blue.
const TColor Maroon = 128;
const TColor Navy = 8388608;
const TColor Black = 0;
const TColor Aqua = 16776960;
// Where a step's text begins, and the room kept after the longest.
constexpr int StepTextLeft = 35;
constexpr int StepTextMargin = 6;

} // namespace

TWizardStep::TWizardStep(QWidget *parent)
    : QWidget(parent), FTextPen(TColorToQColor(Maroon)), FLinePen(TColorToQColor(Navy)),
      FHighlightPen(TColorToQColor(Black)), FHighlightBrush(TColorToQColor(Aqua)),
      FBackBrush(palette().color(QPalette::Button))
{
    resize(130, 250);
    setMinimumSize(130, 250);
    // Filters the whole application's events, since input in any widget of the wizard's window may
    // change what the buttons should allow.
    qApp->installEventFilter(this);
}

void TWizardStep::setSteps(const QStringList &steps)
{
    FSteps = steps;
    // Wide enough for the longest step in bold, as the current step is written.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const QString &step : steps)
        widest = std::max(widest, metrics.horizontalAdvance(step));
    // The minimum only grows: a widest step of 120 pixels needs 35 + 120 + 6 = 161, and a later,
    // shorter list keeps that width.
    setMinimumWidth(std::max(minimumWidth(), StepTextLeft + widest + StepTextMargin));
    update();
    ScheduleButtons();
}

void TWizardStep::setActiveStep(int step)
{
    // The range check also lets the button handlers pass -1 or one past the end without checking.
    if (step < 0 || step >= FSteps.size() || step == FActiveStep)
        return;
    // Both fields are set before the callback, so that it can read the new step from ActiveStep
    // and the old one from LastStep.
    FLastStep = FActiveStep;
    FActiveStep = step;
    if (OnStepChanged && !OnStepChanged()) {
        FActiveStep = FLastStep;
        return;
    }
    ApplyStep();
    update();
    ScheduleButtons();
}

void TWizardStep::ApplyStep()
{
    if (FPageControl)
        FPageControl->setPageIndex(FActiveStep);
    if (FWinPageControl) {
        // Hiding the current tab makes Qt select another, so the current index is set after the
        // loop.
        for (int i = 0; i < FWinPageControl->count(); ++i)
            FWinPageControl->setTabVisible(i, i == FActiveStep);
        FWinPageControl->setCurrentIndex(FActiveStep);
    }
}

void TWizardStep::setTextPen(const QPen &pen)
{
    FTextPen = pen;
    update();
}

void TWizardStep::setLinePen(const QPen &pen)
{
    FLinePen = pen;
    update();
}

void TWizardStep::setHighlightPen(const QPen &pen)
{
    FHighlightPen = pen;
    update();
}

void TWizardStep::setHighlightBrush(const QBrush &brush)
{
    FHighlightBrush = brush;
    update();
}

void TWizardStep::setBackBrush(const QBrush &brush)
{
    FBackBrush = brush;
    update();
}

void TWizardStep::setPageControl(TJarnPageControl *pages)
{
    FPageControl = pages;
    ApplyStep();
}

void TWizardStep::setWinPageControl(QTabWidget *tabs)
{
    FWinPageControl = tabs;
    ApplyStep();
}

void TWizardStep::setPrevious(QAbstractButton *button)
{
    FPrevious = button;
    connect(button, &QAbstractButton::clicked, this, [this] { setActiveStep(FActiveStep - 1); });
    ScheduleButtons();
}

void TWizardStep::setNext(QAbstractButton *button)
{
    FNext = button;
    connect(button, &QAbstractButton::clicked, this, [this] { setActiveStep(FActiveStep + 1); });
    ScheduleButtons();
}

void TWizardStep::setFinish(QAbstractButton *button)
{
    FFinish = button;
    ScheduleButtons();
}

bool TWizardStep::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        // The filter sees a release before the widget handles it, so the update is only scheduled
        // here; by the time it runs, the click has taken effect.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == window())
            ScheduleButtons();
        break;
    default:
        break;
    }
    return false;
}

void TWizardStep::ScheduleButtons()
{
    // Several requests in one turn of the event loop share a single update.
    if (FButtonsPending)
        return;
    FButtonsPending = true;
    QTimer::singleShot(0, this, &TWizardStep::UpdateButtons);
}

void TWizardStep::UpdateButtons()
{
    // Cleared first, so that a step change made by a Validate handler can schedule another update.
    FButtonsPending = false;
    // Without steps this is -1, which leaves Previous, Next and Finish all disabled while the
    // active step is 0.
    const int last = int(FSteps.size()) - 1;
    if (FPrevious)
        FPrevious->setEnabled(FActiveStep > 0);
    if (FFinish)
        FFinish->setEnabled(FActiveStep == last);
    if (FNext)
        FNext->setEnabled(FActiveStep < last);
    emit Validate();
}

void TWizardStep::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBackBrush);
    const int n = int(FSteps.size());
    // "Start" and "Finish" take a row each besides the steps. With 3 steps, a height of 250 and
    // text 16 high, a row is 50 and y0 is 17: the steps are written at 67, 117 and 167, "Finish"
    // at 217.
    const double row = double(height()) / (n + 2);
    const QFontMetrics metrics(font());
    const int t = metrics.height();
    const int y0 = int(std::trunc((row - t) / 2));
    const auto writeAt = [&](int x, int y, const QString &text, bool opaque) {
        const QRect cell(x, y, painter.fontMetrics().horizontalAdvance(text), t);
        if (opaque)
            painter.fillRect(cell, FBackBrush);
        painter.setPen(FTextPen);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, text);
    };

    painter.setPen(FLinePen);
    painter.drawLine(15, y0 + t + 2, 15, y0 + int(std::trunc((n + 1) * row)) - 2);
    painter.setFont(font());
    writeAt(5, y0, tr("Start"), false);
    for (int i = 0; i < n; ++i) {
        const int y = int(std::lround(y0 + (i + 1) * row));
        const bool active = i == FActiveStep;
        if (active) {
            painter.setPen(FHighlightPen);
            painter.setBrush(FHighlightBrush);
            // Centred on the vertical line at x = 15: text 16 high gives a box from 7 to 23. It is
            // drawn before the step's horizontal line, which would otherwise be covered where it
            // starts.
            painter.drawRect(15 - t / 2, y, 2 * (t / 2), t);
            painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(FLinePen);
        painter.drawLine(15, y + t / 2, 33, y + t / 2);
        QFont stepFont = font();
        stepFont.setBold(active);
        painter.setFont(stepFont);
        writeAt(StepTextLeft, y, FSteps.at(i), true);
    }
    painter.setFont(font());
    writeAt(5, int(std::trunc(y0 + (n + 1) * row)), tr("Finish"), false);
}
