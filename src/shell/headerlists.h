#pragma once
// Writing a header's string lists (jobs, treatments, development sets) back from a dialog's list box.

#include <QList>
#include <QStringList>

class TJarnStringList;

// The list takes the texts in order, and each entry's flag object the flag, when flags are given.
// Only what differs is changed, so a list that already agrees is not edited at all and its record
// is not marked as changed.
void UpdateStringList(TJarnStringList &list, const QStringList &texts, const QList<bool> *flags = nullptr);
