/*
 * Puts a picture on the clipboard by running one paint callback twice, for SVG and for a bitmap,
 * and routes Edit actions within a window. A focused text field gets the action first; copying the
 * picture is the fallback. StandardEditEnabled and StandardEdit make the same tests in the same
 * order and must change together.
 */
#include "graphs_reports/ui/copypicture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

QString PictureSizeMessage(QSize size)
{
    return QStringLiteral(
               "Some programs are unable to read the size of these graphics. In these cases set the "
               "height to ") +
           QString::number(size.height()) + QStringLiteral(" and the width to ") +
           QString::number(size.width());
}

QString CopyPictureToClipboard(const std::function<void(QPainter &)> &paint, QSize size)
{
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    {
        // The painter must end before svg.data() is read, because the generator completes the
        // document when painting ends.
        QPainter painter(&generator);
        paint(painter);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before painting.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paint(painter);
    }
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), svg.data());
    data->setImageData(image);
    // The clipboard takes ownership of data.
    QApplication::clipboard()->setMimeData(data);
    return PictureSizeMessage(size);
}

QWidget *TPictureCopyTarget::FocusInside() const
{
    QWidget *focus = QApplication::focusWidget();
    // The nearest edit target above the focus decides: a field inside a nested target belongs to
    // that one, not to this window.
    for (QWidget *widget = focus; widget; widget = widget->parentWidget())
        if (auto *target = dynamic_cast<const IStandardEditTarget *>(widget))
            return target == this ? focus : nullptr;
    return nullptr;
}

bool TPictureCopyTarget::StandardEditEnabled(TStandardEdit edit) const
{
    return TextEditEnabled(FocusInside(), edit) || (edit == TStandardEdit::Copy && CanCopyPicture());
}

void TPictureCopyTarget::StandardEdit(TStandardEdit edit)
{
    if (QWidget *focus = FocusInside(); TextEditEnabled(focus, edit))
        DoTextEdit(focus, edit);
    else if (edit == TStandardEdit::Copy && CanCopyPicture())
        CopyPicture();
}
