/*
 * Finds a document's encoding in steps, from the surest sign to the weakest, and converts the text
 * to UTF-8. The text itself is not edited, so a declaration inside the result can still name the
 * old encoding.
 */
#include "server/xmlencoding.h"

#include "foundation/strings_text.h"
#include "foundation/sysutils.h"
#include "record/xmlvalues.h"

#include <QStringDecoder>

namespace {

bool IsUTF8Name(const QString &name)
{
    // The comparison is exact and in lower case. An empty name counts as UTF-8, the default of
    // XML.
    return name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8");
}

bool IsValidUTF8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Qt decodes when the result is turned into a QString, so this assignment must come before
    // hasError().
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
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
    // Given the expected "<", Qt also recognises UTF-16 without a mark: the bytes 3C 00 mean
    // little-endian.
    if (const auto byOrderMark = QStringDecoder::encodingForData(bytes, u'<')) {
        if (*byOrderMark != QStringDecoder::Utf8 && *byOrderMark != QStringDecoder::Latin1) {
            QStringDecoder decoder(*byOrderMark);
            return DecodedAsUTF8(bytes, decoder,
                                 QString::fromLatin1(QStringDecoder::nameForEncoding(*byOrderMark)));
        }
    }
    const QString name = DeclaredXMLEncoding(bytes);
    // A lone byte E9 before a plain letter fails this test and is read below as Windows-1252.
    if (IsUTF8Name(name) && IsValidUTF8(bytes))
        return bytes;
    if (IsUTF8Name(name) || IsWindows1252EncodingName(name))
        return Windows1252ToString(bytes).toUtf8();
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        throw EConvertError(QStringLiteral("The encoding \"%1\" cannot be read").arg(name));
    return DecodedAsUTF8(bytes, decoder, name);
}
