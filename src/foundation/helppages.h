#pragma once
// Help links. The Parts name a page of the web help by its number; a message carries the page's full
// address as its link.

#include <QString>

// The address of the numbered page of the web help.
QString HelpPageUrl(int page);
