/*
 * Checks the ways a database table is read as rows of text: parsing exported text, taking a folder
 * of CSV files as a database, and running the mdbtools programs. Both table sources offer
 * TableNames, and ReadTableIgnoringCase and FindTable work on top of it to match a name whatever
 * its case. The mdbtools tests put shell scripts in place of the real programs, so they can check
 * the exact arguments and environment and bring about each kind of failure. Errors are expected as
 * EDatabaseError, mostly with their full text.
 */
#include "integration/umdbtools.h"
#include "integration/utablesource.h"

#include "support/qtprinters.h"
#include "support/scopedenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A null value turned into a string is empty, just like an empty text, so nulls get a marker of
// their own to keep the two apart in comparisons.
QStringList Texts(const TDataRows &rows, int row)
{
    QStringList texts;
    for (int c = 0; c < rows.ColumnCount(); ++c)
        texts << (rows.Value(row, c).isNull() ? QStringLiteral("<null>") : rows.Value(row, c).toString());
    return texts;
}

// Replaces a file that already exists, which lets a test swap one fake tool for another. The
// owner's execute permission is what allows such a script to be started.
void WriteFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// mdb-export's text: quoted texts with commas, doubled quotes and line breaks; unquoted numbers; an empty
// field without quotes is null, with quotes an empty text; a last line without its line break.
TEST(ParseExportedTable, FieldsAsMdbExportWritesThem)
{
    // The line break inside quotes belongs to the field and does not end the row, so these five
    // lines of text after the heading's start hold three rows.
    const TDataRows rows = ParseExportedTable("Name,SerNr,Note,CurveFV\n"
                                              "\"Smith, Ann\",12,\"said \"\"hi\"\"\",0A00F6FF\n"
                                              ",7,\"two\r\nlines\",\n"
                                              "\"\",-3.5,\"\u00e9\",\"0A00\"");
    EXPECT_EQ(rows.Columns(), (QStringList{"Name", "SerNr", "Note", "CurveFV"}));
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(Texts(rows, 0), (QStringList{"Smith, Ann", "12", "said \"hi\"", "0A00F6FF"}));
    EXPECT_EQ(Texts(rows, 1), (QStringList{"<null>", "7", "two\r\nlines", "<null>"}));
    EXPECT_EQ(Texts(rows, 2), (QStringList{"", "-3.5", QString::fromUtf8("\u00e9"), "0A00"}));
    EXPECT_EQ(ParseExportedTable("A,B\r\n1,2\r\n").RowCount(), 1);
    // The blank line is not skipped: it is a row whose single unquoted field is empty, hence null.
    EXPECT_EQ(ParseExportedTable("A\n\n1\n").RowCount(), 2) << "a null in a table of one column";
}

// Malformed text raises with the line of the row it is in.
TEST(ParseExportedTable, MalformedTextRaisesWithItsLine)
{
    const struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"", "Malformed table text at line 1: no heading line"},
        {"A,B\n1,2\n\"open,3\n", "Malformed table text at line 3: a quoted field without its closing quote"},
        {"A,B\n\"x\"y,2\n", "Malformed table text at line 2: text after a closing quote"},
        {"A,B\n\"two\nlines\",2\nx\"y,3\n",
         "Malformed table text at line 4: a quote inside a field without quotes"},
        {"A,B\n1,2,3\n", "Malformed table text at line 2: 3 fields under a heading of 2"},
        {"A,B\n1\n", "Malformed table text at line 2: 1 fields under a heading of 2"},
    };
    for (const auto &c : cases) {
        try {
            ParseExportedTable(c.text);
            // Without this a text that parses would pass unnoticed, as the check of the message
            // runs in the handler alone.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message)) << c.text;
        }
    }
}

// A folder of NAME.csv files: its tables, found ignoring letter case.
TEST(TCSVFolderTableSource, ReadsOneFilePerTable)
{
    QTemporaryDir folder;
    WriteFile(folder.filePath("TestDescr.csv"), "Name\n\"Ann\"\n");
    // A file with another extension must not show up as a table.
    WriteFile(folder.filePath("notes.txt"), "not a table");
    TCSVFolderTableSource source(folder.path());
    EXPECT_EQ(source.TableNames(), QStringList{"TestDescr"});
    // The file's own spelling is listed, and the lookup maps "testdescr" to it before reading.
    EXPECT_EQ(ReadTableIgnoringCase(source, "testdescr").Value(0, 0).toString(), "Ann");
    // A table that is not there gives an empty name from FindTable but an exception from
    // ReadTableIgnoringCase, so callers can ask first.
    EXPECT_EQ(FindTable(source, "TRIAL"), QString());
    try {
        ReadTableIgnoringCase(source, "Trial");
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The database has no table Trial"));
    }
    // Constructing a source on a missing folder succeeds; the error comes when the tables are
    // listed.
    TCSVFolderTableSource missing(folder.filePath("none"));
    EXPECT_THROW(missing.TableNames(), EDatabaseError);
}

