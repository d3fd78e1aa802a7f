#pragma once
// Pass-phrase encryption of a whole stream, in the stored layout: eight bytes of salt, sixteen bytes of
// initialisation vector, then the plain stream enciphered with AES-128 in CBC mode under the MD5 digest
// of the salt followed by the pass phrase. Nothing is added to fill the last block: a final partial
// block of k bytes is the XOR of its bytes with the first k bytes of the encryption of the last
// ciphertext block (of the vector when the stream is shorter than a block), so the ciphertext is as
// long as the plain stream. There is no check value: a wrong pass phrase shows only when the caller
// reads the result.
//
// Callers pass the pass phrase as bytes in the ANSI code page (TextToAnsi of foundation/strings_text.h).

#include "foundation/sysutils.h"

#include <QByteArray>

#include <functional>

class QIODevice;

// A stream that could not be read or written to the end.
TELVO_DECLARE_EXCEPTION(EReadError, Exception)
TELVO_DECLARE_EXCEPTION(EWriteError, Exception)

// Both streams are rewound (when they can be); the encrypted stream receives salt, vector and
// ciphertext from its start, and both end at their end. A plain stream above 2^32 − 1 bytes raises
// ERangeError; a failing read or write raises EReadError or EWriteError.
void EncryptStream(QIODevice &plain, QIODevice &encrypted, const QByteArray &passPhrase);
// The plain stream receives as many bytes as the encrypted stream holds after its first 24; an encrypted
// stream shorter than 24 bytes raises EReadError.
void DecryptStream(QIODevice &encrypted, QIODevice &plain, const QByteArray &passPhrase);

// The source of salt and vector bytes: OpenSSL's random generator unless a test sets its own. The
// function fills size bytes at data; nullptr puts OpenSSL's back.
using TRandomBytes = std::function<void(unsigned char *data, int size)>;
void SetEncryptionRandomBytes(TRandomBytes source);
