/*
 * Drives the spreadsheet object through its calls and judges it mostly by the files it leaves.
 * Cells are written, SaveAs or setVisible(true) saves the workbook, and SheetNames and
 * ReadBackSheet read it back. TFakeDesktop takes the place of the opener that shows a finished
 * workbook, THintLine that of the main window; both register themselves for as long as they live,
 * so a test keeps them in scope while the sheet is used. Open comes first, then NewWorkbook or
 * StandardOpen, and only then can cells be reached.
 */
#include "integration/tvcom.h"

#include "foundation/mainformservices.h"
#include "shell/researchoperations.h"
#include "xlsxreadback.h"

#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/testdates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Workbooks left for the user go to a folder of the test, and the names that would have been opened are
// kept instead.
class TFakeDesktop
{
public:
    // The registered opener holds this object's address, which is why copying is deleted and the
    // destructor has to replace the opener. Returning true tells the caller that the workbook was
    // opened.
    explicit TFakeDesktop(const QString &folder)
    {
        RegisterWorkbookOpener(
            [this](const QString &fileName) {
                Opened << fileName;
                return true;
            },
            folder);
    }
    ~TFakeDesktop() { RegisterWorkbookOpener({}); }
    TFakeDesktop(const TFakeDesktop &) = delete;
    TFakeDesktop &operator=(const TFakeDesktop &) = delete;

    QStringList Opened;
};

TEST(SpreadsheetObject, AWorkbookOfTwoSheetsKeepsItsTextsNumbersAndDateTimes)
{
    const QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("study.xlsx"));
    // As a serial day this is 45356 plus 6:40 as 0.2777..., a fraction that no finite decimal
    // holds, hence the tolerance when it is read back.
    const TDateTime taken = EncodeDateTime(2024, 3, 5, 6, 40, 0, 0);
    TTVExcel97ComProgram sheet;
    sheet.Open();
    sheet.NewWorkbook({QStringLiteral("Scores"), QStringLiteral("Notes")});
    sheet.setCell(1, 1, QStringLiteral("00123"));
    // The row comes first and both count from 1, so row 2, column 3 is read back as C2.
    sheet.setCellE(2, 3, 7.25);
    sheet.setCellDT(3, 2, taken);
    // Sheet names match in any case: "notes" selects "Notes". Until this call the cells went to
    // the first sheet, and from here on A1 is a different cell.
    sheet.SelectWorksheet(QStringLiteral("notes"));
    sheet.setCell(1, 1, QStringLiteral("Zoë O'Neil"));
    sheet.setCellI(2, 2, 450);
    sheet.SaveAs(fileName);

    EXPECT_EQ(SheetNames(fileName), (QStringList{"Scores", "Notes"}));
    const auto scores = ReadBackSheet(fileName, 1);
    // The count shows that no cells beyond the three written ones reached the file.
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores.at("A1").Type, QStringLiteral("s")) << "a text stays a text";
    EXPECT_EQ(scores.at("A1").Value, QStringLiteral("00123"));
    EXPECT_EQ(scores.at("C2").Type, QStringLiteral("n"));
    EXPECT_EQ(scores.at("C2").Value, QStringLiteral("7.25"));
    EXPECT_FALSE(scores.at("C2").Styled);
    EXPECT_EQ(scores.at("B3").Type, QStringLiteral("n"));
    // The value comes back as text. A billionth of a day is under a tenth of a millisecond, so
    // only rounding is forgiven.
    EXPECT_NEAR(scores.at("B3").Value.toDouble(), taken, 1e-9) << "serial days from 1 March 1900 on";
    EXPECT_TRUE(scores.at("B3").Styled) << "a date-time format";
    const auto notes = ReadBackSheet(fileName, 2);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes.at("A1").Value, QStringLiteral("Zoë O'Neil"));
    EXPECT_EQ(notes.at("B2").Value, QStringLiteral("450"));
}

