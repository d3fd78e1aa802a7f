#pragma once
// The pages of the web help are named by their numbers. The help site is an option of the installation
// (Options\Internet); without one a page's address is a topic reference that the help action resolves
// when it is used, so that a site set later is found and no dead address is ever opened.

#include <QString>

// The address of help page number `page`: the help site followed by the number, or the topic
// reference "telvo-help:<page>" while no help site is set.
QString HelpPageUrl(int page);

// The page number of a topic reference made by HelpPageUrl; -1 for any other address.
int HelpTopicOfAddress(const QString &url);

// The help site's address of page `page` now; empty while no help site is set.
QString HelpSitePageAddress(int page);

// What the help action says, in the message-and-link dialog, for a topic while no help site is set:
// which topic was asked (its number and the title of the window that asked) and that this
// installation has none.
QString NoHelpSiteMessage(int page, const QString &title);
