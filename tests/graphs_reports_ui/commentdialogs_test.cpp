/*
 * Tests the dialogs in which a user writes a comment, gives an opinion or declares outlying
 * readings checked. The checks run at three depths: ValidateEntries is called directly for its
 * result and text, ConfirmEntries is run against scripted message boxes, and whole dialogs are
 * opened and worked through their controls. In the modal tests a WhenModal callback is set up
 * first, because the call that opens the dialog does not return until the callback has closed it.
 * Editing tests then read the outcome back from Record, from the changes told to a listening
 * client and from the user name kept in Options.
 */
#include "dialogstesting.h"

#include "analysis/ucalcobjects.h"
#include "analysis/ucalcobjects_outliers.h"
#include "foundation/ui/dateedit.h"
#include "graphs_reports/ui/dialogs/ucheckalloutliers.h"
#include "graphs_reports/ui/dialogs/ueditcomments.h"
#include "graphs_reports/ui/dialogs/ufentercommentsfordaterange.h"
#include "graphs_reports/ui/dialogs/ufenteropinion.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_opinions.h"
#include "record/uobjects_timeline.h"
#include "record/uobjects_timelineitems.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support_ui/typeddate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <cmath>

namespace {

// In the expected texts this follows the problems with the end date, name and comment, and
// precedes the one about personal details.
const QString NoDates = QStringLiteral("You have not added the dates to the text of the comment. This is not "
                                       "compulsory, but is usually a good idea.");
// The range dialog and the opinion dialog are both expected to give this wording, whether a name
// or an ID was found in the text.
const QString PersonalDetails = QStringLiteral(
    "The comment contains personal details for the patient (the patient's name or ID). Please reword the "
    "comment without these details");

// The using declaration makes ValidateEntries callable from a test, so a result and its text can
// be compared without a message box coming up.
class TTestTelvoComment : public TfenterTelvoComment
{
public:
    using TfenterTelvoComment::ValidateEntries;
};

class TTestOpinion : public TfEnterOpinion
{
public:
    using TfEnterOpinion::ValidateEntries;
};

class TTestComments : public TEnterComments
{
public:
    using TEnterComments::ValidateEntries;
};

// One row of the range dialog's validation table: what is entered, then the result and the exact
// text expected for it.
struct TRangeCase
{
    const char *Name;
    QString UserName;
    QString Comment;
    double Hours; // from start to end
    bool DatesEntered;
    // tsYes accepts, tsNotSure leaves the decision to the user and tsNo refuses. The text is empty
    // for tsYes.
    T3S Result;
    QString Text;
};

} // namespace

// Problems are gathered rather than stopping at the first, and the gravest one decides the result:
// missing dates alone give tsNotSure, but with an empty name as well the result is tsNo and both
// texts appear.
TEST_F(DialogsTest, TheDateRangeDialogCollectsItsProblemsInOrder)
{
    const TRangeCase cases[] = {
        {"accepted", "Dr Who", "Cough", 24, true, tsYes, QString()},
        {"end equal to start", "Dr Who", "Cough", 0, true, tsNo,
         QStringLiteral("Please ensure the End Date is after the start date.")},
        {"missing dates only ask", "Dr Who", "Cough", 24, false, tsNotSure, NoDates},
        {"a refusal is not softened", "", "Cough", 24, false, tsNo,
         QStringLiteral("Please enter your name.\r\r") + NoDates},
        {"everything wrong", "", "", -1, false, tsNo,
         QStringLiteral("Please ensure the End Date is after the start date.\r\rPlease enter your name.\r\r"
                        "Please enter a comment.\r\r") +
             NoDates},
        {"family name in capitals", "Dr Who", "Mr LEE coughed", 24, true, tsNo, PersonalDetails},
        {"ID and missing dates", "Dr Who", "see a1", 24, false, tsNo,
         NoDates + QStringLiteral("\r\n\r\n") + PersonalDetails},
        // The patient has no middle name: an empty name never matches.
        {"no middle name", "Dr Who", "Fine", 24, true, tsYes, QString()},
    };
    TTestTelvoComment dialog;
    // The personal details are looked up in this record. Case does not matter: "LEE" is caught as
    // the family name and "a1" as the ID.
    dialog.setSerialSpirometryRecord(Record.get());
    for (const TRangeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // One dialog serves all the rows, so each field is set again on every pass; a value left
        // out here would leak in from the row before.
        dialog.setUserName(c.UserName);
        dialog.setComments(c.Comment);
        dialog.setStartDT(At(1, 6));
        // A TDateTime counts in days, hence the division: 24 hours moves the end by 1, 0 makes it
        // equal to the start, and -1 puts it an hour before.
        dialog.setEndDT(At(1, 6) + c.Hours / 24);
        dialog.setDatesEntered(c.DatesEntered);
        QString text;
        EXPECT_EQ(dialog.ValidateEntries(text), c.Result);
        EXPECT_EQ(text, c.Text);
    }
}

