#pragma once
// The form of the per-user settings file: QSettings keeps the values and these read and write them in
// the INI form that QSettings itself uses, through the checked writer of fileio.h. QSettings' own
// writer commits whatever part of the file reached the disk, so that a full disk would leave an
// empty or short settings file behind.

#include <QByteArray>
#include <QSettings>

// The format to open the program's settings with (files ending ".conf", in the folder of the INI
// format's user scope).
QSettings::Format SettingsFileFormat();

// The file's text for the values, keys such as "Options/Analysis/Name" grouped into sections.
QByteArray SettingsFileText(const QSettings::SettingsMap &values);
// The values of a file's text. Lines that are not a section or a key=value pair are passed over, so
// that a file edited by hand keeps everything still readable in it.
QSettings::SettingsMap SettingsFromFileText(const QByteArray &text);
