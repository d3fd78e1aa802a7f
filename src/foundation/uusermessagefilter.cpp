/*
 * Compares each message with three lists, split once at construction, and either swallows it or
 * hands it to the next sink through the base class.
 */
#include "foundation/uusermessagefilter.h"

#include "foundation/sysutils.h"

TTelvoServerFilterUserMessages::TTelvoServerFilterUserMessages(const QString &captions,
                                                               const QString &messages, const QString &urls,
                                                               IProcessUserMessage *ChildUserMessageProcessor)
    : TProcessUserMessagePassThrough(ChildUserMessageProcessor), FCaptions(CommaTextToStrings(captions)),
      FMessages(CommaTextToStrings(messages)), FUrls(CommaTextToStrings(urls))
{
}

void TTelvoServerFilterUserMessages::processUserMessage(const QString &caption, const QString &messagetext,
                                                        const QString &url)
{
    // One match is enough: a listed caption drops the message whatever its text and url. A longer
    // text that merely includes a listed one still passes.
    if (FCaptions.contains(caption, Qt::CaseInsensitive) ||
        FMessages.contains(messagetext, Qt::CaseInsensitive) || FUrls.contains(url, Qt::CaseInsensitive))
        return;
    TProcessUserMessagePassThrough::processUserMessage(caption, messagetext, url);
}
