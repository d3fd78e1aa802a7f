#pragma once
// A sink that hands every message on to the next sink, keeping its status words to itself.

#include "foundation/uusermessagebase.h"

class TProcessUserMessagePassThrough : public TProcessUserMessage
{
public:
    // The next sink is borrowed: the starter keeps it alive while this sink is in use.
    explicit TProcessUserMessagePassThrough(IProcessUserMessage *ChildUserMessageProcessor);

    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;

private:
    IProcessUserMessage *FChildProcessor;
};
