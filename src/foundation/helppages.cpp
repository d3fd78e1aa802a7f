#include "foundation/helppages.h"

namespace {

// The web help of the record server's site; the host is the same placeholder as the server's.
const QString HelpSite = QStringLiteral("https://www.telvo.example/help/");

} // namespace

QString HelpPageUrl(int page)
{
    return HelpSite + QString::number(page);
}
