#pragma once
// The window that stands in for the data sheet until the week-by-hour data sheet arrives: it lists the
// record's readings and day events in time order, lets the user change a reading's PEF in place and add
// readings, and, as the data sheet does, leaves out the reading-range and day-count checks.

#include "foundation/sysutils.h"
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class TfDataSheetStandIn : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI
{
    Q_OBJECT

public:
    explicit TfDataSheetStandIn(QWidget *parent = nullptr);

    // The data sheet takes no values while read only.
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool readOnly);
    // Brings the first item at or after the date-time into view.
    void ScrollTo(TDateTime dt);
    // A value typed into a cell goes into the record now.
    bool CommitPendingEdit() override;

    QTableWidget *Items;
    QDateTimeEdit *NewReadingTime;
    QLineEdit *NewReadingValue;
    QPushButton *AddReadingButton;
    QLabel *Summary;

protected:
    void AfterRecalculate() override;

private:
    void ShowItems();
    void ItemChanged(QTableWidgetItem *item);
    void AddReading();
    bool Editable() const;

    bool FReadOnly = false;
    bool FFilling = false;
};
