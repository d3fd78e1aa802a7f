/*
 * Runs a test script, a text file with one command to a line. RunTestScript notes the script's
 * folder, decodes the file and passes each line through RunLine and RunCommand to Dispatch, which
 * chooses the command by its first word. A failed line does not stop the run but makes its result
 * false. FResults and FRootPath are set at the start of a run, and Send and the file search rely
 * on them.
 */
#include "selfcheck/utestscript.h"

#include "foundation/fileio.h"
#include "foundation/strings_text.h"
#include "foundation/uiusermessageprocessor.h"
#include "selfcheck/utestscript_calculation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace {

const QChar Quote = QLatin1Char('"');

// The line with its leading blanks and tabs passed over.
QString CommandText(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
        ++start;
    return line.mid(start);
}

// The entry of the folder named exactly, or else the only one named so without regard to case.
QString FindEntry(const QString &folder, const QString &name)
{
    // The folder must end in a slash, as the name is simply appended.
    if (QFileInfo::exists(folder + name))
        return name;
    QString found;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // With Data.xml and DATA.xml both present, data.xml could mean either, so neither is
        // chosen.
        if (!found.isEmpty())
            return QString();
        found = entry;
    }
    return found;
}

// Runs the step and answers the message of the error it raised, if any.
template <typename Step> std::optional<QString> ErrorOf(Step step)
{
    // Exception is tried first so that its own Message is used. Something thrown that is neither
    // of the two types passes through to the caller.
    try {
        step();
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
    return std::nullopt;
}

} // namespace

QString SlashedName(const QString &name)
{
    return QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString GetCommand(const QString &line)
{
    const QString text = CommandText(line);
    // Without a blank, indexOf gives -1 and left(-1) returns the whole text, so a lone "rem" still
    // becomes REM.
    return text.left(text.indexOf(QLatin1Char(' '))).toUpper();
}

QString GetEchoText(const QString &line)
{
    const QString text = CommandText(line);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // Only the first blank is dropped; further ones belong to the text and keep its indentation.
    const QString echo = blank < 0 ? QString() : text.mid(blank + 1);
    return echo.isEmpty() ? QStringLiteral(" ") : echo;
}

// Counts arguments from 1. Each pass finds the next pair of quotes and blanks it out, so the
// following pass starts at the pair after it; the text keeps its length, so positions stay valid.
// In calc "a b" the quotes are at 5 and 9, which gives the 3 characters from 6. A missing quote
// raises an error that names the argument.
QString GetQuotedArgument(const QString &line, int n)
{
    QString work = line;
    QString argument;
    for (int i = 1; i <= n; ++i) {
        const qsizetype open = work.indexOf(Quote);
        const qsizetype close = open < 0 ? -1 : work.indexOf(Quote, open + 1);
        if (close < 0)
            throw ERangeError(QStringLiteral("Argument %1 is not enclosed in double quotes").arg(i));
        work[open] = QLatin1Char(' ');
        work[close] = QLatin1Char(' ');
        argument = work.mid(open + 1, close - open - 1);
    }
    return argument;
}

QString GetQuotedFileName(const QString &line)
{
    return GetQuotedArgument(line, 1);
}

void GetTwoQuotedFileNames(const QString &line, QString &first, QString &second)
{
    first = GetQuotedArgument(line, 1);
    second = GetQuotedArgument(line, 2);
}

QStringList ScriptLines(const QByteArray &bytes)
{
    QString text;
    // A byte order mark settles the encoding. Without one the bytes are tried as UTF-8 and, if
    // they are not valid, read again as a whole as Windows-1252.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        text = QStringDecoder(*bom).decode(bytes);
    } else {
        // Stateless makes a sequence cut off at the end count as an error, instead of being held
        // back for a further call; a final lone E9 byte thus leads to Windows-1252.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = Windows1252ToString(bytes);
    }
    // The pairs go first: replacing lone carriage returns before them would turn each pair into
    // two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line break ends the line before it; it does not start an empty one.
    if (text.endsWith(QLatin1Char('\n')) || text.isEmpty())
        lines.removeLast();
    return lines;
}

