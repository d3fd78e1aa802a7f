#include "foundation/uregistry.h"

#include "foundation/settingsfile.h"

#include <algorithm>

namespace {

// The settings file keeps only texts, so the kind of a value travels in its text, as in a registry
// export: integers as "dword:" and eight hex digits; a text that could be mistaken for that (or for
// its own escape) is prefixed with "sz:".
const QString IntegerPrefix = QStringLiteral("dword:");
const QString TextPrefix = QStringLiteral("sz:");

// "/" and "\" separate levels in QSettings; inside a name they are escaped, and so is the escape.
// The empty name (a registry's default value) is stored as a lone "%", which no escaped name is.
const QString EmptyName = QStringLiteral("%");

QString EscapeName(const QString &name)
{
    if (name.isEmpty())
        return EmptyName;
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%')
            result += QStringLiteral("%25");
        else if (c == u'/')
            result += QStringLiteral("%2F");
        else if (c == u'\\')
            result += QStringLiteral("%5C");
        else
            result += c;
    }
    return result;
}

QString UnescapeName(const QString &stored)
{
    if (stored == EmptyName)
        return QString();
    QString result;
    result.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QStringView code = QStringView(stored).mid(i, 3);
        if (code.compare(u"%25", Qt::CaseInsensitive) == 0) {
            result += u'%';
            i += 2;
        } else if (code.compare(u"%2F", Qt::CaseInsensitive) == 0) {
            result += u'/';
            i += 2;
        } else if (code.compare(u"%5C", Qt::CaseInsensitive) == 0) {
            result += u'\\';
            i += 2;
        } else {
            result += stored.at(i);
        }
    }
    return result;
}