// ConfirmEntries turns the validation result into a message box: tsNotSure becomes a Yes/No
// question whose answer is returned, while tsNo becomes a plain notice with OK and returns false.
TEST_F(DialogsTest, TheDateRangeDialogShowsARefusalAndAsksAboutMissingDates)
{
    TfenterTelvoComment dialog;
    dialog.setUserName(QStringLiteral("Dr Who"));
    dialog.setComments(QStringLiteral("Cough"));
    dialog.setStartDT(At(1, 6));
    dialog.setEndDT(At(2, 6));
    TScriptedMessageBoxes boxes;
    // The answers are used in order, one for each ConfirmEntries call below. The entries stay the
    // same between the calls, so the answer alone makes the difference.
    boxes.Answers = {QMessageBox::Yes, QMessageBox::No};
    EXPECT_TRUE(dialog.ConfirmEntries());
    EXPECT_FALSE(dialog.ConfirmEntries());
    ASSERT_EQ(boxes.Asked.size(), 2);
    EXPECT_EQ(boxes.Asked[0].Text, NoDates + QStringLiteral("\r\rDo you wish to save the comment anyway?"));
    EXPECT_EQ(boxes.Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);

    // With the end equal to the start and the dates marked as entered, the end date is the sole
    // problem left, so the text holds nothing about missing dates.
    dialog.setEndDT(At(1, 6));
    dialog.setDatesEntered(true);
    boxes.Answers = {QMessageBox::Ok};
    EXPECT_FALSE(dialog.ConfirmEntries());
    EXPECT_EQ(boxes.Asked.last().Text, QStringLiteral("Please ensure the End Date is after the start date."));
    EXPECT_EQ(boxes.Asked.last().Buttons, QMessageBox::Ok);
}

// The two dialogs share their setters through TEnterComments but differ in their rules: a comment
// needs text, whereas an opinion may be empty.
TEST_F(DialogsTest, TheCommentAndOpinionDialogsCheckNameTextAndPatient)
{
    struct TCase
    {
        const char *Name;
        bool Opinion;
        QString UserName;
        QString Comment;
        T3S Result;
        QString Text;
    };
    const TCase cases[] = {
        {"comment accepted", false, "Dr Who", "Cough", tsYes, QString()},
        {"comment without anything", false, "", "", tsNo,
         QStringLiteral("Please enter your name\r\n\r\nPlease enter a comment")},
        {"an opinion needs no text", true, "Dr Who", "", tsYes, QString()},
        {"opinion without a name", true, "", "", tsNo, QStringLiteral("Please enter your name")},
        {"opinion naming the patient", true, "Dr Who", "ann is fine", tsNo, PersonalDetails},
        {"both", true, "", "Ann Lee", tsNo,
         QStringLiteral("Please enter your name\r\n\r\n") + PersonalDetails},
    };
    TTestComments comments;
    TTestOpinion opinion;
    opinion.setSerialSpirometryRecord(Record.get());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The cast gives both branches of the conditional the common base type, so that the
        // reference binds to the chosen dialog itself.
        TEnterComments &dialog = c.Opinion ? static_cast<TEnterComments &>(opinion) : comments;
        dialog.setUserName(c.UserName);
        dialog.setComments(c.Comment);
        QString text;
        // Called on the test classes rather than through the base reference, since it is their
        // using declarations that open ValidateEntries to the test.
        EXPECT_EQ(c.Opinion ? opinion.ValidateEntries(text) : comments.ValidateEntries(text), c.Result);
        EXPECT_EQ(text, c.Text);
    }
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    // The opinion dialog still holds the entries of the last row, an empty name and "Ann Lee".
    // Adding another opinion row at the end of the table would change the text expected here.
    EXPECT_FALSE(opinion.ConfirmEntries());
    EXPECT_EQ(boxes.Asked.last().Text, QStringLiteral("Please enter your name\r\n\r\n") + PersonalDetails);
}

