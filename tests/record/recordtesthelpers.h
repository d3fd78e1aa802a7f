#pragma once

#include "sysutils.h"

#include <QString>

#include <functional>

// The message of the exception the action raises.
inline QString RaisedMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// A malformed text and the message reading it raises.
struct TMalformedCase
{
    const char *xml;
    const char *message;
};
