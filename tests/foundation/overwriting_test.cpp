/*
 * Runs the overwrite check against real files in a temporary folder, with scripted answers in
 * place of a user and an in-memory store in place of shown messages. Each call to CanOverwrite is
 * judged by its result, by the questions the asker recorded, by the messages left in the store and
 * by the state of the file on disk. The check settles only whether a write may go ahead: the old
 * text must still be there after a Yes. It does change one thing on disk, making a read-only file
 * writable once overwriting is allowed.
 */
#include "foundation/overwriting.h"

#include "foundation/fileio.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "support/scriptedanswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OverwriteCheckTest : public ::testing::Test
{
protected:
    // A failed assertion here makes the framework skip the test body. The local QFile closes on
    // return, so "old" is on disk before a test starts.
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        Existing = FFolder.filePath("A1.TXF");
        QFile file(Existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }

    // Opens the file anew on each call, so it sees the disk as it is now; a file that cannot be
    // opened counts as not intact.
    bool ExistingIsIntact() const
    {
        QFile file(Existing);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "old";
    }

    // Returns the texts in stored order, so comparing the whole list also catches a message too
    // many.
    QStringList Messages() const
    {
        QStringList texts;
        for (const TStoreUserMessage &message : Notices.UserMessages())
            texts.append(message.MessageText());
        return texts;
    }

    QTemporaryDir FFolder;
    QString Existing;
    TScriptedAsker Asker;
    TProcessUserMessagesStoreInMemory Notices{"notices"};
    // Must stay below Asker and Notices: members are built in the order they are declared, and
    // Check is built from both.
    TOverwriteCheck Check{Asker, Notices};
};

} // namespace

TEST_F(OverwriteCheckTest, AMissingFilePassesWithoutAQuestion)
{
    // new.TXF is never created, so even omKeep gives rtYes: there is nothing to keep.
    for (uint8_t mode : {omKeep, omAsk, omOverwrite})
        EXPECT_EQ(Check.CanOverwrite(mode, FFolder.filePath("new.TXF"), "id", false, true), rtYes);
    EXPECT_TRUE(Asker.Asked.isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OverwriteCheckTest, AskingTakesTheAnswerAndLeavesTheFileInPlace)
{
    Asker.Answers = {rtYes, rtNo, rtCancel};
    EXPECT_EQ(Check.CanOverwrite(omAsk, Existing, "recordsaveoverwrite", false, true), rtYes);
    // Refers to an element of the asker's list. The next question is appended there and may move
    // the elements, so this is read only before the next call.
    const TYesNoCancelAllQuestion &question = Asker.Asked.at(0);
    EXPECT_EQ(question.Text, Existing + " already exists, Overwrite?");
    EXPECT_EQ(question.Initial, rtYes);
    EXPECT_TRUE(question.Title.isEmpty());
    EXPECT_FALSE(question.EnableCancel) << "Cancel is offered as enableAll says";
    EXPECT_TRUE(question.EnableCancelAll);
    EXPECT_TRUE(ExistingIsIntact()) << "a failed write must not lose the old file";

    EXPECT_EQ(Check.CanOverwrite(omAsk, Existing, "recordsaveoverwrite", true, true), rtNo);
    EXPECT_TRUE(Asker.Asked.at(1).EnableCancel);
    EXPECT_EQ(Check.CanOverwrite(omAsk, Existing, "recordsaveoverwrite", true, true), rtCancel);
    // The check also keeps the outcome and file name of its latest call.
    EXPECT_EQ(Check.OverwriteResult, rtCancel);
    EXPECT_EQ(Check.OverwriteFilename, Existing);
    EXPECT_TRUE(Messages().isEmpty()) << "an answered No is not told again";
    EXPECT_TRUE(ExistingIsIntact());
}

TEST_F(OverwriteCheckTest, ABatchRemembersYesForAll)
{
    const std::shared_ptr<TAllChoices> batch = TAllChoices::Hold();
    Asker.Answers = {rtYesAll};
    EXPECT_EQ(Check.CanOverwrite(omAsk, Existing, "recordsaveoverwrite", false, true), rtYes);
    // The script is already used up, so a second question here would fail the test and return
    // rtCancel.
    EXPECT_EQ(Check.CanOverwrite(omAsk, Existing, "recordsaveoverwrite", false, true), rtYes);
    EXPECT_EQ(Asker.Asked.size(), 1);
}

TEST_F(OverwriteCheckTest, KeepAndOverwriteModesDoNotAsk)
{
    // The last argument decides whether a refusal is reported: false leaves no message, true adds
    // one.
    EXPECT_EQ(Check.CanOverwrite(omKeep, Existing, "id", false, false), rtNo);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Check.CanOverwrite(omKeep, Existing, "id", false, true), rtNo);
    EXPECT_EQ(Messages(), QStringList({Existing + " already exists and will not be overwritten"}));

    EXPECT_EQ(Check.CanOverwrite(omOverwrite, Existing, "id", false, true), rtYes);
    EXPECT_TRUE(ExistingIsIntact());
    EXPECT_TRUE(Asker.Asked.isEmpty());
}

TEST_F(OverwriteCheckTest, AReadOnlyFileIsMadeWritableAfterYesAndKeptAfterNo)
{
    // Leaves the owner read access only, which is what makes the file read-only.
    ASSERT_TRUE(QFile::setPermissions(Existing, QFileDevice::ReadOwner));
    Asker.Answers = {rtNo};
    EXPECT_EQ(Check.CanOverwrite(omAsk, Existing, "id", false, true), rtNo);
    EXPECT_FALSE(QFile::permissions(Existing) & QFileDevice::WriteOwner) << "a kept file is left as it was";

    Asker.Answers = {rtYes};
    EXPECT_EQ(Check.CanOverwrite(omAsk, Existing, "id", false, true), rtYes);
    EXPECT_TRUE(QFile::permissions(Existing) & QFileDevice::WriteOwner) << "writers refuse read-only files";
    EXPECT_TRUE(ExistingIsIntact());

    // A link is followed to the file it names.
    ASSERT_TRUE(QFile::setPermissions(Existing, QFileDevice::ReadOwner));
    const QString link = FFolder.filePath("link.TXF");
    ASSERT_TRUE(QFile::link(Existing, link));
    // The script is empty by now, so this also shows that omOverwrite puts no question for a
    // read-only file.
    EXPECT_EQ(Check.CanOverwrite(omOverwrite, link, "id", false, true), rtYes);
    EXPECT_TRUE(QFile::permissions(Existing) & QFileDevice::WriteOwner);

    TTextFile file;
    OpenTextForWrite(file, Existing);
    file.Write("new");
    // Closing comes before the file is read back, so that the written text has reached the disk.
    file.Close();
    QFile written(Existing);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new");
}

TEST_F(OverwriteCheckTest, AFolderOfThatNameCannotBeOverwritten)
{
    const QString folder = FFolder.filePath("folder.TXF");
    ASSERT_TRUE(QDir().mkdir(folder));
    Asker.Answers = {rtYes};
    // The Yes in the script cannot help: a folder gives rtNo, together with a message saying why.
    EXPECT_EQ(Check.CanOverwrite(omAsk, folder, "id", false, true), rtNo);
    EXPECT_EQ(Messages(),
              QStringList({folder + " could not be overwritten, check that it is not already open"}));
}