TEST_F(DialogsTest, SuggestionsFillThePickersAndTheDatesGoIntoTheText)
{
    const auto dialog = TJarnForm::CreateForm<TfenterTelvoComment>();
    // Suggestions go in before show(), after which the first one is expected to be selected and
    // its dates copied to the pickers.
    dialog->SuggestedDates()->Add(At(0, 6), At(2, 6), QStringLiteral("First"));
    dialog->SuggestedDates()->Add(At(3, 6, 0, 30), At(4, 6), QStringLiteral("Second"));
    dialog->show();
    EXPECT_EQ(dialog->lbSuggestedDates->count(), 2);
    EXPECT_EQ(dialog->lbSuggestedDates->currentRow(), 0);
    EXPECT_EQ(dialog->StartDT(), At(0, 6));
    EXPECT_EQ(dialog->EndDT(), At(2, 6));

    QListWidget &list = *dialog->lbSuggestedDates;
    // The click is sent to the viewport because that is the widget that receives an item view's
    // mouse events, and visualItemRect gives its position in viewport coordinates.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    EXPECT_DOUBLE_EQ(dialog->StartDT(), At(3, 6, 0, 30));
    EXPECT_EQ(dialog->EndDT(), At(4, 6));
    // A picker that leaves every suggestion selects none; back on one selects it.
    dialog->dtpToDate->setDate(dialog->dtpToDate->date().addDays(1));
    EXPECT_EQ(list.currentRow(), -1);
    dialog->dtpToDate->setDate(dialog->dtpToDate->date().addDays(-1));
    EXPECT_EQ(list.currentRow(), 1);

    dialog->mComments->setPlainText(QStringLiteral("Off work "));
    // setPlainText leaves the cursor at the start of the text; without this move the dates would
    // not be inserted after "Off work ".
    dialog->mComments->moveCursor(QTextCursor::End);
    QTest::mouseClick(dialog->sbAddDates, Qt::LeftButton);
    EXPECT_TRUE(dialog->DatesEntered());
    // The second suggestion runs from day 3 to day 4. Day 0 is 4 March, so these are the 7th and
    // the 8th.
    EXPECT_EQ(dialog->Comments(), QStringLiteral("Off work 7th to the 8th of March"));

    // Hidden, the cached form forgets its suggestions and its dates.
    dialog->hide();
    EXPECT_EQ(dialog->SuggestedDates()->Count(), 0);
    EXPECT_FALSE(dialog->DatesEntered());
}

