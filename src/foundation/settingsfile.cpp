/*
 * Converts a settings map to INI text and back, and registers the two directions with QSettings as
 * one format. On saving, WriteSettingsFile has SettingsFileText build the whole text, with keys
 * and values escaped, before any byte goes to the device. On loading, ReadSettingsFile hands the
 * device's bytes to SettingsFromFileText, which undoes the escapes. The escaping and unescaping
 * functions form pairs, so a change to one side needs the matching change to the other, or stored
 * settings come back altered.
 */
#include "foundation/settingsfile.h"

#include "foundation/fileio.h"

#include <QFileDevice>
#include <QMap>
#include <QString>

namespace {

// The section of the keys that belong to no group.
const QString GeneralSection = QStringLiteral("General");

// ASCII only. EscapedValue and Unescaped both use it, so they agree on where a "\x" escape ends.
bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Letters, digits, "_", "-" and "." stand for themselves; "/" (a level) becomes "\"; any other
// character is "%" and two hex digits, or "%U" and four.
QByteArray EscapedKey(const QString &key)
{
    QByteArray result;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            result += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                   c == u'_' || c == u'-' || c == u'.') {
            result += static_cast<char>(c);
        } else if (c <= 0xFF) {
            // The padding fixes the number of digits, which is how UnescapedKey knows where an
            // escape ends: a blank (0x20) gives "%20" and a tab "%09".
            result += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            result += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return result;
}

// Reverses EscapedKey. A "%" without enough valid digits after it stays as a plain "%" and reading
// goes on with the next character, so "100%" comes back unchanged.
QString UnescapedKey(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%') {
            result += c;
            ++i;
            continue;
        }
        const bool wide = i + 1 < text.size() && text.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        // The length is checked first because mid would return a shorter piece at the end of the
        // text, and the "4" of a final "%4" would then convert as if it were complete.
        const ushort code = first + digits <= text.size() ? text.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

QByteArray EscapedValue(QString text)
{
    // A leading "@" marks a typed value in this form; a text of that kind doubles it.
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    QString result;
    // UnescapedValue drops blanks at either end unless they are inside quotes.
    bool quote = text.startsWith(u' ') || text.endsWith(u' ');
    bool escapeNextHexDigit = false;
    for (const QChar c : text) {
        // In QSettings' own INI form an unquoted comma separates list items and an unquoted
        // semicolon starts a comment; the quotes keep such a text in one piece there too.
        if (c == u';' || c == u',' || c == u'=')
            quote = true;
        // Unescaped takes as many hex digits as follow "\x", so a hex digit right after such an
        // escape must be escaped as well: U+0001 and "A" become "\x1\x41", not "\x1A". The flag
        // stays set, as this character has now ended in "\x" digits itself.
        if (escapeNextHexDigit && IsHexDigit(c.unicode())) {
            result += QStringLiteral("\\x") + QString::number(c.unicode(), 16);
            continue;
        }
        escapeNextHexDigit = false;
        // A raw line feed would cut the entry in two, since SettingsFromFileText splits the text
        // at each one.
        if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else if (c == u'\t')
            result += QStringLiteral("\\t");
        else if (c == u'"' || c == u'\\')
            result += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            result += QStringLiteral("\\x") + QString::number(c.unicode(), 16);
            escapeNextHexDigit = true;
        } else {
            result += c;
        }
    }
    return (quote ? u'"' + result + u'"' : result).toUtf8();
}

// The escape after a backslash at i; i moves past it.
QString Unescaped(const QString &text, qsizetype &i)
{
    // The caller has checked that a character follows the backslash.
    const QChar c = text.at(i++);
    switch (c.unicode()) {
    case u'a':
        return QStringLiteral("\a");
    case u'b':
        return QStringLiteral("\b");
    case u'f':
        return QStringLiteral("\f");
    case u'n':
        return QStringLiteral("\n");
    case u'r':
        return QStringLiteral("\r");
    case u't':
        return QStringLiteral("\t");
    case u'v':
        return QStringLiteral("\v");
    case u'x': {
        char16_t code = 0;
        // Takes every hex digit that follows, keeping the low 16 bits: "\x41" gives 4 * 16 + 1 =
        // 65, "A".
        while (i < text.size() && IsHexDigit(text.at(i).unicode()))
            code = static_cast<char16_t>(code * 16 + QStringView(text).mid(i++, 1).toUShort(nullptr, 16));
        return QString(QChar(code));
    }
    default:
        // Octal digits work the same way: "\101" gives 1, then 8, then 65, again "A".
        if (c >= u'0' && c <= u'7') {
            char16_t code = static_cast<char16_t>(c.unicode() - u'0');
            while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'7')
                code = static_cast<char16_t>(code * 8 + (text.at(i++).unicode() - u'0'));
            return QString(QChar(code));
        }
        // A character without a special meaning stands for itself, which is also how an escaped
        // quote or backslash is read.
        return QString(c);
    }
}

