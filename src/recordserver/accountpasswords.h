#pragma once
// How the stand-in keeps a password: never the password, nor even the digest text that the client sends
// for it, but a salted PBKDF2 (HMAC-SHA-256) of that digest text.

#include <QByteArray>

struct TPasswordHash
{
    QByteArray Salt;
    int Iterations = 0;
    QByteArray Hash;
};

// A new salt each time.
TPasswordHash HashLogonDigest(const QByteArray &digestText);
// Compares in constant time; a hash of another length or iteration count below 1 never matches.
bool LogonDigestMatches(const QByteArray &digestText, const TPasswordHash &stored);
// Costs what a check against an account's password costs, for an address that has no account: the time
// of a refusal must not tell whether the address has one.
void SpendLogonCheck(const QByteArray &digestText);
