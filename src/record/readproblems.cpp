#include "record/readproblems.h"

#include "record/tdfexceptions.h"

void TRaisingSink::processUserMessage(const QString &, const QString &messagetext, const QString &)
{
    throw EInvalidXML(messagetext);
}

QString TRaisingSink::getStatus(int i) const
{
    throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

IProcessUserMessage &RaisingSink()
{
    static TRaisingSink sink;
    return sink;
}

void ReportReadProblem(IProcessUserMessage &sink, const QString &message)
{
    sink.processUserMessage(QString(), message, QString());
}

void ReportReadNotice(IProcessUserMessage &sink, const QString &message)
{
    if (!dynamic_cast<TRaisingSink *>(&sink))
        sink.processUserMessage(QString(), message, QString());
}
