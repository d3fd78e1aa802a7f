#pragma once
// Picks a folder. The flags and the root folder of a shell folder browser (computers, printers, domains,
// the shell's root) are accepted and have no effect here: the dialog offers file-system folders only.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

enum TBrowseFlag
{
    bfFileSysDirsOnly = 0x1,
    bfDontGoBelowDomain = 0x2,
    bfStatusText = 0x4,
    bfFileSysAncestors = 0x8,
    bfBrowseForComputer = 0x10,
    bfBrowseForPrinter = 0x20
};

enum TSHFolders
{
    foDesktop,
    foDesktopExpanded,
    foMyComputer
};

class TBrowseFolder : public QObject
{
    Q_OBJECT

public:
    explicit TBrowseFolder(QWidget *owner = nullptr);

    QString Title;
    // The folder chosen last; an existing folder here is selected when the dialog opens.
    QString Directory;
    int Flags = bfFileSysDirsOnly | bfStatusText;
    TSHFolders RootFolder = foDesktopExpanded;
    // The window the dialog belongs to (the owner when not set).
    QPointer<QWidget> ParentHandle;
    // The folder selected at the moment, while the dialog is open.
    QString SelectedDirectory;

    // True when the user chose a folder (now in Directory and SelectedDirectory); false, changing
    // nothing, when the dialog was cancelled.
    bool Execute();

signals:
    void Initialized();
    void SelectionChanged(const QString &folder);

private:
    QPointer<QWidget> FOwner;
};
