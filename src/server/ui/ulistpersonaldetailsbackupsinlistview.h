#pragma once
// Lists the user's backups of the patient-details file into the restore dialog's list.

#include "server/utelvoservermessages_backups.h"

class QTreeWidget;

class TListPersonalDetailsBackupsInListView : public TCallListPersonalDetailsBackups
{
public:
    // The list must outlive the call.
    explicit TListPersonalDetailsBackupsInListView(QTreeWidget &listView) : FListView(listView) {}

    // One row per backup in the server's order: the id, the date "dd/mm/yyyy" and the description.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;

private:
    QTreeWidget &FListView;
};
