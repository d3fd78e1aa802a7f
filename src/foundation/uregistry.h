#pragma once
// The per-user settings store: named integers, texts and Booleans under paths such as
// "Options\Analysis", kept in a QSettings file (the INI form of settingsfile.h) whose groups carry the
// paths' names.
//
// Names behave as in a registry: a level of a path or a value name may hold "/" and is found without
// regard to case; a name that is stored already keeps the spelling it was stored with.

#include "foundation/sysutils.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// A stored value is of another kind than the one asked for.
TELVO_DECLARE_EXCEPTION(ERegistryException, Exception)

// The program's store: organisation and application of its settings file.
inline const QString ProgramOrganisation = QStringLiteral("TELVO");
inline const QString ProgramApplication = QStringLiteral("Telvo");

class TProgramInformation
{
public:
    // The program's own store.
    TProgramInformation();
    // Another vendor's store, such as the database folder's "ROZOROD" (an empty application names the
    // organisation's own file).
    TProgramInformation(const QString &organisation, const QString &application);
    ~TProgramInformation();
    TProgramInformation(const TProgramInformation &) = delete;
    TProgramInformation &operator=(const TProgramInformation &) = delete;

    // Each save answers false when the store could not be written.
    bool SaveInteger(const QString &path, const QString &name, int32_t value);
    bool SaveString(const QString &path, const QString &name, const QString &value);
    bool SaveBoolean(const QString &path, const QString &name, bool value);

    // The stored value, or the default when there is none; a value of another kind raises
    // ERegistryException.
    int32_t LoadInteger(const QString &path, const QString &name, int32_t defaultValue);
    QString LoadString(const QString &path, const QString &name, const QString &defaultValue);
    bool LoadBoolean(const QString &path, const QString &name, bool defaultValue);

    // The names of the sub-paths, and of the values, stored directly under the path.
    void LoadKeyNames(const QString &path, QStringList &list);
    void LoadValueNames(const QString &path, QStringList &list);

    // Deletes the path with everything below it; false when it does not exist or could not be
    // deleted. An empty path (the whole store) is refused.
    bool DeletePath(const QString &path);

private:
    QString Group(const QString &path);
    QString Key(const QString &path, const QString &name);
    bool WriteValue(const QString &path, const QString &name, const QString &stored);
    bool ReadValue(const QString &path, const QString &name, QString &stored);
    bool Synced();
    void Reopen();

    QString FOrganisation;
    QString FApplication;
    std::unique_ptr<QSettings> reg;
};
