#pragma once
// A pass-through sink that drops the messages a caller expects, so that only the others reach the
// user. The record-server client, for instance, drops "This patient has no records.".

#include "foundation/uusermessagepassthrough.h"

class TTelvoServerFilterUserMessages : public TProcessUserMessagePassThrough
{
public:
    // Each list is a comma text (items separated by commas or blanks; an item holding either is
    // put in double quotes); an empty text drops nothing by that part.
    TTelvoServerFilterUserMessages(const QString &captions, const QString &messages, const QString &urls,
                                   IProcessUserMessage *ChildUserMessageProcessor);

    // Drops the message when its caption, its text or its url is one of the listed ones (whole text,
    // letter case ignored); passes it on otherwise.
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;

private:
    QStringList FCaptions;
    QStringList FMessages;
    QStringList FUrls;
};
