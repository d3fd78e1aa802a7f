/*
 * Encrypts and decrypts whole streams with AES-128 under a key made from a pass phrase and a
 * random salt. An encrypted stream is 8 bytes of salt, 16 bytes of initial vector, then ciphertext
 * as long as the plain bytes, so 20 plain bytes become 44. Both directions handle that header in
 * the same order and leave the rest to one chain routine. Failures surface as exceptions, and
 * output written before one stays in the target stream.
 */
#include "protocol/jarnencryption.h"

#include <QIODevice>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

namespace {

constexpr int SaltSize = 8;
// AES's block, and also the length of an MD5 digest and of an AES-128 key, which lets TBlock hold
// all of them.
constexpr int BlockSize = 16;
constexpr int HeaderSize = SaltSize + BlockSize;
// The platform pack worked in chunks of this size; any multiple of the block keeps one chain.
constexpr qint64 ChunkSize = 8192;
constexpr qint64 MaxStreamSize = 0xFFFFFFFFLL;

using TBlock = std::array<unsigned char, BlockSize>;

// Shared by all encryptions; while it is empty, OpenSSL's generator is used.
TRandomBytes RandomSource;

void RandomBytes(unsigned char *data, int size)
{
    if (RandomSource) {
        RandomSource(data, size);
        return;
    }
    if (RAND_bytes(data, size) != 1)
        throw Exception(QStringLiteral("No random bytes are available for the encryption"));
}

// The key, wiped when it goes.
class TKey
{
public:
    // The key is the MD5 digest of the salt followed by the pass phrase; the order matters, since
    // swapping them gives another key and existing streams would no longer decrypt.
    TKey(const unsigned char *salt, const QByteArray &passPhrase)
    {
        EVP_MD_CTX *digest = EVP_MD_CTX_new();
        unsigned int size = 0;
        const bool ok = digest && EVP_DigestInit_ex(digest, EVP_md5(), nullptr) == 1 &&
                        EVP_DigestUpdate(digest, salt, SaltSize) == 1 &&
                        EVP_DigestUpdate(digest, passPhrase.constData(), passPhrase.size()) == 1 &&
                        EVP_DigestFinal_ex(digest, FBytes.data(), &size) == 1 && size == FBytes.size();
        // Freed ahead of the throw so that the failing path does not leak it; a null context is
        // accepted.
        EVP_MD_CTX_free(digest);
        if (!ok)
            throw Exception(QStringLiteral("The encryption key could not be made"));
    }
    ~TKey() { OPENSSL_cleanse(FBytes.data(), FBytes.size()); }
    TKey(const TKey &) = delete;
    TKey &operator=(const TKey &) = delete;
    const unsigned char *Data() const { return FBytes.data(); }

private:
    TBlock FBytes{};
};

struct TCipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree>;

[[noreturn]] void CipherFailed()
{
    throw Exception(QStringLiteral("The cipher failed"));
}

TCipherContext NewCipher(const EVP_CIPHER *cipher, bool encrypt, const TKey &key, const unsigned char *iv)
{
    TCipherContext context(EVP_CIPHER_CTX_new());
    // Padding is off so that output is as long as input. With it on, decryption would hold back
    // the last block and RunChain's check of the written count would fail.
    if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, key.Data(), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        CipherFailed();
    return context;
}

void Rewind(QIODevice &stream)
{
    // A sequential device cannot seek, so it is taken from where it stands.
    if (!stream.isSequential())
        stream.seek(0);
}

void WriteAll(QIODevice &stream, const unsigned char *data, qint64 size)
{
    if (size > 0 && stream.write(reinterpret_cast<const char *>(data), size) != size)
        throw EWriteError(QStringLiteral("Stream write error"));
}

// A device may hand out fewer bytes than asked for at a time; only the end of its data is a failure.
void ReadExactly(QIODevice &stream, unsigned char *data, qint64 size)
{
    while (size > 0) {
        const qint64 read = stream.read(reinterpret_cast<char *>(data), size);
        if (read <= 0)
            throw EReadError(QStringLiteral("Stream read error"));
        data += read;
        size -= read;
    }
}

void CheckSize(qint64 size)
{
    // A size of exactly 4294967295 bytes still passes.
    if (size > MaxStreamSize)
        throw ERangeError(QStringLiteral("Range check error"));
}

// Runs the CBC chain over the whole blocks of input, in chunks, and then the tail rule over what is
// left. The tail's key stream is the encryption of the last ciphertext block, in both directions: the
// block written when encrypting, the block read when decrypting.
void RunChain(QIODevice &input, QIODevice &output, qint64 size, const TKey &key, const TBlock &iv,
              bool encrypt)
{
    TCipherContext chain = NewCipher(EVP_aes_128_cbc(), encrypt, key, iv.data());
    // Input shorter than one block never replaces this, so its tail is keyed from the initial
    // vector.
    TBlock lastCipherBlock = iv;
    QByteArray buffer;
    QByteArray out(ChunkSize, Qt::Uninitialized);
    qint64 left = size;
    while (left > 0) {
        const QByteArray chunk = input.read(std::min(ChunkSize, left));
        if (chunk.isEmpty())
            throw EReadError(QStringLiteral("Stream read error"));
        left -= chunk.size();
        buffer += chunk;
        // Rounded down to whole blocks; up to 15 bytes wait in the buffer for the next read. For
        // 8200 bytes read in full chunks, the first pass codes 8192 and the last 8 become the
        // tail.
        const int whole = static_cast<int>(buffer.size() / BlockSize * BlockSize);
        if (whole == 0)
            continue;
        if (out.size() < whole)
            out.resize(whole);
        int written = 0;
        auto *in = reinterpret_cast<const unsigned char *>(buffer.constData());
        auto *result = reinterpret_cast<unsigned char *>(out.data());
        if (EVP_CipherUpdate(chain.get(), result, &written, in, whole) != 1 || written != whole)
            CipherFailed();
        const unsigned char *cipherText = encrypt ? result : in;
        // Must be copied before the buffer drops these bytes, because when decrypting the
        // ciphertext lies in that buffer.
        std::copy(cipherText + whole - BlockSize, cipherText + whole, lastCipherBlock.begin());
        WriteAll(output, result, whole);
        buffer.remove(0, whole);
    }

    const int tail = static_cast<int>(buffer.size());
    if (tail == 0)
        return;
    // Encrypts even when decrypting: XOR with the same key stream undoes itself, so both
    // directions need the same bytes.
    TCipherContext block = NewCipher(EVP_aes_128_ecb(), true, key, nullptr);
    TBlock keyStream{};
    int written = 0;
    if (EVP_CipherUpdate(block.get(), keyStream.data(), &written, lastCipherBlock.data(), BlockSize) != 1 ||
        written != BlockSize)
        CipherFailed();
    TBlock tailOut{};
    for (int i = 0; i < tail; ++i)
        tailOut[i] = static_cast<unsigned char>(buffer[i]) ^ keyStream[i];
    OPENSSL_cleanse(keyStream.data(), keyStream.size());
    WriteAll(output, tailOut.data(), tail);
}

} // namespace

