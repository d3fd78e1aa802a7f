#pragma once
// Whether a free text names the patient, before it leaves for the anonymous record server.

#include <QString>
#include <QStringList>

// True when the text holds none of the details (a patient's ID and names), compared after Unicode case
// folding; an empty detail never matches.
bool TextFreeOfPersonalDetails(const QString &text, const QStringList &details);
