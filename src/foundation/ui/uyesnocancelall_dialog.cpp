/*
 * Asks a Yes, No or Cancel question in a modal dialog whose "All" box turns the answer into its
 * "all" form. Ask loads the question into the controls and runs the dialog; a button or Escape
 * goes through Answer, which stores the result and closes. Whether Cancel is enabled depends on
 * both the question and the box, so it is worked out again when either changes.
 */
#include "foundation/ui/uyesnocancelall_dialog.h"

#include "foundation/strings_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString DialogCaption = QStringLiteral("Telvo Utilities");

bool IsAllAnswer(TDialogReturnType answer)
{
    return answer == rtYesAll || answer == rtNoAll || answer == rtCancelAll;
}

TDialogReturnType AllForm(TDialogReturnType single)
{
    switch (single) {
    case rtYes:
        return rtYesAll;
    case rtNo:
        return rtNoAll;
    default:
        return rtCancelAll;
    }
}

} // namespace

TfYesNoCancelAll::TfYesNoCancelAll(QWidget *parent)
    : TJarnForm(parent), TextLabel(new QLabel(this)), YesButton(new QPushButton(tr("&Yes"), this)),
      NoButton(new QPushButton(tr("&No"), this)), CancelButton(new QPushButton(tr("&Cancel"), this)),
      AllCheck(new QCheckBox(tr("&All"), this))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    TextLabel->setTextFormat(Qt::PlainText);
    TextLabel->setWordWrap(true);
    TextLabel->setAlignment(Qt::AlignCenter);
    connect(YesButton, &QPushButton::clicked, this, [this] { Answer(rtYes); });
    connect(NoButton, &QPushButton::clicked, this, [this] { Answer(rtNo); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Answer(rtCancel); });
    connect(AllCheck, &QCheckBox::toggled, this, &TfYesNoCancelAll::UpdateCancel);

    QHBoxLayout *buttons = CreateButtonRow({YesButton, NoButton, CancelButton});
    buttons->insertWidget(0, AllCheck);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 10);
    layout->setSpacing(16);
    layout->addWidget(TextLabel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The label wraps to the width of the button row, so this is measured after the box has joined
    // the row; longer text makes the dialog taller, not wider.
    TextLabel->setFixedWidth(buttons->sizeHint().width());
}

void TfYesNoCancelAll::FormCreate()
{
    setWindowTitle(DialogCaption);
    setHelpUrl(QString());
}

TDialogReturnType TfYesNoCancelAll::Ask(const TYesNoCancelAllQuestion &question)
{
    FQuestion = question;
    AllCheck->setEnabled(question.EnableAll);
    AllCheck->setChecked(IsAllAnswer(question.Initial));
    // Called directly because setChecked emits toggled only on a change: a new question may alter
    // the rule while the box stays as it was.
    UpdateCancel();
    setWindowTitle(question.Title.isEmpty() ? DialogCaption : question.Title);
    TextLabel->setText(DisplayedLineBreaks(question.Text));
    // The form is reused, so an answer left from the previous question must not be returned.
    modalres = rtCancel;
    exec();
    return modalres;
}

void TfYesNoCancelAll::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    QPushButton *initial = YesButton;
    switch (AllChoiceToSingleChoice(FQuestion.Initial)) {
    case rtNo:
        initial = NoButton;
        break;
    case rtCancel:
        // A disabled button cannot take the focus, so No stands in for Cancel.
        initial = CancelButton->isEnabled() ? CancelButton : NoButton;
        break;
    default:
        break;
    }
    initial->setDefault(true);
    initial->setFocus();
}

void TfYesNoCancelAll::UpdateCancel()
{
    CancelButton->setEnabled(FQuestion.CancelEnabled(AllCheck->isChecked()));
}

void TfYesNoCancelAll::Answer(TDialogReturnType single)
{
    modalres = AllCheck->isChecked() ? AllForm(single) : single;
    done(QDialog::Accepted);
}

void TfYesNoCancelAll::reject()
{
    // With Cancel disabled, Escape does nothing and the question stays open.
    if (CancelButton->isEnabled())
        Answer(rtCancel);
}

TDialogReturnType TYesNoCancelAllDialogAsker::Ask(const TYesNoCancelAllQuestion &question)
{
    const TCachedForm<TfYesNoCancelAll> dialog = TJarnForm::CreateForm<TfYesNoCancelAll>();
    return dialog->Ask(question);
}
