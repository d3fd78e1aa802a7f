#pragma once
// The two message formats of the record server, SOAP and binary, behind one interface: each turns the
// content of a message (kind, client identity, service, operation and named values) into bytes and
// back. Both sides use them: the client writes requests and reads answers, a server reads requests and
// writes answers and faults. docs/record-server-protocol.md defines both formats.

#include "server/rovalue.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <functional>

enum class TROMessageKind
{
    mkRequest,
    mkAnswer,
    mkFault
};

// One message, whichever format carries it.
struct TROMessageContent
{
    TROMessageKind Kind = TROMessageKind::mkRequest;
    // The client's identity, on which the server keys its session; an answer repeats the request's.
    QUuid ClientID;
    // "servicelogin" or "servicetelvo".
    QString Service;
    // The operation requested, or answered.
    QString Operation;
    // The in-parameters of a request, or the result and out-parameters of an answer, in the order of
    // the operation's table; the values are named, and readers find them by name.
    TROValue Parameters;
    // A fault: the class of the error the server raised and its message.
    QString FaultClass;
    QString FaultMessage;

    bool operator==(const TROMessageContent &other) const = default;
};

// A request with no parameters yet.
TROMessageContent RORequest(const QUuid &clientID, const QString &service, const QString &operation);
// The answer to a request, with no values yet.
TROMessageContent ROAnswer(const TROMessageContent &request);
// A fault in answer to a request.
TROMessageContent ROFault(const TROMessageContent &request, const QString &errorClass,
                          const QString &message);

// The client identity of this process: one random identity, made on first use, for every message.
QUuid ROProcessClientID();

// A message format. The format itself holds no message: one format serves any number of messages, but
// its settings belong to the thread that owns it.
class IROMessage
{
public:
    IROMessage();
    virtual ~IROMessage() = default;

    // "SOAP" or "BIN".
    virtual QString FormatName() const = 0;
    // The HTTP content type of its messages.
    virtual QByteArray ContentType() const = 0;
    // The HTTP SOAPAction of a request; empty for a format that has none.
    virtual QByteArray SOAPAction(const TROMessageContent &request) const = 0;
    virtual QByteArray Encode(const TROMessageContent &content) const = 0;
    // Reads a message of the expected kind (a request, or an answer that may also be a fault). Anything
    // damaged, of another kind or not in the format raises EROReadError.
    virtual TROMessageContent Decode(const QByteArray &bytes, TROMessageKind expected) const = 0;

    // The identity written into the requests made with this format; the process's by default.
    const QUuid &ClientID() const { return FClientID; }
    void setClientID(const QUuid &clientID) { FClientID = clientID; }

    // Runs on the raw bytes of every answer before they are read, and may raise to refuse them: the main
    // window's HTML guard unless set otherwise.
    using TReadHook = std::function<void(const QByteArray &)>;
    const TReadHook &OnReadFromStream() const { return FOnReadFromStream; }
    void setOnReadFromStream(TReadHook hook) { FOnReadFromStream = std::move(hook); }

private:
    QUuid FClientID;
    TReadHook FOnReadFromStream;
};

// SOAP 1.1, document/literal, untyped, structure fields in declared order.
class TROSOAPMessage : public IROMessage
{
public:
    QString FormatName() const override { return QStringLiteral("SOAP"); }
    QByteArray ContentType() const override { return "text/xml; charset=utf-8"; }
    QByteArray SOAPAction(const TROMessageContent &request) const override;
    QByteArray Encode(const TROMessageContent &content) const override;
    TROMessageContent Decode(const QByteArray &bytes, TROMessageKind expected) const override;
};

// The binary format: self-describing, typed, little-endian, structure fields in alphabetical order.
class TROBinMessage : public IROMessage
{
public:
    QString FormatName() const override { return QStringLiteral("BIN"); }
    QByteArray ContentType() const override { return "application/octet-stream"; }
    QByteArray SOAPAction(const TROMessageContent &) const override { return QByteArray(); }
    QByteArray Encode(const TROMessageContent &content) const override;
    TROMessageContent Decode(const QByteArray &bytes, TROMessageKind expected) const override;
};