// A date typed into either box of the range is taken by OK, by Enter in the box and by OK's shortcut, which
// leaves the focus in the box; text that is no date keeps the dialog open, says why under its box and puts
// the focus back in it.
TEST_F(DialogsTest, ATypedDateIsTakenOrTheRangeDialogSaysWhyNot)
{
    const struct
    {
        bool From; // typed into the first date rather than the second
        const char *Typed;
        const char *Finish; // "click", "enter" or "shortcut" (a click that takes no focus)
        TDateTime Date;     // the day the box gives after; 0 when the dialog refuses
        const char *Why;    // what the dialog says when it refuses
    } cases[] = {
        {false, "14/03/2024", "click", EncodeDate(2024, 3, 14), ""},
        {false, "20/3/2024", "enter", EncodeDate(2024, 3, 20), ""},
        {true, "6.3.24", "shortcut", EncodeDate(2024, 3, 6), ""},
        {false, "31/2/2024", "click", 0,
         "\"31/2/2024\" is not a date.\nType it as 14/3/2025 (day/month/year)."},
        {true, "14/3/", "enter", 0, "\"14/3/\" is not a date."},
        {false, "1/1/1800", "shortcut", 0, "\"1/1/1800\" is before 1900."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
        const auto dialog = TJarnForm::CreateForm<TfEnterCommentsForDateRange>();
        dialog->setUserName(QStringLiteral("Dr A"));
        dialog->setComments(QStringLiteral("Off work"));
        dialog->setDatesEntered(true);
        // Name, comment and date flag are filled in and the valid typed dates (6, 14 and 20 March)
        // fall inside 1 to 31 March, so nothing but the typed text can make the dialog refuse.
        dialog->setStartDT(EncodeDate(2024, 3, 1));
        dialog->setEndDT(EncodeDate(2024, 3, 31));
        TDateEdit *box = c.From ? dialog->dtpFromDate : dialog->dtpToDate;
        QLabel *why = c.From ? dialog->lblFromNotADate : dialog->lblToNotADate;
        // The callback holds references to this pass's locals. That works because it runs inside
        // ShowModal below, before they go out of scope.
        WhenModal([&](QWidget *modal) {
            // Focus and shortcuts depend on the window being active, so typing waits for it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
            EXPECT_FALSE(why->isVisible()) << "nothing said before anything is typed";
            TypeDate(box, c.Typed);
            FinishTypedDate(box, c.Finish, dialog->btnOk);
            // A valid date lets OK close the dialog, so there is nothing further to look at or
            // cancel.
            if (c.Date != 0)
                return;
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
            EXPECT_TRUE(why->isVisible());
            // Compared by its beginning, as some rows give just the first sentence of the message.
            EXPECT_TRUE(why->text().startsWith(QString::fromUtf8(c.Why))) << why->text().toStdString();
            EXPECT_TRUE(box->hasFocus()) << "back to the date to correct it";
            // A refused dialog is still open, and ShowModal would not return without this. It also
            // accounts for the Rejected expected below.
            dialog->btnCancel->click();
        });
        EXPECT_EQ(dialog->ShowModal(), c.Date != 0 ? QDialog::Accepted : QDialog::Rejected);
        if (c.Date != 0) {
            // floor drops any time of day, leaving the whole day that EncodeDate gives.
            EXPECT_EQ(std::floor(c.From ? dialog->StartDT() : dialog->EndDT()), c.Date);
        }
    }
}

// An edit does not overwrite: the old comment stays in the list marked as deleted and the new one
// is appended, so index 0 is the old and index 1 the new.
TEST_F(DialogsTest, EditingACommentAddsANewOneAndMarksTheOldOneInOneUpdate)
{
    Record->Editable()->AddComment(QStringLiteral("Dr A"), QStringLiteral("Holiday\r\nAway"), At(1, 0),
                                   At(3, 0), true);
    Options->UserName = QStringLiteral("Dr B");
    TRecordingClient client;
    client.Listen(*Record);
    client.Changes.clear(); // the batch that registering tells
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfenterTelvoComment *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->UserName(), QStringLiteral("Dr B"));
        EXPECT_EQ(dialog->lbSuggestedDates->item(0)->text(), QStringLiteral("Existing Dates"));
        // The stored line break is "\r\n", but the edit box gives its text back with "\n" alone.
        EXPECT_EQ(dialog->mComments->toPlainText(), QStringLiteral("Holiday\nAway"));
        EXPECT_TRUE(dialog->cbExclude->isChecked());
        dialog->edtName->setText(QStringLiteral("Dr C"));
        dialog->mComments->setPlainText(QStringLiteral("Holiday abroad"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(EditTelvoComment(*Record, 0));
    const TTelvoCommentListReadOnly &all = *Record->Locked()->AllComments();
    ASSERT_EQ(all.Count(), 2);
    EXPECT_TRUE(all.getCommentReadOnly(0)->Deleted());
    const TTelvoCommentReadOnly &added = *all.getCommentReadOnly(1);
    EXPECT_FALSE(added.Deleted());
    EXPECT_EQ(added.UserName(), QStringLiteral("Dr C"));
    EXPECT_EQ(added.Comment(), QStringLiteral("Holiday abroad"));
    EXPECT_EQ(added.StartDate(), At(1, 0));
    EXPECT_EQ(added.EndDate(), At(3, 0));
    EXPECT_TRUE(added.ExcludeReadings());
    // Marking the old comment and adding the new one must reach listeners as a single change, so
    // they do not see a state between the two.
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>{cComment});
    EXPECT_EQ(Options->UserName, QStringLiteral("Dr C"));

    // Cancelling the edit of the new comment must return false and leave both the count and its
    // deleted mark as they were.
    WhenModal([](QWidget *modal) {
        QTest::mouseClick(modal->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(EditTelvoComment(*Record, 1));
    EXPECT_EQ(all.Count(), 2);
    EXPECT_FALSE(all.getCommentReadOnly(1)->Deleted());
}

TEST_F(DialogsTest, EditingAnOpinionKeepsItsDateAndMarksTheOldOne)
{
    Record->Editable()->AddOpinion(QStringLiteral("Dr A"), QStringLiteral("Looks clear"), esProbable,
                                   At(2, 9));
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfEnterOpinion *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Opinion"));
        EXPECT_EQ(dialog->lblComments->text(), QStringLiteral("Opinion:"));
        EXPECT_EQ(dialog->UserName(), QStringLiteral("Dr A"));
        // The list's rows follow the numeric values of the verdict enum, so a verdict converts
        // directly to an index; reordering either one alone would break this.
        EXPECT_EQ(dialog->cbVerdict->currentIndex(), int(esProbable));
        dialog->cbVerdict->setCurrentIndex(int(esYes));
        dialog->edtName->setText(QStringLiteral("Dr D"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(EditTelvoOpinion(*Record, 0));
    const TTelvoOpinionListReadOnly &all = *Record->Locked()->AllOpinions();
    ASSERT_EQ(all.Count(), 2);
    EXPECT_TRUE(all.getOpinionReadOnly(0)->Deleted());
    const TTelvoOpinionReadOnly &added = *all.getOpinionReadOnly(1);
    EXPECT_EQ(added.ExpertScore(), esYes);
    // The replacement takes the date of the opinion it replaces, not the time of the edit.
    EXPECT_EQ(added.DT(), At(2, 9));
    EXPECT_EQ(added.Opinion(), QStringLiteral("Looks clear"));
    EXPECT_EQ(Options->UserName, QStringLiteral("Dr D"));

    WhenModal([](QWidget *modal) {
        QTest::mouseClick(modal->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(EditTelvoOpinion(*Record, 1));
    EXPECT_EQ(all.Count(), 2);
    EXPECT_FALSE(all.getOpinionReadOnly(1)->Deleted());
}

// Confirming the dialog sets the status of the outlying readings to rcsOK and adds one comment
// spanning the whole timeline, without excluding any readings.
TEST_F(DialogsTest, CheckingAllOutliersMarksThemGoodAndAddsOneCommentOverTheRecord)
{
    Record->Editable()->AddReading({120}, At(3, 15), {ortPEF});
    Record->Editable()->AddReading({900}, At(4, 15), {ortPEF});
    TRecordingSink sink;
    // Calculated after the two readings are added, because the dialog works from the extreme
    // values found here: 120 and 900, hence the count of 2.
    const auto data =
        CalculateRecord(*Record->Locked(), *Record->Locked()->Demographic()->Interpretation(), sink);
    ASSERT_EQ(data->ExtremeValues()->Count(), 2);
    Options->UserName = QStringLiteral("Dr E");
    TRecordingClient client;
    client.Listen(*Record);
    client.Changes.clear(); // the batch that registering tells

    const auto dialog = TJarnForm::CreateForm<Tfcheckalloutliers>();
    dialog->setData(data.get());
    dialog->setPatient(Record->Editable());
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfcheckalloutliers *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->edtname->text(), QStringLiteral("Dr E"));
        EXPECT_EQ(dialog->mstatement->toPlainText(), QStringLiteral("All outlying readings checked."));
        dialog->edtname->setText(QStringLiteral("Dr F"));
        QTest::mouseClick(dialog->bok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog->ShowModal(), QDialog::Accepted);
    // The results belong to this test, and the form must not keep a pointer to them once it has
    // closed.
    EXPECT_EQ(dialog->Data(), nullptr);

    const TSpirometryListReadOnly &timeline = *Record->Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        // The timeline also holds items that are not readings, and these have no status to
        // compare.
        if (item.IsReading()) {
            // Just the two added readings change; the rest must remain unassigned. Comparing the
            // times exactly works because both sides come from the same At call.
            EXPECT_EQ(timeline.getReadingReadOnly(i)->Status(),
                      item.DateTime() == At(3, 15) || item.DateTime() == At(4, 15) ? rcsOK : rcsUnassigned);
        }
    }
    const TTelvoCommentListReadOnly &comments = *Record->Locked()->AllComments();
    ASSERT_EQ(comments.Count(), 1);
    EXPECT_EQ(comments.getCommentReadOnly(0)->UserName(), QStringLiteral("Dr F"));
    EXPECT_EQ(comments.getCommentReadOnly(0)->StartDate(), timeline.StartDateTime());
    EXPECT_EQ(comments.getCommentReadOnly(0)->EndDate(), timeline.EndDateTime());
    EXPECT_FALSE(comments.getCommentReadOnly(0)->ExcludeReadings());
    // Two status changes and one added comment arrive together as one batch.
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>{cBatch});
    EXPECT_EQ(Options->UserName, QStringLiteral("Dr F"));
}
