/*
 * Turns one user message into up to three prefixed lines, in the order caption, text, address.
 */
#include "shell/uusermessageaddtostringlist.h"

void TProcessMessageInStrings::processUserMessage(const QString &caption, const QString &messagetext,
                                                  const QString &url)
{
    for (const QString *part : {&caption, &messagetext, &url})
        if (!part->isEmpty())
            FStrings.append(FPrepend + *part);
}
