#pragma once
// The two message formats of the record server, SOAP and binary, behind one interface: each turns the
// content of a message (kind, client identity, service, operation and named values) into bytes and
// back. Both sides use them: the client writes requests and reads answers, a server reads requests and
// writes answers and faults. docs/record-server-protocol.md defines both formats.

#include "protocol/rovalue.h"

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
    // the operation's table; the values are named, and readers find them by name. A fault may carry
    // named values too, which say more of the error (its detail).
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

// The most values (parameters, fields, elements and nils, at any depth) that a message may hold: far
// above any real message, whose records travel as one Binary each, and low enough that a small message of
// empty values cannot make its reader spend seconds and hundreds of megabytes.
constexpr qsizetype ROMaxMessageValues = 100000;
// The reason a reader gives for a message beyond that.
QString ROTooManyValues();
// A request's header and the start of its operation lie within this many bytes from its beginning: a
// server reads no further before it knows whose request it is.
constexpr qsizetype ROMaxHeaderBytes = 64 * 1024;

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
    // damaged, of another kind or not in the format, a message of more than ROMaxMessageValues values,
    // or a parameter that the filter refuses raises EROReadError.
    virtual TROMessageContent Decode(const QByteArray &bytes, TROMessageKind expected) const = 0;
    // Reads only the kind, client identity, service and operation of a request, from its first
    // ROMaxHeaderBytes bytes at most, and none of its values; raises EROReadError where these cannot be
    // read there.
    virtual TROMessageContent DecodeRequestHeader(const QByteArray &bytes) const = 0;

    // The identity written into the requests made with this format; the process's by default.
    const QUuid &ClientID() const { return FClientID; }
    void setClientID(const QUuid &clientID) { FClientID = clientID; }

    // Runs on the raw bytes of every answer before they are read, and may raise to refuse them: the main
    // window's HTML guard unless set otherwise.
    using TReadHook = std::function<void(const QByteArray &)>;
    const TReadHook &OnReadFromStream() const { return FOnReadFromStream; }
    void setOnReadFromStream(TReadHook hook) { FOnReadFromStream = std::move(hook); }

    // Decides from its name, before its value is read, whether a parameter of a request belongs to the
    // operation; a refused one raises EROReadError unread. Every parameter is read when none is set.
    using TParameterFilter =
        std::function<bool(const QString &service, const QString &operation, const QString &parameter)>;
    const TParameterFilter &ParameterFilter() const { return FParameterFilter; }
    void setParameterFilter(TParameterFilter filter) { FParameterFilter = std::move(filter); }

protected:
    // Raises unless the filter (when set) lets the parameter of the request through.
    void CheckParameter(const TROMessageContent &request, const QString &parameter) const;

private:
    QUuid FClientID;
    TReadHook FOnReadFromStream;
    TParameterFilter FParameterFilter;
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
    TROMessageContent DecodeRequestHeader(const QByteArray &bytes) const override;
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
    TROMessageContent DecodeRequestHeader(const QByteArray &bytes) const override;
};
