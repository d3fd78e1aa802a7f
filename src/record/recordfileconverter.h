#pragma once
// What a reader of a record file of another program or an older format hands back: the records it read
// (each with its description in its header), or, for a file that is not of its kind, EFileOfAnotherKind.
// A reader reports problems to the sink and raises when it cannot read the file at all; one that makes
// several records makes one child of the sink per record, in the order of the records, for their
// messages. The importers stand on this and the record model alone.

#include "foundation/sysutils.h"
#include "record/uobjects_record.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IProcessUserMessageNestable;

// What a converter raises for a file that is not of its kind (a database without its tables), so that
// the next converter is tried without a word; any other error says why the file could not be read.
TELVO_DECLARE_EXCEPTION(EFileOfAnotherKind, Exception)

using TReadRecords = std::vector<std::unique_ptr<TSpirometryRecordContainer>>;
using TRecordFileConverter =
    std::function<void(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)>;
