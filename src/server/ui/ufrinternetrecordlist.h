#pragma once
// The records of the patient-details file in a list: the frame that the server dialogs embed to let the
// user pick or tick records. Filling, adding, clearing and lookup also work on another list view of the
// caller's (a dialog's hidden staging list), whose rows the frame builds the same way.

#include "server/ui/ufrinternetlist.h"

#include <cstdint>

class TfrInternetRecordList : public TfrInternetList
{
    Q_OBJECT

public:
    // The server's number of the record: what tells apart two records of one patient over the same days.
    static constexpr int RecordNumberColumn = 5;

    explicit TfrInternetRecordList(QWidget *parent = nullptr);

    // Refills the list with the records of the options' patient-details file that the filter accepts, in
    // file order, then sorts; problems reading the file are shown and leave the list empty. True when the
    // list has rows.
    bool listRecords(const TInternetDetailsFilter &filter);
    // The same into the caller's list, unsorted.
    bool listRecords(QTreeWidget &list, const TInternetDetailsFilter &filter);
    TInternetListItem *AddRecord(const TInternetPersonalDetails &details) { return AddRecord(*lv, details); }
    TInternetListItem *AddRecord(QTreeWidget &list, const TInternetPersonalDetails &details)
    {
        return AddRow(list, details);
    }

    // Overwrite one cell; the row's details stay as they are.
    void setFirstName(QTreeWidgetItem *row, const QString &text) { row->setText(1, text); }
    void setFamilyName(QTreeWidgetItem *row, const QString &text) { row->setText(2, text); }
    void setPID(QTreeWidgetItem *row, const QString &text) { row->setText(0, text); }
    void setStartDate(QTreeWidgetItem *row, const QString &text) { row->setText(3, text); }
    void setEndDate(QTreeWidgetItem *row, const QString &text) { row->setText(4, text); }

    void clearRecords() { ClearRows(*lv); }
    void clearRecords(QTreeWidget &list) { ClearRows(list); }
    bool anyRecordSelected() const { return anySelected(); }
    bool anyRecordChecked() const { return anyChecked(); }
    void copyCheckedRecords(TfrInternetRecordList &target) const { CopyCheckedRows(target); }
    // The row of the server record, or -1.
    int indexofRecordId(int32_t recordid) const { return indexofRecordId(*lv, recordid); }
    static int indexofRecordId(const QTreeWidget &list, int32_t recordid);
    // An owner's hook before filling.
    void Setup() {}

protected:
    void FillRow(TInternetListItem &row) const override;
    void NoMatch() override;
};