namespace {

// Fake mdb-tables and mdb-export first on the PATH: each notes its arguments and LC_ALL in a log, then
// writes its script's output and ends with its status.
class MdbToolsTest : public ::testing::Test
{
protected:
    // The script logs one line per call, each argument followed by a bar and then the locale:
    // "-1|/path/clinic.mdb|LC_ALL=C". The body comes last so that its exit status becomes that of
    // the script.
    void Fake(const char *tool, const QByteArray &body)
    {
        WriteFile(Tools.filePath(tool),
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> \"" +
                      Tools.filePath("log").toUtf8() + "\"; done\necho \"LC_ALL=$LC_ALL\" >> \"" +
                      Tools.filePath("log").toUtf8() + "\"\n" + body,
                  true);
    }
    // Gives one entry per call in the order the tools ran, or an empty list when no tool has run
    // yet.
    QStringList Log() const
    {
        QFile file(Tools.filePath("log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Other exception types are not caught and fail the test; a call that raises nothing gives a
    // text that matches no expected message.
    QString Message(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    }

    // Declared before Path, whose initial value needs the folder's name. Members are destroyed in
    // reverse order, so the folder outlives the changed variable.
    QTemporaryDir Tools;
    TScopedEnvironmentVariable Path{"PATH", Tools.path().toUtf8()};
};

} // namespace

// The tools are called with the file's absolute name, the C locale, ISO dates and hexadecimal binary
// columns; their tables come back as listed.
TEST_F(MdbToolsTest, ListsAndExportsThroughTheTools)
{
    // The doubled backslashes leave \n for the shell's printf to turn into line breaks. The blank
    // line in the output must not become a table name.
    Fake("mdb-tables", "printf 'TestDescr\\nTrial\\n\\nprepost\\n'\n");
    Fake("mdb-export", "printf 'Name,CurveFV\\n\"Ann\",0A00\\n'\n");
    // A relative name is passed on purpose, since the log below must show the absolute one. The
    // file itself is not created: the fakes never open it.
    const QString file = QDir::current().relativeFilePath(Tools.filePath("clinic.mdb"));
    TMdbToolsTableSource source(file);
    EXPECT_EQ(source.TableNames(), (QStringList{"TestDescr", "Trial", "prepost"}));
    const TDataRows rows = ReadTableIgnoringCase(source, "TRIAL");
    EXPECT_EQ(rows.Value(0, "curvefv").toString(), "0A00");
    const QString absolute = Tools.filePath("clinic.mdb");
    // Two listings are logged, one for TableNames and one for the lookup inside
    // ReadTableIgnoringCase, so the names are asked for anew each time. The export receives
    // "Trial" as listed, not "TRIAL" as requested.
    EXPECT_EQ(Log(), (QStringList{"-1|" + absolute + "|LC_ALL=C", "-1|" + absolute + "|LC_ALL=C",
                                  "--date-format=%Y-%m-%d|--datetime-format=%Y-%m-%d %H:%M:%S|--bin=hex|" +
                                      absolute + "|Trial|LC_ALL=C"}));
}

// A missing mdbtools, a file that is not a database, a failing export and malformed output each raise
// with the reason.
TEST_F(MdbToolsTest, FailuresSayWhy)
{
    // The first check has to run before any fake is written, while the folder holds no mdb-tables.
    TMdbToolsTableSource source(Tools.filePath("clinic.mdb"));
    EXPECT_EQ(
        Message([&] { source.TableNames(); }),
        "mdb-tables cannot be started: the package mdbtools, which reads Access databases, is not installed");

    // The two lines of the error output are joined by a blank into one message.
    Fake("mdb-tables", "echo 'File not found' >&2\necho \"Couldn't open database.\" >&2\nexit 1\n");
    EXPECT_EQ(
        Message([&] { source.TableNames(); }),
        "mdb-tables cannot read this file as an Access database: File not found Couldn't open database.");

    // With nothing on the error output, the exit status is given as the reason. ReadTable uses the
    // name as it stands and does not list the tables first, so the failing mdb-tables above does
    // not get in the way.
    Fake("mdb-export", "exit 3\n");
    EXPECT_EQ(Message([&] { source.ReadTable("Trial"); }),
              "mdb-export cannot read this file as an Access database: exit status 3");
    // The script kills its own shell, so there is no exit status to report.
    Fake("mdb-export", "kill -9 $$\n");
    EXPECT_EQ(Message([&] { source.ReadTable("Trial"); }),
              "mdb-export cannot read this file as an Access database: it stopped unexpectedly");
    // The tool ends normally here, and the parser's error reaches the caller unchanged.
    Fake("mdb-export", "printf 'A,B\\n\"1,2\\n'\n");
    EXPECT_EQ(Message([&] { source.ReadTable("Trial"); }),
              "Malformed table text at line 2: a quoted field without its closing quote");
}
