#pragma once
// The few services of the operating system that the program needs beyond Qt's: the account that runs
// the program, the user's special folders and the running processes. The clipboard and dragging are
// in gui/windowsapi_clipboard.h.

#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The effective user of the process from the password database (never $USER, which anyone can set),
// and in place of a Windows domain, which this system has none of, the host name (as a local Windows
// account reports its computer). False, with both empty, when the user has no entry.
bool GetUserAndDomainNames(QString &user, QString &domain);
// Domain (the host name) + "/" + user; empty when the user has no entry.
QString GetDomainUserName();

// The user's folder of that kind; empty when the system has none. The folder for the data of
// applications is fileio's GetAppDataFolder.
QString GetSpecialFolderPath(QStandardPaths::StandardLocation folder);
QString GetMyDocumentsFolder();

// Adds the full path of the executable of every running process that may be read; others are skipped.
void GetProcessList(QStringList &strings);
// Some running process has the name, compared without regard to case, either as its full path or,
// unless compareFullPath, as its file name.
bool IsProcessRunning(const QString &name, bool compareFullPath);