QString FindScriptFile(const QString &rootPath, const QString &name)
{
    // The name as written is tried first. Only when that fails is the path built up part by part
    // with FindEntry, so a script whose names differ in case from those on disk still finds its
    // files.
    const QString exact = rootPath + SlashedName(name);
    if (QFileInfo(exact).isFile())
        return exact;
    QString path = rootPath;
    const QStringList parts = SlashedName(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString entry = FindEntry(path, part);
        if (entry.isEmpty())
            return QString();
        // The slash lets the next part be looked up inside this one; the one after the last part
        // is chopped off below. For Data\one.xml under /t/ with a folder named data, path grows to
        // /t/data/ and then /t/data/one.xml/.
        path += entry + QLatin1Char('/');
    }
    path.chop(1);
    return !parts.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void TRunTestScript::Send(const QString &text)
{
    FResults->processUserMessage(QString(), text, QString());
}

bool TRunTestScript::RunTestScript(const QString &filename, IProcessUserMessage &results)
{
    FResults = &results;
    FRootPath = QFileInfo(filename).absolutePath() + QLatin1Char('/');
    QFile file(filename);
    QByteArray bytes;
    if (QFileInfo(filename).isFile() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // readAll reports a failure only through error(), so a script read in part is refused too. A
    // folder or missing file was not opened at all.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        Send(QStringLiteral("Error loading required script."));
        return false;
    }
    bool result = true;
    // RunLine stands to the left of &&, so it is called even after an earlier line has failed; the
    // other way round, the rest of the script would be skipped.
    for (const QString &line : ScriptLines(bytes))
        result = RunLine(line) && result;
    return result;
}

bool TRunTestScript::RunLine(const QString &line)
{
    // Every line starts with the token delimiters as a reader expects them.
    SetDefaultReadDelimiters();
    bool result = false;
    // RunCommand already reports the errors of Dispatch, so one caught here was raised by that
    // reporting itself.
    const std::optional<QString> error = ErrorOf([&] { result = RunCommand(line); });
    if (!error)
        return result;
    try {
        Send(QStringLiteral("Error performing command:"));
        Send(QLatin1Char(' ') + line);
        Send(QStringLiteral("Error returned:"));
        Send(QLatin1Char(' ') + *error);
        Send(QStringLiteral(" "));
    } catch (...) {
        // The results take no more messages; the line still counts as failed.
    }
    return false;
}

bool TRunTestScript::RunCommand(const QString &line)
{
    // Stays false when Dispatch throws, as the assignment is then not reached.
    bool result = false;
    if (const std::optional<QString> error = ErrorOf([&] { result = Dispatch(line); }))
        Send(QStringLiteral("Error performing test ") + Quote + line + Quote + QStringLiteral(": ") + *error);
    return result;
}

bool TRunTestScript::Dispatch(const QString &line)
{
    const QString word = GetCommand(line);
    // An empty line is passed over like a comment.
    if (word.isEmpty() || word == QLatin1String("REM"))
        return true;
    if (word == QLatin1String("ECHO")) {
        Send(GetEchoText(line));
        return true;
    }
    if (word == QLatin1String("TESTTELVOSERVERCALL"))
        return TestServerCallCommand(line);
    // Matched by its beginning, so the full word goes along to tell the commands apart.
    if (word.startsWith(QLatin1String("TESTXML")))
        return TestXMLCommand(word, line);
    // Any other word lands here, even a misspelt one; without two quoted names it ends in the
    // error from GetQuotedArgument, which RunCommand reports.
    return TestCalculationCommand(word, line);
}

bool TRunTestScript::TestCalculationCommand(const QString &word, const QString &line)
{
    QString names[2];
    GetTwoQuotedFileNames(line, names[0], names[1]);
    QString files[2];
    // Both files must be found before the check runs; the first one missing is named and fails the
    // line.
    for (int i = 0; i < 2; ++i) {
        files[i] = FindScriptFile(FRootPath, names[i]);
        if (files[i].isEmpty()) {
            Send(QStringLiteral("Could not find file: ") + FRootPath + SlashedName(names[i]) +
                 QStringLiteral(", for command: ") + line);
            return false;
        }
    }
    return RunCalculationCheck(word, files[0], files[1], *FResults);
}
