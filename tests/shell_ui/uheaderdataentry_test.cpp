// The patient demographics dialog on records made by the builder: what OK writes back and what it must
// leave alone, the date of birth, the lists and their duplicate messages, the meter and the predicted
// values.

#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "record/uobjects_workexposures.h"
#include "shell/ui/typinglimitededit.h"
#include "shell/ui/uaddworkexposure.h"
#include "shell/ui/uheaderdataentry.h"
#include "support/recordbuilder.h"
#include "support/scriptedanswers.h"
#include "support_gui/lookfolder.h"
#include "support_ui/windowtesting.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One character more than the 14 that typing can reach, so a dialog that cut the identifier to its
// typing limit would be noticed.
const QString LongID = QStringLiteral("ABCDEFGHIJKLMNO"); // 15 characters, as older files hold them

// Three days of a patient whose shown values are rounded: a predicted PEF of 523.6 (shown "524") and a
// height of 1.755 (shown with two decimals); the date of birth is unknown.
std::unique_ptr<TSpirometryRecordContainer> RoundedRecord()
{
    // Each of these values loses digits when shown, so a dialog that read its edits back without
    // checking for a change would alter the record.
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), LongID)
        .Body(tsFemale, 45, 1.755f)
        .Predicted(ortPEF, 523.6f)
        .Predicted(ortFEV1, 3.456f)
        .Days(3);
    return builder.Build();
}

class HeaderDataEntryTest : public ::testing::Test
{
protected:
    // Shows the dialog on the record and lets act work it; act closes it.
    int Edit(TSpirometryRecordContainer &record, const std::function<void(TfHeaderDataEntry &)> &act)
    {
        // Arms the handler before the dialog opens, because EditHeaderData returns only when act
        // has closed it. The result is the dialog's own code, Accepted or Rejected in these tests.
        WhenModal([&act](QWidget *modal) {
            auto *dialog = qobject_cast<TfHeaderDataEntry *>(modal);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        return EditHeaderData(record, QStringLiteral("tester"));
    }
    // Sends real mouse events, which a disabled button ignores, so the test fails to close the
    // dialog unless OK can be pressed.
    static void Ok(TfHeaderDataEntry &dialog) { QTest::mouseClick(dialog.OKBtn, Qt::LeftButton); }
    static void Cancel(TfHeaderDataEntry &dialog) { QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton); }
    // Picks the list's item as the user would, telling the dialog.
    static void Choose(QComboBox &box, int index)
    {
        box.setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit box.activated(index);
    }
    static void LeaveDatePicker(TfHeaderDataEntry &dialog, const QDate &date)
    {
        dialog.dtpDOB->setDate(date);
        // setDate alone does not emit editingFinished, and it is on leaving the field that the
        // dialog is expected to take the date.
        emit dialog.dtpDOB->editingFinished();
    }
    // Looks the action up by its caption in the menu itself, not in submenus, and triggers it. An
    // unknown caption marks the test as failed and gives back an empty string, but lets the test
    // go on to close the dialog.
    static QString Treatment(QMenu &menu, const QString &caption)
    {
        for (QAction *action : menu.actions())
            if (action->text() == caption) {
                action->trigger();
                return caption;
            }
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        return QString();
    }

    // Both keep what the dialog asked, for the tests to compare once it is closed; the message
    // boxes are answered from Boxes.Answers.
    TScriptedMessageBoxes Boxes;
    TScriptedQuestions Questions;
};

TEST_F(HeaderDataEntryTest, OkWithoutChangesLeavesTheRecordUnmodifiedRoundedValuesIncluded)
{
    auto record = RoundedRecord();
    // The dialog works on the record itself, so the state to compare with has to be copied before
    // it opens.
    const auto before = std::make_unique<TSpirometryRecordContainer>();
    before->Editable()->Copy(*record->Locked(), true);
    QStringList shown;

    EXPECT_EQ(Edit(*record,
                   [&shown](TfHeaderDataEntry &dialog) {
                       shown << dialog.nePredicted->text() << dialog.neHeight->text()
                             << dialog.PatientID->text() << dialog.dtpDOB->text();
                       EXPECT_TRUE(dialog.neAge->isEnabled());
                       Ok(dialog);
                   }),
              QDialog::Accepted);

    // 523.6 is rounded up to "524". The float nearest to 1.755 lies just below it, at about
    // 1.754999995, which is why the height shows as "1.75" and not "1.76".
    EXPECT_EQ(shown, (QStringList{"524", "1.75", LongID, "unknown"}));
    EXPECT_FALSE(record->Locked()->Modified());
    const TDemographicReadOnly &header = *record->Locked()->Demographic();
    EXPECT_TRUE(header.EqualTo(*before->Locked()->Demographic()));
    // Had OK read the edits back, these would now be 524 and 1.75. The stored values survive
    // because the shown text was not changed.
    EXPECT_FLOAT_EQ(header.getPredicteds(ortPEF), 523.6f);
    EXPECT_FLOAT_EQ(header.Height(), 1.755f);
    EXPECT_EQ(header.DOB(), UnknownDate);
    EXPECT_FALSE(header.DOBEntered());
}

TEST_F(HeaderDataEntryTest, ALongIdentifierSurvivesOkAndTypingCannotLengthenIt)
{
    auto record = RoundedRecord();
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        // The identifier is already over the limit: the two letters must be refused, and the 15
        // characters must not be cut either.
        QTest::keyClicks(dialog.PatientID, QStringLiteral("XY"));
        EXPECT_EQ(dialog.PatientID->text(), LongID);
        // Gives OK something to write. Without a change the identifier would survive simply
        // because nothing was stored.
        dialog.edtFirstName->setText(QStringLiteral("Anne"));
        Ok(dialog);
    });
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_EQ(record->Locked()->Demographic()->FirstName(), QStringLiteral("Anne"));
    EXPECT_EQ(record->Locked()->Demographic()->ID(), LongID);

    // A short identifier takes typing up to 14 characters.
    record->Editable()->Demographic()->setID(QStringLiteral("H1"));
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        // With "H1" selected the first key replaces it. Of the 17 digits typed the first 14 are
        // taken and the last three, "567", are dropped.
        dialog.PatientID->selectAll();
        QTest::keyClicks(dialog.PatientID, QStringLiteral("12345678901234567"));
        Ok(dialog);
    });
    EXPECT_EQ(record->Locked()->Demographic()->ID(), QStringLiteral("12345678901234"));
}

