// The interpretation mode dialog outside the research mode: what comes back from OK, hidden settings
// included, and how its edits read what they hold.

#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "shell/ui/uinterpretationmode.h"
#include "support_ui/windowtesting.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every setting away from its default, the hidden research ones included.
void SetEverything(TInterpretation &settings)
{
    // FEV1 is chosen because the dialog does not offer it outside the research mode, which the
    // first test below depends on.
    settings.setReadingType(ortFEV1);
    settings.setLinear(tsYes);
    settings.setDay(true);
    settings.setExcludeRanges(true);
    settings.setExcludeReadings(true);
    settings.setTFT(true);
    settings.setWakeBed(true);
    settings.setExcludeDaysWithFewReadings(true);
    // The limits set here run from 3 to 13 with no number used twice, so two fields mixed up on
    // the way through the dialog would not compare equal.
    settings.setExcludeDaysWithFewReadingsAt(4);
    settings.setCurbRestDays(true);
    settings.setCurbRestDaysAt(3);
    settings.setCurbWorkDaysAt(5);
    settings.setCurbLongRest(true);
    settings.setCurbLongRestAt(6);
    settings.setCurbLongWorkAt(7);
    settings.setCurbLongDayShifts(true);
    settings.setCurbLongAfternoonShiftsAt(8);
    settings.setCurbLongNightShifts(true);
    settings.setLeftCurbLongRestAt(9);
    settings.setLeftCurbLongWork(true);
    settings.setCurbReadingsAt(10);
    settings.setCurbReadingsRandomly(true);
    settings.setCurbReadingsRandomlyAt(11);
    settings.setLeftTrimLongOffs(true);
    settings.setLeftTrimLongOffsAt(12);
    settings.setLongOffLength(13);
    settings.setRandomErrorAbsolute(true);
    settings.setRandomErrorAbsoluteLowerRange(0.25f);
    settings.setRandomErrorAbsoluteUpperRange(0.5f);
    settings.setRandomErrorAbsoluteStep(0.05f);
    settings.setMustHaveMeasures(TDFReadingTypes().set(ortFEV1).set(ortFVC));
    // One exposure is included and one is not, in different colours, so that swapped or wrongly
    // ticked rows are noticed.
    settings.WorkExposures()->Add(QStringLiteral("Bakery"), true, 0x0000FF);
    settings.WorkExposures()->Add(QStringLiteral("Home"), false, 0x00FF00);
}

class InterpretationModeTest : public ::testing::Test
{
protected:
    // Shows the settings in the dialog from the cache, lets act work it, and reads them back after OK.
    void RoundTrip(const std::function<void(TfInterpretationMode &)> &act = {})
    {
        TCachedForm<TfInterpretationMode> form = TJarnForm::CreateForm<TfInterpretationMode>();
        // The dialog is filled before it is shown, since ShowModal returns only after the handler
        // below has pressed OK.
        form->setInterpretation(*In.Locked());
        WhenModal([&act](QWidget *modal) {
            auto *dialog = qobject_cast<TfInterpretationMode *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The form comes from a cache and may have been used before, so its front page and its
            // hidden tab are checked at each showing.
            EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->tsInterpretation);
            EXPECT_FALSE(dialog->PageControl1->isTabVisible(1));
            // The default argument is an empty std::function, and calling that would throw.
            if (act)
                act(*dialog);
            QTest::mouseClick(dialog->OK, Qt::LeftButton);
        });
        ASSERT_EQ(form->ShowModal(), QDialog::Accepted);
        // The form is still held here, so the settings can be read from its controls after the
        // dialog has closed.
        form->getInterpretation(*Out.Editable());
    }

    TInterpretationContainer In;
    TInterpretationContainer Out;
};

TEST_F(InterpretationModeTest, OutsideResearchFEV1ComesBackAsPEFWithEveryHiddenValueKept)
{
    SetEverything(*In.Editable());
    RoundTrip();
    const TInterpretationReadOnly &out = *Out.Locked();
    EXPECT_EQ(out.ReadingType(), ortPEF);
    // What is expected is the input with one difference, the reading type. Comparing the whole
    // then covers the settings that have no visible control in this mode.
    TInterpretationContainer expected;
    expected.Editable()->Copy(*In.Locked());
    expected.Editable()->setReadingType(ortPEF);
    EXPECT_TRUE(out.EqualTo(*expected.Locked()));
    // A few values are also compared one by one, so the test does not rest on EqualTo alone.
    EXPECT_TRUE(out.CurbRestDays());
    EXPECT_EQ(out.CurbRestDaysAt(), 3);
    EXPECT_FLOAT_EQ(out.RandomErrorAbsoluteUpperRange(), 0.5f);
    EXPECT_EQ(out.MustHaveMeasures(), TDFReadingTypes().set(ortFEV1).set(ortFVC));
    ASSERT_EQ(out.WorkExposures()->Count(), 2);
    EXPECT_EQ(out.WorkExposures()->getWorkExposureReadOnly(1)->Colour(), 0x00FF00);
}

