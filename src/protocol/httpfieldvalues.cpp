/*
 * Accepts only a decimal that from_chars consumes whole: "12" passes, while "+12", "12 " and
 * "12,12" fail.
 */
#include "protocol/httpfieldvalues.h"

#include <charconv>

bool IsPlainContentLength(QByteArrayView value)
{
    qint64 length = 0;
    const char *end = value.data() + value.size();
    const auto [parsed, failed] = std::from_chars(value.data(), end, length);
    return !value.isEmpty() && value.front() != '-' && failed == std::errc() && parsed == end;
}
