#pragma once
// The identities a program's messages carry to a record server. The one kept in the settings for a server
// is a random UUID (version 4). A run that finds it held by another run makes one for itself alone, thrown
// away when the run ends: a UUID of version 8 (RFC 9562's layout for an application's own use), random but
// for its version, so that a server can tell it apart and need not remember it as one of the user's
// computers.

#include <QUuid>

QUuid MakeThrowAwayClientIdentity();
bool IsThrowAwayClientIdentity(const QUuid &identity);
