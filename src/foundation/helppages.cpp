#include "foundation/helppages.h"

namespace {

const QString HelpSite = QStringLiteral("https://help.telvo.example/page/");

} // namespace

QString HelpPageUrl(int page)
{
    return HelpSite + QString::number(page);
}
