/*
 * Checks the job that saves a batch of records as TDF files and what it tells the user at the end.
 * The fixture plays the user: queued names answer the file dialog, queued replies answer the
 * overwrite question, and the summary and hint texts are collected for comparison. Run() calls the
 * job's steps directly, the start steps before the records and the end steps after them. Names and
 * replies have to be in place before Run().
 */
#include "shell/umultipletdfs.h"

#include "foundation/mainformservices.h"
#include "shelltesting.h"
#include "support/scriptedshellquestions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Plugs itself into MainFormPoint for its lifetime, so the job's hint texts land in Hints. The
// destructor unplugs it, as the global point would otherwise keep a pointer to a dead object.
class THintLine : public IMainForm
{
public:
    THintLine() { MainFormPoint.Plug(this); }
    ~THintLine() override { MainFormPoint.Plug(nullptr); }
    void SetHint(const QString &text) override { Hints << text; }
    IWaitBar *getSingleWaitBar() override { return nullptr; }
    void SetEnabled(bool) override {}
    QStringList Hints;
};

class SaveToTDFTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return Folder.filePath(name); }
    std::unique_ptr<TSpirometryRecordContainer> Record(const QString &first, const QString &file)
    {
        TRecordSpec spec;
        spec.First = first;
        auto record = MakeRecord(spec);
        if (!file.isEmpty())
            record->Editable()->setFilename(file);
        // The record starts with the overwrite check off, so a question can arise just for a name
        // chosen in the dialog.
        record->Editable()->setCheckOverwrite(false);
        return record;
    }
    // The job's steps in the order the batch job runs them, every step on this thread.
    void Run(const std::vector<TSpirometryRecordContainer *> &records)
    {
        // Notes the name the dialog is offered, then takes the next queued answer. An exhausted
        // queue counts as a cancel too.
        Patients.AskTDFFileName = [this](QString &name) {
            Presets << name;
            // An empty name cancels the dialog.
            const QString answer = Names.isEmpty() ? QString() : Names.takeFirst();
            if (answer.isEmpty())
                return false;
            name = answer;
            return true;
        };
        Patients.ShowSaveToTDFSummary = [this](const QStringList &lines) { Summaries << lines.join('\n'); };
        ASSERT_TRUE(Patients.VCLStartSaveToTDF());
        Patients.StartSaveToTDF();
        // SaveToTDF() has to return true for a cancelled, refused or read-only record as well, so
        // that the batch goes on; the outcome shows in the summary instead.
        for (TSpirometryRecordContainer *record : records)
            EXPECT_TRUE(Patients.SaveToTDF(*record, [](const TSimpleProc &step) { step(); }));
        Patients.VCLEndSaveToTDF();
        Patients.EndSaveToTDF();
    }

    QTemporaryDir Folder;
    TScriptedShellQuestions Questions;
    THintLine Hint;
    TPatients Patients;
    QStringList Names, Presets, Summaries;
};

} // namespace

TEST_F(SaveToTDFTest, EachOutcomeIsListedOnceAndTheJobGoesOn)
{
    QFile existing(Path(QStringLiteral("bob.tdf")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    // Closing flushes the 4 bytes, so the size check below can tell the old content from a saved
    // record.
    existing.close();
    const auto unnamed = Record(QStringLiteral("Ann"), {});
    const auto named = Record(QStringLiteral("Bob"), {});
    // The folder sub does not exist yet, so saving has to create it.
    const auto saved = Record(QStringLiteral("Cy"), Path(QStringLiteral("sub/cy.tdf")));
    const auto readOnly = Record(QStringLiteral("Di"), Path(QStringLiteral("di.tdf")));
    readOnly->Editable()->setIsReadOnly(true);
    // Ann's dialog is cancelled; Bob is named after an existing file, which is not to be overwritten.
    Names = QStringList{QString(), Path(QStringLiteral("bob.tdf"))};
    Questions.Asker.Answers = {rtNo};
    Run({unnamed.get(), named.get(), saved.get(), readOnly.get()});

    // The dialog came up for the two records without a file name, Ann and Bob.
    EXPECT_EQ(Presets.size(), 2);
    ASSERT_EQ(Questions.Asker.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asker.Asked[0].Text.contains(QStringLiteral("bob.tdf")));
    EXPECT_EQ(named->Locked()->Filename(), Path(QStringLiteral("bob.tdf"))) << "keeps its new name";
    EXPECT_EQ(QFile(Path(QStringLiteral("bob.tdf"))).size(), 4) << "the existing file is left";
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("sub/cy.tdf"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("di.tdf"))));
    // The success hint belongs to a batch without failures; here the summary takes its place.
    EXPECT_TRUE(Hint.Hints.isEmpty());
    ASSERT_EQ(Summaries.size(), 1);
    const QString summary = Summaries[0];
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Summary of files saved to TDF"))) << summary.toStdString();
    // Counting the reason shows that Bob's refusal is not listed as a missing name as well.
    EXPECT_EQ(summary.count(QStringLiteral(" - No filename entered")), 1) << summary.toStdString();
    for (const QString &text :
         {unnamed->Description() + QStringLiteral(" - No filename entered"),
          Path(QStringLiteral("sub/cy.tdf")), Path(QStringLiteral("di.tdf")),
          QStringLiteral("Files that caused an error while saving"),
          QStringLiteral("Files that would have overwritten exisitng files and hence were not saved")})
        EXPECT_TRUE(summary.contains(text)) << text.toStdString() << "\n" << summary.toStdString();
}

TEST_F(SaveToTDFTest, WithEveryRecordSavedOnlyTheHintLineChanges)
{
    const auto first = Record(QStringLiteral("Ann"), Path(QStringLiteral("ann.tdf")));
    const auto second = Record(QStringLiteral("Bob"), {});
    Names = QStringList{Path(QStringLiteral("bob.tdf"))};
    // Named in the dialog, the record is checked though no file is there: nothing to ask.
    Run({first.get(), second.get()});
    EXPECT_TRUE(Summaries.isEmpty());
    EXPECT_TRUE(Questions.Asker.Asked.isEmpty());
    // Comparing the whole list also proves that the hint was set exactly once.
    EXPECT_EQ(Hint.Hints, QStringList{QStringLiteral("All files saved successfully.")});
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("ann.tdf"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("bob.tdf"))));
    // The check that came with the name from the dialog is off again once the record is saved.
    EXPECT_FALSE(second->Locked()->CheckOverwrite());
}
