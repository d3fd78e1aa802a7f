/*
 * Adapts the paper-trail base to opinions: the protected overrides count the entries and describe,
 * show, edit or mark one of them by its index, so an index has to mean the same opinion in each
 * override.
 */
#pragma once
// The "Opinions" window: a record's opinions with their paper trail.

#include "graphs_reports/ui/uviewpapertrail.h"

class TfViewOpinions : public TfViewPaperTrail
{
    Q_OBJECT

public:
    explicit TfViewOpinions(QWidget *parent = nullptr);

    QTreeWidget *lvOpinions;
    QLineEdit *edtDate;
    QLineEdit *edtDeleted;
    QLineEdit *edtUserName;
    QLineEdit *edtScore;
    QPlainTextEdit *mOpinion;

protected:
    int EntryCount() const override;
    bool EntryDeleted(int index) const override;
    QStringList RowTexts(int index) const override;
    void ShowEntry(int index) override;
    void EditEntry(int index) override;
    void SetEntryDeleted(int index, bool deleted) override;
    bool RefillAtOnce() const override { return false; }
};
