#pragma once
// The comment on one blow of the data sheet: a status that may exclude the reading, a user name and a
// text that must not name the patient. The name and the text may be empty.

#include "foundation/telvoconstants.h"
#include "graphs_reports/ui/dialogs/uentercomments.h"

class QComboBox;
class QLabel;
class TSpirometryReadingReadOnly;
class TSpirometryRecordContainer;

class TfEnterReadingComments : public TEnterComments
{
    Q_OBJECT

public:
    explicit TfEnterReadingComments(QWidget *parent = nullptr);

    // The record whose patient the text must not name; not owned.
    const TSpirometryRecordContainer *patient() const { return fpatient; }
    void setpatient(const TSpirometryRecordContainer *record) { fpatient = record; }
    TDFReadingCommentStatus Status() const;
    // The reading's status and comment; "Unchecked" and no text without a reading.
    void setExisting(const TSpirometryReadingReadOnly *reading);

    QLabel *lblStatus;
    QComboBox *cbStatus;

protected:
    T3S ValidateEntries(QString &text) override;
    T3S CheckUserName(QString &text) override;
    T3S CheckComments(QString &text) override;
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    const TSpirometryRecordContainer *fpatient = nullptr;
};