TEST_F(HeaderDataEntryTest, TheDateOfBirthIsStoredOnlyWhenInThePast)
{
    auto record = RoundedRecord();
    // Reckoned from the clock, so the date lies in the future whenever the test runs.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    Edit(*record, [tomorrow](TfHeaderDataEntry &dialog) {
        LeaveDatePicker(dialog, tomorrow);
        EXPECT_FALSE(dialog.lblDOBFuture->isHidden());
        EXPECT_TRUE(dialog.neAge->isEnabled());
        Ok(dialog);
    });
    // OK closes the dialog despite the future date, but the date is left out and the record does
    // not count as changed.
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_FALSE(record->Locked()->Demographic()->DOBEntered());

    // Born 10 March 1980: 43 whole years of 365.25 days on the record's first day, 4 March 2024.
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        // From 10 March 1980 to 4 March 2024 is 16065 days; divided by 365.25 that is 43.98, cut
        // to 43. The 44th birthday is six days away, so rounding up would show here.
        LeaveDatePicker(dialog, QDate(1980, 3, 10));
        EXPECT_TRUE(dialog.lblDOBFuture->isHidden());
        // Once the date of birth gives the age, the age can no longer be typed, so the two cannot
        // contradict each other.
        EXPECT_FALSE(dialog.neAge->isEnabled());
        EXPECT_EQ(dialog.neAge->text(), QStringLiteral("43"));
        Ok(dialog);
    });
    const TDemographicReadOnly &header = *record->Locked()->Demographic();
    EXPECT_EQ(header.DOB(), EncodeDate(1980, 3, 10));
    EXPECT_TRUE(header.DOBEntered());
    EXPECT_EQ(header.Age(), 43);

    // Shown again, a known date of birth in the past keeps the age from being typed.
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        EXPECT_EQ(dialog.dtpDOB->date(), QDate(1980, 3, 10));
        EXPECT_FALSE(dialog.neAge->isEnabled());
        Cancel(dialog);
    });
}

