#pragma once
// The request log (tests only): one JSON line per request, written as it is answered, so that a test can
// prove what reached the server, byte for byte and value by value.
//
// Each line holds "time", "method", "path", "status", "format" ("SOAP", "BIN" or empty), "service",
// "operation", "client" (the client identity in braces), "switch" (the test switch applied, or empty),
// "body" (the raw body in base64) and "parameters" (each decoded value by name: numbers, Booleans and
// texts as such, Binary in base64, date-times in the protocol's text form, arrays as arrays; none for a
// request refused from its header, whose values the server never reads).

#include <QFile>
#include <QJsonObject>
#include <QString>

class TROValue;
struct TROOperationInfo;

class TRequestLog
{
public:
    // Appends to the file; raises Exception when it cannot be opened.
    explicit TRequestLog(const QString &fileName);
    void Write(const QJsonObject &entry);

private:
    QFile FFile;
};

// The parameters of a request as JSON, each read by the type the operation declares for it; a value
// that does not read as its type is logged as its text.
QJsonObject ParametersToJson(const TROValue &parameters, const TROOperationInfo *operation);
