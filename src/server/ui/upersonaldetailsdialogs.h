#pragma once
// What the patient-details tools' dialogs share: the question before a file the user chose is replaced,
// their word-wrapped texts and the link to the help page on sharing the patient-details file.

#include <QString>

class QLabel;
class QWidget;

// True when the file does not exist, or the user agrees to overwrite it.
bool MayOverwritePersonalDetailsFile(const QString &fileName);
// A word-wrapped text.
QLabel *WrappedLabel(const QString &text, QWidget *parent);
// "Sharing your patient details file", opening its help page in the browser.
QLabel *SharingPatientDetailsLink(QWidget *parent);
