#pragma once
// Saving a record to its local XML record file (".TXF"): asking a file name when the record has none,
// the extension, and the question before an existing file is overwritten. The combined save uses it
// for a record that belongs neither on the record server nor in the EPR.

#include <QString>

class TSpirometryRecordContainer;
class TSpirometryRecordSaveable;

// True at once when the record has a file name; otherwise the shared save dialog asks one, starting
// from the options' next automatic name with the extension, and the record takes it (asking before it
// overwrites). False when the dialog is cancelled.
bool ChooseRecordFileName(TSpirometryRecordContainer &record, const QString &extension);

// Chooses a name, gives it the extension ".txf" unless it already ends in ".txf" in any letter case (an
// existing "x.TXF" keeps its name, so that saving replaces it rather than leaving it beside a new
// "x.txf"), and saves with the overwrite check. False only when the file-name dialog was cancelled: a
// declined overwrite leaves the record changed and answers true, so that a batch goes on. A failed
// write raises and leaves the record changed.
bool SaveRecordToTXFFile(TSpirometryRecordContainer &record);

// Asks before an existing file is overwritten when the record's name is new; false when the user
// declined. Then writes the file, which clears the record's changed mark.
bool SaveRecordWithOverwriteCheck(TSpirometryRecordSaveable &saveable);
