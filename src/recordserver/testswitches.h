#pragma once
// The tests' switches: commands read on stdin (with --test-control), each acknowledged on stdout, that
// make the stand-in misbehave as a network or a server might, for the next requests.
//
// A command line is "[N] [OPERATION] WORD ARGUMENTS", texts with blanks in double quotes:
//   refuse                   stop listening (and close open connections) until "resume"
//   resume
//   expire-sessions          forget every log-on
//   delay MS                 carry the request out, answer MS milliseconds later
//   html STATUS              answer an upper-case HTML page with that HTTP status, carrying nothing out
//   malformed KIND           carry the request out, then spoil the answer: "truncated" (half the
//                            message), "base64" (the first Binary, or Result, unreadable), "noresult"
//   resultfalse TEXT [URL]   answer Result false with that message, carrying nothing out
//   expired                  answer the forgotten-session fault and forget the client's log-on
//   drop                     carry the request out, then close the connection in the answer's first line
//   error CLASS MESSAGE      answer a fault of that error class
// N (default 1) is the number of requests the switch serves; OPERATION limits it to requests of that
// operation. Switches serve in the order given.

#include <QList>
#include <QString>

#include <optional>

enum class TSwitchKind
{
    Delay,
    Html,
    Malformed,
    ResultFalse,
    Expired,
    Drop,
    Error
};

enum class TMalformedKind
{
    Truncated,
    Base64,
    NoResult
};

struct TTestSwitch
{
    TSwitchKind Kind = TSwitchKind::Delay;
    int Remaining = 1;
    // Empty: any request.
    QString Operation;
    int DelayMs = 0;
    int Status = 200;
    TMalformedKind Malformed = TMalformedKind::Truncated;
    // resultfalse: the message and its link; error: the class and the message.
    QString Text;
    QString Url;
    // The command as given, for the request log.
    QString Description;
};

enum class TControlKind
{
    Switch,
    Refuse,
    Resume,
    ExpireSessions
};

struct TControlCommand
{
    TControlKind Kind = TControlKind::Switch;
    TTestSwitch Switch;
};

// Reads one command line; nothing, with the reason, when it is not one.
std::optional<TControlCommand> ParseControlCommand(const QString &line, QString &error);

class TTestSwitches
{
public:
    void Add(const TTestSwitch &testSwitch) { FSwitches.append(testSwitch); }
    bool Empty() const { return FSwitches.isEmpty(); }
    // The first switch that serves a request of the operation (empty when the request could not be read:
    // only switches for any operation serve it), counted down.
    std::optional<TTestSwitch> Take(const QString &operation);

private:
    QList<TTestSwitch> FSwitches;
};
