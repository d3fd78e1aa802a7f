#pragma once
// A sink that discards every message, for starters that want no reports.

#include "foundation/uusermessagebase.h"

class TProcessMessageSupress : public TProcessUserMessageNestable
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;
    // A fresh suppressing sink every time. It is not one of this sink's children (their count
    // stays 0), but this sink keeps it alive.
    IProcessUserMessageNestable *createChildProcessor(const QString &SubProcessorCaption) override;

private:
    std::vector<std::unique_ptr<TProcessMessageSupress>> FHandedOut;
};
