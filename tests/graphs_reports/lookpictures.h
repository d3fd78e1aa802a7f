#pragma once
// Pictures of graphs for people to look at, written to look/ beside the test executable and never
// compared.

#include "document/reportpainting.h"
#include "graphs_reports/utelvographs_metafile.h"
#include "support_gui/lookfolder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

// Renders the wrapper's picture, made for a device of the reference's resolution, onto a white image and
// saves it as name.png. The image keeps the column and row past the measured size that a plot's frame
// may take.
inline void Save(TMetafileGraph &wrapper, const QImage &reference, const QString &name)
{
    const QSize size = wrapper.Metafile().Size;
    ASSERT_FALSE(size.isEmpty()) << name.toStdString();
    QImage image(size + QSize(1, 1), QImage::Format_RGB32);
    image.setDotsPerMeterX(reference.dotsPerMeterX());
    image.setDotsPerMeterY(reference.dotsPerMeterY());
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ReplayPicture(painter, wrapper.Metafile().Picture, QSizeF(size), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    EXPECT_TRUE(image.save(LookFolder() + name + QStringLiteral(".png"))) << name.toStdString();
}
