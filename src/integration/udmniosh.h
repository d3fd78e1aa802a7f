#pragma once
// The conversion of an EasyOne spirometer's database into records, one per patient the user chooses:
// the header from the first test, the day's events from the codes the tests carry, go-to-bed events
// from the quality grades, and a reading per test with its blows and their curves.

#include "record/recordfileconverter.h"

class IProcessUserMessageNestable;
class ITableSource;

class TdmNIOSH
{
public:
    // The database file through mdbtools. Records go to the caller, who owns them; a database without
    // EasyOne's tables raises EFileOfAnotherKind, any other failure its reason, and then no record is
    // added. Cancel in the chooser reports "Cancelled by user" with the status "error".
    static void Convert(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records);
    // The same over the tables of any source.
    static void Convert(ITableSource &tables, IProcessUserMessageNestable &sink, TReadRecords &records);
};
