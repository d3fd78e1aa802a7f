#pragma once
// Asks for one line of text in a small modal box captioned with the application's title, or with the
// caption given.

#include <QString>

// True when the user confirmed; value holds the text shown at first and, after OK, the answer.
bool InputQuery(const QString &prompt, QString &value);
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
