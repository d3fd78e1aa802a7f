#include "foundation/clientidentities.h"

namespace {

constexpr unsigned ThrowAwayVersion = 8;

} // namespace

QUuid MakeThrowAwayClientIdentity()
{
    QUuid identity = QUuid::createUuid();
    identity.data3 = static_cast<ushort>((identity.data3 & 0x0FFFu) | (ThrowAwayVersion << 12));
    return identity;
}

bool IsThrowAwayClientIdentity(const QUuid &identity)
{
    // The version counts only in the variant of RFC 9562, which createUuid makes.
    return (identity.data3 >> 12) == ThrowAwayVersion && (identity.data4[0] & 0xC0u) == 0x80u;
}
