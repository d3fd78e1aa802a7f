/*
 * Collects messages in memory in order of arrival, as a tree in which each store owns the child
 * stores made from it. A message given to a child stays in that child, so finding it takes a walk
 * down the tree.
 */
#include "foundation/uusermessagestoreinmemory.h"

TStoreUserMessage::TStoreUserMessage(const QString &caption, const QString &messageText, const QString &url)
    : FCaption(caption), FMessageText(messageText), FUrl(url)
{
}

TProcessUserMessagesStoreInMemory::TProcessUserMessagesStoreInMemory(const QString &title) : FTitle(title) {}

void TProcessUserMessagesStoreInMemory::processUserMessage(const QString &caption, const QString &messagetext,
                                                           const QString &url)
{
    FUserMessages.append(TStoreUserMessage(caption, messagetext, url));
}

IProcessUserMessageNestable *
TProcessUserMessagesStoreInMemory::createChildProcessor(const QString &SubProcessorCaption)
{
    return AddChildProcessor(std::make_unique<TProcessUserMessagesStoreInMemory>(SubProcessorCaption));
}

IStoreUserMessages *TProcessUserMessagesStoreInMemory::getChildProcessor(int i) const
{
    // Every child of a store is a store: createChildProcessor makes nothing else.
    return dynamic_cast<IStoreUserMessages *>(getChildProcessorNestable(i));
}

bool TProcessUserMessagesStoreInMemory::anyChildHasMessages() const
{
    // The store's own messages count as well, which lets the recursion below find those of deeper
    // stores. A store with neither messages nor children answers false.
    if (!FUserMessages.isEmpty())
        return true;
    for (int i = 0; i < childProcessorCount(); ++i) {
        if (getChildProcessor(i)->anyChildHasMessages())
            return true;
    }
    return false;
}
