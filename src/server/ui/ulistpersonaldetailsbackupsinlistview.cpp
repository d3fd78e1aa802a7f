/*
 * Runs the inherited call and, once it succeeds, rebuilds the list's rows from fbackups.
 */
#include "server/ui/ulistpersonaldetailsbackupsinlistview.h"

#include "foundation/dates.h"

#include <QTreeWidget>

bool TListPersonalDetailsBackupsInListView::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    if (!TCallListPersonalDetailsBackups::processRequest(UserMessageProcessor))
        return false;
    // Cleared only after the call succeeds, so a failed one leaves the earlier rows showing.
    FListView.clear();
    for (int i = 0; i < fbackups->Count(); ++i) {
        const ttelvopersonaldetailsfilebackup &backup = *fbackups->Items(i);
        // The list given as parent owns the row and deletes it in clear().
        new QTreeWidgetItem(&FListView, {QString::number(backup.backupid), DateToDMY(backup.backupdate),
                                         backup.backupdescription});
    }
    return true;
}
