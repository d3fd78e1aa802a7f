#pragma once

#include "foundation/sysutils.h"
#include "foundation/uiusermessageprocessor.h"

// A problem a reader mends or skips goes to the caller's sink with an empty caption and address;
// without a sink it is raised.
inline void ReportReadProblem(IProcessUserMessage *sink, const QString &message)
{
    if (!sink)
        throw Exception(message);
    sink->processUserMessage(QString(), message, QString());
}