TEST_F(HeaderDataEntryTest, TheCachedDialogRefillsEveryControlForTheNextRecord)
{
    TRecordBuilder first;
    first.Patient(QStringLiteral("Bob"), QStringLiteral("Day"), QStringLiteral("B1"))
        .Body(tsMale, 50, 1.8f)
        .Days(1);
    // Race, exposure, half scale and treatment are all set to something the second record does not
    // have, so anything left over from the first would be seen.
    first.Demographic().setRaceString(QStringLiteral("Asian"));
    first.Demographic().setExposure(QStringLiteral("Increased"));
    first.Demographic().setHalfScale(tsNotSure);
    first.Demographic().AddTreatment(QStringLiteral("Beta Blockers"));
    auto bob = first.Build();
    auto ann = RoundedRecord();

    Edit(*bob, [](TfHeaderDataEntry &dialog) {
        EXPECT_EQ(dialog.cbHalfScale->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(dialog.cbExposures->currentText(), QStringLiteral("Increased"));
        Cancel(dialog);
    });
    Edit(*ann, [](TfHeaderDataEntry &dialog) {
        EXPECT_EQ(dialog.edtFirstName->text(), QStringLiteral("Ann"));
        EXPECT_EQ(dialog.cbSex->currentText(), QStringLiteral("Female"));
        EXPECT_EQ(dialog.cbRace->currentText(), QStringLiteral("Unknown"));
        // A record without an exposure shows no selection at all, whereas a record without a race
        // shows the entry "Unknown".
        EXPECT_EQ(dialog.cbExposures->currentIndex(), -1);
        EXPECT_EQ(dialog.cbHalfScale->checkState(), Qt::Unchecked);
        // The third state has to be switched off again as well as cleared, or the user could click
        // the box back to "not sure" on a record that never was.
        EXPECT_FALSE(dialog.cbHalfScale->isTristate());
        EXPECT_EQ(dialog.clbTreatments->count(), 0);
        Ok(dialog);
    });
    // OK was pressed on the refilled dialog, so a control still holding Bob's values would have
    // written them into Ann's record.
    EXPECT_FALSE(ann->Locked()->Modified());
}

TEST_F(HeaderDataEntryTest, HalfScaleNotSureComesBackUnlessTheUserTicksIt)
{
    TRecordBuilder builder;
    builder.Days(1);
    builder.Demographic().setHalfScale(tsNotSure);
    auto record = builder.Build();
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        // An edit elsewhere makes OK write the record, which shows that the grey box is stored as
        // tsNotSure again and not as yes or no.
        dialog.edtWorkplace->setText(QStringLiteral("Bakery"));
        Ok(dialog);
    });
    EXPECT_EQ(record->Locked()->Demographic()->HalfScale(), tsNotSure);
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        dialog.cbHalfScale->setCheckState(Qt::Checked);
        Ok(dialog);
    });
    EXPECT_EQ(record->Locked()->Demographic()->HalfScale(), tsYes);
}

TEST_F(HeaderDataEntryTest, AddingATreatmentTwiceShowsTheMessageOnceAndListsItOnce)
{
    auto record = RoundedRecord();
    // One answer for the one message expected: the first "Oral Steroids" is added silently and
    // only the second brings up the box.
    Boxes.Answers = {QMessageBox::Ok};
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        Treatment(*dialog.pmTreatments, QStringLiteral("Oral Steroids"));
        Treatment(*dialog.pmTreatments, QStringLiteral("Oral Steroids"));
        EXPECT_EQ(dialog.clbTreatments->count(), 1);
        // "Other" asks for the text.
        WhenModal([](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->labelText(), QStringLiteral("Treatment:"));
            input->setTextValue(QStringLiteral("Theophylline"));
            input->accept();
        });
        // Triggering the action opens the input dialog and comes back only when it is closed, so
        // its handler is armed just before.
        Treatment(*dialog.pmTreatments, QStringLiteral("Other (please specify)"));
        Ok(dialog);
    });
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("Treatment: Oral Steroids, has already been entered"));
    const TJarnStringListReadOnly &treatments = *record->Locked()->Demographic()->Treatments();
    // The treatments are stored in the order they were added, with the duplicate left out.
    ASSERT_EQ(treatments.Count(), 2);
    EXPECT_EQ(treatments.getByIndex(0), QStringLiteral("Oral Steroids"));
    EXPECT_EQ(treatments.getByIndex(1), QStringLiteral("Theophylline"));
}

