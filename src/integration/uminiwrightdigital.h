#pragma once
// The pair of files that the Mini-Wright Digital meter's own software exports: "Demographic.csv", one
// patient per line, and "Sessions.csv", one reading per line with its patient's ID. Each patient the
// user chooses becomes a new record.

#include "record/recordfileconverter.h"

#include <QString>

class IProcessUserMessageNestable;

class TfMiniWrightDigital
{
public:
    // Appends one record per chosen patient to records, in the order of "Demographic.csv", and makes
    // one child of the sink per record in the same order. Cancel in the chooser reports "Cancelled by
    // user" with the status "error" and appends nothing. A file that cannot be read raises, after
    // "Unexpected Error: " and the message went to the sink; nothing is appended then.
    static void Convert(const QString &demographic, const QString &sessions,
                        IProcessUserMessageNestable &sink, TReadRecords &records);
};
