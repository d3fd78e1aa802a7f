#pragma once
// The conversion of a Spida 5 database into records, one per patient the user chooses: the header from
// the patient's details and a reading per test result with its values and curves.

#include "record/recordfileconverter.h"

class IProcessUserMessageNestable;
class ITableSource;

class TdmSpida5
{
public:
    // The database file through mdbtools. Records go to the caller, who owns them, each with a child of
    // the sink for its messages; a database without Spida 5's tables raises EFileOfAnotherKind, any
    // other failure its reason, and then no record is added. Cancel in the chooser reports "Cancelled by
    // user" with the status "error".
    static void Convert(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records);
    // The same over the tables of any source; fileName becomes the records' converted-from file name.
    static void Convert(ITableSource &tables, const QString &fileName, IProcessUserMessageNestable &sink,
                        TReadRecords &records);
};
