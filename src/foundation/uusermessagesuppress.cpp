/*
 * Drops messages and owns each child it hands out, so a child's pointer dies with its parent.
 */
#include "foundation/uusermessagesuppress.h"

void TProcessMessageSupress::processUserMessage(const QString &, const QString &, const QString &) {}

IProcessUserMessageNestable *TProcessMessageSupress::createChildProcessor(const QString &)
{
    FHandedOut.push_back(std::make_unique<TProcessMessageSupress>());
    return FHandedOut.back().get();
}
