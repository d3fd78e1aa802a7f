/*
 * Runs the research reports, bulk edits and dumps on records built in memory and checks what they
 * leave behind. The report writers are given a spreadsheet object that keeps its cells in a map,
 * so the tests can read the sheet back by row and column. Both count from 1, with headings in row
 * 1 and data from row 2. Opening a spreadsheet goes through a factory registered beforehand, which
 * the test using it has to remove again.
 */
#include "shell/researchoperations.h"

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "record/uobjects_customtimelines.h"
#include "record/uobjects_workexposures.h"
#include "shelltesting.h"
#include "support/scriptedshellquestions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Keeps every cell written, dates and numbers marked as such.
class TRecordingSpreadsheet : public ISpreadsheetProgram
{
public:
    void Open() override {}
    void setVisible(bool visible) override { Visible = visible; }
    void Close() override {}
    void NewWorkbook(const QStringList &sheetNames) override { Sheets = sheetNames; }
    void setCell(int row, int column, const QString &text) override { Cells[{row, column}] = text; }
    // The DT prefix shows that the value came as a date and not as ready text. Seconds are
    // dropped: 23:59:59 reads as 23:59.
    void setCellDT(int row, int column, TDateTime value) override
    {
        Cells[{row, column}] =
            QStringLiteral("DT ") + FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), value);
    }
    void setCellE(int row, int column, long double value) override
    {
        Cells[{row, column}] = QStringLiteral("E ") + QString::number(double(value));
    }
    // An unwritten cell and one written with empty text both give an empty string. Where the
    // difference matters, use Columns or the map itself.
    QString Cell(int row, int column) const
    {
        const auto found = Cells.find({row, column});
        return found != Cells.end() ? found->second : QString();
    }
    // The columns written in the row.
    std::vector<int> Columns(int row) const
    {
        std::vector<int> columns;
        for (const auto &[cell, text] : Cells)
            if (cell.first == row)
                columns.push_back(cell.second);
        return columns;
    }

    QStringList Sheets;
    std::map<std::pair<int, int>, QString> Cells;
    bool Visible = false;
};

} // namespace

TEST(InterpretAll, OffersEachExposureOnceAndEveryRecordKeepsItsOwn)
{
    auto paint = MakeRecord({});
    auto both = MakeRecord({});
    SetWorkExposures(*paint, {"Paint"});
    SetWorkExposures(*both, {"Paint", "Dust"});
    const auto settings = CollectWorkExposures({paint.get(), both.get()});
    EXPECT_EQ(WorkExposureDescriptions(*settings->Locked()), (QStringList{"Paint", "Dust"}));

    // The old value is read first and then negated, so the checks hold for either default and an
    // untouched record can't pass for a changed one.
    const bool day = paint->Locked()->Demographic()->Interpretation()->Day();
    settings->Editable()->setDay(!day);
    both->Editable()->setIsReadOnly(true);
    // The settings carry both exposures, so copying them whole would add Dust to the first record.
    // It has to take over Day and still list only Paint.
    SetInterpretationKeepingExposures({paint.get(), both.get()}, *settings->Locked());
    EXPECT_EQ(paint->Locked()->Demographic()->Interpretation()->Day(), !day);
    EXPECT_EQ(WorkExposureDescriptions(*paint->Locked()->Demographic()->Interpretation()),
              QStringList{"Paint"});
    EXPECT_EQ(both->Locked()->Demographic()->Interpretation()->Day(), day) << "a read-only record stays";
}

