#pragma once
// The pass phrase under which the log-on password travels to the record server. The client and the
// stand-in server share it; it is built at run time from one integer so that it is never stored as text.

#include <QByteArray>

#include <cstdint>

inline QByteArray TelvoLogonPassPhrase()
{
    constexpr int32_t Seed = 1749263081;
    return QByteArray::number(Seed);
}
