/*
 * Ties a label to a date box: the constructor makes the box keep invalid text, and each
 * InvalidTextChanged signal makes Update rebuild the words and show or hide the label.
 */
#include "foundation/ui/notadatelabel.h"

#include "foundation/ui/dateedit.h"

TNotADateLabel::TNotADateLabel(TDateEdit *box, QWidget *parent) : QLabel(parent), FBox(box)
{
    setStyleSheet(QStringLiteral("color: red"));
    setWordWrap(true);
    hide();
    box->setKeepsInvalidText(true);
    connect(box, &TDateEdit::InvalidTextChanged, this, &TNotADateLabel::Update);
}

void TNotADateLabel::Update()
{
    const QString typed = FBox->InvalidText();
    // Text that parses as a date was refused for its year, so it gets the other wording.
    QString text =
        DateFromTypedText(typed).isValid()
            ? QStringLiteral("\"%1\" is before 1900.\nType a date from 1900 on").arg(typed)
            : QStringLiteral("\"%1\" is not a date.\nType it as 14/3/2025 (day/month/year)").arg(typed);
    // A box that may be left without a date says how.
    if (!FBox->specialValueText().isEmpty())
        text += QStringLiteral(", or leave it empty if it is not known");
    setText(text + u'.');
    setVisible(FBox->HasInvalidText());
}
