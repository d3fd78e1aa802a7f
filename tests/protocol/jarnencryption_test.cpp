// Pass-phrase encryption. The vectors were checked with the openssl command line: the key with
// "openssl dgst -md5" over the salt and "abc", the whole blocks with "openssl enc -aes-128-cbc -nopad",
// and the tail with "openssl enc -aes-128-cfb" whose vector is the last ciphertext block (or the IV).

#include "protocol/jarnencryption.h"
#include "protocol/telvologonpassphrase.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Salt a0a1…a7 and IV b0b1…bf, in the order the encryption draws them.
class FixedRandom : public testing::Test
{
protected:
    FixedRandom()
    {
        SetEncryptionRandomBytes([](unsigned char *data, int size) {
            for (int i = 0; i < size; ++i)
                data[i] = static_cast<unsigned char>((size == 8 ? 0xa0 : 0xb0) + i);
        });
    }
    ~FixedRandom() override { SetEncryptionRandomBytes(nullptr); }
};

// Runs one direction over in-memory streams; both streams must end at their end.
QByteArray Run(void (*direction)(QIODevice &, QIODevice &, const QByteArray &), const QByteArray &input,
               const QByteArray &passPhrase)
{
    QByteArray source = input;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    direction(in, out, passPhrase);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(out.pos(), output.size());
    return output;
}

QByteArray Encrypt(const QByteArray &plain, const QByteArray &passPhrase)
{
    return Run(EncryptStream, plain, passPhrase);
}

QByteArray Decrypt(const QByteArray &encrypted, const QByteArray &passPhrase)
{
    return Run(DecryptStream, encrypted, passPhrase);
}

QByteArray Bytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Hands out at most a few bytes a read, as a socket or a slow file may.
class TDribbleDevice : public QIODevice
{
public:
    explicit TDribbleDevice(const QByteArray &data) : FData(data)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return FData.size(); }
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override
    {
        FOffset = position;
        return QIODevice::seek(position);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>({maxSize, 5, FData.size() - FOffset});
        std::copy_n(FData.constData() + FOffset, n, data);
        FOffset += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FOffset = 0;
};

// Claims more bytes than 32 bits can count.
class THugeDevice : public QIODevice
{
public:
    THugeDevice() { open(QIODevice::ReadOnly); }
    qint64 size() const override { return 0x100000000LL; }

protected:
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

const QByteArray Header = QByteArray::fromHex("a0a1a2a3a4a5a6a7b0b1b2b3b4b5b6b7b8b9babbbcbdbebf");

} // namespace

TEST_F(FixedRandom, MatchesTheVectorsOfTheStoredLayout)
{
    // Under "abc" the key is MD5(a0…a7 ‖ "abc") = 345cdd092b96c339c6c5e9e69915cecb.
    struct Case
    {
        QByteArray Plain;
        QByteArray Cipher;
    };
    const Case cases[] = {
        {QByteArray(), QByteArray()},
        {"Hello", QByteArray::fromHex("645eaffbaa")},
        {"0123456789ABCDEF", QByteArray::fromHex("637acc40c36bdb50a93d536841a2b357")},
        {"0123456789ABCDEFghijk", QByteArray::fromHex("637acc40c36bdb50a93d536841a2b357f0573b2988")},
    };
    for (const Case &c : cases) {
        const QByteArray encrypted = Encrypt(c.Plain, "abc");
        EXPECT_EQ(encrypted, Header + c.Cipher) << c.Plain.toStdString();
        EXPECT_EQ(encrypted.size(), 24 + c.Plain.size());
        EXPECT_EQ(Decrypt(encrypted, "abc"), c.Plain) << c.Plain.toStdString();
    }
}

TEST_F(FixedRandom, OneChainWhateverTheReadsHandOut)
{
    const QByteArray plain = Bytes(3 * 8192 + 21);
    const QByteArray whole = Encrypt(plain, "pass");

    TDribbleDevice in(plain);
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    EncryptStream(in, out, "pass");
    EXPECT_EQ(output, whole);

    TDribbleDevice encrypted(whole);
    QByteArray back;
    QBuffer plainOut(&back);
    plainOut.open(QIODevice::WriteOnly);
    DecryptStream(encrypted, plainOut, "pass");
    EXPECT_EQ(back, plain);
}

TEST(PassPhraseEncryption, RoundTripsWithFreshSaltAndRefusesWhatItCannotHold)
{
    const QByteArray plain = Bytes(8197);
    const QByteArray first = Encrypt(plain, "Pass phrase");
    const QByteArray second = Encrypt(plain, "Pass phrase");
    EXPECT_EQ(first.size(), 8221);
    EXPECT_NE(first, second);
    EXPECT_EQ(Decrypt(first, "Pass phrase"), plain);
    EXPECT_EQ(Decrypt(second, "Pass phrase"), plain);

    // A wrong pass phrase is not detected here: the same length, other bytes.
    const QByteArray wrong = Decrypt(first, "Pass phrasf");
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);

    EXPECT_EQ(Encrypt(QByteArray(), "x").size(), 24);
    EXPECT_EQ(Decrypt(Encrypt(QByteArray(), "x"), "x"), QByteArray());
    EXPECT_THROW(Decrypt(first.left(23), "Pass phrase"), EReadError);
    EXPECT_THROW(Decrypt(QByteArray(), "Pass phrase"), EReadError);

    THugeDevice huge;
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(EncryptStream(huge, out, "x"), ERangeError);
}

TEST(PassPhraseEncryption, TheLogOnPassPhraseIsTheDecimalTextOfOneInteger)
{
    const QByteArray passPhrase = TelvoLogonPassPhrase();
    bool ok = false;
    passPhrase.toUInt(&ok);
    EXPECT_TRUE(ok);
    EXPECT_LE(passPhrase.size(), 10);
    // The log-on sends the 47-character digest text encrypted: 71 bytes.
    EXPECT_EQ(Encrypt(QByteArray(47, 'A'), passPhrase).size(), 71);
}
