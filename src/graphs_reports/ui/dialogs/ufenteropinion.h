#pragma once
// The opinion dialog: a user name, an expert score and an optional text that must not name the patient.

#include "foundation/telvoconstants.h"
#include "graphs_reports/ui/dialogs/uentercomments.h"

class QComboBox;
class TSpirometryRecordContainer;

class TfEnterOpinion : public TEnterComments
{
    Q_OBJECT

public:
    explicit TfEnterOpinion(QWidget *parent = nullptr);

    // The record whose patient the text must not name; not owned.
    const TSpirometryRecordContainer *SerialSpirometryRecord() const { return fpatient; }
    void setSerialSpirometryRecord(const TSpirometryRecordContainer *record) { fpatient = record; }
    TExpertScore Verdict() const;
    void setVerdict(TExpertScore value);

    QComboBox *cbVerdict;

protected:
    T3S ValidateEntries(QString &text) override;
    // An opinion may have no text.
    T3S CheckComments(QString &text) override;
    void FormCreate() override;

private:
    const TSpirometryRecordContainer *fpatient = nullptr;
};

// The message of a comment or an opinion that names the patient.
extern const QString PersonalDetailsMessage;
// Adds the message and answers tsNo when the text names the record's patient; tsYes without a record.
T3S CheckPersonalDetails(const TSpirometryRecordContainer *record, const QString &comment, QString &text);