// Work runs from 08:00 to 16:00 in each case while the readings move around the limits. Both
// limits are inclusive: 07:30 is exactly 30 minutes before work and 12:00 exactly four hours into
// it, and that pair gives a row.
TEST(PrePostShift, ARowNeedsAReadingHalfAnHourBeforeWorkAfterWakingAndOneFourHoursIntoIt)
{
    const struct
    {
        const char *Name;
        bool Wake;
        int PreHour, PreMinute, PostHour, PostMinute;
        bool Row;
    } cases[] = {
        {"an hour before, five hours in", true, 7, 0, 13, 0, true},
        {"exactly 30 minutes and 4 hours", true, 7, 30, 12, 0, true},
        {"20 minutes before work", true, 7, 40, 13, 0, false},
        {"3 hours into work", true, 7, 0, 11, 0, false},
        {"in the night before waking", true, 0, 45, 13, 0, false},
        {"no waking: it counts as before everything", false, 5, 30, 13, 0, true},
    };
    for (const auto &c : cases) {
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"));
        // With a waking, the day holds wakings at 00:30 and 06:00 and a bedtime at 01:00. The
        // reading at 00:45 is early enough before work but lies before the 06:00 waking, which is
        // what rules it out.
        builder.Diary(1, [&c](TRecordBuilder &b, int) {
            // A short night first, so that a reading can come before the waking that starts the working
            // day: a reading before the day's first waking moves that waking before it.
            if (c.Wake)
                b.Event(oeWakeUp, At(0, 0, 30)).Event(oeGoToBed, At(0, 1)).Event(oeWakeUp, At(0, 6));
            b.Reading(At(0, c.PreHour, c.PreMinute), 400)
                .StartWork(At(0, 8), 0)
                .Reading(At(0, c.PostHour, c.PostMinute), 350)
                .Event(oeEndWork, At(0, 16))
                .Event(oeGoToBed, At(0, 23));
        });
        const auto record = builder.Build();
        TelvoEventTypes wake;
        wake.set(oeWakeUp);
        // Confirms that the built record has a waking just where the case asks for one; the last
        // case would prove nothing otherwise.
        ASSERT_EQ(record->Locked()->Timeline()->NextEvent(wake, -1) >= 0, c.Wake) << c.Name;
        const std::vector<TPrePostShiftRow> rows = PrePostShiftRows(*record->Locked());
        ASSERT_EQ(rows.size(), c.Row ? 1u : 0u) << c.Name;
        if (!c.Row)
            continue;
        EXPECT_EQ(rows[0].Shift, osDay) << c.Name;
        EXPECT_EQ(rows[0].StartWork, At(0, 8));
        EXPECT_EQ(rows[0].PreShiftTime, At(0, c.PreHour, c.PreMinute));
        EXPECT_EQ(rows[0].PreShiftPEF, 400);
        EXPECT_EQ(rows[0].EndWork, At(0, 16));
        EXPECT_EQ(rows[0].PostShiftPEF, 350);
    }
}

TEST(PrePostShift, ASkippedShiftLetsTheSearchGoOnAfterItsEndAndTheSheetGetsARowPerShift)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"));
    // The first reading is at 07:40 on day 0, 20 minutes before work, and at 06:40 on day 1, 80
    // minutes before. The rest is the same, so only the second shift qualifies, and it is found
    // only if the search goes on.
    builder.Diary(2, [](TRecordBuilder &b, int day) {
        b.Event(oeWakeUp, At(day, 6))
            .Reading(At(day, day == 0 ? 7 : 6, 40), 400)
            .StartWork(At(day, 8), 0)
            .Reading(At(day, 14), 350)
            .Event(oeEndWork, At(day, 16))
            .Event(oeGoToBed, At(day, 23));
    });
    const auto record = builder.Build();
    TRecordingSpreadsheet sheet;
    WritePrePostShift(sheet, {record.get()});
    EXPECT_EQ(sheet.Sheets, QStringList{"Pre Post Shift"});
    EXPECT_EQ(sheet.Cell(1, 6), QStringLiteral("Pre shift reading time"));
    EXPECT_EQ(sheet.Cell(1, 10), QStringLiteral("Post shift reading"));
    EXPECT_EQ(sheet.Columns(2).size(), 10u);
    EXPECT_TRUE(sheet.Columns(3).empty()) << "the first day's reading was 20 minutes before work";
    EXPECT_EQ(sheet.Cell(2, 1), QStringLiteral("Lee"));
    EXPECT_EQ(sheet.Cell(2, 4), QStringLiteral("Day"));
    EXPECT_EQ(sheet.Cell(2, 6), QStringLiteral("DT 05/03/2024 06:40"));
    EXPECT_EQ(sheet.Cell(2, 7), QStringLiteral("E 400"));
    EXPECT_TRUE(sheet.Visible);
}

