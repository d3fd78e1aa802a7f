#pragma once
// The pages of the web help are named by their numbers; this is their one address.

#include <QString>

// The address of help page number `page`.
QString HelpPageUrl(int page);
