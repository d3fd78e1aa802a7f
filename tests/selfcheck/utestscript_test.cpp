#include "scriptfolder.h"

#include <QStringEncoder>

// The command word, the echo text and the quoted arguments of a line.
TEST(TestScriptLine, CommandEchoAndArguments)
{
    struct Case
    {
        const char *line;
        const char *command;
        const char *echo;
    };
    const Case cases[] = {
        {"REM comment", "REM", "comment"},
        {"rem", "REM", " "},
        {"ECHO", "ECHO", " "},
        {"Echo  word", "ECHO", " word"},
        {"ECHO\tword", "ECHO\tWORD", " "}, // a tab does not separate
        {"  \tECHO hi", "ECHO", "hi"},     // leading blanks and tabs are passed over
        {"", "", " "},
        {"   ", "", " "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetCommand(QString::fromLatin1(c.line)), QString::fromLatin1(c.command)) << c.line;
        EXPECT_EQ(GetEchoText(QString::fromLatin1(c.line)), QString::fromLatin1(c.echo)) << c.line;
    }

    const QString line = QStringLiteral("X \"a b\" \"\" \"c\" tail \"d");
    EXPECT_EQ(GetQuotedFileName(line), QStringLiteral("a b"));
    EXPECT_EQ(GetQuotedArgument(line, 2), QString());
    EXPECT_EQ(GetQuotedArgument(line, 3), QStringLiteral("c"));
    EXPECT_THROW(GetQuotedArgument(line, 4), ERangeError); // no closing quote
    QString first, second;
    EXPECT_THROW(GetTwoQuotedFileNames(QStringLiteral("X no quotes"), first, second), ERangeError);
}

