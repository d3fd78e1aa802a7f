#pragma once
// The "Exclusions and Comments" window: a record's comments and exclusion ranges with their paper trail.

#include "graphs_reports/ui/uviewpapertrail.h"

class TfViewComments : public TfViewPaperTrail
{
    Q_OBJECT

public:
    explicit TfViewComments(QWidget *parent = nullptr);

    QTreeWidget *lvComments;
    QLineEdit *edtStartDate;
    QLineEdit *edtEndDate;
    QLineEdit *edtExcluded;
    QLineEdit *edtDeleted;
    QLineEdit *edtUserName;
    QPlainTextEdit *mComment;

protected:
    int EntryCount() const override;
    bool EntryDeleted(int index) const override;
    QStringList RowTexts(int index) const override;
    void ShowEntry(int index) override;
    void EditEntry(int index) override;
    void SetEntryDeleted(int index, bool deleted) override;
    bool RefillAtOnce() const override { return true; }
};
