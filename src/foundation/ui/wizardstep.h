#pragma once
// The step list of a wizard: "Start", the steps with the active one highlighted, and "Finish". It shows
// the active step's page and enables the wizard's Previous, Next and Finish buttons; after each step
// change and after each input in its window it looks at the buttons again (once per turn of the event
// loop) and then emits Validate, so that the wizard can disable them further.

#include <QBrush>
#include <QPen>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QTabWidget;
class TJarnPageControl;

class TWizardStep : public QWidget
{
    Q_OBJECT

public:
    explicit TWizardStep(QWidget *parent = nullptr);

    const QStringList &Steps() const { return FSteps; }
    void setSteps(const QStringList &steps);
    int ActiveStep() const { return FActiveStep; }
    // A step past the last, a negative one or the active one is ignored. OnStepChanged may refuse the
    // change, which then leaves everything as it was.
    void setActiveStep(int step);
    // The step before the last change.
    int LastStep() const { return FLastStep; }

    // Maroon text, navy lines, a black highlight pen and an aqua highlight brush on the button face.
    void setTextPen(const QPen &pen);
    void setLinePen(const QPen &pen);
    void setHighlightPen(const QPen &pen);
    void setHighlightBrush(const QBrush &brush);
    void setBackBrush(const QBrush &brush);

    // The pages that follow the active step.
    void setPageControl(TJarnPageControl *pages);
    void setWinPageControl(QTabWidget *tabs);
    // Previous and Next step back and forward; Finish is only enabled and disabled.
    void setPrevious(QAbstractButton *button);
    void setNext(QAbstractButton *button);
    void setFinish(QAbstractButton *button);

    // Answers false to refuse a step change.
    std::function<bool()> OnStepChanged;

signals:
    void Validate();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyStep();
    void ScheduleButtons();
    void UpdateButtons();

    QStringList FSteps;
    int FActiveStep = 0;
    int FLastStep = 0;
    QPen FTextPen;
    QPen FLinePen;
    QPen FHighlightPen;
    QBrush FHighlightBrush;
    QBrush FBackBrush;
    QPointer<TJarnPageControl> FPageControl;
    QPointer<QTabWidget> FWinPageControl;
    QPointer<QAbstractButton> FPrevious;
    QPointer<QAbstractButton> FNext;
    QPointer<QAbstractButton> FFinish;
    bool FButtonsPending = false;
};
