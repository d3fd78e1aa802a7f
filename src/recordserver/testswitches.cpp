/*
 * Turns a control line into a command, and hands out the switches that requests use up. Parsing
 * peels tokens off the front in a fixed order, an optional count, an optional operation name and
 * then the command word, and what is left is checked as that word's arguments. Failure returns
 * nothing and puts the reason in the error text. The parser keeps no state between lines; the list
 * of switches does, and taking one changes it, so the order of adding decides which switch a
 * request gets.
 */
#include "recordserver/testswitches.h"

#include "protocol/telvo_intf.h"
#include "recordserver/recordserveroptions.h"

#include <QProcess>

namespace {

bool IsOperationName(const QString &name)
{
    // The match is exact, case included: a misspelt operation is then read as the command word and
    // reported as unknown.
    for (const TROOperationInfo &operation : TelvoOperations())
        if (operation.Name == name)
            return true;
    return false;
}

// The statuses that an HTML page in the program's way may come with: a proxy's or a firewall's.
bool IsPageStatus(int status)
{
    // The error text for "html" below spells out the same list, so the two have to change
    // together.
    static const QList<int> statuses = {200, 400, 401, 403, 404, 407, 413, 500, 502, 503, 504};
    return statuses.contains(status);
}

} // namespace

std::optional<TControlCommand> ParseControlCommand(const QString &line, QString &error)
{
    // Splitting takes a text in double quotes as one token without its quotes: resultfalse "Not
    // now" gives two tokens, not three.
    const QStringList tokens = QProcess::splitCommand(line);
    qsizetype next = 0;
    TControlCommand command;
    TTestSwitch &testSwitch = command.Switch;
    testSwitch.Description = line.trimmed();
    const bool counted =
        next < tokens.size() && ReadBoundedInteger(tokens[next], 1, 1000000, testSwitch.Remaining);
    if (counted)
        ++next;
    if (next < tokens.size() && IsOperationName(tokens[next]))
        testSwitch.Operation = tokens[next++];
    // Reached by a blank line, and by one that ends after its count or operation, such as "3".
    if (next >= tokens.size()) {
        error = QStringLiteral("no command");
        return std::nullopt;
    }
    const QString word = tokens[next++];
    const QStringList arguments = tokens.mid(next);
    // Has to pass before a branch indexes the arguments, since reading past the end of the list is
    // not allowed.
    const auto expect = [&](qsizetype minimum, qsizetype maximum) {
        if (arguments.size() >= minimum && arguments.size() <= maximum)
            return true;
        error = QStringLiteral("\"%1\" takes %2 argument(s)").arg(word).arg(minimum);
        return false;
    };

    // A count of 1 that was written out still makes this false, though it equals the default.
    const bool plain = !counted && testSwitch.Operation.isEmpty();
    if (word == QLatin1String("refuse") || word == QLatin1String("resume") ||
        word == QLatin1String("expire-sessions")) {
        if (!plain) {
            error = QStringLiteral("\"%1\" takes no count and no operation").arg(word);
            return std::nullopt;
        }
        if (!expect(0, 0))
            return std::nullopt;
        command.Kind = word == QLatin1String("refuse")   ? TControlKind::Refuse
                       : word == QLatin1String("resume") ? TControlKind::Resume
                                                         : TControlKind::ExpireSessions;
        return command;
    }
    if (word == QLatin1String("delay")) {
        testSwitch.Kind = TSwitchKind::Delay;
        if (!expect(1, 1))
            return std::nullopt;
        if (!ReadBoundedInteger(arguments[0], 0, 600000, testSwitch.DelayMs)) {
            error = QStringLiteral("not a delay from 0 to 600000 ms: %1").arg(arguments[0]);
            return std::nullopt;
        }
    } else if (word == QLatin1String("html")) {
        testSwitch.Kind = TSwitchKind::Html;
        if (!expect(1, 1))
            return std::nullopt;
        // Two steps with one message: 302 is within the range but not in the list, and 99 fails
        // the range already.
        if (!ReadBoundedInteger(arguments[0], 100, 599, testSwitch.Status) ||
            !IsPageStatus(testSwitch.Status)) {
            error = QStringLiteral(
                        "not one of the statuses 200, 400, 401, 403, 404, 407, 413, 500, 502, 503, 504: %1")
                        .arg(arguments[0]);
            return std::nullopt;
        }
    } else if (word == QLatin1String("malformed")) {
        testSwitch.Kind = TSwitchKind::Malformed;
        if (!expect(1, 1))
            return std::nullopt;
        if (arguments[0] == QLatin1String("truncated"))
            testSwitch.Malformed = TMalformedKind::Truncated;
        else if (arguments[0] == QLatin1String("base64"))
            testSwitch.Malformed = TMalformedKind::Base64;
        else if (arguments[0] == QLatin1String("noresult"))
            testSwitch.Malformed = TMalformedKind::NoResult;
        else {
            error = QStringLiteral("not \"truncated\", \"base64\" or \"noresult\": %1").arg(arguments[0]);
            return std::nullopt;
        }
    } else if (word == QLatin1String("resultfalse")) {
        testSwitch.Kind = TSwitchKind::ResultFalse;
        if (!expect(1, 2))
            return std::nullopt;
        testSwitch.Text = arguments[0];
        // Gives an empty link when the second argument is left out, where indexing would run past
        // the end.
        testSwitch.Url = arguments.value(1);
    } else if (word == QLatin1String("expired") || word == QLatin1String("drop")) {
        testSwitch.Kind = word == QLatin1String("expired") ? TSwitchKind::Expired : TSwitchKind::Drop;
        if (!expect(0, 0))
            return std::nullopt;
    } else if (word == QLatin1String("error")) {
        testSwitch.Kind = TSwitchKind::Error;
        if (!expect(2, 2))
            return std::nullopt;
        testSwitch.Text = arguments[0];
        testSwitch.Url = arguments[1];
    } else {
        error = QStringLiteral("unknown command \"%1\"").arg(word);
        return std::nullopt;
    }
    return command;
}

std::optional<TTestSwitch> TTestSwitches::Take(const QString &operation)
{
    for (qsizetype i = 0; i < FSwitches.size(); ++i) {
        // A reference, so that the countdown below lands in the list itself.
        TTestSwitch &candidate = FSwitches[i];
        if (!candidate.Operation.isEmpty() && candidate.Operation != operation)
            continue;
        // Copied before the countdown, because removing the entry ends the reference; the copy's
        // Remaining still counts the present request.
        TTestSwitch taken = candidate;
        // With "2 delay 50" and then "drop" added, two requests are delayed, the second removing
        // the entry, and the third is dropped. Returning right after the removal keeps the loop
        // from going on with shifted indexes.
        if (--candidate.Remaining <= 0)
            FSwitches.removeAt(i);
        return taken;
    }
    return std::nullopt;
}
