#pragma once
// A sink that keeps every message in memory, in a tree of sub-reports: one child store per
// sub-task (for example one record of a batch), each with its own messages and status words, to
// be shown together when the operation is over.

#include "foundation/uusermessagebase.h"

// One stored message.
class TStoreUserMessage
{
public:
    TStoreUserMessage(const QString &caption, const QString &messageText, const QString &url);

    const QString &Caption() const { return FCaption; }
    const QString &MessageText() const { return FMessageText; }
    const QString &Url() const { return FUrl; }

private:
    QString FCaption;
    QString FMessageText;
    QString FUrl;
};

class IStoreUserMessages : public virtual IProcessUserMessageNestable
{
public:
    virtual QString GetTitle() const = 0;
    // Raises ERangeError outside 0 .. childProcessorCount() - 1.
    virtual IStoreUserMessages *getChildProcessor(int i) const = 0;
    // In arrival order.
    virtual const QList<TStoreUserMessage> &UserMessages() const = 0;
    // True when this store or any store below it holds a message.
    virtual bool anyChildHasMessages() const = 0;
};

class TProcessUserMessagesStoreInMemory : public TProcessUserMessageNestable, public IStoreUserMessages
{
public:
    explicit TProcessUserMessagesStoreInMemory(const QString &title);

    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;
    // A new store titled with the caption, appended to the children.
    IProcessUserMessageNestable *createChildProcessor(const QString &SubProcessorCaption) override;

    QString GetTitle() const override { return FTitle; }
    IStoreUserMessages *getChildProcessor(int i) const override;
    const QList<TStoreUserMessage> &UserMessages() const override { return FUserMessages; }
    bool anyChildHasMessages() const override;

private:
    QString FTitle;
    QList<TStoreUserMessage> FUserMessages;
};
