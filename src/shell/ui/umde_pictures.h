#pragma once
// The data sheet's pictures: the event pictures beside the cells, in the order of TMDEPicture, and the
// six pictures of the navigation buttons. Drawn here rather than shipped, 16 pixels square.

#include <QIcon>
#include <QList>
#include <QPixmap>

constexpr int MDEPictureSize = 16;

// Wake up, start work, end work, go to bed, medication, two or more events, discontinuity.
const QList<QPixmap> &MDEEventPictures();

enum TMDENavigationPicture
{
    mdenGoToStart,
    mdenBackWeek,
    mdenBackDay,
    mdenForwardDay,
    mdenForwardWeek,
    mdenGoToEnd
};
QIcon MDENavigationPicture(TMDENavigationPicture picture);