TEST(ResearchWorkbook, PatientsGroupIgnoringCaseAndScreenedRecordsOnlyLeaveTheirNotes)
{
    TRecordBuilder annBuilder;
    annBuilder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1")).Weeks(4);
    const auto ann = annBuilder.Build();
    // Names and ID differ from the first record only in case, and the readings lie on days 40 to
    // 42. Both records have to share one patient's row.
    TRecordSpec lower;
    lower.First = QStringLiteral("ann");
    lower.Family = QStringLiteral("lee");
    lower.ID = QStringLiteral("h1");
    lower.FirstDay = 40;
    lower.LastDay = 42;
    const auto annAgain = MakeRecord(lower);
    TRecordSpec bobSpec;
    bobSpec.First = QStringLiteral("Bob");
    bobSpec.Family = QStringLiteral("Day");
    bobSpec.ID = QStringLiteral("B7");
    auto bob = MakeRecord(bobSpec);
    bob->Editable()->Demographic()->SupplementalInformation()->setValueByName("p051 Record Screen",
                                                                              "Too short");

    TScriptedShellQuestions questions;
    TRecordingSpreadsheet sheet;
    const std::vector<TSpirometryRecordContainer *> records{ann.get(), annAgain.get(), bob.get()};
    // Three records make two patients: the two Anns fill row 2 and Bob row 3, so row 4 has to stay
    // empty.
    WriteResearchWorkbook(sheet, records, records);
    EXPECT_EQ(sheet.Sheets, QStringList{"Data"});
    EXPECT_EQ(sheet.Columns(1).size(), 79u);
    EXPECT_EQ(sheet.Cell(1, 49), QStringLiteral("Start Date 3"));
    EXPECT_EQ(sheet.Cell(1, 79), QStringLiteral("Record Screen"));
    EXPECT_TRUE(sheet.Columns(4).empty()) << "two patients, the second Ann the same as the first";

    // Ann's 2024 record lies in the last period, which runs on to a second before its end.
    EXPECT_EQ(sheet.Cell(2, 1), QStringLiteral("Ann Lee"));
    EXPECT_EQ(sheet.Cell(2, 49), QStringLiteral("DT 04/03/2024 00:00"));
    EXPECT_TRUE(sheet.Cell(2, 50).startsWith(QStringLiteral("DT ")));
    EXPECT_EQ(sheet.Cell(2, 52), QStringLiteral("Negative"));
    EXPECT_TRUE(sheet.Cell(2, 53).startsWith("E ")) << "the score of the last period";
    EXPECT_EQ(sheet.Cells.count(std::make_pair(2, 3)), 0u) << "nothing in the first period";

    // Columns 3 to 71 have to stay untouched for Bob, including the period columns checked for
    // Ann. Column 72 is listed although its text is empty, since Columns reports what was written.
    const std::vector<int> bobColumns{1, 2, 72, 73, 74, 75, 76, 77, 78, 79};
    EXPECT_EQ(sheet.Columns(3), bobColumns);
    EXPECT_EQ(sheet.Cell(3, 1), QStringLiteral("Bob Day"));
    EXPECT_EQ(sheet.Cell(3, 72), QString());
    EXPECT_EQ(sheet.Cell(3, 76), QStringLiteral("\"\""));
    EXPECT_EQ(sheet.Cell(3, 79), QStringLiteral("Too short | "));
}

