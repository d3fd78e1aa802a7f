/*
 * Turns decoded parameters into JSON by their declared types, and appends JSON entries to a file,
 * one per line. ParametersToJson finds each type and passes the value to ValueToJson, which
 * settles nil, arrays and values with items before ScalarToJson reads a plain one.
 */
#include "recordserver/requestlog.h"

#include "foundation/sysutils.h"
#include "protocol/rovalue.h"
#include "protocol/telvo_intf.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonValue ScalarToJson(const TROValue &value, const QString &type)
{
    if (type == QLatin1String("Integer"))
        return value.AsInteger();
    if (type == QLatin1String("Boolean"))
        return value.AsBoolean();
    if (type == QLatin1String("AnsiString"))
        return value.AsAnsiString();
    if (type == QLatin1String("Binary"))
        return QString::fromLatin1(value.AsBinary().toBase64());
    if (type == QLatin1String("DateTime"))
        return RODateTimeToText(value.AsDateTime());
    return value.Text();
}

QJsonValue ValueToJson(const TROValue &value, const QString &type)
{
    if (value.IsNil())
        return QJsonValue::Null;
    try {
        // Comes before the general test for items, so that an empty array gives [] and one of 3
        // and 5 gives [3,5], not an object keyed by item names.
        if (type == QLatin1String("integers")) {
            value.CheckArray();
            QJsonArray items;
            for (const TROValue &item : value.Items())
                items.append(item.AsInteger());
            return items;
        }
        if (!value.Items().empty()) {
            QJsonObject fields;
            for (const TROValue &item : value.Items())
                fields.insert(item.Name(), item.Text());
            return fields;
        }
        return ScalarToJson(value, type);
    } catch (const Exception &) {
        return value.Text();
    }
}

} // namespace

TRequestLog::TRequestLog(const QString &fileName) : FFile(fileName)
{
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw Exception(
            QStringLiteral("Cannot write the request log %1: %2").arg(fileName, FFile.errorString()));
}

void TRequestLog::Write(const QJsonObject &entry)
{
    // Compact JSON escapes line breaks within strings, so an entry never spans two lines.
    FFile.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    FFile.write("\n");
    // Without this, a reader could miss the entry while the file is still open.
    FFile.flush();
}

QJsonObject ParametersToJson(const TROValue &parameters, const TROOperationInfo *operation)
{
    QJsonObject values;
    for (const TROValue &parameter : parameters.Items()) {
        QString type;
        // With no operation or no matching declaration the type stays empty, and a plain value is
        // logged as text.
        if (operation)
            for (const TROParameterInfo &declared : operation->In)
                if (declared.Name == parameter.Name())
                    type = declared.Type;
        // A repeated name keeps only its last value.
        values.insert(parameter.Name(), ValueToJson(parameter, type));
    }
    return values;
}
