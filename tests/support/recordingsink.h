#pragma once
// A message sink that keeps every message it is given, in order.

#include "foundation/uusermessagebase.h"

#include <QStringList>

class TRecordingSink : public TProcessUserMessage
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override
    {
        Captions << caption;
        Messages << messagetext;
        Urls << url;
    }
    QStringList Captions, Messages, Urls;
};
