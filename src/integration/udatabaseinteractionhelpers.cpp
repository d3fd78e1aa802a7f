/*
 * Keeps messages in the order in which they were added or inserted, and checks each index before
 * using it, so that a bad one raises EListError rather than reaching outside the vector.
 */
#include "integration/udatabaseinteractionhelpers.h"

#include "foundation/sysutils.h"

void TDatabaseErrorList::Add(const QString &e, bool deleteonsave, bool combined, bool showstopper)
{
    FMessages.push_back({e, deleteonsave, combined, showstopper});
}

const TDatabaseError &TDatabaseErrorList::getByIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FMessages[static_cast<size_t>(index)];
}

void TDatabaseErrorList::Insert(int index, const TDatabaseError &message)
{
    // An index equal to Count is allowed here and appends; getByIndex refuses it.
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FMessages.insert(FMessages.begin() + index, message);
}

QString TDatabaseErrorList::Text() const
{
    QStringList texts;
    for (const TDatabaseError &message : FMessages)
        texts << message.error;
    return texts.join(QStringLiteral("\r\n"));
}
