#pragma once
// The readers of record files that other subsystems provide: the older record format (.TDF, .TD1 and
// its day file) and the files of meter programs (Micro Medical worksheets, EasyOne and Spida 5
// databases, Mini-Wright Digital export pairs). Each subsystem sets its reader at start-up; a file
// whose reader is not set fails to open with the message the open-record set gives for it. What a
// reader hands back is in record/recordfileconverter.h.

#include "record/recordfileconverter.h"

#include <QString>

#include <functional>

class IProcessUserMessage;
class IProcessUserMessageNestable;

struct TRecordFileConverters
{
    // An older-format file, reading its day file too; linear for ".TD1".
    std::function<void(const QString &fileName, bool linear, IProcessUserMessage &sink,
                       TReadRecords &records)>
        OldFormat;
    // Through the spreadsheet program.
    TRecordFileConverter MicroMedicalWK1;
    TRecordFileConverter EasyOneMDB;
    TRecordFileConverter Spida5MDB;
    std::function<void(const QString &demographicFile, const QString &sessionsFile,
                       IProcessUserMessageNestable &sink, TReadRecords &records)>
        MiniWrightDigital;
};

// The readers of the run; empty ones until their subsystems set them.
TRecordFileConverters &RecordFileConverters();
