#pragma once
// A sink that appends each message to a list of lines: the caption, the text and the help address, each
// that is not empty on a line of its own, after a prefix. The record windows collect the messages of
// their calculation with it.

#include "foundation/uusermessagebase.h"

#include <QStringList>

class TProcessMessageInStrings : public TProcessUserMessage
{
public:
    // The lines stay the caller's and must outlive the sink.
    TProcessMessageInStrings(QStringList &strings, const QString &prepend)
        : FPrepend(prepend), FStrings(strings)
    {
    }

    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;

private:
    QString FPrepend;
    QStringList &FStrings;
};