TEST_F(HeaderDataEntryTest, ChoosingTheUnknownMeterEmptiesAndDisablesTheMeterName)
{
    TRecordBuilder builder;
    // A type other than unknown, so the name can be edited at first and holds a text that the
    // change of type must remove.
    builder.Meter(omOtherLinear).Days(1);
    builder.Demographic().setMeterName(QStringLiteral("Acme Flow"));
    auto record = builder.Build();
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        EXPECT_TRUE(dialog.edtMeterName->isEnabled());
        EXPECT_EQ(dialog.edtMeterName->text(), QStringLiteral("Acme Flow"));
        // The enum value serves as the row number, so the entries of the list have to stand in the
        // order of the enum.
        Choose(*dialog.cbMeterType, omUnknown);
        EXPECT_FALSE(dialog.edtMeterName->isEnabled());
        EXPECT_TRUE(dialog.edtMeterName->text().isEmpty());
        Ok(dialog);
    });
    EXPECT_EQ(record->Locked()->Demographic()->MeterType(), omUnknown);
    EXPECT_TRUE(record->Locked()->Demographic()->MeterName().isEmpty());
}

TEST_F(HeaderDataEntryTest, ASingleWorkExposureCannotBeRemoved)
{
    TRecordBuilder builder;
    builder.Days(1);
    auto record = builder.Build();
    // The builder's record already has one work exposure without being told to add any; the test
    // needs exactly this one to start with.
    ASSERT_EQ(record->Locked()->Demographic()->Interpretation()->WorkExposures()->Count(), 1);
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        // Selecting a row is what brings the actions up to date. With a single exposure editing is
        // allowed and removing is not, so the list cannot become empty.
        dialog.clbWorkExposures->setCurrentRow(0);
        EXPECT_TRUE(dialog.actnEditWorkExposure->isEnabled());
        EXPECT_FALSE(dialog.actnRemoveWorkExposure->isEnabled());

        // A second exposure takes the colour of its position, and then either can go.
        WhenModal([](QWidget *modal) {
            auto *exposure = qobject_cast<TfNewWorkExposure *>(modal);
            ASSERT_NE(exposure, nullptr);
            EXPECT_TRUE(exposure->edtWorkExposure->text().isEmpty());
            // Positions count from zero, so the second exposure takes the colour of index 1.
            EXPECT_EQ(exposure->GetColour(), DefaultColour(1));
            exposure->edtWorkExposure->setText(QStringLiteral("Paint shop"));
            exposure->accept();
        });
        dialog.actnAddWorkExposure->trigger();
        ASSERT_EQ(dialog.clbWorkExposures->count(), 2);
        // Row 0 is the exposure the record came with. Removing it leaves "Paint shop", so the
        // check at the end also tells which of the two went.
        dialog.clbWorkExposures->setCurrentRow(0);
        EXPECT_TRUE(dialog.actnRemoveWorkExposure->isEnabled());
        dialog.actnRemoveWorkExposure->trigger();
        Ok(dialog);
    });
    // Removing asks for confirmation once; adding asks nothing.
    ASSERT_EQ(Questions.Questions.size(), 1);
    const TWorkExposureListReadOnly &exposures =
        *record->Locked()->Demographic()->Interpretation()->WorkExposures();
    ASSERT_EQ(exposures.Count(), 1);
    EXPECT_EQ(exposures.getWorkExposureReadOnly(0)->Description(), QStringLiteral("Paint shop"));
}

