#include "protocol/htmlanswerguard.h"

namespace {

// Whether the bytes hold "</html>" in any letter case, read without a lower-cased copy of a large answer.
bool HoldsClosingHtmlTag(const QByteArray &bytes)
{
    const QByteArrayView tag("</html>");
    for (qsizetype at = bytes.indexOf('<'); at >= 0 && at + tag.size() <= bytes.size();
         at = bytes.indexOf('<', at + 1))
        if (QByteArrayView(bytes).sliced(at, tag.size()).compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void TelvoServerPreProcessMessage(const QByteArray &answer)
{
    // The closing tag is plain ASCII, so a byte search rules out nearly every answer cheaply.
    if (!HoldsClosingHtmlTag(answer))
        return;
    const QString text = QString::fromUtf8(answer).toLower();
    const qsizetype pageEnd = text.indexOf(QStringLiteral("</html>"));
    if (pageEnd < 0)
        return;
    // Without an opening tag before it the page is taken from the start, and then one character past
    // the closing tag is kept as well, as the original guard did. An opening tag that comes only after
    // the first closing one is treated as absent, so that the page shown is never empty.
    const qsizetype pageStart = text.indexOf(QStringLiteral("<html>"));
    if (pageStart < 0 || pageStart > pageEnd)
        throw ETelvoServerCallReturnsHTML(text.left(pageEnd + 8));
    throw ETelvoServerCallReturnsHTML(text.mid(pageStart, pageEnd - pageStart + 7));
}
