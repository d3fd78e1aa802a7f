#pragma once
// The test-script runner. A test script (".TTS") is a text file of one command per line: "REM"
// (a comment), "ECHO" (text for the results), the record-server tests, and the calculation checks,
// which name a record file and an expected-value file relative to the script's folder. The runner runs
// every line in order and reports each finding to the results sink; a failing line never stops it.

#include "foundation/sysutils.h"

#include <QString>
#include <QStringList>

class IProcessUserMessage;

// The command word of a line: the text before its first blank (a tab does not separate), in upper
// case. Leading blanks and tabs are passed over first.
QString GetCommand(const QString &line);
// The text after the first blank of the line (leading blanks and tabs passed over); a single blank
// when there is none.
QString GetEchoText(const QString &line);
// The n-th double-quoted argument (from 1): each one found has its two quotes blanked out of a working
// copy, so the next search starts after them. A missing quote raises ERangeError.
QString GetQuotedArgument(const QString &line, int n);
QString GetQuotedFileName(const QString &line);
void GetTwoQuotedFileNames(const QString &line, QString &first, QString &second);

// The script's text: a byte-order mark decides (UTF-8, UTF-16), else valid UTF-8, else the Windows
// ANSI code page. Lines end in CR LF, LF or CR.
QStringList ScriptLines(const QByteArray &bytes);

// The file that a script names relative to its folder (which ends in "/"): "\" in the name is read as
// "/"; where the exact name is missing, each missing part of the path is matched without regard to
// letter case when exactly one entry of its folder matches. Empty when there is no such file.
QString FindScriptFile(const QString &rootPath, const QString &name);

class TRunTestScript : public TObject
{
public:
    // Runs the script and answers true only when every line succeeded. A runner may run several
    // scripts in turn.
    bool RunTestScript(const QString &filename, IProcessUserMessage &results);

private:
    bool RunLine(const QString &line);
    bool RunCommand(const QString &line);
    bool Dispatch(const QString &line);
    bool TestCalculationCommand(const QString &word, const QString &line);
    bool TestServerCallCommand();
    void Send(const QString &text);

    IProcessUserMessage *FResults = nullptr;
    // The script's folder, ending in "/".
    QString FRootPath;
};
