#pragma once
// The stand-in's gzip coding of its answers: a record's XML shrinks about tenfold, and a clinic's link to the
// server is often its slowest part. Only answers above a few kilobytes are coded, only for a client that asks
// for gzip, and never for a client on the server's own machine, where no link is slow and the coding would
// only cost the server its time.

#include <QByteArray>
#include <QHostAddress>

struct THttpReplyOut;

// Answers this large or smaller go as they are: coding them saves less than it costs.
constexpr qsizetype LeastCodedAnswerBytes = 4 * 1024;

// Whether an Accept-Encoding field's value allows gzip (RFC 9110 12.5.3): named, as gzip or x-gzip, or by
// "*" when it is not named, with a weight above 0.
bool AcceptsGzip(const QByteArray &acceptEncoding);

// Whether the address is the server's own machine's: a loopback address, or one of its interfaces'.
bool IsThisMachine(const QHostAddress &address);

// Codes the reply's body in gzip when the client accepts it, the body is large enough and the client is not
// this machine, and says that the answer varies with what the client accepts. The client is the peer that
// connected, null when that is a trusted proxy, which passes the answer on to a computer elsewhere.
void CodeForClient(THttpReplyOut &reply, bool acceptsGzip, const QHostAddress &directPeer);
