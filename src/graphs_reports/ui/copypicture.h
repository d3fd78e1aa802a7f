#pragma once
// Copy of a report section or a graph: the picture goes to the clipboard as SVG (scalable, for word
// processors) and as a PNG image, at its size in pixels.

#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// The message shown after a copy, naming the picture's height and width.
QString PictureSizeMessage(QSize size);
// Puts what paint draws on a size-pixel surface on the clipboard; answers the size message.
QString CopyPictureToClipboard(const std::function<void(QPainter &)> &paint, QSize size);