void SetEncryptionRandomBytes(TRandomBytes source)
{
    RandomSource = std::move(source);
}

void EncryptStream(QIODevice &plain, QIODevice &encrypted, const QByteArray &passPhrase)
{
    Rewind(plain);
    Rewind(encrypted);
    const qint64 size = plain.size() - plain.pos();
    // Checked before the first write, so that a refused stream leaves no partial output.
    CheckSize(size);
    std::array<unsigned char, SaltSize> salt{};
    RandomBytes(salt.data(), SaltSize);
    WriteAll(encrypted, salt.data(), SaltSize);
    const TKey key(salt.data(), passPhrase);
    TBlock iv{};
    RandomBytes(iv.data(), BlockSize);
    WriteAll(encrypted, iv.data(), BlockSize);
    RunChain(plain, encrypted, size, key, iv, true);
}

void DecryptStream(QIODevice &encrypted, QIODevice &plain, const QByteArray &passPhrase)
{
    Rewind(encrypted);
    Rewind(plain);
    std::array<unsigned char, SaltSize> salt{};
    ReadExactly(encrypted, salt.data(), SaltSize);
    const TKey key(salt.data(), passPhrase);
    TBlock iv{};
    ReadExactly(encrypted, iv.data(), BlockSize);
    // Measured after salt and vector are read, so that it counts ciphertext alone; a 24-byte
    // stream gives 0 and decrypts to nothing.
    const qint64 size = encrypted.size() - encrypted.pos();
    CheckSize(size);
    RunChain(encrypted, plain, size, key, iv, false);
}
