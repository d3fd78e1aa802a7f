#pragma once
// The stand-in's gzip coding of its answers: a record's XML shrinks about tenfold, and a clinic's link to the
// server is often its slowest part. Only answers above a few kilobytes are coded, and only for a client that
// asks for gzip.

#include <QByteArray>

struct THttpReplyOut;

// Answers this large or smaller go as they are: coding them saves less than it costs.
constexpr qsizetype LeastCodedAnswerBytes = 4 * 1024;

// Whether an Accept-Encoding field's value allows gzip (RFC 9110 12.5.3): named, as gzip or x-gzip, or by
// "*" when it is not named, with a weight above 0.
bool AcceptsGzip(const QByteArray &acceptEncoding);

// Codes the reply's body in gzip when the client accepts it and the body is large enough, and says that
// the answer varies with what the client accepts.
void CodeForClient(THttpReplyOut &reply, bool acceptsGzip);
