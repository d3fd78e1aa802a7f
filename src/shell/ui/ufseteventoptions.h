#pragma once
// The dialog "Add Standard Event Times": which events the batch adds, at what times, on which days, and
// what to do with the events a day has already.

#include "foundation/ui/ujarnform.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
struct TSetEventsOptions;

class TfSetEventOptions : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfSetEventOptions(QWidget *parent = nullptr);

    // The dialog from the form cache on the options; true for OK, with the options read back.
    static bool Edit(TSetEventsOptions &options);

    // Each time picker shows its time of day only, so that a time moved on by a day shows its clock time.
    void setFormFromOptions(const TSetEventsOptions &options);
    void setOptionsFromForm(TSetEventsOptions &options) const;

    QTabWidget *pcOptions;
    QRadioButton *rbaddalways;
    QRadioButton *rbaddwhennomatch;
    QRadioButton *rbaddwhennoevents;
    QRadioButton *rbdaysofweek;
    QCheckBox *cbmonday;
    QCheckBox *cbtuesday;
    QCheckBox *cbwednesday;
    QCheckBox *cbthursday;
    QCheckBox *cbfriday;
    QCheckBox *cbsaturday;
    QCheckBox *cbsunday;
    QRadioButton *rbsequence;
    QSpinBox *nework;
    QSpinBox *nerest;
    QLineEdit *edtExposure;
    QCheckBox *cbWakeUp;
    QTimeEdit *dtpWake;
    QCheckBox *cbremovewake;
    QCheckBox *cbStartWork;
    QTimeEdit *dtpStart;
    QCheckBox *cbstartafterwake;
    QCheckBox *cbremovestartwork;
    QCheckBox *cbEndWork;
    QTimeEdit *dtpEnd;
    QCheckBox *cbremoveendwork;
    QCheckBox *cbGoToBed;
    QTimeEdit *dtpBed;
    QCheckBox *cbremovebed;

protected:
    void FormCreate() override;

private:
    QCheckBox *DayBox(int day) const;
};
