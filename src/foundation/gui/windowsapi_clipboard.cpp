/*
 * Moves a buffer's bytes to and from the clipboard under a named format, and runs drags.
 */
#include "foundation/gui/windowsapi_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>

void CopyStreamToClipboard(const QString &format, QBuffer &stream)
{
    auto *data = new QMimeData;
    data->setData(format, stream.data());
    stream.seek(0);
    // The clipboard takes ownership of the data, so nothing is deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

bool CopyStreamFromClipboard(const QString &format, QBuffer &stream)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(format))
        return false;
    const bool wasOpen = stream.isOpen();
    const QIODevice::OpenMode mode = stream.openMode();
    // QBuffer ignores setData while it is open, so it is closed first and then reopened in the
    // mode it had.
    if (wasOpen)
        stream.close();
    stream.setData(data->data(format));
    stream.open(wasOpen ? mode : QIODevice::ReadWrite);
    stream.seek(0);
    return true;
}

Qt::DropAction StartDrag(QObject *source, QMimeData *data, Qt::DropActions actions)
{
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    return drag->exec(actions);
}
