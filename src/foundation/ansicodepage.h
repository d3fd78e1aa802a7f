#pragma once
// The Windows ANSI code page (Windows-1252) in which pass phrases are turned into bytes before they are
// hashed: one byte per character, as the stored backups and the record server expect.

#include <QByteArray>
#include <QString>

// The text as Windows-1252 bytes. A character that the code page lacks becomes "?"; lossless (when
// given) tells whether every character had a byte of its own, so that a caller can refuse a pass
// phrase that would silently match others.
QByteArray TextToAnsi(const QString &text, bool *lossless = nullptr);
