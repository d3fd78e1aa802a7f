#pragma once
// The comment dialog with a date range: a user name, a range picked or typed, a free text and whether the
// readings of the range are excluded. TfenterTelvoComment adds the check that the text does not name the
// record's patient.

#include "foundation/jarntypedlists.h"
#include "foundation/jarntypes.h"
#include "foundation/sysutils.h"
#include "foundation/ui/ujarnform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TDateEdit;
class TSpirometryRecordContainer;

class TfEnterCommentsForDateRange : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfEnterCommentsForDateRange(QWidget *parent = nullptr);

    QString UserName() const;
    void setUserName(const QString &value);
    QString Comments() const;
    void setComments(const QString &value);
    // The date of the date picker and the time of day of the time picker, to the millisecond.
    TDateTime StartDT() const;
    void setStartDT(TDateTime value);
    TDateTime EndDT() const;
    void setEndDT(TDateTime value);
    bool Excluded() const;
    void setExcluded(bool value);
    // Filled by the caller before showing; emptied when the dialog hides.
    TJarnDateRangeList *SuggestedDates() const { return FSuggestedDates.Editable(); }
    bool DatesEntered() const { return FDatesEntered; }
    void setDatesEntered(bool value) { FDatesEntered = value; }

    // Validates; a refusal is shown, a doubt asked. True when the entries may be kept.
    bool ConfirmEntries();
    // QDialog::Accepted for OK.
    int ShowModal();

    QLineEdit *edtName;
    TDateEdit *dtpFromDate;
    QTimeEdit *dtpFromTime;
    TDateEdit *dtpToDate;
    QTimeEdit *dtpToTime;
    // Say why the typed text of either date is taken for no date.
    QLabel *lblFromNotADate;
    QLabel *lblToNotADate;
    QListWidget *lbSuggestedDates;
    QPlainTextEdit *mComments;
    QCheckBox *cbExclude;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *sbAddDates;

    static const QString Separator;

protected:
    // tsYes accepts, tsNo refuses with the messages collected in text, tsNotSure asks.
    virtual T3S ValidateEntries(QString &text);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void OkClick();
    // Takes both typed dates; false, with the focus in the first that is no date.
    bool DatesReadable();
    void SuggestionClicked();
    void PickerChanged();
    void AddDatesClick();

    TJarnDateRangeListContainer FSuggestedDates;
    bool FDatesEntered = false;
    bool FSettingPickers = false;
};

class TfenterTelvoComment : public TfEnterCommentsForDateRange
{
    Q_OBJECT

public:
    explicit TfenterTelvoComment(QWidget *parent = nullptr);

    // The record whose patient the text must not name; not owned.
    const TSpirometryRecordContainer *SerialSpirometryRecord() const { return fpatient; }
    void setSerialSpirometryRecord(const TSpirometryRecordContainer *record) { fpatient = record; }

protected:
    T3S ValidateEntries(QString &text) override;
    void FormCreate() override;

private:
    const TSpirometryRecordContainer *fpatient = nullptr;
};
