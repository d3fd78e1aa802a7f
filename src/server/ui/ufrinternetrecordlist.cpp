/*
 * Fills either the frame's own list or one passed in by the caller with entries loaded from the
 * patient-details file, and finds rows by the server's record number. Both fills share one
 * routine, but only the frame's own list is sorted afterwards.
 */
#include "server/ui/ufrinternetrecordlist.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"

TfrInternetRecordList::TfrInternetRecordList(QWidget *parent)
    : TfrInternetList({tr("Patient ID"), tr("First Name"), tr("Surname"), tr("Start Date"), tr("End Date"),
                       tr("Record No.")},
                      parent)
{
    lv->headerItem()->setTextAlignment(RecordNumberColumn, Qt::AlignRight | Qt::AlignVCenter);
}

bool TfrInternetRecordList::listRecords(const TInternetDetailsFilter &filter)
{
    const bool any = listRecords(*lv, filter);
    Sort();
    return any;
}

bool TfrInternetRecordList::listRecords(QTreeWidget &list, const TInternetDetailsFilter &filter)
{
    const TProgramOptions *options = RegisteredProgramOptions();
    list.setUpdatesEnabled(false);
    // Clearing comes before loading, so when the load returns null the loop is skipped, the list
    // stays empty and the result is false.
    clearRecords(list);
    TProcessMessageInPopup popup;
    if (const auto records =
            LoadPersonalDetailsList(options ? options->InternetPersonalDetailsFilename() : QString(), popup))
        for (int i = 0; i < records->Count(); ++i)
            if (filter(*records->getByIndex(i)))
                AddRecord(list, *records->getByIndex(i));
    list.setUpdatesEnabled(true);
    return list.topLevelItemCount() > 0;
}

int TfrInternetRecordList::indexofRecordId(const QTreeWidget &list, int32_t recordid)
{
    return IndexOf(list, [recordid](const TInternetPersonalDetails &details) {
        return details.InternetRecordId == recordid;
    });
}

void TfrInternetRecordList::FillRow(TInternetListItem &row) const
{
    const TInternetPersonalDetails &details = row.Details();
    FillPatientColumns(row, details.StartDate, details.ReadOnlyRecord);
    setDateCell(row, 4, details.EndDate);
    // Two records of one patient may cover the same days: the server's number tells them apart.
    row.setText(RecordNumberColumn, QString::number(details.InternetRecordId));
    // The number is stored as a number beside its text, because as text "10" would sort before
    // "9".
    row.setData(RecordNumberColumn, SortValueRole, details.InternetRecordId);
    row.setTextAlignment(RecordNumberColumn, Qt::AlignRight | Qt::AlignVCenter);
}

void TfrInternetRecordList::NoMatch()
{
    // In Qt the current item is separate from the selection, so both are dropped; otherwise the
    // keyboard focus would stay on the old row.
    lv->clearSelection();
    lv->setCurrentItem(nullptr);
}
