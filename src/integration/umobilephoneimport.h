#pragma once
// The XML files of readings: the PEF Logger phone app's export, and the reply of the Mini-Wright
// Digital download program, which has the same layout without notes. The root holds one "Reading"
// per reading ("pef", "fev1", "dateandtime", "note"); a root named "Error" carries an error text.

#include "foundation/sysutils.h"

#include <QString>

class IProcessUserMessage;
class TSpirometryRecord;

// Adds the file's readings to the record (the caller's editable view, inside its update bracket), each
// with its note as a comment; each step as a line of the lines sink, the summary, the error text and
// an unreadable file to the messages sink. Answers the earliest date-time handled, readings already
// there included; 0 when none. An error while adding a reading ends the import with its message;
// the readings added before stay.
TDateTime ImportMobilePhoneFile(const QString &fileName, TSpirometryRecord &record,
                                IProcessUserMessage &lines, IProcessUserMessage &messages);

// The same for the download program's reply, without notes.
TDateTime ImportMiniWrightDigitalReply(const QString &fileName, TSpirometryRecord &record,
                                       IProcessUserMessage &lines, IProcessUserMessage &messages);
