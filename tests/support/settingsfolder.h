#pragma once
// Points the per-user settings, and the user's application data (where local record backups go), at a
// temporary folder for the life of a test, so that tests never read or write the user's own files.

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

class TSettingsFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        FOldConfigHome = qgetenv("XDG_CONFIG_HOME");
        FHadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FFolder.path().toLocal8Bit());
        FOldDataHome = qgetenv("XDG_DATA_HOME");
        FHadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", DataFolder().toLocal8Bit());
        // QSettings remembers its folder from its first use; tell it again (the program's own format
        // lives in the INI format's folder).
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FFolder.path());
    }

    void TearDown() override
    {
        if (FHadConfigHome)
            qputenv("XDG_CONFIG_HOME", FOldConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
        if (FHadDataHome)
            qputenv("XDG_DATA_HOME", FOldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        // The settings path is left at the test's folder, never put back to the user's: a store made
        // too early or too late then misses the test's folder without touching the user's settings.
    }

    QString ConfigFolder() const { return FFolder.path(); }
    // The user's application data of the test.
    QString DataFolder() const { return FFolder.path() + QStringLiteral("/data"); }
    // A plain file where the program's settings folder belongs: nothing can be written until it goes.
    void BlockSettingsFolder() const
    {
        QFile file(FFolder.path() + QStringLiteral("/TELVO"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void UnblockSettingsFolder() const
    {
        ASSERT_TRUE(QFile::remove(FFolder.path() + QStringLiteral("/TELVO")));
    }
    // The program's settings file.
    QString SettingsFile() const { return FFolder.path() + QStringLiteral("/TELVO/Telvo.conf"); }

    // Each text is in the settings file under its key ("Options/Analysis/..."), read without the
    // program's store; answers the number of keys the file holds.
    using TStoredTexts = std::initializer_list<std::pair<const char *, const char *>>;
    qsizetype ExpectStoredTexts(TStoredTexts rows) const
    {
        const QSettings raw(SettingsFile(), QSettings::IniFormat);
        for (const auto &[key, text] : rows)
            EXPECT_EQ(raw.value(key).toString(), text) << key;
        return raw.allKeys().size();
    }

private:
    QTemporaryDir FFolder;
    QByteArray FOldConfigHome;
    bool FHadConfigHome = false;
    QByteArray FOldDataHome;
    bool FHadDataHome = false;
};
