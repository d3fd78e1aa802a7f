#pragma once
// The readers of record files that other subsystems provide: the older record format (.TDF, .TD1 and
// its day file) and the files of meter programs (Micro Medical worksheets, EasyOne and Spida 5
// databases, Mini-Wright Digital export pairs). Each subsystem sets its reader at start-up; a file
// whose reader is not set fails to open with the message the open-record set gives for it.
//
// A reader appends the records it read (each with its description in its header) and reports
// problems to the sink; it raises when it cannot read the file at all. A reader that makes several
// records makes one child of the sink per record, in the order of the records, for their messages.

#include "foundation/sysutils.h"
#include "record/uobjects_record.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IProcessUserMessage;
class IProcessUserMessageNestable;

// What a converter raises for a file that is not of its kind (a database without its tables), so that
// the next converter is tried without a word; any other error says why the file could not be read.
TELVO_DECLARE_EXCEPTION(EFileOfAnotherKind, Exception)

using TReadRecords = std::vector<std::unique_ptr<TSpirometryRecordContainer>>;
using TRecordFileConverter =
    std::function<void(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)>;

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
