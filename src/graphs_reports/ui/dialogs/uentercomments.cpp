/*
 * Provides the dialog for entering a name and a comment, with helpers for line ends and validation
 * messages. OK runs the checks, which append their messages to one text and return a T3S; the
 * combined answer decides whether the dialog closes, refuses or asks. Comments and setComments
 * convert between the record's CR LF line ends and the memo's plain LF, so callers handle record
 * text only.
 */
#include "graphs_reports/ui/dialogs/uentercomments.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TEnterComments::Separator = QStringLiteral("\r\n\r\n");

// Existing pairs are reduced to LF first; otherwise "a\r\nb" would come out as "a\r\r\nb".
QString MemoTextToRecord(const QString &memoText)
{
    QString text = memoText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Pairs go before single CRs, or each pair would turn into two line breaks: "a\r\nb\rc" becomes
// "a\nb\nc".
QString RecordTextToMemo(const QString &recordText)
{
    QString text = recordText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The separator goes only between messages, so the first one added to an empty text stands without
// it.
void AppendMessage(QString &text, const QString &separator, const QString &message)
{
    if (!text.isEmpty())
        text += separator;
    text += message;
}

// tsYes passes without showing the text, and tsNo shows it and leaves no choice. For tsNotSure the
// user decides, and any answer but Yes counts as a refusal.
bool ConfirmValidation(T3S result, const QString &text, const QString &separator, const QString &question)
{
    switch (result) {
    case tsYes:
        return true;
    case tsNo:
        ShowMessage(text);
        return false;
    case tsNotSure:
        break;
    }
    return ApplicationMessageBox(text + separator + question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

TEnterComments::TEnterComments(QWidget *parent)
    : TJarnForm(parent), gbComments(new QGroupBox(QStringLiteral("Comments"))), edtName(new QLineEdit),
      lblComments(new QLabel(QStringLiteral("Comments"))), mComments(new QPlainTextEdit),
      btnOk(new QPushButton(QStringLiteral("&Ok"))), btnCancel(new QPushButton(QStringLiteral("&Cancel"))),
      FieldsLayout(new QVBoxLayout)
{
    setWindowTitle(QStringLiteral("Enter Comments"));
    edtName->setObjectName(QStringLiteral("edtName"));
    mComments->setObjectName(QStringLiteral("mComments"));
    lblComments->setObjectName(QStringLiteral("lblComments"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *group = new QVBoxLayout(gbComments);
    group->addWidget(new QLabel(QStringLiteral("Name: (Title, First Name, Middle Initials, Last Name)")));
    group->addWidget(edtName);
    group->addWidget(lblComments);
    group->addWidget(mComments, 1);
    // Added empty below the memo; without margins of its own, whatever is put into it lines up
    // with the fields above.
    FieldsLayout->setContentsMargins(0, 0, 0, 0);
    group->addLayout(FieldsLayout);

    btnOk->setDefault(true);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TEnterComments::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CreateHelpButton());
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbComments, 1);
    layout->addLayout(buttons);
    resize(406, 279);
}

QString TEnterComments::Comments() const
{
    return MemoTextToRecord(mComments->toPlainText());
}

void TEnterComments::setComments(const QString &value)
{
    mComments->setPlainText(RecordTextToMemo(value));
}

QString TEnterComments::UserName() const
{
    return edtName->text();
}

void TEnterComments::setUserName(const QString &value)
{
    edtName->setText(value);
}

// Replaces the name field too, so an earlier setUserName is lost.
void TEnterComments::setTitles(const QString &formTitle, const QString &commentTitle, const QString &userName)
{
    setWindowTitle(formTitle);
    lblComments->setText(commentTitle);
    setUserName(userName);
}

// Both checks run whatever the first one answers. With both fields empty the text holds the name
// message, a blank line and the comment message, and the user sees them together.
T3S TEnterComments::ValidateEntries(QString &text)
{
    // In this order, so that the messages are too.
    const T3S name = T3SAnd(tsYes, CheckUserName(text));
    return T3SAnd(name, CheckComments(text));
}

// Only an empty field fails; a name of spaces passes.
T3S TEnterComments::CheckUserName(QString &text)
{
    if (!UserName().isEmpty())
        return tsYes;
    AppendMessage(text, Separator, QStringLiteral("Please enter your name"));
    return tsNo;
}

T3S TEnterComments::CheckComments(QString &text)
{
    if (!mComments->toPlainText().isEmpty())
        return tsYes;
    AppendMessage(text, Separator, QStringLiteral("Please enter a comment"));
    return tsNo;
}

// The question is put only when ValidateEntries answers tsNotSure; a plain tsNo shows just the
// messages.
bool TEnterComments::ConfirmEntries()
{
    QString text;
    const T3S result = ValidateEntries(text);
    return ConfirmValidation(result, text, Separator, QStringLiteral("Do you wish to save anyway?"));
}

int TEnterComments::ShowModal()
{
    // Typing starts in the comment, although the name field comes first in the layout.
    mComments->setFocus();
    return exec();
}

// When the entries are refused the dialog stays open with what was typed.
void TEnterComments::OkClick()
{
    if (ConfirmEntries())
        accept();
}
