/*
 * Derives a key from the digest text and a salt, and checks a later text by deriving again and
 * comparing. Making a hash, checking one and the check for an unknown address share one
 * derivation, so equal iteration counts cost alike. The count is read from the stored hash, so a
 * hash made under another count still verifies.
 */
#include "recordserver/accountpasswords.h"

#include "foundation/sysutils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int SaltSize = 16;
constexpr int HashSize = 32;
// Stored with each account, so that a later server can raise it for new passwords.
constexpr int DefaultIterations = 100000;

QByteArray Derive(const QByteArray &digestText, const QByteArray &salt, int iterations)
{
    QByteArray hash(HashSize, '\0');
    // OpenSSL answers 1 on success; anything else raises, so the zero-filled buffer never leaves
    // as a hash.
    if (PKCS5_PBKDF2_HMAC(digestText.constData(), static_cast<int>(digestText.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), HashSize,
                          reinterpret_cast<unsigned char *>(hash.data())) != 1)
        throw Exception(QStringLiteral("The password could not be hashed."));
    return hash;
}

} // namespace

TPasswordHash HashLogonDigest(const QByteArray &digestText)
{
    TPasswordHash result;
    result.Salt = QByteArray(SaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(result.Salt.data()), SaltSize) != 1)
        throw Exception(QStringLiteral("No random bytes for a password's salt."));
    result.Iterations = DefaultIterations;
    result.Hash = Derive(digestText, result.Salt, result.Iterations);
    return result;
}

bool LogonDigestMatches(const QByteArray &digestText, const TPasswordHash &stored)
{
    // Must come before the comparison, which reads HashSize bytes from both arrays whatever their
    // length.
    if (stored.Iterations < 1 || stored.Hash.size() != HashSize)
        return false;
    const QByteArray hash = Derive(digestText, stored.Salt, stored.Iterations);
    return CRYPTO_memcmp(hash.constData(), stored.Hash.constData(), HashSize) == 0;
}

void SpendLogonCheck(const QByteArray &digestText)
{
    // The result is dropped. The count is the one HashLogonDigest gives new hashes.
    Derive(digestText, QByteArray(SaltSize, '\0'), DefaultIterations);
}
