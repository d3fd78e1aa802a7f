/*
 * Adds a status list for one blow to the comment dialog and loosens what the dialog accepts. The
 * checks of the user name and of the text always pass here, and ValidateEntries adds a check of
 * the text against the patient's personal details. FormCreate forgets the patient, so setpatient
 * has to be called after it.
 */
#include "shell/ui/ufenterreadingcomments.h"

#include "graphs_reports/ui/dialogs/ufenteropinion.h"
#include "record/uobjects_timelineitems.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TfEnterReadingComments::TfEnterReadingComments(QWidget *parent)
    : TEnterComments(parent), lblStatus(new QLabel(QStringLiteral("This blow is:"))), cbStatus(new QComboBox)
{
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    lblComments->setText(QStringLiteral("Comments for Blow"));
    // Status() and setExisting cast between index and status, so the values must run from 0
    // without gaps.
    for (int status = rcsUnassigned; status <= rcsNotOK; ++status)
        cbStatus->addItem(ReadingCommentStatusToString(TDFReadingCommentStatus(status)));
    cbStatus->setCurrentIndex(0);
    auto *note = new QLabel(
        QStringLiteral("Setting to \"Checked and Bad\" will exclude the reading from the analysis"));
    note->setWordWrap(true);
    FieldsLayout->addWidget(lblStatus);
    FieldsLayout->addWidget(cbStatus);
    FieldsLayout->addWidget(note);
    resize(406, 360);
}

void TfEnterReadingComments::FormCreate()
{
    fpatient = nullptr;
}

void TfEnterReadingComments::showEvent(QShowEvent *event)
{
    // The base class goes first, so that the position set here is the one that lasts.
    TEnterComments::showEvent(event);
    // Over the main window rather than wherever the screen's middle is.
    if (const QWidget *main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow())
        move(main->geometry().center() - rect().center());
}

TDFReadingCommentStatus TfEnterReadingComments::Status() const
{
    return TDFReadingCommentStatus(cbStatus->currentIndex());
}

void TfEnterReadingComments::setExisting(const TSpirometryReadingReadOnly *reading)
{
    cbStatus->setCurrentIndex(reading ? int(reading->Status()) : 0);
    setComments(reading ? reading->Comment() : QString());
}

T3S TfEnterReadingComments::CheckUserName(QString &)
{
    return tsYes;
}

T3S TfEnterReadingComments::CheckComments(QString &)
{
    return tsYes;
}

// Both checks run even when the first one fails, and both are given the same text to write to,
// before T3SAnd joins their results.
T3S TfEnterReadingComments::ValidateEntries(QString &text)
{
    const T3S entries = TEnterComments::ValidateEntries(text);
    return T3SAnd(entries, CheckPersonalDetails(fpatient, Comments(), text));
}