// A file that cannot be opened is answered with false, while using the object without a workbook,
// or naming a sheet it lacks, raises EJarnComException. One object goes through all the steps, so
// each refusal must also leave it fit for the next.
TEST(SpreadsheetObject, OpeningClosingAndReadingBehaveAsTheSpreadsheetDoes)
{
    const QTemporaryDir folder;
    TTVExcel97ComProgram sheet;
    EXPECT_NO_THROW(sheet.Close()) << "never opened";
    EXPECT_THROW(sheet.getCell(1, 1), EJarnComException) << "no workbook";
    EXPECT_NO_THROW(sheet.Open());
    EXPECT_FALSE(sheet.StandardOpen(folder.filePath(QStringLiteral("missing.WK1"))));
    QFile other(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_FALSE(sheet.StandardOpen(other.fileName())) << "only worksheet files";
    QFile cut(folder.filePath(QStringLiteral("cut.wk1")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The length is given because the data starts with a zero byte; measured as a C string it
    // would be empty and nothing would be written.
    cut.write(QByteArray("\x00\x00\x02\x00\x06\x04", 6));
    cut.close();
    EXPECT_FALSE(sheet.StandardOpen(cut.fileName())) << "no end record";

    {
        TFakeDesktop desktop(folder.path());
        ASSERT_TRUE(sheet.StandardOpen(QStringLiteral(TELVO_TEST_DATA "/integration/micromedical_tiny.wk1")));
        EXPECT_EQ(sheet.getCell(1, 1), QStringLiteral("Unit ID: 4471"));
        // 7.5 has an exact binary form, so comparing for equality is sound here.
        EXPECT_EQ(sheet.getCellE(6, 6), 7.5L);
        sheet.setVisible(true);
        EXPECT_TRUE(desktop.Opened.isEmpty()) << "opened read-only, nothing to write";
    }

    // The new workbook takes the place of the worksheet opened above without a CloseDocument in
    // between.
    sheet.NewWorkbook({QStringLiteral("Only")});
    EXPECT_EQ(sheet.getCell(4, 2), QString()) << "an empty cell";
    EXPECT_THROW(sheet.SelectWorksheet(QStringLiteral("Other")), EJarnComException);
    const QString fileName = folder.filePath(QStringLiteral("one.xlsx"));
    sheet.SaveAs(fileName);
    EXPECT_EQ(SheetNames(fileName), QStringList{"Only"});
    sheet.CloseDocument();
    // CloseDocument puts the object back to having no workbook, so reading a cell raises just as
    // it did before the first one.
    EXPECT_THROW(sheet.getCell(1, 1), EJarnComException);
    sheet.Close();
}

TEST(SpreadsheetObject, SheetNamesFollowTheSpreadsheetsRules)
{
    // The longest name allowed has 31 characters and 32 is refused. Names in one workbook must
    // differ by more than case, so "Data" and "data" clash, and an empty list is refused because a
    // workbook needs a sheet.
    const struct
    {
        QStringList Names;
        bool Allowed;
    } cases[] = {
        {{QString(31, QLatin1Char('x'))}, true},
        {{"Pre Post Shift", "Data"}, true},
        {{}, false},
        {{""}, false},
        {{QString(32, QLatin1Char('x'))}, false},
        {{"a/b"}, false},
        {{"x[1]"}, false},
        {{"what?"}, false},
        {{"'quoted'"}, false},
        {{"Data", "data"}, false},
    };
    for (const auto &c : cases) {
        TExcelComProgram sheet;
        sheet.Open();
        if (c.Allowed)
            EXPECT_NO_THROW(sheet.NewWorkbook(c.Names)) << c.Names.join('|').toStdString();
        else
            EXPECT_THROW(sheet.NewWorkbook(c.Names), EJarnComException) << c.Names.join('|').toStdString();
    }
}

TEST(SpreadsheetObject, MacrosRunNothingAboveThirtyAndCheckTheCountFirst)
{
    // Splitting at an empty separator gives every character as an entry of its own, with an empty
    // one at both ends that SkipEmptyParts drops; 31 characters so make 31 parameters.
    const QStringList thirtyOne = QString(31, QLatin1Char('p')).split(QString(), Qt::SkipEmptyParts);
    ASSERT_EQ(thirtyOne.size(), 31);
    enum TOutcome
    {
        Refused,
        RunsNothing,
        RangeError
    };
    const struct
    {
        // NoParams is checked against the list first: negative or more than Given is a range
        // error, so 31 of 0 raises ERangeError though 31 is also above thirty. After that,
        // NoParams above thirty runs nothing and returns an invalid value, and anything else is
        // refused. The length of the list alone does not matter: 30 of 31 is refused, not ignored.
        int Given, NoParams;
        TOutcome Outcome;
    } cases[] = {
        {0, 0, Refused},    {30, 30, Refused},   {31, 30, Refused},   {31, 31, RunsNothing},
        {2, 3, RangeError}, {0, 31, RangeError}, {5, -1, RangeError},
    };
    for (const auto &c : cases) {
        TTVExcel97ComProgram sheet;
        sheet.Open();
        const QStringList params = thirtyOne.mid(0, c.Given);
        // The label puts NoParams before Given, the reverse of the table's columns.
        const std::string name = QStringLiteral("%1 of %2").arg(c.NoParams).arg(c.Given).toStdString();
        switch (c.Outcome) {
        case Refused:
            EXPECT_THROW(sheet.RunMacro(QStringLiteral("Fill"), params, c.NoParams), EJarnComException)
                << name;
            break;
        case RunsNothing:
            EXPECT_FALSE(sheet.RunMacro(QStringLiteral("Fill"), params, c.NoParams).isValid()) << name;
            break;
        case RangeError:
            EXPECT_THROW(sheet.RunMacro(QStringLiteral("Fill"), params, c.NoParams), ERangeError) << name;
            break;
        }
    }
}

TEST(SpreadsheetObject, WhatNeedsALiveApplicationIsRefusedSayingSo)
{
    TTVExcel97ComProgram sheet;
    sheet.Open();
    // Makes a workbook first, so that the refusals below cannot come from the lack of one.
    sheet.NewWorkbook({QStringLiteral("Data")});
    EXPECT_THROW(sheet.Paste(), EJarnComException);
    const std::pair<void (TTVExcel97ComProgram::*)(), const char *> templates[] = {
        {&TTVExcel97ComProgram::OpenReportTemplate, "Report97.xlt"},
        {&TTVExcel97ComProgram::OpenMainDataTemplate, "MainDatav97.xlt"},
        {&TTVExcel97ComProgram::OpenMainIndexTemplate, "MainDataIndexv97.xlt"},
    };
    for (const auto &[open, file] : templates) {
        // Caught by hand instead of with EXPECT_THROW because the message counts too: it has to
        // name the template and say what is needed.
        try {
            (sheet.*open)();
            ADD_FAILURE() << file;
        } catch (const EJarnComException &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(file))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("needs a running spreadsheet application")));
        }
    }
}

