/*
 * Calculates a built four-week record, renders its report sections and checks that each picture
 * produced decodes as PNG and is wider than 100 pixels. The pictures are also written to the look
 * folder.
 */
#include "integration/ui/eprpicturemaker.h"

#include "analysis/ucalcobjects.h"
#include "foundation/uusermessagesuppress.h"
#include "support/recordbuilder.h"
#include "support_gui/lookfolder.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

TEST(EPRPictureMakerTest, EverySectionOfTheReportBecomesAPicture)
{
    TRecordBuilder builder;
    builder.Patient("Ann", "Smith", "12345").Weeks(4);
    auto record = builder.Build();
    TProcessMessageSupress discard;
    const auto calculation =
        CalculateRecord(*record->Locked(), *record->Locked()->Demographic()->Interpretation(), discard);
    ASSERT_TRUE(calculation->DataValid());
    const TEPRPictures pictures = MakeReportSectionPictures(*record, *calculation);
    // Indexed by section number, so section 0 is saved as eprdaily.png.
    const char *const names[EPRPictureCount] = {"daily", "hourly", "hourlyfw", "shift", "conclusions"};
    for (int section = 0; section < EPRPictureCount; ++section) {
        // A section may come out empty; the two that must not are checked after the loop, which
        // would otherwise pass with no pictures at all.
        if (pictures[section].isEmpty())
            continue;
        const QImage image = QImage::fromData(pictures[section], "PNG");
        EXPECT_FALSE(image.isNull()) << names[section];
        EXPECT_GT(image.width(), 100) << names[section];
        QFile look(LookFolder() + "epr" + names[section] + ".png");
        if (look.open(QIODevice::WriteOnly))
            look.write(pictures[section]);
    }
    EXPECT_FALSE(pictures[epDaily].isEmpty());
    EXPECT_FALSE(pictures[epConclusions].isEmpty());
}
