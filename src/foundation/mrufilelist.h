#pragma once
// The files most recently closed, newest first, kept in the settings store between runs. The menu
// that shows them belongs to the main window.

#include <QString>
#include <QStringList>

class TProgramInformation;

class TMRUFileList
{
public:
    // Loads the list from the store, which must outlive it.
    explicit TMRUFileList(TProgramInformation &store);
    // Writes the list back.
    ~TMRUFileList();
    TMRUFileList(const TMRUFileList &) = delete;
    TMRUFileList &operator=(const TMRUFileList &) = delete;

    // How many recent files are shown.
    int MaxMRUDisplayCount() const { return FMaxMRUDCount; }
    void setMaxMRUDisplayCount(int count);
    // How many recent files are kept; lowering it drops the oldest and lowers the display count.
    int MaxMRUStoreCount() const { return FMaxMRUSCount; }
    void setMaxMRUStoreCount(int count);

    // While updates are open the list is not trimmed to the store count.
    void BeginUpdates();
    void EndUpdates();

    // Puts the file at the front; a name already in the list (letter case ignored) moves there.
    void FileClosed(const QString &fileName);
    // Newest first.
    const QStringList &Files() const { return FMRUList; }

    // False when the store could not be written.
    bool Save();

private:
    void Load();
    void Trim();

    TProgramInformation *FStore;
    int FMaxMRUDCount = 4;
    int FMaxMRUSCount = 10;
    QStringList FMRUList;
    int FUpdateCount = 0;
};