namespace {

// Lives outside the program object because the factory creates that object inside OpenSpreadsheet,
// and the test has no hold on it after the exception.
bool SpreadsheetShown = false;

class TUnstartable : public ISpreadsheetProgram
{
public:
    void Open() override { throw Exception(QStringLiteral("no program here")); }
    void setVisible(bool visible) override { SpreadsheetShown = visible; }
    void Close() override {}
    void NewWorkbook(const QStringList &) override {}
    void setCell(int, int, const QString &) override {}
    void setCellDT(int, int, TDateTime) override {}
    void setCellE(int, int, long double) override {}
};

} // namespace

TEST(ResearchSpreadsheets, AProgramThatCannotBeOpenedEndsTheReportWithTheCause)
{
    TProgramInformation store;
    TProgramOptions options(store);
    options.ExcelVersion = efExcel97;
    // Nothing is registered yet, so the call must throw. ADD_FAILURE is reached only if it
    // returns, and doesn't stop the second half from running.
    try {
        OpenSpreadsheet(options);
        ADD_FAILURE() << "no program is registered";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().startsWith("Error opening Excel Unknown Excel Version"))
            << error.Message().toStdString();
    }
    RegisterExcel97Program(
        []() -> std::unique_ptr<ISpreadsheetProgram> { return std::make_unique<TUnstartable>(); });
    try {
        OpenSpreadsheet(options);
        ADD_FAILURE() << "the program does not start";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Error opening Excel no program here"));
    }
    // The factory would otherwise stay registered for later tests in the same process; the first
    // half above depends on none being there.
    RegisterExcel97Program(nullptr);
    EXPECT_TRUE(SpreadsheetShown);
}

TEST(DebugValues, ThreeTimelinesGetTwentyFourRandomValuesADayUpToTheLastDay)
{
    auto record = MakeRecord({});
    std::vector<double> draws{0.5, 0.25};
    size_t next = 0;
    AddDebugValues(*record, [&] { return draws[next++ % draws.size()]; });
    const TCustomTimelineListReadOnly &timelines = *record->Locked()->Demographic()->CustomTimelines();
    ASSERT_EQ(timelines.Count(), 3);
    EXPECT_EQ(timelines.getCustomTimelineReadOnly(0)->Description(), QStringLiteral("cough"));
    EXPECT_EQ(timelines.getCustomTimelineReadOnly(2)->Description(), QStringLiteral("shortness of breath"));
    // Shifts bind tighter than the bitwise or, so red 153 sits in the low byte, green 204 above it
    // and blue 255 on top, giving 16764057.
    EXPECT_EQ(timelines.getCustomTimelineReadOnly(1)->Colour(), TColor(153 | 204 << 8 | 255 << 16));
    // Days 0 and 1 of the three: 2 × 24 × 3 values, every one at noon of its day with 25.
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    int customs = 0;
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        // Skips the record's own PEF readings, taken at noon on days 0 to 2. Day 2 gets no custom
        // values: one there would fail the time check below.
        if (item->ItemType() != oeCustom)
            continue;
        ++customs;
        EXPECT_TRUE(item->DateTime() == At(0, 12) || item->DateTime() == At(1, 12));
    }
    // The total is 144. Without this count the loop would also pass on a timeline with no custom
    // items at all.
    EXPECT_EQ(customs, 2 * 24 * 3);
}

TEST(CalculationDumps, AreWrittenToTheFileAndAFailureRaises)
{
    TScriptedShellQuestions questions;
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1")).Weeks(2);
    const auto record = builder.Build();
    QTemporaryDir folder;
    for (const TCalculationDump dump : {cdDayMinMeanMax, cdPeriodMinMeanMax, cdScoreData, cdDiurnalVariations,
                                        cdHourlyPEFs, cdPEFsByDayOfPeriod, cdNumberPreference}) {
        const QString file = folder.filePath(QString::number(dump) + ".csv");
        DumpRecord(*record, dump, file);
        // QFileInfo gives size 0 for a missing file too, so this catches a file never created as
        // well as an empty one.
        EXPECT_GT(QFileInfo(file).size(), 0) << CalculationDumpCaption(dump).toStdString();
    }
    EXPECT_THROW(DumpRecord(*record, cdScoreData, folder.filePath("missing/x.csv")), Exception);
}
