#include "foundation/ansicodepage.h"

namespace {

// The characters of bytes 0x80 to 0x9F. The five bytes the code page leaves undefined stand for the
// control characters of the same number, as Windows converts them.
constexpr char16_t HighControlBlock[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of one UTF-16 code unit, or -1 when the code page has none.
int AnsiByte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i)
        if (HighControlBlock[i] == unit)
            return 0x80 + i;
    return -1;
}

} // namespace

QByteArray TextToAnsi(const QString &text, bool *lossless)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool allMapped = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A character beyond the basic plane is two code units but one character: one "?".
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        const int byte = AnsiByte(unit);
        allMapped = allMapped && byte >= 0;
        bytes.append(byte >= 0 ? static_cast<char>(byte) : '?');
    }
    if (lossless)
        *lossless = allMapped;
    return bytes;
}