TEST_F(HeaderDataEntryTest, ChangingTheReadingTypeFirstStoresTheValuesShown)
{
    auto record = RoundedRecord();
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        // Sets the text without leaving the field, so the 500 exists only in the edit when the
        // reading type changes. It has to be stored under PEF before the edit is filled with the
        // FEV1 value.
        dialog.nePredicted->setText(QStringLiteral("500"));
        Choose(*dialog.cbReadingTypes, ortFEV1);
        // The same edit serves both types: FEV1 is shown with two decimals, 3.456 as "3.46", so
        // its mode must change to float along with the text.
        EXPECT_EQ(dialog.nePredicted->text(), QStringLiteral("3.46"));
        EXPECT_EQ(dialog.nePredicted->Mode(), neetFloat);
        Choose(*dialog.cbReadingTypes, ortPEF);
        EXPECT_EQ(dialog.nePredicted->text(), QStringLiteral("500"));
        Ok(dialog);
    });
    const TDemographicReadOnly &header = *record->Locked()->Demographic();
    EXPECT_FLOAT_EQ(header.getPredicteds(ortPEF), 500.0f);
    // Shown as "3.46" and untouched, FEV1 keeps its stored value.
    EXPECT_FLOAT_EQ(header.getPredicteds(ortFEV1), 3.456f);
}

TEST_F(HeaderDataEntryTest, CalculatingPredictedValuesNeedsAgeSexAndHeight)
{
    struct TCase
    {
        int Age;
        bool Message;
    };
    // Sex and height are given in both cases, so only the age decides. An age of 0 counts as not
    // entered and brings the message; 45 lets the calculation run.
    for (const TCase &test : {TCase{0, true}, TCase{45, false}}) {
        SCOPED_TRACE(test.Age);
        TRecordBuilder builder;
        builder.Body(tsFemale, test.Age, 1.65f).Days(1);
        auto record = builder.Build();
        // The boxes belong to the fixture and outlive one round of the loop, so the questions of
        // the previous round are cleared first.
        Boxes.Asked.clear();
        Boxes.Answers = {QMessageBox::Ok};
        QString predicted;
        Edit(*record, [&predicted](TfHeaderDataEntry &dialog) {
            QTest::mouseClick(dialog.btnCalculate2, Qt::LeftButton);
            // Read before Cancel, because the result stands only in the dialog and is never stored
            // in the record.
            predicted = dialog.nePredicted->text();
            Cancel(dialog);
        });
        EXPECT_EQ(Boxes.Asked.size(), test.Message ? 1 : 0);
        if (test.Message) {
            EXPECT_EQ(
                Boxes.Asked[0].Text,
                QStringLiteral("The age, sex and height must be entered to calculate the predicted values."));
            EXPECT_EQ(predicted, QStringLiteral("0"));
        } else {
            // No message came in this case, so the answer prepared for it is taken back.
            Boxes.Answers.clear();
            EXPECT_GT(predicted.toInt(), 300);
        }
        EXPECT_FALSE(record->Locked()->Modified());
    }
}

TEST_F(HeaderDataEntryTest, AReadOnlyRecordIsShownWithOkDisabled)
{
    auto record = RoundedRecord();
    // Set after building, on an otherwise ordinary record: its values must still be shown, and
    // Cancel is left as the way out.
    record->Editable()->setIsReadOnly(true);
    Edit(*record, [](TfHeaderDataEntry &dialog) {
        EXPECT_EQ(dialog.edtFirstName->text(), QStringLiteral("Ann"));
        EXPECT_FALSE(dialog.OKBtn->isEnabled());
        Cancel(dialog);
    });
}

} // namespace

