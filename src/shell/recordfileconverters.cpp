#include "shell/recordfileconverters.h"

TRecordFileConverters &RecordFileConverters()
{
    // Holds only functions, which free nothing of the program's when the process ends.
    static TRecordFileConverters converters;
    return converters;
}
