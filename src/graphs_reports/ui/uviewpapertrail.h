#pragma once
// The common ground of the opinion and comment list windows: a record's entries with their paper trail
// (current, deleted or all), the selected entry's details, and Edit, Delete and Restore. Entries are
// never removed: Delete and Restore only set the mark, Edit adds a replacement and marks the old entry.
// Every row keeps its entry's index in the record's full list, which each action uses.

#include "shell/ui/ucurrentpatientmdi.h"

#include <QList>
#include <QStringList>

class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class TfViewPaperTrail : public TfCurrentSerialSpirometryRecordMDI
{
    Q_OBJECT

public:
    QTreeWidget *List;
    QRadioButton *rbCurrent;
    QRadioButton *rbDeleted;
    QRadioButton *rbAll;
    QGroupBox *gbDetails;
    QPlainTextEdit *mDetails;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QPushButton *btnRestore;

    // Clears the list and lists the entries the radio buttons ask for; selects the first row.
    void FillList();
    // The full-list index of the selected row's entry; -1 when no row is selected.
    int SelectedIndex() const;

protected:
    TfViewPaperTrail(const QString &caption, const QStringList &columns, const QList<int> &widths,
                     const QList<int> &widenedColumns, QWidget *parent);

    // The record's full list.
    virtual int EntryCount() const = 0;
    virtual bool EntryDeleted(int index) const = 0;
    virtual QStringList RowTexts(int index) const = 0;
    // Fills the detail fields and the memo from the entry.
    virtual void ShowEntry(int index) = 0;
    virtual void EditEntry(int index) = 0;
    virtual void SetEntryDeleted(int index, bool deleted) = 0;
    // Whether the list is filled again at once after Delete and Restore, rather than on the record's
    // change notification.
    virtual bool RefillAtOnce() const = 0;

    // A read-only detail field under its label.
    QLineEdit *AddDetail(const QString &name, const QString &label);

    // The entries are the record's own: its figures serve only the window's checks, and those the
    // report already calculates in the background are shared rather than made again here. The list
    // follows a change at once, not when the figures arrive.
    bool CalculatesInBackground() const override { return true; }
    void RecordChangedRecheck() override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowDetails();
    void ClearDetails();
    void EditClick();
    void SetDeletedClick(bool deleted);

    QFormLayout *FDetailFields;
    QList<QLineEdit *> FDetailEdits;
    QList<int> FWidenedColumns;
    QList<int> FWidths;
};

// "Yes" or "No".
QString YesNo(bool value);
// "Paper Trail" for a deleted entry, else "Current".
QString PaperTrailText(bool deleted);
// A date-time of an entry in the details: "dd/mm/yyyy hh:nn:ss".
QString DetailDateTime(double dt);