// The hint line of the main window.
class THintLine : public IMainForm
{
public:
    // Plugs itself in as the main window; the destructor unplugs it, or the point would keep a
    // pointer to a dead object.
    THintLine() { MainFormPoint.Plug(this); }
    ~THintLine() override { MainFormPoint.Plug(nullptr); }
    THintLine(const THintLine &) = delete;
    THintLine &operator=(const THintLine &) = delete;
    void SetHint(const QString &text) override { Hint = text; }
    IWaitBar *getSingleWaitBar() override { return nullptr; }
    void SetEnabled(bool) override {}

    QString Hint;
};

// The call of setVisible(true) is what writes, and only if the workbook has changed since it was
// last written. The sheet is declared after the desktop and the hint line, so it is destroyed
// while both are still registered.
TEST(SpreadsheetObject, ShowingTheWorkbookWritesANewFileOnlyWhenItChanged)
{
    const QTemporaryDir folder;
    TFakeDesktop desktop(folder.path());
    THintLine hint;
    TTVExcel97ComProgram sheet;
    sheet.Open();
    sheet.setVisible(true);
    EXPECT_TRUE(desktop.Opened.isEmpty()) << "no workbook";

    sheet.NewWorkbook({QStringLiteral("Pre Post Shift"), QStringLiteral("More")});
    sheet.setVisible(false);
    EXPECT_TRUE(desktop.Opened.isEmpty()) << "hidden";
    sheet.setCell(1, 1, QStringLiteral("Surname"));
    sheet.setVisible(true);
    // The file is named after the first sheet, so "More" plays no part.
    const QString first = QDir(folder.path()).filePath(QStringLiteral("Pre Post Shift.xlsx"));
    EXPECT_EQ(desktop.Opened, QStringList{first});
    EXPECT_EQ(hint.Hint, QStringLiteral("Workbook saved as ") + first);
    EXPECT_EQ(ReadBackSheet(first, 1).at("A1").Value, QStringLiteral("Surname"));
    sheet.setVisible(true);
    EXPECT_EQ(desktop.Opened.size(), 1) << "nothing changed";

    sheet.setCellE(2, 1, 400);
    // The sheet was visible already, so writing hangs on the call and the changed cell, not on a
    // switch from hidden to visible.
    sheet.setVisible(true);
    ASSERT_EQ(desktop.Opened.size(), 2);
    // The first file's name is taken, so the new one gets a number and the first stays as the user
    // has it.
    EXPECT_EQ(desktop.Opened[1], QDir(folder.path()).filePath(QStringLiteral("Pre Post Shift (2).xlsx")));
    // Hidden files are listed too, so that a temporary file with a leading dot would show. By
    // name, " (2)" sorts before ".xlsx" because a blank comes before a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Pre Post Shift (2).xlsx", "Pre Post Shift.xlsx"}))
        << "no partial file is left behind";
}

