#include "support/recordroundtrip.h"

#include "record/xmlvalues.h"
#include "support/recordingsink.h"

#include <QBuffer>

QByteArray SavedBytes(const TSpirometryRecordContainer &record)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("serialspirometryrecords");
    record.Saveable()->AddNodes(root);
    RemoveEmptyElements(root);
    return XMLDocumentToBytes(document, false);
}

QString SaveAndReopenProblem(const TSpirometryRecordContainer &record)
{
    QByteArray first;
    try {
        first = SavedBytes(record);
    } catch (const Exception &e) {
        return QStringLiteral("the record cannot be saved: ") + e.Message();
    }
    // Read as a stream: the steps that finish the opening of a file (the age worked out again from the
    // date of birth) are the program's own, not part of what was saved.
    QBuffer stream(&first);
    stream.open(QIODevice::ReadOnly);
    TSpirometryRecordContainer reopened;
    TRecordingSink sink;
    try {
        reopened.Editable()->ReadFromTXFStream(stream, sink, false);
    } catch (const Exception &e) {
        return QStringLiteral("the saved record cannot be opened: ") + e.Message();
    }
    if (!sink.Messages.isEmpty())
        return QStringLiteral("opening the saved record says: ") + sink.Messages.join(QStringLiteral(" | "));
    reopened.Editable()->setFilename(record.Locked()->Filename());
    if (!reopened.Locked()->EqualTo(*record.Locked()))
        return QStringLiteral("the reopened record is not EqualTo the record saved:\n") +
               QString::fromUtf8(first);
    const QByteArray second = SavedBytes(reopened);
    if (second != first)
        return QStringLiteral("the second save differs from the first:\n") + QString::fromUtf8(first) +
               QStringLiteral("\n") + QString::fromUtf8(second);
    return QString();
}
