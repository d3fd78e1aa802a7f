#pragma once
// The eMini-Wright meter's export file: comma-separated text, an optional demographics header and line,
// then a readings header naming the columns and one reading per line.

#include "foundation/sysutils.h"

#include <QString>

class IProcessUserMessage;
class TSpirometryRecord;

// Adds the file's readings to the record (the caller's editable view, inside its update bracket): each
// step as a line of the lines sink, the summary and an unreadable file to the messages sink. Answers
// the earliest date-time handled, readings already there included; 0 when none.
TDateTime ImportEMW1File(const QString &fileName, TSpirometryRecord &record, IProcessUserMessage &lines,
                         IProcessUserMessage &messages);
