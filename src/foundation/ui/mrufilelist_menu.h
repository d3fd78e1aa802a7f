#pragma once
// The recent files on a menu: the newest of them as numbered items, and "&More ...." for a dialog that
// picks several of them at once. The menu keeps its own actions; this class adds its items after them
// (with a separator when the menu has items of its own) and knows its items by their actions, never by
// their captions.
//
// The list and the menu stay their owner's and must outlive this class. Change the list through this
// class, so that the menu follows it.

#include "foundation/ui/ujarnform.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

class QAction;
class QListWidget;

class TMRUFileList;

class TMRUFileListMenu : public QObject
{
    Q_OBJECT

public:
    explicit TMRUFileListMenu(TMRUFileList &list, QObject *parent = nullptr);
    // Takes its items off the menu.
    ~TMRUFileListMenu() override;

    // The menu the items go in; nullptr takes them off.
    QMenu *ActionClient() const { return FActionClient; }
    void setActionClient(QMenu *menu);

    void setMaxMRUDisplayCount(int count);
    void setMaxMRUStoreCount(int count);
    // While updates are open the menu is not rebuilt.
    void BeginUpdates();
    void EndUpdates();
    void FileClosed(const QString &fileName);

    // The items this class put on the menu, in order (separator, files, "&More ....").
    const QList<QAction *> &Actions() const { return FActions; }
    // The caption of a file item: "&" + position + " " + the name for positions 0 to 9, the bare name
    // after; an "&" of the name shows as it is.
    static QString ItemCaption(int position, const QString &fileName);

signals:
    void MRUFileClicked(const QString &fileName);
    // The files picked in the "more" dialog, newest first.
    void MRUFilesClicked(const QStringList &fileNames);

private:
    void Rebuild();
    void RemoveItems();
    void BuildItems();
    void MoreClick();

    TMRUFileList *FList;
    QPointer<QMenu> FActionClient;
    QList<QAction *> FActions;
    int FUpdateCount = 0;
};

// Picks several recent files at once.
class TfMRUFileListMoreDialog : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfMRUFileListMoreDialog(QWidget *parent = nullptr);

    QListWidget *FileListBox;

    // Lists the files, all unselected.
    void setFiles(const QStringList &fileNames);
    // The selected files, in list order.
    QStringList SelectedFiles() const;

protected:
    void showEvent(QShowEvent *event) override;
};
