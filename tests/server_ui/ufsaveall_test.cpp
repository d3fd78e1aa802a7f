#include "server/ui/ufsaveall.h"

#include "saveroadtesting.h"
#include "server/ulocalbackups.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support_ui/windowtesting.h"

#include <QTreeWidget>

namespace {

class SaveAllTest : public TSaveRoadTest
{
protected:
    // Five records of five patients on the server, opened; those whose number is listed are changed.
    void OpenFive(std::initializer_list<int> changed)
    {
        for (int i = 0; i < 5; ++i) {
            TRecordBuilder builder;
            builder
                .Patient(QStringLiteral("Patient%1").arg(i), QStringLiteral("Family%1").arg(i),
                         QStringLiteral("P%1").arg(i))
                .Days(2 + i);
            auto record = OnServer(builder);
            if (std::find(changed.begin(), changed.end(), i) != changed.end())
                record->Editable()->AddEvent(oeWakeUp, At(0, 6));
            Controller.AddToDst(std::move(record));
        }
        Controller.NotifyClientsOpenRecordsChanged();
        // The batch's order: the controller's.
        for (TSpirometryRecordContainer *record : Controller.AllRecords())
            if (record->Locked()->Modified())
                Changed << record;
    }
    // Runs the batch, answers its closing message and answers the tree's lines.
    QStringList RunSaveAll()
    {
        QStringList lines;
        WhenModalForm<Tfsaveall>(
            [&lines](Tfsaveall *form) {
                lines = TreeLines(*form->tvresults);
                EXPECT_EQ(form->windowTitle(), QStringLiteral("Save All"));
                form->bok->click();
            },
            [](Tfsaveall *form) { return form->Finished(); });
        Boxes.Answers = {QMessageBox::Ok};
        SaveRoad().SaveAll(Controller);
        return lines;
    }

    QList<TSpirometryRecordContainer *> Changed;
    TScriptedMessageBoxes Boxes;
};

} // namespace

TEST_F(SaveAllTest, SavesTheChangedRecordsAndSaysNoChangesOfTheOthers)
{
    OpenFive({1, 3});
    const QStringList lines = RunSaveAll();
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("2 records saved out of 2 modified records"));
    QStringList expected{QStringLiteral("Records saved successfully")};
    for (TSpirometryRecordContainer *record : Controller.AllRecords()) {
        expected << QStringLiteral("  ") + record->Description();
        if (!Changed.contains(record))
            expected << QStringLiteral("    No changes made since last save");
    }
    EXPECT_EQ(lines, expected);
    for (const TSpirometryRecordContainer *record : Controller.AllRecords())
        EXPECT_FALSE(record->Locked()->Modified());
}

// A record whose save failed is kept in its local backup and so is unchanged, but nothing reached the
// server: it is listed among those that could not be saved, with the backup's text, and not counted.
TEST_F(SaveAllTest, ARecordKeptOnlyInItsBackupIsNotCountedAsSaved)
{
    OpenFive({1, 3});
    ASSERT_EQ(Server.Command(QStringLiteral("1 ") + SaveOperation + QStringLiteral(" html 500")).left(2),
              QStringLiteral("ok"));
    const QStringList lines = RunSaveAll();
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("1 records saved out of 2 modified records"));
    const qsizetype failures = lines.indexOf(QStringLiteral("Records that could not be saved"));
    ASSERT_GE(failures, 0) << lines.join(QLatin1Char('\n')).toStdString();
    const QString failed = QStringLiteral("  ") + Changed[0]->Description();
    EXPECT_EQ(lines.value(failures + 1), failed);
    const QString backedUp = lines.mid(failures).join(QLatin1Char('\n'));
    EXPECT_TRUE(backedUp.contains(QStringLiteral("backup"), Qt::CaseInsensitive)) << backedUp.toStdString();
    EXPECT_FALSE(lines.mid(0, failures).contains(failed));
    EXPECT_FALSE(Changed[0]->Locked()->Modified()) << "its changes wait in the backup";
    EXPECT_TRUE(QFile::exists(LocalRecordBackupFileName(Changed[0]->InternetRecordID())));
}