// Reverses EscapedValue. A quote switches quoting on or off wherever it stands and is not kept
// itself; a backslash that ends the text is kept as it is.
QString UnescapedValue(const QString &text)
{
    QString result;
    bool quoted = false;
    qsizetype kept = 0; // the length of the result without trailing blanks outside quotes
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i++);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && i < text.size()) {
            result += Unescaped(text, i);
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            // Blanks outside quotes are dropped at the start and added provisionally later on:
            // without moving kept, they survive only if another character follows. With a blank on
            // each side of a quoted "a ", the result is "a" and one blank.
            if (!result.isEmpty())
                result += c;
            continue;
        } else {
            result += c;
        }
        kept = result.size();
    }
    result.truncate(kept);
    // Takes off the "@" that EscapedValue doubled. A single leading "@" is left in place and the
    // value stays text.
    return result.startsWith(QStringLiteral("@@")) ? result.mid(1) : result;
}

// Answers true whatever the text holds, because SettingsFromFileText skips lines it can't use
// instead of failing.
bool ReadSettingsFile(QIODevice &device, QSettings::SettingsMap &values)
{
    values = SettingsFromFileText(device.readAll());
    return true;
}

bool WriteSettingsFile(QIODevice &device, const QSettings::SettingsMap &values)
{
    // QSettings hands its QSaveFile over and commits it after this answers true.
    auto *file = qobject_cast<QFileDevice *>(&device);
    // FlushToDisk needs this argument, but its content goes no further: the callback can only
    // answer true or false.
    QString reason;
    return file && WriteAllBytes(*file, SettingsFileText(values)) && FlushToDisk(*file, reason);
}

} // namespace

QSettings::Format SettingsFileFormat()
{
    // Each call of registerFormat uses up one of a small fixed set of custom formats, so the
    // static registers once and every caller gets the same format.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), ReadSettingsFile, WriteSettingsFile);
    return format;
}

QByteArray SettingsFileText(const QSettings::SettingsMap &values)
{
    // Sections in order, the keys without a group first.
    QMap<QString, QList<QSettings::SettingsMap::const_iterator>> sections;
    // Only the last "/" divides section from name: "Options/Analysis/Name" goes to section
    // "Options/Analysis". The lists hold iterators into values, which must not change until the
    // text is built.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(u'/');
        sections[slash < 0 ? QString() : it.key().left(slash)].append(it);
    }
    QByteArray text;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        if (!text.isEmpty())
            text += '\n';
        // "[General]" is kept for keys without a group, so a real group of that name, in any
        // letter case, is written with a "%" in front; otherwise its keys would lose their group
        // when read back.
        if (section.key().isEmpty())
            text += '[' + GeneralSection.toLatin1() + "]\n";
        else if (section.key().compare(GeneralSection, Qt::CaseInsensitive) == 0)
            text += "[%" + section.key().toLatin1() + "]\n";
        else
            text += '[' + EscapedKey(section.key()) + "]\n";
        for (const auto &it : section.value()) {
            const QString name = it.key().mid(it.key().lastIndexOf(u'/') + 1);
            // The value is written as its text, so a stored 5 or true is read back as the string
            // "5" or "true".
            text += EscapedKey(name) + '=' + EscapedValue(it.value().toString()) + '\n';
        }
    }
    return text;
}

QSettings::SettingsMap SettingsFromFileText(const QByteArray &text)
{
    QSettings::SettingsMap values;
    QString section;
    for (const QByteArray &bytes : text.split('\n')) {
        // Trimming also removes the carriage return of a line that ends in CR LF.
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.compare(GeneralSection, Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare(u'%' + GeneralSection, Qt::CaseInsensitive) == 0)
                section = name.mid(1) + u'/';
            else
                section = UnescapedKey(name) + u'/';
            continue;
        }
        // EscapedKey writes a "=" inside a key as "%3D", so the first one on the line ends the
        // key. A line that starts with "=" has no key and is skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        // When a key occurs twice, the later line replaces the earlier one.
        values.insert(section + UnescapedKey(line.left(equals).trimmed()),
                      UnescapedValue(line.mid(equals + 1)));
    }
    return values;
}
