#pragma once
// What both ends check of a head's field values beyond what Boost.Beast's HTTP/1.1 parser checks: the client
// reading answers (answerframing.h) and the stand-in reading requests.

#include <QByteArrayView>

// Whether a Content-Length value is one plain decimal number that a signed 64-bit length holds (RFC 9112
// section 8.6): no sign, no blank, no list. The parser also takes a list of the same number, which a reader
// on the way may take otherwise.
bool IsPlainContentLength(QByteArrayView value);
