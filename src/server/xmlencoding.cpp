#include "server/xmlencoding.h"

#include "foundation/strings_text.h"
#include "foundation/sysutils.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

bool IsWindows1252Name(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("windows-1252"), QStringLiteral("cp1252"),    QStringLiteral("x-cp1252"),
        QStringLiteral("iso-8859-1"),   QStringLiteral("iso8859-1"), QStringLiteral("iso_8859-1"),
        QStringLiteral("latin1"),       QStringLiteral("latin-1"),   QStringLiteral("l1"),
        QStringLiteral("us-ascii"),     QStringLiteral("ascii"),     QStringLiteral("ansi_x3.4-1968")};
    return names.contains(name);
}

bool IsUTF8Name(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8");
}

bool IsValidUTF8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The encoding the declaration names, lower-cased; empty when there is no declaration or no name.
QString DeclaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return QString();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return QString();
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(bytes.left(end)));
    return match.hasMatch() ? match.captured(1).trimmed().toLower() : QString();
}

QByteArray DecodedAsUTF8(const QByteArray &bytes, QStringDecoder &decoder, const QString &name)
{
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw EConvertError(QStringLiteral("The text is not valid %1").arg(name));
    return text.toUtf8();
}

} // namespace

QByteArray XMLBytesAsUTF8(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    if (const auto byOrderMark = QStringDecoder::encodingForData(bytes, u'<')) {
        if (*byOrderMark != QStringDecoder::Utf8 && *byOrderMark != QStringDecoder::Latin1) {
            QStringDecoder decoder(*byOrderMark);
            return DecodedAsUTF8(bytes, decoder,
                                 QString::fromLatin1(QStringDecoder::nameForEncoding(*byOrderMark)));
        }
    }
    const QString name = DeclaredEncoding(bytes);
    if (IsUTF8Name(name) && IsValidUTF8(bytes))
        return bytes;
    if (IsUTF8Name(name) || IsWindows1252Name(name))
        return Windows1252ToString(bytes).toUtf8();
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        throw EConvertError(QStringLiteral("The encoding \"%1\" cannot be read").arg(name));
    return DecodedAsUTF8(bytes, decoder, name);
}
