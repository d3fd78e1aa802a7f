#pragma once
// The pass phrase under which the log-on password travels to the record server. The client and the
// stand-in server share it; it is built at run time from one integer so that it is never stored as text.
// Beside it, the digest text that stands for the password itself, which both sides compute alike.

#include "foundation/strings_text.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstdint>

inline QByteArray TelvoLogonPassPhrase()
{
    constexpr int32_t Seed = 1749263081;
    return QByteArray::number(Seed);
}

// The MD5 digest of the password's UTF-16 code units (little-endian, no terminator) written as 47
// characters: two upper-case hex digits per byte, "-" between bytes. This, encrypted under the log-on
// pass phrase, is what "login" sends; the password itself never leaves the computer.
inline QByteArray TelvoLogonPasswordDigest(const QString &password)
{
    QByteArray utf16;
    utf16.reserve(password.size() * 2);
    for (const QChar c : password) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    return BytesToHex(QCryptographicHash::hash(utf16, QCryptographicHash::Md5)).toLatin1();
}