TEST(SpreadsheetObject, AWorkbookThatCannotBeWrittenRaisesNamingTheFile)
{
    const QTemporaryDir folder;
    // A plain file standing where a folder is needed makes any path below it impossible to create,
    // whatever rights the test runs with.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TTVExcel97ComProgram sheet;
    sheet.Open();
    sheet.NewWorkbook({QStringLiteral("Data")});
    sheet.setCell(1, 1, QStringLiteral("x"));
    const QString inside = blocker.fileName() + QStringLiteral("/study.xlsx");
    try {
        sheet.SaveAs(inside);
        ADD_FAILURE();
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().contains(inside)) << e.Message().toStdString();
    }
    // The opener's folder lies below the same plain file. The workbook still counts as unwritten
    // after the failed SaveAs, so showing it tries to write again and raises; the opener must then
    // not be called.
    TFakeDesktop desktop(blocker.fileName() + QStringLiteral("/documents"));
    EXPECT_THROW(sheet.setVisible(true), EInOutError);
    EXPECT_TRUE(desktop.Opened.isEmpty());
}

// One diary day with a reading on each side of the start of work: 400 at 6:40 and 350 at 14:00,
// with work from 8:00 to 16:00.
TEST(SpreadsheetObject, ThePrePostShiftExportLeavesAWorkbookWithTheUser)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("00123"));
    builder.Diary(1, [](TRecordBuilder &b, int day) {
        b.Event(oeWakeUp, At(day, 6))
            .Reading(At(day, 6, 40), 400)
            .StartWork(At(day, 8), 0)
            .Reading(At(day, 14), 350)
            .Event(oeEndWork, At(day, 16))
            .Event(oeGoToBed, At(day, 23));
    });
    const auto record = builder.Build();
    const QTemporaryDir folder;
    TFakeDesktop desktop(folder.path());
    TTVExcel97ComProgram sheet;
    sheet.Open();
    // Hidden on purpose: the one workbook opened below shows that the export itself makes the
    // sheet visible when it has finished.
    sheet.setVisible(false);
    // The export only borrows the record; the pointer held here must outlive the call.
    WritePrePostShift(sheet, {record.get()});

    ASSERT_EQ(desktop.Opened.size(), 1);
    EXPECT_EQ(SheetNames(desktop.Opened[0]), QStringList{"Pre Post Shift"});
    const auto cells = ReadBackSheet(desktop.Opened[0], 1);
    EXPECT_EQ(cells.at("J1").Value, QStringLiteral("Post shift reading"));
    EXPECT_EQ(cells.at("A2").Value, QStringLiteral("Lee"));
    EXPECT_EQ(cells.at("C2").Value, QStringLiteral("00123"));
    // The builder counts diary days from 0, so the one day is day 0. F2 and G2 hold the time and
    // value of the 6:40 reading, the one taken before work began.
    EXPECT_NEAR(cells.at("F2").Value.toDouble(), At(0, 6, 40), 1e-9);
    EXPECT_TRUE(cells.at("F2").Styled);
    EXPECT_EQ(cells.at("G2").Value, QStringLiteral("400"));
}

} // namespace
