/*
 * Relays each message unchanged, within the same call, to one borrowed sink.
 */
#include "foundation/uusermessagepassthrough.h"

TProcessUserMessagePassThrough::TProcessUserMessagePassThrough(IProcessUserMessage *ChildUserMessageProcessor)
    : FChildProcessor(ChildUserMessageProcessor)
{
    // A next sink is required: processUserMessage calls through this pointer without testing it.
    Q_ASSERT(FChildProcessor);
}

void TProcessUserMessagePassThrough::processUserMessage(const QString &caption, const QString &messagetext,
                                                        const QString &url)
{
    FChildProcessor->processUserMessage(caption, messagetext, url);
}