// A byte-order mark decides the encoding, else UTF-8 when the bytes are valid UTF-8, else the
// Windows ANSI code page; lines end in CR LF, LF or CR.
TEST(TestScriptLine, ScriptEncodingsAndLineEnds)
{
    const QStringList lines = {QStringLiteral("ECHO caf\u00e9 \u20ac"), QStringLiteral("REM")};
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    EXPECT_EQ(ScriptLines(text.toUtf8()), lines);
    EXPECT_EQ(ScriptLines("\xef\xbb\xbf" + text.toUtf8()), lines);
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    EXPECT_EQ(ScriptLines(utf16.encode(text)), lines);
    EXPECT_EQ(ScriptLines("ECHO caf\xe9 \x80\nREM"), lines);

    EXPECT_EQ(ScriptLines("a\rb\n\nc\r\n"), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(ScriptLines("\r\n"), QStringList({""}));
    EXPECT_EQ(ScriptLines(""), QStringList());
}

// File names are taken relative to the script's folder; "\" is a folder delimiter, and a part whose
// exact name is missing is matched without regard to case when only one entry matches.
TEST_F(TScriptFolderTest, FileNamesInScripts)
{
    Write(QStringLiteral("Data/Record.TXF"), "x");
    Write(QStringLiteral("twins/a.txt"), "x");
    Write(QStringLiteral("twins/A.txt"), "x");
    const QString root = Dir.path() + QLatin1Char('/');
    struct Case
    {
        const char *name;
        const char *found; // relative to the folder; nullptr when there is no such file
    };
    const Case cases[] = {
        {"Data/Record.TXF", "Data/Record.TXF"},
        {"Data\\Record.TXF", "Data/Record.TXF"},
        {"data\\record.txf", "Data/Record.TXF"},
        {"DATA/Record.TXF", "Data/Record.TXF"},
        {"twins/a.txt", "twins/a.txt"},
        {"twins/A.txt", "twins/A.txt"},
        {"twins/a.TXT", nullptr}, // two entries match
        {"Data/other.txf", nullptr},
        {"Data", nullptr}, // a folder is no file
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const QString expected = c.found ? root + QLatin1String(c.found) : QString();
        EXPECT_EQ(FindScriptFile(root, QLatin1String(c.name)), expected) << c.name;
    }
}

// Whole runs: the result, and every message in order.
TEST_F(TScriptFolderTest, ScriptRuns)
{
    WriteRecord(QStringLiteral("r.txf"), 3);
    Write(QStringLiteral("ah.txt"), "1");
    Write(QStringLiteral("bad.txf"), "not a record");
    const QString root = Dir.path() + QLatin1Char('/');
    struct Case
    {
        const char *script;
        bool result;
        QStringList messages;
    };
    const QString found = QStringLiteral("Could not find file: ") + root;
    const QString notice =
        QStringLiteral("The test script does not log in automatically in released versions of "
                       "Telvo for security reasons. Make sure you are logged in before running "
                       "the script.");
    const Case cases[] = {
        {"", true, {}},
        {"REM one\r\nrem two\r\nRem", true, {}},
        {"ECHO\r\nECHO  word\r\necho lower", true, {" ", " word", "lower"}},
        // A blank line, or a command after leading blanks, is no failure.
        {"\r\n   \r\n\t\r\n  ECHO hi\r\n\tREM x\r\n\r\n", true, {"hi"}},
        {"ECHO before\r\nAVERAGEHOUR \"r.txf\r\nECHO after",
         false,
         {"before",
          "Error performing test \"AVERAGEHOUR \"r.txf\": Argument 1 is not enclosed in double quotes",
          "after"}},
        {"AVERAGEHOUR \"none.txf\" \"ah.txt\"\r\nECHO after",
         false,
         {found + "none.txf, for command: AVERAGEHOUR \"none.txf\" \"ah.txt\"", "after"}},
        {"AVERAGEHOUR \"r.txf\" \"sub\\none.txt\"",
         false,
         {found + "sub/none.txt, for command: AVERAGEHOUR \"r.txf\" \"sub\\none.txt\""}},
        // An unknown word is told only once both files were found and the record was read.
        {"AVERAGEHOURS \"none.txf\" \"ah.txt\"",
         false,
         {found + "none.txf, for command: AVERAGEHOURS \"none.txf\" \"ah.txt\""}},
        {"AVERAGEHOURS \"r.txf\" \"ah.txt\"\r\nECHO after",
         false,
         {"Error - unknown command", " Command found: AVERAGEHOURS", "Test failed", "after"}},
        {"\"r.txf\" \"ah.txt\"",
         false,
         {"Error - unknown command", " Command found: \"R.TXF\"", "Test failed"}},
        {"TESTTELVOSERVERCALL \"a\" \"SOAP\" \"TCallLogin\" \"True\"\r\ntestxmlanything \"x.xml\"",
         false,
         {notice, found + "x.xmlfor command: testxmlanything \"x.xml\""}},
        // A record that is not XML ends its line with the reader's error; later lines run.
        {"AVERAGEHOUR \"bad.txf\" \"ah.txt\"\r\nECHO after",
         false,
         {"Error performing test \"AVERAGEHOUR \"bad.txf\" \"ah.txt\"\": <error>", "after"}},
        {"ECHO one\r\nREM\r\nAVERAGEHOURS \"r.txf\" \"ah.txt\"\r\nECHO two\r\nREM",
         false,
         {"one", "Error - unknown command", " Command found: AVERAGEHOURS", "Test failed", "two"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Run(c.script), c.result) << c.script;
        QStringList messages = Sink.Messages;
        // The reader's own wording of an XML error is its business.
        for (QString &m : messages)
            if (m.startsWith(QStringLiteral("Error performing test \"AVERAGEHOUR \"bad.txf\"")))
                m = m.left(m.indexOf(QStringLiteral("\": ")) + 3) + QStringLiteral("<error>");
        EXPECT_EQ(messages, c.messages) << c.script;
        EXPECT_EQ(Sink.Captions, QStringList(Sink.Messages.size(), QString())) << c.script;
        EXPECT_EQ(Sink.Urls, QStringList(Sink.Messages.size(), QString())) << c.script;
    }
}

// A script that cannot be read runs nothing.
TEST_F(TScriptFolderTest, AScriptThatCannotBeRead)
{
    TRunTestScript runner;
    for (const QString &name : {Path(QStringLiteral("none.tts")), Dir.path()}) {
        TRecordingSink sink;
        EXPECT_FALSE(runner.RunTestScript(name, sink));
        EXPECT_EQ(sink.Messages, QStringList{QStringLiteral("Error loading required script.")});
    }
    // The same runner runs the next script.
    Write(QStringLiteral("s.tts"), "ECHO again");
    TRecordingSink sink;
    EXPECT_TRUE(runner.RunTestScript(Path(QStringLiteral("s.tts")), sink));
    EXPECT_EQ(sink.Messages, QStringList{QStringLiteral("again")});
}

// A script named relative to the working folder takes its files from its own folder.
TEST_F(TScriptFolderTest, AScriptNamedRelatively)
{
    Write(QStringLiteral("sub/s.tts"), "AVERAGEHOUR \"none.txf\" \"x\"");
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    TRecordingSink sink;
    EXPECT_FALSE(TRunTestScript().RunTestScript(QStringLiteral("sub/s.tts"), sink));
    QDir::setCurrent(saved);
    EXPECT_EQ(sink.Messages, QStringList{QStringLiteral("Could not find file: %1/sub/none.txf, for command: "
                                                        "AVERAGEHOUR \"none.txf\" \"x\"")
                                             .arg(QFileInfo(Dir.path()).absoluteFilePath())});
}

namespace {

// Refuses the runner's report of a failed line, as a sink in trouble might.
class TRefusingSink : public TRecordingSink
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override
    {
        if (messagetext.startsWith(QStringLiteral("Error performing test")))
            throw Exception(QStringLiteral("sink failed"));
        TRecordingSink::processUserMessage(caption, messagetext, url);
    }
};

} // namespace

// An error while a failed line is reported is reported in five messages of its own.
TEST_F(TScriptFolderTest, AnErrorWhileReportingAnError)
{
    Write(QStringLiteral("s.tts"), "X \"a\r\nECHO after");
    TRefusingSink sink;
    EXPECT_FALSE(TRunTestScript().RunTestScript(Path(QStringLiteral("s.tts")), sink));
    EXPECT_EQ(sink.Messages, QStringList({"Error performing command:", " X \"a",
                                          "Error returned:", " sink failed", " ", "after"}));
}
