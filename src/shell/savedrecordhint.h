#pragma once
// The hint line's word that a record was saved lasts until that record next changes or closes, or a few
// seconds, whichever comes first: an old success must not read as the state of a record edited since.
// A later hint in the line is left alone.

#include <QString>

class TSpirometryRecordContainer;

// How long the word stays when nothing happens to the record.
constexpr int SavedRecordHintMilliseconds = 5000;

// Shows the text in the hint line; it replaces the word of an earlier save.
void ShowSavedRecordHint(TSpirometryRecordContainer &record, const QString &text);
