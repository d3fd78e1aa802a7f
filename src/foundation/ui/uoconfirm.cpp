/*
 * Asks for OK or Cancel before an operation on files. The constructor builds the fixed parts once;
 * ShowModal fills in the words, shows or hides the count and runs the dialog. A caller that wants
 * a help page sets it before each ShowModal, as hiding the form clears it.
 */
#include "foundation/ui/uoconfirm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int LabelWidth = 340;

} // namespace

TOperationConfirm::TOperationConfirm(QWidget *parent)
    : TJarnForm(parent), DescriptionLabel(new QLabel(this)), NumberLabel(new QLabel),
      NumberPanel(new QWidget(this))
{
    for (QLabel *label : {DescriptionLabel, NumberLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(LabelWidth);
    }
    auto *numberLayout = new QVBoxLayout(NumberPanel);
    numberLayout->setContentsMargins(5, 0, 5, 0);
    numberLayout->addWidget(NumberLabel);
    NumberPanel->setFixedHeight(25);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    auto *options = new QPushButton(tr("Options"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QHBoxLayout *buttons = CreateButtonRow({ok, cancel});
    // Index 0 lies before the row's stretch, so Options stands at the far left and the other
    // buttons stay at the right.
    buttons->insertWidget(0, options);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NumberPanel);
    layout->addWidget(DescriptionLabel);
    layout->addSpacing(15);
    layout->addLayout(buttons);
    // The form keeps to its layout's size hint, so it shrinks when NumberPanel is hidden and grows
    // with a longer text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TOperationConfirm::ShowModal(int numberOfFiles, bool showNumber, const QString &text)
{
    setWindowTitle(tr("Please confirm choice ..."));
    DescriptionLabel->setText(text);
    NumberLabel->setText(
        QStringLiteral("You have chosen to perform this operation on %1 files.").arg(numberOfFiles));
    NumberPanel->setVisible(showNumber);
    return exec();
}

void TOperationConfirm::hideEvent(QHideEvent *event)
{
    TJarnForm::hideEvent(event);
    setHelpUrl(QString());
}
