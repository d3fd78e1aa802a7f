/*
 * Asks for one day in a modal form and converts between the date box's QDate and the program's
 * TDateTime. The caller sets the date and the explanation, runs the form and reads Date once it is
 * accepted; Ok accepts only when the box can make a date of what was typed.
 */
#include "shell/ui/ufchoosedate.h"

#include "foundation/sysutils.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/notadatelabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString DefaultExplanation = QStringLiteral("Please choose date:");

} // namespace

TfChooseDate::TfChooseDate(QWidget *parent)
    : TJarnForm(parent), lblExplanation(new QLabel(DefaultExplanation)), dtpDate(new TDateEdit),
      lblNotADate(new TNotADateLabel(dtpDate)), btnOk(new QPushButton(QStringLiteral("&Ok"))),
      btnCancel(new QPushButton(QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Please select date ..."));
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    dtpDate->setCalendarPopup(true);
    lblNotADate->setObjectName(QStringLiteral("lblNotADate"));

    auto *general = new QWidget;
    auto *fields = new QVBoxLayout(general);
    fields->addWidget(lblExplanation);
    fields->addWidget(dtpDate);
    fields->addWidget(lblNotADate);
    fields->addStretch();
    auto *pages = new QTabWidget;
    pages->addTab(general, QStringLiteral("General"));

    btnOk->setDefault(true);
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it in place of Ok.
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TfChooseDate::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(300, 170);
}

// Puts the standard explanation back, so SetExplanation has to come after this. The date itself is
// left as it was.
void TfChooseDate::FormCreate()
{
    lblExplanation->setText(DefaultExplanation);
    dtpDate->DropTypedText();
    // The date is what the dialog is for: typing goes to it.
    dtpDate->setFocus();
}

void TfChooseDate::btnOkClick()
{
    if (dtpDate->TakeTyped())
        accept();
}

TDateTime TfChooseDate::Date() const
{
    const QDate date = dtpDate->date();
    return EncodeDate(date.year(), date.month(), date.day());
}

// Only the day is kept: 45000.75, which is 18:00 on 15 March 2023, comes back from Date as 45000.
void TfChooseDate::setDate(TDateTime value)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    dtpDate->setDate(QDate(year, month, day));
}

void TfChooseDate::SetExplanation(const QString &text)
{
    lblExplanation->setText(text);
}