// The stored spelling of name among the stored names, or its escaped form when it is not there yet.
QString StoredSpelling(const QStringList &storedNames, const QString &name)
{
    for (const QString &stored : storedNames)
        if (UnescapeName(stored).compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    return EscapeName(name);
}

QStringList Unescaped(const QStringList &storedNames)
{
    QStringList names;
    for (const QString &stored : storedNames)
        names.append(UnescapeName(stored));
    // A registry lists its keys in alphabetical order, letter case ignored.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool IsStoredInteger(const QString &stored)
{
    return stored.startsWith(IntegerPrefix);
}

QString InvalidType(const QString &name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

// Opens a group of the settings for the life of the object.
class TGroupScope
{
public:
    TGroupScope(QSettings &settings, const QString &group) : FSettings(settings), FOpened(!group.isEmpty())
    {
        if (FOpened)
            FSettings.beginGroup(group);
    }
    ~TGroupScope()
    {
        if (FOpened)
            FSettings.endGroup();
    }
    TGroupScope(const TGroupScope &) = delete;
    TGroupScope &operator=(const TGroupScope &) = delete;

private:
    QSettings &FSettings;
    bool FOpened;
};

} // namespace

TProgramInformation::TProgramInformation() : TProgramInformation(ProgramOrganisation, ProgramApplication) {}

TProgramInformation::TProgramInformation(const QString &organisation, const QString &application)
    : FOrganisation(organisation), FApplication(application)
{
    Reopen();
}

void TProgramInformation::Reopen()
{
    reg.reset();
    reg =
        std::make_unique<QSettings>(SettingsFileFormat(), QSettings::UserScope, FOrganisation, FApplication);
}

TProgramInformation::~TProgramInformation() = default;

// The QSettings group of a path, level by level in the spelling already stored.
QString TProgramInformation::Group(const QString &path)
{
    QString group;
    for (const QString &level : path.split(u'\\', Qt::SkipEmptyParts)) {
        QStringList stored;
        {
            TGroupScope scope(*reg, group);
            stored = reg->childGroups();
        }
        const QString spelling = StoredSpelling(stored, level);
        group = group.isEmpty() ? spelling : group + u'/' + spelling;
    }
    return group;
}

QString TProgramInformation::Key(const QString &path, const QString &name)
{
    const QString group = Group(path);
    QStringList stored;
    {
        TGroupScope scope(*reg, group);
        stored = reg->childKeys();
    }
    const QString spelling = StoredSpelling(stored, name);
    return group.isEmpty() ? spelling : group + u'/' + spelling;
}

bool TProgramInformation::Synced()
{
    reg->sync();
    const QSettings::Status status = reg->status();
    if (status == QSettings::NoError)
        return true;
    // QSettings keeps the first error for good; a fresh accessor lets a later save succeed (it writes
    // the changes still pending as well).
    Reopen();
    // A file with lines QSettings could not parse (edited by hand) is written out anew in its own
    // form, so it reads cleanly now exactly when that write went through. QSettings parses the file
    // at the first read.
    if (status != QSettings::FormatError)
        return false;
    reg->allKeys();
    return reg->status() == QSettings::NoError;
}

bool TProgramInformation::WriteValue(const QString &path, const QString &name, const QString &stored)
{
    reg->setValue(Key(path, name), stored);
    return Synced();
}

bool TProgramInformation::ReadValue(const QString &path, const QString &name, QString &stored)
{
    const QVariant value = reg->value(Key(path, name));
    if (!value.isValid())
        return false;
    // A hand-edited file may hold a list or another value QSettings recognises: not one of ours.
    if (value.typeId() != QMetaType::QString)
        throw ERegistryException(InvalidType(name));
    stored = value.toString();
    return true;
}

bool TProgramInformation::SaveInteger(const QString &path, const QString &name, int32_t value)
{
    const QString hex = QString::number(static_cast<uint32_t>(value), 16).rightJustified(8, u'0');
    return WriteValue(path, name, IntegerPrefix + hex);
}

bool TProgramInformation::SaveString(const QString &path, const QString &name, const QString &value)
{
    const bool ambiguous = IsStoredInteger(value) || value.startsWith(TextPrefix);
    return WriteValue(path, name, ambiguous ? TextPrefix + value : value);
}

bool TProgramInformation::SaveBoolean(const QString &path, const QString &name, bool value)
{
    return SaveInteger(path, name, value ? 1 : 0);
}

int32_t TProgramInformation::LoadInteger(const QString &path, const QString &name, int32_t defaultValue)
{
    QString stored;
    if (!ReadValue(path, name, stored))
        return defaultValue;
    bool ok = false;
    const QString hex = stored.mid(IntegerPrefix.size());
    const uint32_t value = hex.toUInt(&ok, 16);
    if (!IsStoredInteger(stored) || hex.size() != 8 || !ok)
        throw ERegistryException(InvalidType(name));
    return static_cast<int32_t>(value);
}

QString TProgramInformation::LoadString(const QString &path, const QString &name, const QString &defaultValue)
{
    QString stored;
    if (!ReadValue(path, name, stored))
        return defaultValue;
    if (IsStoredInteger(stored))
        throw ERegistryException(InvalidType(name));
    return stored.startsWith(TextPrefix) ? stored.mid(TextPrefix.size()) : stored;
}

bool TProgramInformation::LoadBoolean(const QString &path, const QString &name, bool defaultValue)
{
    return LoadInteger(path, name, defaultValue ? 1 : 0) != 0;
}

void TProgramInformation::LoadKeyNames(const QString &path, QStringList &list)
{
    TGroupScope scope(*reg, Group(path));
    list = Unescaped(reg->childGroups());
}

void TProgramInformation::LoadValueNames(const QString &path, QStringList &list)
{
    TGroupScope scope(*reg, Group(path));
    list = Unescaped(reg->childKeys());
}

bool TProgramInformation::DeletePath(const QString &path)
{
    const QString group = Group(path);
    if (group.isEmpty())
        throw Exception(
            QStringLiteral("TProgramInformation.DeletePath: Not allowed to delete the root node"));
    bool exists = false;
    {
        TGroupScope scope(*reg, group);
        exists = !reg->childKeys().isEmpty() || !reg->childGroups().isEmpty();
    }
    if (!exists)
        return false;
    reg->remove(group);
    return Synced();
}
