#pragma once
// "Set All Patient Data": the patient demographics dialog on the combined header of many records, in red
// so that it is never taken for the dialog of one record. Every field label reads "Set ...", each choice
// list ends in the mixture's "Various", and the date of birth and the 95% interval are left out: the
// one cannot be set for many patients at once, the other means nothing for a combined header.

#include "shell/ui/uheaderdataentry.h"

class TfAllPatientHeaderDataEntry : public TfHeaderDataEntry
{
    Q_OBJECT

public:
    explicit TfAllPatientHeaderDataEntry(QWidget *parent = nullptr);

protected:
    void DateOfBirthToRecord() override {}
    void ConfidenceIntervalToControls() override {}
};
