#include "shell/ui/researchcommands.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "record/uobjects_customtimelines.h"
#include "record/uobjects_workexposures.h"
#include "shell/serverroads.h"
#include "shell/ui/windowregistry.h"
#include "shellwindowtesting.h"

#include <QFileDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The research commands, as the start-up registers them, for the test's length. Their actions are never
// shown, since the basic mode is in force, but they run when triggered.
class ResearchCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterMainCommand(TMainCommand::InterpretAll,
                            [this](TMainForm &window) { RunInterpretAll(window, *Controller); });
        RegisterMainCommand(TMainCommand::PrePostShift, [](TMainForm &window) { RunPrePostShift(window); });
        // A constant 0.5 takes the place of the random source, so the added values don't differ
        // from run to run.
        RegisterMainCommand(TMainCommand::CustomDebug,
                            [](TMainForm &window) { RunCustomDebug(window, [] { return 0.5; }); });
    }
    void TearDown() override
    {
        // An empty handler replaces each registration. The one for InterpretAll captures this
        // fixture and uses its Controller, so it must not stay behind once the base class destroys
        // them.
        for (const TMainCommand command :
             {TMainCommand::InterpretAll, TMainCommand::PrePostShift, TMainCommand::CustomDebug})
            RegisterMainCommand(command, {});
        MainWindowTest::TearDown();
    }
    // Runs "Pre Post Shift" over one open record and answers the messages shown.
    QStringList PrePostShiftMessages()
    {
        Open(WeekRecord("Ann"));
        // Selects the program that RegisterExcel97Program supplies; a test that registers one
        // relies on this choice.
        Options->ExcelVersion = efExcel97;
        TScriptedMessageBoxes boxes;
        boxes.Answers << QMessageBox::Ok;
        // Brings the action's enabled state up to date with the newly opened record, because a
        // disabled QAction ignores trigger().
        Window->UpdateActions();
        Window->actnPrePostShift->trigger();
        QStringList texts;
        for (const auto &asked : boxes.Asked)
            texts << asked.Text;
        return texts;
    }
    // The exposures are set while the record is still owned here. Open then hands it to the
    // controller, and the returned pointer merely refers to it.
    TSpirometryRecordContainer *OpenWithExposures(const QString &first, const QStringList &exposures)
    {
        auto record = WeekRecord(first);
        SetWorkExposures(*record, exposures);
        return Open(std::move(record));
    }
};

} // namespace

TEST_F(ResearchCommandsTest, InterpretAllOffersTheExposuresOnceAndSetsTheRestForEveryRecord)
{
    TSpirometryRecordContainer *paint = OpenWithExposures("Ann", {"Paint"});
    TSpirometryRecordContainer *both = OpenWithExposures("Bob", {"Paint", "Dust"});
    const auto shown = MainFormDialogs().InterpretationMode;
    QStringList offered;
    bool day = false;
    // Plays the user: notes the exposures offered, flips Day and accepts. Flipping whatever was
    // offered makes the expected value differ from the starting one, so an unchanged setting can't
    // pass.
    MainFormDialogs().InterpretationMode = [&](TInterpretation &settings) {
        offered = WorkExposureDescriptions(settings);
        day = !settings.Day();
        settings.setDay(day);
        return true;
    };
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok;
    Window->UpdateActions();
    ASSERT_TRUE(Window->actnInterpretAll->isEnabled());
    Window->actnInterpretAll->trigger();
    MainFormDialogs().InterpretationMode = shown;
    // Paint occurs in both records but is offered once, followed by Dust, which Bob alone has.
    EXPECT_EQ(offered, (QStringList{"Paint", "Dust"}));
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("Interpretation set for all open files."));
    for (TSpirometryRecordContainer *record : {paint, both})
        EXPECT_EQ(record->Locked()->Demographic()->Interpretation()->Day(), day);
    // Day went to both records, but the exposures did not: Ann still has Paint alone and doesn't
    // gain Bob's Dust.
    EXPECT_EQ(WorkExposureDescriptions(*paint->Locked()->Demographic()->Interpretation()),
              QStringList{"Paint"});
    EXPECT_EQ(WorkExposureDescriptions(*both->Locked()->Demographic()->Interpretation()),
              (QStringList{"Paint", "Dust"}));
}