// The date of birth is typed as the user writes it over "unknown", Tab leaves for the next field, and
// OK stores the date with the age it gives; the calendar of an unknown date opens forty years back.
TEST_F(HeaderDataEntryTest, ADateOfBirthTypedOverUnknownIsTakenWithItsAge)
{
    auto record = RoundedRecord();
    // The same reckoning as the dialog's: days divided by 365.25, cut to whole years. The birthday
    // falls ten days after a start on 4 March 2024, so 19349 days give 52.97 and the age 52.
    const QString age = QString::number(int((record->StartDate() - EncodeDate(1971, 3, 14)) / 365.25L));
    EXPECT_EQ(Edit(*record,
                   [&age](TfHeaderDataEntry &dialog) {
                       // Key events and focus changes need an active window, so the test waits for
                       // it before it types.
                       QApplication::setActiveWindow(&dialog);
                       EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
                       dialog.pcData->setCurrentIndex(0);
                       QDateEdit &box = *dialog.dtpDOB;
                       // Aims at the drop-down button, six pixels from the right edge and half way
                       // down, to open the calendar as a user would.
                       QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 6, box.height() / 2));
                       QCalendarWidget *calendar = box.calendarWidget();
                       EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year() - 40);
                       calendar->window()->grab().save(LookFolder() +
                                                       QStringLiteral("dob-calendar-unknown.png"));
                       // The calendar is put away before typing, so that it does not stand between
                       // the keys and the box.
                       calendar->window()->hide();
                       box.setFocus();
                       // Selects the word "unknown" so that the first digit replaces it and the
                       // typed date does not get mixed with it.
                       QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
                       QTest::keyClicks(&box, QStringLiteral("14/3/1971"));
                       dialog.window()->grab().save(LookFolder() + QStringLiteral("dob-typing.png"));
                       QTest::keyClick(&box, Qt::Key_Tab);
                       EXPECT_FALSE(box.hasFocus()) << "Tab leaves the field";
                       // The month was typed as "3" and is shown as "03" once the field is left,
                       // so the text was read as a date and written anew.
                       EXPECT_EQ(box.text(), QStringLiteral("14/03/1971"));
                       EXPECT_EQ(dialog.neAge->text(), age) << "leaving the field gives the age";
                       dialog.window()->grab().save(LookFolder() + QStringLiteral("dob-typed.png"));
                       Ok(dialog);
                   }),
              QDialog::Accepted);
    const TDemographicReadOnly &header = *record->Locked()->Demographic();
    EXPECT_EQ(header.DOB(), EncodeDate(1971, 3, 14));
    EXPECT_TRUE(header.DOBEntered());
    EXPECT_EQ(QString::number(header.Age()), age);
}

// OK's shortcut, which leaves the focus in the date of birth's box, takes what was typed there first: a date
// is stored, and text that is no date keeps the dialog open and says why.
TEST_F(HeaderDataEntryTest, OKsShortcutTakesTheDateOfBirthTyped)
{
    const struct
    {
        // The second text has the form of a date, but February 1971 had 28 days, so it can be
        // refused only by checking the calendar.
        const char *Typed;
        TDateTime Dob; // 0 when the dialog refuses
    } cases[] = {{"14/3/1971", EncodeDate(1971, 3, 14)}, {"31/2/1971", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        auto record = RoundedRecord();
        const int result = Edit(*record, [&c](TfHeaderDataEntry &dialog) {
            QApplication::setActiveWindow(&dialog);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            dialog.pcData->setCurrentIndex(0);
            QDateEdit &box = *dialog.dtpDOB;
            box.setFocus();
            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&box, QString::fromUtf8(c.Typed));
            // click() presses the button without moving the focus, so the box never gets the loss
            // of focus that would normally end its editing. OK has to take the typed text itself.
            dialog.OKBtn->click();
            // A valid date has already closed the dialog, so the checks below apply only to the
            // refused one.
            if (c.Dob != 0)
                return;
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            EXPECT_TRUE(dialog.lblDOBNotADate->isVisible());
            EXPECT_TRUE(box.hasFocus()) << "back to the date to correct it";
            // The refused dialog is still open and would keep Edit waiting; closing it here is
            // also what makes the result Rejected.
            dialog.done(QDialog::Rejected);
        });
        EXPECT_EQ(result, c.Dob != 0 ? QDialog::Accepted : QDialog::Rejected);
        if (c.Dob != 0) {
            EXPECT_EQ(record->Locked()->Demographic()->DOB(), c.Dob);
        }
    }
}
