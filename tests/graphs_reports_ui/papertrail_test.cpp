/*
 * Checks the windows that list a record's comments and opinions, by clicking their buttons and
 * reading the rows, the edit fields and the record afterwards. The fixture fills a record with
 * three comments and two opinions, one of each marked deleted, and opens a window that has
 * finished its recalculation. Rows are compared by their index in the record's full list, where
 * deleted entries keep their place, so a filter shows as a gap in the indexes. A change made in a
 * window goes to the record first and comes back to the list from there, in the opinions window
 * only after a wait.
 */
#include "dialogstesting.h"

#include "graphs_reports/ui/dialogs/ufenteropinion.h"
#include "graphs_reports/ui/ufviewcomments.h"
#include "graphs_reports/ui/ufviewopinions.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_opinions.h"
#include "support/eventdeadline.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The rows' full-list indexes and first columns.
QList<int> Indexes(const TfViewPaperTrail &window)
{
    QList<int> indexes;
    for (int row = 0; row < window.List->topLevelItemCount(); ++row) {
        window.List->setCurrentItem(window.List->topLevelItem(row));
        indexes << window.SelectedIndex();
    }
    // Reading the indexes moves the current row, so the first row is made current at the end.
    // Checks of fields and buttons after a call therefore speak of row 0, whichever row was
    // current before.
    if (window.List->topLevelItemCount() > 0)
        window.List->setCurrentItem(window.List->topLevelItem(0));
    return indexes;
}

// One character for each button, a dash where it is disabled: "ED-" for a current entry, "--R" for
// a deleted one, "---" where nothing can be done.
QString Enabled(const TfViewPaperTrail &window)
{
    return QString::fromLatin1("%1%2%3")
        .arg(window.btnEdit->isEnabled() ? 'E' : '-')
        .arg(window.btnDelete->isEnabled() ? 'D' : '-')
        .arg(window.btnRestore->isEnabled() ? 'R' : '-');
}

class PaperTrailTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        TSpirometryRecord &record = *Record->Editable();
        record.AddComment(QStringLiteral("Dr A"), QStringLiteral("Holiday"), At(1, 0), At(3, 0), true);
        record.AddComment(QStringLiteral("Dr A"), QStringLiteral("Cold"), At(4, 0), At(5, 0), false);
        record.AddComment(QStringLiteral("Dr B"), QStringLiteral("Away"), At(5, 0), At(6, 0), false);
        // Deleting marks the entry and leaves it in the list. The current comments are then 0 and
        // 2, and with opinion 0 deleted below, opinion 1 is the one current opinion.
        record.AllComments()->getComment(1)->Editable()->setDeleted(true);
        record.AddOpinion(QStringLiteral("Dr A"), QStringLiteral("Clear"), esProbable, At(2, 9, 15));
        record.AddOpinion(QStringLiteral("Dr B"), QStringLiteral("Unsure"), es5050, At(3, 9));
        record.AllOpinions()->getOpinion(0)->Editable()->setDeleted(true);
    }

    template <class TWindow> std::unique_ptr<TWindow> Shown()
    {
        auto window = std::make_unique<TWindow>();
        window->SetSerialSpirometryRecord(Record.get());
        window->show();
        // A timeout is reported by EXPECT, as ASSERT cannot be used in a function that returns a
        // value. The window is returned even then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->RecalculationPending(); }, EventDeadlineMs));
        return window;
    }
};

} // namespace

