#pragma once
// The Yes, No, Cancel question with an "All" box, which AskYesNoCancelAll asks through.

#include "foundation/ui/ujarnform.h"
#include "foundation/uyesnocancelall.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TfYesNoCancelAll : public TJarnForm, public IYesNoCancelAllQuestion
{
    Q_OBJECT

public:
    explicit TfYesNoCancelAll(QWidget *parent = nullptr);

    // Shows the question modally: the button pressed, in its "all" form when the box is ticked.
    TDialogReturnType Ask(const TYesNoCancelAllQuestion &question) override;

    QLabel *TextLabel;
    QPushButton *YesButton;
    QPushButton *NoButton;
    QPushButton *CancelButton;
    QCheckBox *AllCheck;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    // Escape answers Cancel, when Cancel may be given.
    void reject() override;

private:
    void Answer(TDialogReturnType single);
    void UpdateCancel();

    TYesNoCancelAllQuestion FQuestion;
    TDialogReturnType modalres = rtCancel;
};

// Asks each question in the dialog, taken from the form cache.
class TYesNoCancelAllDialogAsker : public IYesNoCancelAllQuestion
{
public:
    TDialogReturnType Ask(const TYesNoCancelAllQuestion &question) override;
};
