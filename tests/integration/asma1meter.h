#pragma once
// The Asma-1's side of the line, as the tests script it: replies with the meter's checksum and the
// memory records it sends.

#include <QByteArray>

// STX, the text, ETX and the XOR of them all.
inline QByteArray Asma1Reply(const QByteArray &text)
{
    QByteArray frame = '\x02' + text + '\x03';
    char sum = 0;
    for (const char byte : frame)
        sum = static_cast<char>(sum ^ byte);
    return frame + sum;
}

// A "VCVM" reply: serial number at 6, FEV1 in hundredths at 16, PEF at 19, "yyMMddhhmmss" at 43, the
// PEF and FEV1 quality characters at 55 and 56, the blows at 63.
inline QByteArray Asma1MemoryRecord(const QByteArray &fev1, const QByteArray &pef, const QByteArray &when,
                                    char pefQuality = '0', char fev1Quality = '0',
                                    const QByteArray &blows = "03")
{
    return Asma1Reply("VCVM" + QByteArray("AS12345678") + fev1 + pef + QByteArray(21, '-') + when +
                      pefQuality + fev1Quality + QByteArray(6, '-') + blows);
}

// The end of the memory: 42 "*" from 16 on.
inline QByteArray Asma1EndMark()
{
    return Asma1Reply("VCVM" + QByteArray("AS12345678") + QByteArray(42, '*') + QByteArray(7, '-'));
}