TEST_F(InterpretationModeTest, LinearShowsGreyForNotSureAndComesBackAsTicked)
{
    struct TCase
    {
        T3S Loaded;
        Qt::CheckState Shown;
        // No value means the user leaves the box alone, and then the loaded state has to come
        // back, grey included.
        std::optional<Qt::CheckState> Ticked;
        T3S Back;
    };
    const TCase cases[] = {{tsNotSure, Qt::PartiallyChecked, std::nullopt, tsNotSure},
                           {tsYes, Qt::Checked, std::nullopt, tsYes},
                           {tsNo, Qt::Unchecked, std::nullopt, tsNo},
                           {tsNotSure, Qt::PartiallyChecked, Qt::Checked, tsYes},
                           {tsNotSure, Qt::PartiallyChecked, Qt::Unchecked, tsNo}};
    for (const TCase &test : cases) {
        SCOPED_TRACE(int(test.Loaded));
        // In is kept from case to case and only Linear is set again, so each round starts from its
        // own value.
        In.Editable()->setLinear(test.Loaded);
        RoundTrip([&test](TfInterpretationMode &dialog) {
            EXPECT_EQ(dialog.cbLinear->checkState(), test.Shown);
            if (test.Ticked)
                dialog.cbLinear->setCheckState(*test.Ticked);
        });
        EXPECT_EQ(Out.Locked()->Linear(), test.Back);
    }
}

TEST_F(InterpretationModeTest, RandomErrorsAreWholeNumbersForPEFAndTwoDecimalsOtherwise)
{
    struct TCase
    {
        TDFReadingType Type;
        float Value;
        const char *Shown;
        float Back;
    };
    // For PEF the fraction is cut and not rounded: 2.7 shows as "2" and comes back as 2.0. FVC
    // keeps two decimals, so 0.5 shows as "0.50" and loses nothing.
    const TCase cases[] = {{ortPEF, 2.7f, "2", 2.0f}, {ortFVC, 0.5f, "0.50", 0.5f}};
    // One form serves both cases without being shown, so the second has to switch the edit from
    // whole numbers to decimals.
    TCachedForm<TfInterpretationMode> form = TJarnForm::CreateForm<TfInterpretationMode>();
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Shown);
        In.Editable()->setReadingType(test.Type);
        In.Editable()->setRandomErrorAbsoluteLowerRange(test.Value);
        form->setInterpretation(*In.Locked());
        EXPECT_EQ(form->nerandomerrorabsolutelowerrange->text(), QString::fromLatin1(test.Shown));
        form->getInterpretation(*Out.Editable());
        EXPECT_FLOAT_EQ(Out.Locked()->RandomErrorAbsoluteLowerRange(), test.Back);
    }
}

TEST_F(InterpretationModeTest, NoExposuresNoMeasuresAndUnreadableLimits)
{
    // Starts from 3 so that the 0 found at the end must come from the unreadable text.
    In.Editable()->setCurbRestDaysAt(3);
    RoundTrip([](TfInterpretationMode &dialog) {
        EXPECT_EQ(dialog.clbWorkExposures->count(), 0);
        // The list has a row for every reading type even when none is required; the empty set
        // comes back because no row is ticked.
        EXPECT_EQ(dialog.clbMeasures->count(), ReadingTypeCount);
        dialog.necurbrestdaysat->setText(QStringLiteral("abc"));
    });
    EXPECT_EQ(Out.Locked()->WorkExposures()->Count(), 0);
    EXPECT_TRUE(Out.Locked()->MustHaveMeasures().none());
    // "abc" is no number and is read as 0: OK neither refuses it nor falls back on the 3 loaded
    // before.
    EXPECT_EQ(Out.Locked()->CurbRestDaysAt(), 0);
}

TEST_F(InterpretationModeTest, TheCachedDialogShowsTheNextSettingsWhole)
{
    SetEverything(*In.Editable());
    // Row 1 is "Home", loaded as not included, so the tick must reach the exposure that comes
    // back.
    RoundTrip(
        [](TfInterpretationMode &dialog) { dialog.clbWorkExposures->item(1)->setCheckState(Qt::Checked); });
    EXPECT_TRUE(Out.Locked()->WorkExposures()->getWorkExposureReadOnly(1)->Included());

    // Copies the settings of a fresh container over the full ones, so that what the first round
    // left in the cached form would show up against the defaults.
    In.Editable()->Copy(*TInterpretationContainer().Locked());
    RoundTrip([](TfInterpretationMode &dialog) {
        EXPECT_FALSE(dialog.cbDay->isChecked());
        EXPECT_EQ(dialog.necurbrestdaysat->text(), QStringLiteral("0"));
        // The number mode of the edit is left over from the earlier showing just as its text is,
        // so it has to be set again too.
        EXPECT_EQ(dialog.nerandomerrorabsolutesteps->Mode(), neetInteger);
    });
    // Compares everything, the hidden settings included, so nothing from the first round may have
    // stayed in the form.
    EXPECT_TRUE(Out.Locked()->EqualTo(*In.Locked()));
}

} // namespace
