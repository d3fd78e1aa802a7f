/*
 * Checks the text form of a settings map in both directions: SettingsFileText writes it and
 * SettingsFromFileText reads it. One map of awkward keys and values goes through a plain round
 * trip, then through QSettings as reader and as writer, so the two forms must agree on every
 * escape used. A last test feeds in hand-edited text with lines that carry no setting.
 */
#include "foundation/settingsfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keys and texts that need the form's escapes, as the program's store makes them.
QSettings::SettingsMap Awkward()
{
    // Several entries guard against a particular mix-up. In Options/Control the character 1 is
    // followed by "1f", which are hex digits too, so an escape that does not end clearly would
    // swallow them. A leading @ marks special values in QSettings, so it has to be escaped. The
    // %2F in a key must stay as it is and not turn into a slash. The group General must not be
    // confused with [General], which holds keys without a group.
    return {
        {"Plain", "7"},
        {"Options/Empty", ""},
        {"Options/Blanks", " lead and trail "},
        {"Options/Separators", "a,b;c=d"},
        {"Options/Quotes", "say \"hi\" \\ there"},
        {"Options/Lines", "one\r\ntwo\tthree"},
        {"Options/Control", QString(QChar(1)) + "1f"},
        {"Options/At", "@Invalid()"},
        {"Options/AtAt", "@@x"},
        {"Options/Unicode", QStringLiteral("Zoë 李 😀")},
        {"Options/KeyNameValues/N%2FA/100%25 sure", "x"},
        {"General/Name", "a group called General"},
        {QStringLiteral("Ünï/cödé key"), "y"},
    };
}

} // namespace

TEST(SettingsFile, TextsReadBackExactly)
{
    const QSettings::SettingsMap values = Awkward();
    const QSettings::SettingsMap read = SettingsFromFileText(SettingsFileText(values));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        EXPECT_EQ(read.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    // A missing key reads as an empty text, so the loop would not notice the loss of
    // Options/Empty; comparing the keys does, and it catches extra keys as well.
    EXPECT_EQ(read.keys(), values.keys());
}

// The file stays one that QSettings' own INI form reads and writes alike.
TEST(SettingsFile, QSettingsReadsItAndItReadsQSettings)
{
    const QSettings::SettingsMap values = Awkward();
    QTemporaryDir folder;
    const QString path = folder.filePath("Telvo.conf");
    {
        // The inner block closes the file, and so flushes it, before QSettings opens the same
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SettingsFileText(Awkward()));
    }
    {
        const QSettings ini(path, QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            EXPECT_EQ(ini.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        EXPECT_EQ(ini.allKeys().size(), values.size());
    }

    const QString written = folder.filePath("Other.conf");
    {
        // QSettings may hold changes back until it is destroyed, so the block has to end before
        // the file is read as plain bytes.
        QSettings ini(written, QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            ini.setValue(it.key(), it.value());
    }
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QSettings::SettingsMap read = SettingsFromFileText(text);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        EXPECT_EQ(read.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    EXPECT_EQ(read.keys(), values.keys()) << text.toStdString();
}

TEST(SettingsFile, LinesEditedByHandArePassedOver)
{
    // Mixes both line endings and puts blanks around the equals sign. The comment, the line
    // without an equals sign and the line without a name yield no entry, and [General] adds no
    // prefix, so Top stays a bare key.
    const QSettings::SettingsMap values = SettingsFromFileText("; a comment\n"
                                                               "[Options]\r\n"
                                                               "UserName = kept \r\n"
                                                               "a line without a value\n"
                                                               "=no name\n"
                                                               "[General]\n"
                                                               "Top=1\n");
    // The map keeps its keys sorted, so this order does not depend on the order of the lines.
    EXPECT_EQ(values.keys(), QStringList({"Options/UserName", "Top"}));
    EXPECT_EQ(values.value("Options/UserName").toString(), "kept");
    EXPECT_EQ(values.value("Top").toString(), "1");
}
