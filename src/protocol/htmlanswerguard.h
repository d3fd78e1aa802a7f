#pragma once
// The guard that turns an HTML page returned in place of a record-server answer into an error: a proxy's
// log-in page or a firewall's notice must never be read as a message.

#include "foundation/sysutils.h"

#include <QByteArray>

// An answer of the record server that is an HTML page (a proxy's log-in page, a firewall's notice):
// the message is the lower-cased page.
TELVO_DECLARE_EXCEPTION(ETelvoServerCallReturnsHTML, Exception)

// Raises ETelvoServerCallReturnsHTML when the answer, read as text and lower-cased, holds "</html>";
// otherwise does nothing. Runs on every answer (its content coding undone) before it is read, whatever its
// HTTP status but those a proxy answers in its own name (413, 502, 503, 504), which say what happened.
void TelvoServerPreProcessMessage(const QByteArray &answer);
