/*
 * Makes the address of a help page from its number and gets the number back from a topic
 * reference. The site is read from the options at each call and never kept.
 */
#include "foundation/helppages.h"

#include "foundation/uoptions.h"

namespace {

const QString TopicScheme = QStringLiteral("telvo-help:");

// Empty both without registered options and with a blank setting, so callers have one case to
// test.
QString HelpSite()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options ? options->HelpSiteURL().trimmed() : QString();
}

} // namespace

QString HelpPageUrl(int page)
{
    const QString address = HelpSitePageAddress(page);
    return address.isEmpty() ? TopicScheme + QString::number(page) : address;
}

int HelpTopicOfAddress(const QString &url)
{
    if (!url.startsWith(TopicScheme))
        return -1;
    bool ok = false;
    // A failed toInt gives 0, itself a valid page, hence the flag: "telvo-help:12" gives 12,
    // "telvo-help:x" gives -1.
    const int page = url.mid(TopicScheme.size()).toInt(&ok);
    return ok && page >= 0 ? page : -1;
}

QString HelpSitePageAddress(int page)
{
    const QString site = HelpSite();
    return site.isEmpty() ? QString() : site + QString::number(page);
}

QString NoHelpSiteMessage(int page, const QString &title)
{
    // The title is filled in last, so a "%1" inside it stays as text.
    const QString topic = title.trimmed().isEmpty()
                              ? QStringLiteral("help topic %1").arg(page)
                              : QStringLiteral("help topic %1, \"%2\"").arg(page).arg(title.trimmed());
    return QStringLiteral(
               "You asked for %1.\n\nThis installation of Telvo has no help site, so the help page "
               "cannot be shown. The person who looks after Telvo at your site can set the address "
               "of a help site under Edit, Options, on the Internet tab (\"Help site\").")
        .arg(topic);
}
