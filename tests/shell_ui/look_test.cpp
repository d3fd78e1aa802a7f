// Record files and pictures for people to look at: the records that a look at the program under Xvfb
// opens, and the main window with records open. Nothing here is compared.

#include "shell/ui/udatasheetstandin.h"
#include "shellwindowtesting.h"
#include "support_gui/lookfolder.h"

#include <QDir>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TSpirometryRecordContainer> LookRecord(const QString &first, const QString &family, int weeks,
                                                       const QString &file)
{
    TRecordBuilder builder;
    builder.Patient(first, family, first.left(1) + family.left(1) + QStringLiteral("0042"))
        .Body(tsMale, 45, 178)
        .Weeks(weeks)
        .File(file);
    return builder.Build();
}

} // namespace

TEST_F(MainWindowTest, LookAtTheMainWindowWithRecordsOpen)
{
    const QString folder = LookFolder() + QStringLiteral("records/");
    QDir().mkpath(folder);
    const QStringList files{folder + "Ann Lee.TXF", folder + "Bob Day.TXF", folder + "Cy Moss.txf"};
    LookRecord("Ann", "Lee", 4, files[0])->Saveable()->SaveToXMLNoOverwriteCheck();
    LookRecord("Bob", "Day", 3, files[1])->Saveable()->SaveToXMLNoOverwriteCheck();
    LookRecord("Cy", "Moss", 2, files[2])->Saveable()->SaveToXMLNoOverwriteCheck();

    Window->resize(1000, 700);
    Window->DstOpenFiles(files);
    Window->ShowDataSheet();
    Settle();
    Window->grab().save(LookFolder() + QStringLiteral("main-window-records-open.png"));
    EXPECT_EQ(Window->getNumRecords(), 3);
}
