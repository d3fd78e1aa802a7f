#pragma once
// The clipboard and dragging in the program's own formats. A format is a MIME type of ours named after
// the format (for records "application/x-daveda-rudu-divo-record"), never plain text.

#include <Qt>

class QBuffer;
class QMimeData;
class QObject;
class QString;

// Puts the whole stream on the clipboard under the format, in place of what it held, and leaves
// the stream at its start.
void CopyStreamToClipboard(const QString &format, QBuffer &stream);
// Replaces the stream's contents by the clipboard's data of the format and leaves it at its start;
// when the clipboard holds nothing of the format, the stream is left untouched. False then.
bool CopyStreamFromClipboard(const QString &format, QBuffer &stream);

// Drags the data (which the drag takes over) from the source and answers what the drop did. Qt's
// drag loop decides when the drag ends: releasing the button drops, Escape cancels.
Qt::DropAction StartDrag(QObject *source, QMimeData *data, Qt::DropActions actions);
