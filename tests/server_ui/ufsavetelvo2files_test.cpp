#include "server/ui/ufsavetelvo2files.h"

#include "saveroadtesting.h"
#include "support_ui/windowtesting.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString Fixtures = QStringLiteral(TELVO_TEST_DATA "/tdf/");

class SaveOldFilesTest : public TSaveRoadTest
{
protected:
    // Copies a fixture into the folder under the name given.
    void Put(const QString &fixture, const QString &name)
    {
        ASSERT_TRUE(QFile::copy(Fixtures + fixture, Folder.filePath(name))) << name.toStdString();
    }
    QStringList Files() const
    {
        return QDir(Folder.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    }

    // Runs the batch over the folder, answers its closing message and answers the tree's lines.
    QStringList Run()
    {
        QStringList lines;
        WhenModalForm<Tfsavetelvo2files>(
            [&lines](Tfsavetelvo2files *form) {
                lines = TreeLines(*form->tvresults);
                EXPECT_EQ(form->windowTitle(), QStringLiteral("Save files from Telvo-2 beta Version"));
                form->bok->click();
            },
            [](Tfsavetelvo2files *form) { return form->Finished(); });
        Boxes.Answers = {QMessageBox::Ok};
        ShowSaveTelvo2Files(Folder.path(), DetailsFile());
        return lines;
    }

    QTemporaryDir Folder;
    TScriptedMessageBoxes Boxes;
};

} // namespace

// A pair and a lone upper-case file are two records: the pair is read from its ".td1" as a Mini-Wright
// non-linear record, the lone one too; both are saved without the patient's identity and renamed, their
// day files untouched. A second run finds nothing.
TEST_F(SaveOldFilesTest, APairAndALoneFileAreSavedAndRenamed)
{
    Put(QStringLiteral("small.tdf"), QStringLiteral("a.tdf"));
    Put(QStringLiteral("small.tdf"), QStringLiteral("a.TD1"));
    Put(QStringLiteral("small.dif"), QStringLiteral("a.dif"));
    Put(QStringLiteral("full.tdf"), QStringLiteral("B.TD1"));
    Put(QStringLiteral("full.dif"), QStringLiteral("B.DIF"));
    const qsizetype before = Server.Requests().size();

    const QStringList lines = Run();

    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("2 files saved to the Telvo server out of 2"));
    EXPECT_EQ(lines.value(0), QStringLiteral("Files saved successfully")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Files that could not be saved")));
    EXPECT_EQ(Files(), (QStringList{"a.dif", "a.TD1.old", "a.tdf.old", "B.DIF", "B.TD1.old"}));
    const QStringList saves = SavesSince(before);
    ASSERT_EQ(saves.size(), 2);
    for (const QString &save : saves)
        EXPECT_TRUE(save.contains(QStringLiteral("<metertype>Mini-Wright Non Linear</metertype>")))
            << save.left(600).toStdString();
    ExpectAnonymous(saves, {QStringLiteral("Ann"), QStringLiteral("H7")});
    EXPECT_TRUE(Details().contains("<firstname>Ann</firstname>"));

    Boxes.Asked.clear();
    Run();
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("0 files saved to the Telvo server out of 0"));
}

// A file that does not read is a failure node and keeps its name, and the next record goes on; a record
// whose files cannot both take ".old" keeps both names, with a line saying so, and counts as saved.
TEST_F(SaveOldFilesTest, ABadFileOrABlockedRenameKeepsTheNames)
{
    Put(QStringLiteral("small.tdf"), QStringLiteral("c.tdf"));
    Put(QStringLiteral("small.tdf"), QStringLiteral("c.td1"));
    Put(QStringLiteral("small.dif"), QStringLiteral("c.dif"));
    Put(QStringLiteral("small.dif"), QStringLiteral("c.tdf.old"));
    QFile bad(Folder.filePath(QStringLiteral("bad.tdf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no record at all\n");
    bad.close();

    const QStringList lines = Run();

    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("1 files saved to the Telvo server out of 2"));
    const QString text = lines.join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Files that could not be saved\n  bad"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("could not be renamed"))) << text.toStdString();
    EXPECT_EQ(Files(), (QStringList{"bad.tdf", "c.dif", "c.td1", "c.tdf", "c.tdf.old"}));
}

// The set-up dialog keeps a folder that does not exist from the batch; an empty folder gives 0 out of 0.
TEST_F(SaveOldFilesTest, TheSetUpWantsAFolderAndAnEmptyOneSavesNothing)
{
    WhenModalForm<Tfsavetelvo2filessetup>([this](Tfsavetelvo2filessetup *setup) {
        EXPECT_EQ(setup->windowTitle(), QStringLiteral("Save files from Telvo 2 Beta version"));
        setup->edtfolder->setText(Folder.filePath(QStringLiteral("nowhere")));
        Boxes.Answers = {QMessageBox::Ok};
        setup->OK->click();
        EXPECT_TRUE(setup->isVisible());
        setup->edtfolder->setText(Folder.path());
        setup->OK->click();
    });
    QString folder;
    EXPECT_EQ(ShowSaveTelvo2FilesSetup(folder), QDialog::Accepted);
    EXPECT_EQ(folder, Folder.path());
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("Please choose a valid directory."));

    Boxes.Asked.clear();
    Run();
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("0 files saved to the Telvo server out of 0"));
}