TEST_F(ResearchCommandsTest, CtrlAltDAddsRandomValuesToTheCurrentRecordOnly)
{
    QTest::keyClick(Window.get(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Controller->TotalCount(), 0) << "no record: nothing happens";
    TSpirometryRecordContainer *ann = Open(WeekRecord("Ann"));
    TSpirometryRecordContainer *bob = Open(WeekRecord("Bob"));
    // With two records open, Bob is made current explicitly, so the counts of 3 and 0 show which
    // record the keys reached.
    Window->setCurrentRecord(bob);
    QTest::keyClick(Window.get(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(bob->Locked()->Demographic()->CustomTimelines()->Count(), 3);
    EXPECT_EQ(ann->Locked()->Demographic()->CustomTimelines()->Count(), 0);
}

TEST_F(ResearchCommandsTest, ASpreadsheetReportWithoutASpreadsheetProgramSaysSo)
{
    const QStringList shown = PrePostShiftMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error opening Excel Unknown Excel Version")));
}

namespace {

// A spreadsheet program whose workbooks cannot be written where they go.
class TUnwritableSpreadsheet : public ISpreadsheetProgram
{
public:
    void Open() override {}
    void setVisible(bool visible) override
    {
        // Failing here rather than in setCell lets the whole report be built first. Hiding the
        // program with false still succeeds.
        if (visible)
            throw EInOutError(
                QStringLiteral("The workbook could not be written to /gone/Pre Post Shift.xlsx"));
    }
    void Close() override {}
    void NewWorkbook(const QStringList &) override {}
    void setCell(int, int, const QString &) override {}
    void setCellDT(int, int, TDateTime) override {}
    void setCellE(int, int, long double) override {}
};

} // namespace

TEST_F(ResearchCommandsTest, AWorkbookThatCannotBeWrittenIsReportedOnce)
{
    RegisterExcel97Program(
        []() -> std::unique_ptr<ISpreadsheetProgram> { return std::make_unique<TUnwritableSpreadsheet>(); });
    const QStringList shown = PrePostShiftMessages();
    // The registration outlives the test unless it is emptied, and later tests would then get this
    // failing program.
    RegisterExcel97Program(nullptr);
    EXPECT_EQ(shown, QStringList{"The workbook could not be written to /gone/Pre Post Shift.xlsx"});
}

TEST_F(ResearchCommandsTest, TheDeveloperFormsStayDisabledUntilTheyExist)
{
    // The user counts as logged on, so a missing log-on can't be what keeps these actions
    // disabled.
    TLoggedOn loggedOn;
    Window->UpdateActions();
    for (QAction *action : {Window->actnTestOpenAndSaveAnonymousDetails,
                            Window->actnTestOpenAndSaveInternetRecords, Window->actnLoadTestInternetDatabase})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(ResearchCommandsTest, ADumpSaysHowItWent)
{
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok << QMessageBox::Ok;
    const QString file = Path(QStringLiteral("dump.csv"));
    const auto chooseFile = [&file](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        // QFileDialog::accept is protected, while the same virtual slot is public in QDialog; the
        // cast makes the call possible and still runs the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    };
    // Set up before RunDump, since the modal dialog holds that call until something closes it. It
    // is set up again for the second run.
    WhenModal(chooseFile);
    RunDump(*Window, cdDayMinMeanMax);
    Window->setCurrentRecord(Open(WeekRecord("Ann")));
    WhenModal(chooseFile);
    RunDump(*Window, cdDayMinMeanMax);
    ASSERT_EQ(boxes.Asked.size(), 2);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("Dump failed")) << "no current record";
    EXPECT_EQ(boxes.Asked[1].Text, QStringLiteral("Dump successful"));
    // The success message alone would not prove that anything was written, so the file's size is
    // checked too.
    EXPECT_GT(QFileInfo(file).size(), 0);
}
