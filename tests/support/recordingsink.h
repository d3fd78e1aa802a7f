#pragma once
// A message sink that keeps every message it is given, in order.

#include "foundation/uusermessagebase.h"

#include <QStringList>

#include <functional>

class TRecordingSink : public TProcessUserMessage
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override
    {
        Captions << caption;
        Messages << messagetext;
        Urls << url;
        if (Told)
            Told(caption);
    }
    QStringList Captions, Messages, Urls;
    // Called as each message comes, where a box would show it.
    std::function<void(const QString &caption)> Told;
};
