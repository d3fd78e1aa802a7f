#pragma once
// The Smart Peak Flow service's export file: UTF-8 comma-separated text, a header line, then one
// reading per line with its ISO 8601 date-time, PEF, comments and location.

#include "foundation/sysutils.h"

#include <QString>

class IProcessUserMessage;
class TSpirometryRecord;

// Adds the file's readings to the record (the caller's editable view, inside its update bracket), each
// with a comment; each step as a line of the lines sink, the summary and an unreadable file to the
// messages sink. Answers the earliest date-time of the readings added; 0 when none.
TDateTime ImportSmartRaveVuriFile(const QString &fileName, TSpirometryRecord &record,
                                  IProcessUserMessage &lines, IProcessUserMessage &messages);

// The wall-clock date-time written in an ISO 8601 text ("2015-03-01T08:30:00+01:00",
// "2015-03-01 08:30:00+0100", "2015-03-01T08:30:00Z", "2015-03-01"); the offset is read and dropped,
// so that the reading keeps the hour of the patient's diary. False when the text is not such a date.
bool ReadSmartDateTime(const QString &text, TDateTime &dateTime);