TEST_F(PaperTrailTest, TheCommentsWindowListsCurrentDeletedOrAllWithTheirFullListIndexes)
{
    const auto window = Shown<TfViewComments>();
    EXPECT_EQ(window->widget()->size(), QSize(640, 480));
    EXPECT_EQ(Indexes(*window), (QList<int>{0, 2}));
    // The comment runs from At(1, 0) to At(3, 0), midnight on 5 March to midnight on 7 March.
    EXPECT_EQ(window->lvComments->topLevelItem(0)->text(0), QStringLiteral("5th to the 7th of March"));
    EXPECT_EQ(window->lvComments->topLevelItem(0)->text(1), QStringLiteral("Yes"));
    EXPECT_EQ(window->edtStartDate->text(), QStringLiteral("05/03/2024 00:00:00"));
    EXPECT_EQ(window->edtDeleted->text(), QStringLiteral("Current"));
    EXPECT_EQ(window->mComment->toPlainText(), QStringLiteral("Holiday"));
    EXPECT_EQ(Enabled(*window), QStringLiteral("ED-"));

    QTest::mouseClick(window->rbDeleted, Qt::LeftButton);
    EXPECT_EQ(Indexes(*window), (QList<int>{1}));
    EXPECT_EQ(window->edtDeleted->text(), QStringLiteral("Paper Trail"));
    EXPECT_EQ(Enabled(*window), QStringLiteral("--R"));

    // Restored, it is current again beside the others.
    QTest::mouseClick(window->btnRestore, Qt::LeftButton);
    EXPECT_FALSE(Record->Locked()->AllComments()->getCommentReadOnly(1)->Deleted());
    // The Deleted filter is still on, so the restored comment leaves the list. With no row left,
    // the buttons go off and the fields are emptied.
    EXPECT_EQ(Indexes(*window), QList<int>{});
    EXPECT_EQ(Enabled(*window), QStringLiteral("---"));
    EXPECT_EQ(window->edtUserName->text(), QString());
    QTest::mouseClick(window->rbCurrent, Qt::LeftButton);
    EXPECT_EQ(Indexes(*window), (QList<int>{0, 1, 2}));

    // The call of Indexes above left row 0 current, so the third row has to be chosen again before
    // Delete.
    window->List->setCurrentItem(window->List->topLevelItem(2));
    QTest::mouseClick(window->btnDelete, Qt::LeftButton);
    EXPECT_TRUE(Record->Locked()->AllComments()->getCommentReadOnly(2)->Deleted());
    // Read with no wait: the comments window has dropped the row by the time the click returns.
    EXPECT_EQ(Indexes(*window), (QList<int>{0, 1}));
    QTest::mouseClick(window->rbAll, Qt::LeftButton);
    EXPECT_EQ(Indexes(*window), (QList<int>{0, 1, 2}));
}

TEST_F(PaperTrailTest, TheOpinionsWindowRefillsOnTheRecordsNoticeAndListsAnEditBesideTheOld)
{
    const auto window = Shown<TfViewOpinions>();
    EXPECT_EQ(Indexes(*window), (QList<int>{1}));
    EXPECT_EQ(window->lvOpinions->topLevelItem(0)->text(1),
              QStringLiteral("50 Percent chance of occupational asthma"));
    EXPECT_EQ(window->lvOpinions->topLevelItem(0)->text(3), QStringLiteral("7th March"));
    EXPECT_EQ(window->edtDate->text(), QStringLiteral("07/03/2024 09:00:00"));
    EXPECT_EQ(window->edtScore->text(), QStringLiteral("50 Percent chance of occupational asthma"));

    // Set up before the click on Edit, as it has to act while the dialog is open. An ASSERT inside
    // it leaves the handler, not the test.
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfEnterOpinion *>(modal);
        ASSERT_TRUE(dialog);
        dialog->setVerdict(esYes);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnEdit, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->RecalculationPending(); }, EventDeadlineMs));
    QTest::mouseClick(window->rbAll, Qt::LeftButton);
    // An edit marks opinion 1 deleted and adds the new one as 2, with the date of the old.
    EXPECT_EQ(Indexes(*window), (QList<int>{0, 1, 2}));
    for (int row = 1; row <= 2; ++row)
        EXPECT_EQ(window->lvOpinions->topLevelItem(row)->text(3), QStringLiteral("7th March"));
    EXPECT_EQ(window->lvOpinions->topLevelItem(1)->text(4), QStringLiteral("Yes"));
    EXPECT_EQ(window->lvOpinions->topLevelItem(2)->text(1), QStringLiteral("Definite occupational asthma"));

    // Delete waits for the record's notice.
    QTest::mouseClick(window->rbCurrent, Qt::LeftButton);
    QTest::mouseClick(window->btnDelete, Qt::LeftButton);
    // The new opinion is deleted in the record at once. All three are then deleted, so the current
    // list has to become empty.
    EXPECT_TRUE(Record->Locked()->AllOpinions()->getOpinionReadOnly(2)->Deleted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->List->topLevelItemCount() == 0; }, EventDeadlineMs));
}

TEST_F(PaperTrailTest, AReadOnlyRecordCanBeBrowsedButNotChanged)
{
    // Set before the window opens, so neither a current nor a deleted row may offer a button.
    Record->Editable()->setIsReadOnly(true);
    const auto window = Shown<TfViewComments>();
    EXPECT_EQ(Indexes(*window), (QList<int>{0, 2}));
    EXPECT_EQ(Enabled(*window), QStringLiteral("---"));
    QTest::mouseClick(window->rbDeleted, Qt::LeftButton);
    EXPECT_EQ(Enabled(*window), QStringLiteral("---"));
}
