// Typing and keys on the data sheet: what a committed cell does to the record, the day events of Enter,
// moving between cells, the strip marks, the editing actions, and when editing is refused.

#include "shell/ui/datetimeindicator.h"
#include "shell/ui/ucurrentpatientmdi.h"
#include "shell/ui/ufchoosedate.h"
#include "shell/ui/ufenterreadingcomments.h"
#include "shell/ui/umde.h"
#include "shell/ui/umde_clipboarddialogs.h"
#include "shell/ui/umde_grid.h"
#include "shell/ui/umde_meterimports.h"
#include "shell/ui/urecordclipboard.h"
#include "shellwindowtesting.h"
#include "support_ui/typeddate.h"

#include "foundation/brackets.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnmemo.h"
#include "support/eventdeadline.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

// Drives the data sheet through a real main window and judges it by the record behind it. A test
// opens a record, takes the sheet from ShowDataSheet, sends keys or clicks to the grid's one
// editor or its viewport, lets Settle bring the changes round, and reads the timeline back as
// short strings. Readings, Events and Held look at Record and not at the sheet, so Record has to
// be set before they are called. Where a dialog or message box is expected, its answer is prepared
// before the step that raises it.
class DataSheetEditingTest : public MainWindowTest
{
protected:
    // A record of one day: wake-up 06:00, readings 06:10, 09:10 and 09:20, bed 23:00.
    TfMDE *ShowSheet()
    {
        TRecordBuilder builder;
        builder.Patient("Ann", "Lee", "A1")
            .Event(oeWakeUp, At(0, 6))
            .Reading(At(0, 6, 10), 450)
            .Reading(At(0, 9, 10), 460)
            .Reading(At(0, 9, 20), 470)
            .Event(oeGoToBed, At(0, 23));
        Record = Open(builder.Build());
        // The cast gives null when the window shown is not a TfMDE, which is why the tests assert
        // the returned sheet before using it.
        auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
        Settle();
        return sheet;
    }
    // Goes through Record at each call, so the helpers see the timeline as it stands now. A test
    // that needs an earlier state has to copy it.
    const TSpirometryListReadOnly &Timeline() const { return *Record->Locked()->Timeline(); }
    // The readings of the record as "hh:nn value".
    QStringList Readings() const
    {
        // The timeline holds events and readings in one list under one index, so the kind is
        // checked before an item is fetched as a reading. The 06:10 reading of ShowSheet comes out
        // as "06:10 450".
        QStringList readings;
        for (int i = 0; i < Timeline().Count(); ++i)
            if (Timeline().getSpirometryReadOnly(i)->IsReading())
                readings << FormatDateTime("hh:nn ", Timeline().getSpirometryReadOnly(i)->DateTime()) +
                                QString::number(Timeline().getReadingReadOnly(i)->getValue(ortPEF));
        return readings;
    }
    QStringList Events() const
    {
        // Seconds are left out of Readings but kept here with the type's number, as "06:00:00 1"
        // for the wake-up and "23:00:00 4" for bed.
        QStringList events;
        for (int i = 0; i < Timeline().Count(); ++i)
            if (Timeline().getSpirometryReadOnly(i)->IsEventMarker())
                events << FormatDateTime("hh:nn:ss ", Timeline().getSpirometryReadOnly(i)->DateTime()) +
                              QString::number(Timeline().getSpirometryReadOnly(i)->ItemType());
        return events;
    }
    // What the record holds in a cell's hour, as values joined by blanks.
    QString Held(const TfMDE *sheet, const TMDECellPlace &cell) const
    {
        // Rows count from 0 for 1 am, so row 8 is 9 am and row 23 is midnight. A cell takes in
        // what lies less than half an hour (1/48 of a day) from its hour: 09:10 and 09:20 both
        // belong to row 8 and give "460 470". A cell without readings gives an empty text.
        const TDateTime at = sheet->Week().CellDateTime(cell.Row, cell.Column);
        QStringList values;
        for (int i = 0; i < Timeline().Count(); ++i)
            if (Timeline().getSpirometryReadOnly(i)->IsReading() &&
                std::abs(Timeline().getSpirometryReadOnly(i)->DateTime() - at) < 1.0 / 48)
                values << QString::number(Timeline().getReadingReadOnly(i)->getValue(ortPEF));
        return values.join(' ');
    }
    static void ClickCell(TfMDE *sheet, const TMDECellPlace &cell)
    {
        // CellRect is in the coordinates of the grid's contents, so the point is converted before
        // it is clicked; on a scrolled grid the unconverted point would hit another cell.
        QTest::mouseClick(
            sheet->pnlMain->viewport(), Qt::LeftButton, Qt::NoModifier,
            sheet->pnlMain->ToViewport(sheet->pnlMain->CellRect(cell.Row, cell.Column).center()));
        Settle();
    }
    // Digits typed and keys named as a key sequence names them ("End", "Ctrl+Z"), separated by blanks.
    static void Press(QWidget *widget, const QString &keys)
    {
        // Empty parts are skipped, so doubled blanks do no harm and front() below has a character
        // to look at.
        for (const QString &key : keys.split(' ', Qt::SkipEmptyParts)) {
            // A part that starts with a digit is typed character by character: "80" is the key 8
            // and then the key 0. Anything else is taken as the name of one key, with its
            // modifiers.
            if (key.front().isDigit()) {
                QTest::keyClicks(widget, key);
                continue;
            }
            // Only the first combination of the sequence is pressed; "Ctrl+Z" gives the key Z with
            // Control held.
            const QKeyCombination combination = QKeySequence::fromString(key)[0];
            QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
        }
    }
    void Type(TfMDE *sheet, int row, const QString &text)
    {
        sheet->FocusCell(row, 0);
        // Selecting all and deleting it empties the cell by keystrokes before the text is typed,
        // so an empty text still counts as an edit and the old value cannot run into the new one.
        QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Backspace);
        QTest::keyClicks(sheet->pnlMain->Editor(), text);
        // Moving to row 20, which is 9 pm, is what commits the cell. Row 20 itself is therefore no
        // use as the row to type in.
        sheet->FocusCell(20, 0);
        Settle();
    }
    TSpirometryRecordContainer *Record = nullptr;
};

TEST_F(DataSheetEditingTest, ACommittedCellSetsAddsReplacesOrDeletesItsReadings)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    // The values below can reach the record only while editing is allowed, so a refusal stops the
    // test here and not at the first odd reading.
    ASSERT_EQ(sheet->Editing(), tsYes);
    Type(sheet, 5, "455");
    EXPECT_EQ(Readings(), QStringList({"06:10 455", "09:10 460", "09:20 470"})) << "one reading: its value";
    // The readings at 09:10 and 09:20 share this cell. One typed value cannot say which of them is
    // meant, so both give way to a single reading at 09:00, whereas the lone reading at 06:10
    // above kept its time.
    Type(sheet, 8, "480");
    EXPECT_EQ(Readings(), QStringList({"06:10 455", "09:00 480"})) << "two readings: one on the hour";
    Type(sheet, 11, "45");
    EXPECT_EQ(Readings().last(), "12:00 450") << "an empty cell: a new reading, below 90 taken ten times";
    Type(sheet, 11, "0");
    EXPECT_EQ(Readings().last(), "12:00 450") << "0 changes nothing";
    // The reading added at 12:00 goes again, which leaves the two from the steps before. This is
    // the difference between an emptied cell and one holding 0.
    Type(sheet, 11, "");
    EXPECT_EQ(Readings(), QStringList({"06:10 455", "09:00 480"})) << "an emptied cell: its readings go";

    // The limit is 60 or 90 by the radio buttons and counts only with x 10 on. 75 is below 90 and
    // is stored as 750, but it is not below 60 and stays 75; with x 10 off even 45 stays 45.
    const struct
    {
        bool Times10;
        bool Below60;
        const char *Typed;
        float Stored;
    } cases[] = {
        {true, true, "45", 450}, {true, false, "75", 750}, {true, true, "75", 75}, {false, false, "45", 45}};
    for (const auto &c : cases) {
        // The settings are changed before the typing because they are applied when the cell is
        // committed, and Type commits before it returns.
        sheet->chkx10->setChecked(c.Times10);
        (c.Below60 ? sheet->rblt60 : sheet->rblt90)->setChecked(true);
        Type(sheet, 14, c.Typed);
        // Row 14 is 3 pm, later than the other readings, so its value is the last one listed. Each
        // case overwrites the one before it.
        EXPECT_EQ(Readings().last(), "15:00 " + QString::number(c.Stored)) << c.Typed;
    }

    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    // The last case left x 10 off and 45 in the cell. The refused value must not replace that 45,
    // nor delete it.
    Type(sheet, 14, "2147483647");
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, "Readings over 2147483647are not allowed");
    EXPECT_EQ(Readings().last(), "15:00 45");
}

namespace {

// A way into a cell, from the cell before it.
struct TCellRoad
{
    const char *Name;
    TMDECellPlace From;
    TMDECellPlace To;
    // A Qt::Key, or 0 where the way in is a mouse click on the cell To.
    int Key;
    Qt::KeyboardModifiers Modifiers;
};

} // namespace

TEST_F(DataSheetEditingTest, HoweverACellIsEnteredTheFirstDigitTypedReplacesItsReading)
{
    // Two days of readings on the hour from 1 am to 11 pm, none at noon or midnight.
    TRecordBuilder builder;
    // The value tells the hour: 1 am holds 310, 6 am 360 and 11 pm 530. Noon is left out to give
    // the roads an empty cell to enter, which is row 11.
    builder.Patient("Ann", "Lee", "A1").Diary(2, [](TRecordBuilder &b, int day) {
        for (int hour = 1; hour <= 23; ++hour)
            if (hour != 12)
                b.Reading(At(day, hour), float(300 + 10 * hour));
    });
    Record = Open(builder.Build());
    auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    Settle();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->Editing(), tsYes);
    // The grid has one editor that moves from cell to cell, so the pointer taken here serves for
    // the whole test.
    TNumericEdit *editor = sheet->pnlMain->Editor();
    // The places follow from how the keys step: Page Up goes one row on and Page Down two, and
    // Ctrl+7 goes to the next 7 o'clock, from 3 am to row 6. Down from row 23, midnight, goes on
    // to row 0 of the next column.
    const TCellRoad roads[] = {
        {"Down", {4, 0}, {5, 0}, Qt::Key_Down, Qt::NoModifier},
        {"Down to an empty cell", {10, 0}, {11, 0}, Qt::Key_Down, Qt::NoModifier},
        {"Up", {6, 0}, {5, 0}, Qt::Key_Up, Qt::NoModifier},
        {"Page Up", {3, 0}, {4, 0}, Qt::Key_PageUp, Qt::NoModifier},
        {"Page Down", {9, 0}, {11, 0}, Qt::Key_PageDown, Qt::NoModifier},
        {"Shift+Right", {7, 0}, {7, 1}, Qt::Key_Right, Qt::ShiftModifier},
        {"Shift+Left", {7, 1}, {7, 0}, Qt::Key_Left, Qt::ShiftModifier},
        {"Ctrl+7", {2, 0}, {6, 0}, Qt::Key_7, Qt::ControlModifier},
        {"a click", {8, 0}, {3, 1}, 0, Qt::NoModifier},
        {"the wrap to the next day", {23, 0}, {0, 1}, Qt::Key_Down, Qt::NoModifier},
    };
    // A copy of its own, since Timeline() refers to the live record, which every round below
    // changes.
    TSpirometryListContainer original;
    original.Editable()->Copy(Timeline());
    // Ten roads, each with the cell left changed or not and with two texts typed, make 40 rounds.
    // Each starts from the same timeline.
    for (const TCellRoad &road : roads)
        for (bool changeLeft : {false, true})
            for (const QString typed : {"46", "0"}) {
                SCOPED_TRACE(std::string(road.Name) + (changeLeft ? ", the cell left changed" : "") +
                             ", typing " + typed.toStdString());
                {
                    // The bracket has a block to itself so that it has closed, and the restored
                    // timeline is complete, before Settle runs.
                    const TUpdateBracket updates(*Record->Editable());
                    Record->Editable()->Timeline()->Copy(*original.Locked());
                }
                Settle();
                sheet->FocusCell(road.From.Row, road.From.Column);
                // This leaves a value for the move to commit. The change then comes back to the
                // sheet when the editor already stands in the next cell, where it must not undo
                // the selection that lets the first digit replace the reading.
                if (changeLeft)
                    QTest::keyClicks(editor, "47");
                // Taken after the timeline is restored and before the move, for comparison when 0
                // is typed. For the empty noon cell it is an empty text, so 0 must not create a
                // reading there either.
                const QString before = Held(sheet, road.To);
                if (road.Key == 0)
                    QTest::mouseClick(sheet->pnlMain->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      sheet->pnlMain->ToViewport(
                                          sheet->pnlMain->CellRect(road.To.Row, road.To.Column).center()));
                else
                    QTest::keyClick(editor, Qt::Key(road.Key), road.Modifiers);
                // The commit's change comes round before the next key, however fast the typing.
                Settle();
                TMDECellPlace entered;
                ASSERT_TRUE(sheet->FocusedCell(entered));
                // Confirms the road before judging the typing, as otherwise a wrong move would
                // look like a wrong value.
                ASSERT_EQ(entered, road.To);
                // Nothing is selected by hand here. If entering the cell had left its text
                // unselected, 46 typed into 360 would give a number such as 36046 in place of 46.
                QTest::keyClicks(editor, typed);
                QTest::keyClick(editor, Qt::Key_Down);
                Settle();
                // 46 is below the limit and is stored ten times, as 460. The key Down just before
                // is what commits it.
                EXPECT_EQ(Held(sheet, road.To), typed == "0" ? before : QStringLiteral("460"));
            }
}

TEST_F(DataSheetEditingTest, ACellLeftWithTheTextItWasEnteredWithKeepsItsReading)
{
    // Low readings as a file or an import may hold them: 80 at 6 am and 50 at 3 pm; 450 at 9 am.
    TRecordBuilder builder;
    builder.Patient("Ann", "Lee", "A1").Reading(At(0, 6), 80).Reading(At(0, 9), 450).Reading(At(0, 15), 50);
    Record = Open(builder.Build());
    auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    Settle();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->Editing(), tsYes);
    TSpirometryListContainer original;
    original.Editable()->Copy(Timeline());
    // Retyping the 0 of "80" ends with the text the cell was entered with, so the reading stays
    // 80; taken as a typed value, it would become 800. The same 80 typed into the empty noon cell
    // is a new value and does become 800, or stays 80 with the limit at 60.
    const struct
    {
        bool Times10;
        bool Below60;
        // Row 5 is 6 am and holds 80, row 8 is 9 am with 450, row 11 is noon and empty, and row 14
        // is 3 pm with 50.
        int Row;
        // Read by Press: "End Backspace 0" deletes the last digit and types it again, while "7
        // Ctrl+Z" replaces the text and then undoes that.
        const char *Keys;
        const char *Held;
    } cases[] = {
        // The text put back as it was: nothing is taken, whatever the settings.
        {true, false, 5, "End Backspace 0", "80"},
        {true, false, 5, "7 Ctrl+Z", "80"},
        {true, false, 5, "80", "80"},
        {true, true, 14, "End Backspace 0", "50"},
        {false, false, 5, "End Backspace 0", "80"},
        // Values typed: below the limit ten times, into a cell with a reading or an empty one.
        {true, false, 5, "End Backspace 5", "850"},
        {true, false, 8, "80", "800"},
        {true, false, 11, "80", "800"},
        {true, true, 11, "80", "80"},
        {true, true, 8, "45", "450"},
        {false, false, 11, "80", "80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Keys) + " in row " + std::to_string(c.Row) + (c.Times10 ? ", x 10" : "") +
                     (c.Below60 ? ", < 60" : ", < 90"));
        {
            // Each case starts from the low readings again, because a case that stores 850 would
            // spoil the next one that expects 80.
            const TUpdateBracket updates(*Record->Editable());
            Record->Editable()->Timeline()->Copy(*original.Locked());
        }
        // Set before the cell is entered, so that what follows differs from case to case in the
        // keys alone.
        sheet->chkx10->setChecked(c.Times10);
        (c.Below60 ? sheet->rblt60 : sheet->rblt90)->setChecked(true);
        Settle();
        ClickCell(sheet, {c.Row, 0});
        Press(sheet->pnlMain->Editor(), c.Keys);
        // Leaving by Down is what offers the text to the record; without it the cases that change
        // nothing would pass untested.
        QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Down);
        Settle();
        EXPECT_EQ(Held(sheet, {c.Row, 0}), c.Held);
    }
}

TEST_F(DataSheetEditingTest, EscapePutsBackWhatWasTypedThenLeavesTheCell)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    TNumericEdit *editor = sheet->pnlMain->Editor();
    const QStringList before = Readings();
    // Brings the actions up to date with the freshly opened record, so that Save is known to be
    // grey before the first key.
    Window->UpdateActions();
    ASSERT_FALSE(Window->actnSave->isEnabled());

    ClickCell(sheet, {5, 0});
    QTest::keyClicks(editor, "55");
    EXPECT_TRUE(Window->actnSave->isEnabled()) << "a value being typed";
    // The first Escape restores the text and stays in the cell. With no pending value left, moving
    // on by Down must not write anything, which the comparison with before checks.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(editor->text(), "450");
    EXPECT_EQ(editor->selectedText(), "450") << "wholly selected, as entering the cell left it";
    EXPECT_FALSE(Window->actnSave->isEnabled()) << "a value put back is no change";
    TMDECellPlace cell;
    ASSERT_TRUE(sheet->FocusedCell(cell));
    EXPECT_EQ(cell, (TMDECellPlace{5, 0}));
    QTest::keyClick(editor, Qt::Key_Down);
    Settle();
    EXPECT_EQ(Readings(), before);
    EXPECT_FALSE(Window->actnSave->isEnabled());

    // A selection goes first, as before any key; then the cell is left, as a click beside the cells
    // leaves it.
    QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(sheet->HasSelection());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(sheet->HasSelection());
    EXPECT_TRUE(sheet->FocusedCell(cell));
    QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(sheet->HasSelection());
    QTest::keyClick(editor, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(sheet->HasSelection()) << "Shift held with Escape";
    EXPECT_TRUE(sheet->FocusedCell(cell));
    // With a typed value and no selection, leaving takes two Escapes: one puts the text back, the
    // next leaves the cell and hides the editor.
    QTest::keyClicks(editor, "7");
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(editor, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(sheet->FocusedCell(cell));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Readings(), before);
    // 39 is below the limit, so 390 arrives. A pending state left over from the Escapes above
    // would show here as a value not taken.
    ClickCell(sheet, {5, 0});
    QTest::keyClicks(editor, "39");
    QTest::keyClick(editor, Qt::Key_Down);
    Settle();
    EXPECT_EQ(Readings().first(), "06:10 390") << "typed after Escape, a value is taken";
}

// Save follows the cell at once: a committed value that changes nothing leaves Save as the record is.
TEST_F(DataSheetEditingTest, ACommitThatTakesNothingGreysSaveAgainAtOnce)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    TNumericEdit *editor = sheet->pnlMain->Editor();
    const QStringList before = Readings();
    Window->UpdateActions();
    ASSERT_FALSE(Window->actnSave->isEnabled());
    ClickCell(sheet, {5, 0});
    QTest::keyClicks(editor, "0");
    ASSERT_TRUE(Window->actnSave->isEnabled()) << "a value being typed";
    // No Settle follows, on purpose: Save has to be grey as soon as the key has been handled, not
    // once the events have come round.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(Readings(), before);
    EXPECT_FALSE(Window->actnSave->isEnabled());
}

TEST_F(DataSheetEditingTest, TextThatIsNoNumberSaysSoAndTheCellShowsTheRecord)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    sheet->FocusCell(5, 0);
    // As a paste past the validator would leave it.
    sheet->pnlMain->Editor()->setText("4,5");
    // QLineEdit emits textEdited for the user's typing but not for setText, so the signal is sent
    // by hand to make the sheet treat the text as typed.
    emit sheet->pnlMain->Editor()->textEdited("4,5");
    // Commits directly and keeps the focus in the cell, so the editor can be seen to return to the
    // record's 450.
    sheet->CommitPendingCell();
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_TRUE(boxes.Asked[0].Text.contains("not a number")) << boxes.Asked[0].Text.toStdString();
    EXPECT_EQ(sheet->pnlMain->Editor()->text(), "450");
    EXPECT_EQ(Readings().first(), "06:10 450");
}

TEST_F(DataSheetEditingTest, EnterStepsTheCellsDayEvent)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    const QStringList before = Events();
    // Row 7 is 8 am. The first Enter puts an event of type 2 a minute before the hour, the second
    // replaces it with one of type 4 at 08:02, and the third takes it away, which leads back to
    // the start.
    const QStringList steps[] = {
        {"06:00:00 1", "07:59:00 2", "23:00:00 4"},
        {"06:00:00 1", "08:02:00 4", "23:00:00 4"},
        before,
    };
    for (const QStringList &expected : steps) {
        // The events are not restored between rounds: each Enter steps on from what the one before
        // it left, so the order of the list matters.
        sheet->FocusCell(7, 0);
        QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(Events(), expected);
    }
}

TEST_F(DataSheetEditingTest, KeysMoveBetweenCellsAndTheViewByDays)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    const TDateTime first = sheet->FirstDayDate();
    // Each step starts in the cell where the one before it ended, beginning at row 2. Ctrl+7
    // pressed three times goes from row 5 to 7 am, to 7 pm in row 18, and on to 7 am in the next
    // column.
    const struct
    {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        TMDECellPlace Cell;
    } steps[] = {
        {Qt::Key_PageUp, Qt::NoModifier, {3, 0}},  {Qt::Key_PageDown, Qt::NoModifier, {5, 0}},
        {Qt::Key_7, Qt::ControlModifier, {6, 0}},  {Qt::Key_7, Qt::ControlModifier, {18, 0}},
        {Qt::Key_7, Qt::ControlModifier, {6, 1}},  {Qt::Key_Right, Qt::ShiftModifier, {6, 2}},
        {Qt::Key_Left, Qt::ShiftModifier, {6, 1}}, {Qt::Key_Up, Qt::NoModifier, {5, 1}},
    };
    sheet->FocusCell(2, 0);
    for (const auto &step : steps) {
        QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key(step.Key), step.Modifiers);
        TMDECellPlace cell;
        ASSERT_TRUE(sheet->FocusedCell(cell));
        EXPECT_EQ(cell, step.Cell) << step.Key;
    }
    // None of these moves left the week shown, so the view must not have scrolled.
    EXPECT_EQ(sheet->FirstDayDate(), first);
    // The last cell of the last column. There is no column to wrap to, so the days shift left by
    // one and the focus lands in row 0 of the same column.
    sheet->FocusCell(23, 6);
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Down);
    EXPECT_EQ(sheet->FirstDayDate(), first + 1) << "past the last column the view moves a day on";
    TMDECellPlace cell;
    ASSERT_TRUE(sheet->FocusedCell(cell));
    EXPECT_EQ(cell, (TMDECellPlace{0, 6}));

    // Shift and the arrows select from the cell the selection began at.
    sheet->FocusCell(8, 2);
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(sheet->HasSelection());
    // A selection covers whole cells, each reaching half an hour to either side of its hour. Rows
    // 8 and 9 are 9 and 10 am, so it runs from 08:30 to 10:30.
    EXPECT_DOUBLE_EQ(sheet->SelStartDT(), sheet->Week().CellDateTime(8, 2) - 1.0 / 48);
    EXPECT_DOUBLE_EQ(sheet->SelEndDT(), sheet->Week().CellDateTime(9, 2) + 1.0 / 48);
    // Down without Shift moves the cell and gives the selection up.
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Down);
    EXPECT_FALSE(sheet->HasSelection());
}

TEST_F(DataSheetEditingTest, TheCellLeavesTheWindowsShortcutsToTheirActions)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    sheet->FocusCell(5, 0);
    const auto claimed = [&](int key, Qt::KeyboardModifiers modifiers) {
        // Qt sends ShortcutOverride to the focused widget before it looks for a shortcut. If the
        // widget accepts it, the key stays with the widget and the action does not run.
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
        // A QKeyEvent starts out accepted, so it is ignored first; otherwise a widget that did
        // nothing would seem to claim the key.
        event.ignore();
        QApplication::sendEvent(sheet->pnlMain->Editor(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(claimed(Qt::Key_E, Qt::ControlModifier)) << "Data Sheet";
    EXPECT_FALSE(claimed(Qt::Key_L, Qt::ControlModifier)) << "Go to end";
    EXPECT_TRUE(claimed(Qt::Key_Z, Qt::ControlModifier)) << "the cell's own undo";

    // A value being typed reaches the record before the main window's action runs.
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(sheet->pnlMain->Editor(), "390");
    // Ctrl+E is one of the keys the cell does not claim, so it runs the window's action. The 390
    // was still uncommitted at that point and has to be in the record afterwards.
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_E, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Readings().first(), "06:10 390");
}

TEST_F(DataSheetEditingTest, AValueBeingTypedReachesItsRecordBeforeTheNextPatientOrTheEnd)
{
    // A second record is needed, or Ctrl+W would have no next patient to go to.
    Open(WeekRecord("Bob", 40));
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    // Made current explicitly, since two records are open and the keys must go into the one that
    // Readings looks at.
    Window->setCurrentRecord(Record);
    Settle();
    ASSERT_EQ(sheet->SerialSpirometryRecord(), Record);
    sheet->FocusCell(5, 0);
    QTest::keyClicks(sheet->pnlMain->Editor(), "390");
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_W, Qt::ControlModifier);
    Settle();
    EXPECT_NE(sheet->SerialSpirometryRecord(), Record) << "the next patient";
    // Readings follows Record and not the sheet, so this reads the patient just left. The value
    // must not have gone to the record now shown.
    EXPECT_EQ(Readings().first(), "06:10 390");

    Window->setCurrentRecord(Record);
    Settle();
    ASSERT_EQ(sheet->SerialSpirometryRecord(), Record);
    sheet->FocusCell(5, 0);
    QTest::keyClicks(sheet->pnlMain->Editor(), "410");
    // Closing asks whether to save the changed record; cancelling keeps the window and its records.
    TScriptedMessageBoxes boxes;
    // The question also shows that the typed value was committed in time: the record has to count
    // as changed when the window asks.
    boxes.Answers = {QMessageBox::Cancel};
    Window->close();
    EXPECT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(Readings().first(), "06:10 410") << "closing the main window";
}

// The record-problem box comes once for an opened record: going to the next patient and back brings it
// not again, and what is typed then goes into the sheet.
TEST_F(DataSheetEditingTest, TheProblemBoxComesOncePerOpenedRecordNotAtEachReturnToIt)
{
    Open(WeekRecord("Bob", 40));
    TRecordBuilder builder;
    // Events out of order: a start of work before waking.
    builder.Patient("Ann", "Lee", "A1")
        .Reading(At(0, 12), 450)
        .Event(oeStartWork, At(0, 8))
        .Event(oeWakeUp, At(0, 9));
    Record = Open(builder.Build());
    Window->setCurrentRecord(Record);
    // A window that checks the order of the events, as the report does.
    auto *report = new TfCurrentSerialSpirometryRecordMDI;
    report->setWidget(new QWidget);
    Window->MDIArea()->addSubWindow(report);
    report->SetSerialSpirometryRecord(Record);
    report->show();
    Window->activateWindow();
    // Keys are sent to the focused widget below, and there is a dependable one only once the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->MDIArea()->setActiveSubWindow(report);
    Settle();
    // The first showing is allowed its one message. The later checks compare with this count, so a
    // second box would show up as 2.
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_TRUE(Messages.Texts[0].contains("not in the correct order")) << Messages.Texts[0].toStdString();

    const auto press = [this](Qt::Key key) {
        // Without a focused widget the key goes to the main window, since QTest needs a widget to
        // send it to.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), key,
                        Qt::ControlModifier);
        Settle();
    };
    // Ctrl+W goes to the next record and Ctrl+Q back. The assertion between them makes sure that
    // the record really was left before the return is judged.
    press(Qt::Key_W);
    ASSERT_NE(report->SerialSpirometryRecord(), Record);
    press(Qt::Key_Q);
    ASSERT_EQ(report->SerialSpirometryRecord(), Record);
    EXPECT_EQ(Messages.Texts.size(), 1) << Messages.Texts.join('|').toStdString();
    press(Qt::Key_E);
    auto *sheet = qobject_cast<TfMDE *>(Window->MDIArea()->activeSubWindow());
    ASSERT_TRUE(sheet);
    sheet->FocusCell(11, 0);
    // Row 11 is noon and holds 450. 43 is below the limit, so the reading becomes 430 and keeps
    // its time.
    QTest::keyClicks(QApplication::focusWidget(), "43");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Settle();
    EXPECT_EQ(Readings(), QStringList({"12:00 430"}));
    EXPECT_EQ(Messages.Texts.size(), 1);
}

TEST_F(DataSheetEditingTest, AMarkDroppedWhereTheTimelineWouldMoveItGoesBack)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    // The strip of the first column, whose two marks are the wake-up and the bed of ShowSheet's
    // day.
    TDateTimeIndicator *events = sheet->pnlMain->EventStrip(0);
    const TJarnDTMarkListReadOnly &marks = *events->IndicatedDateTimes().Locked();
    ASSERT_EQ(marks.Count(), 2);
    // MarkDropped is given the item behind the mark, and with no item the drops below would test
    // nothing.
    TObject *wakeUp = marks.getDTMarkReadOnly(0)->DTObject();
    ASSERT_TRUE(wakeUp) << "while editing a mark carries its item";
    const QStringList before = Events();
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok, QMessageBox::Ok};
    // After the 06:10 reading, in its hour: the wake-up would be put back before it.
    sheet->MarkDropped(At(0, 6, 20), wakeUp);
    Settle();
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_TRUE(boxes.Asked[0].Text.startsWith("Telvo enforces Bed events"));
    EXPECT_EQ(Events(), before);
    EXPECT_EQ(Readings().first(), "06:10 450");

    // Read again from the strip after Settle, and not reused from before the refused drop, because
    // the marks may have been set anew by then.
    wakeUp = events->IndicatedDateTimes().Locked()->getDTMarkReadOnly(0)->DTObject();
    // TDateTime counts days from 30 December 1899, so 1.5 is noon on 31 December 1899, just short
    // of the earliest year allowed.
    sheet->MarkDropped(1.5, wakeUp);
    ASSERT_EQ(boxes.Asked.size(), 2);
    EXPECT_EQ(boxes.Asked[1].Text, "Dates before 1900 are not allowed.");

    // 05:30 lies before the day's first reading, so nothing stands against it and the wake-up
    // moves there.
    sheet->MarkDropped(At(0, 5, 30), wakeUp);
    Settle();
    EXPECT_EQ(Events().first(), "05:30:00 1");
}

TEST_F(DataSheetEditingTest, TheActionsWorkAtTheFocusedCell)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    sheet->FocusCell(8, 0);
    // Row 8 is 9 am. The readings from that cell on move an hour later, 09:10 to 10:10, while
    // 06:10 stays.
    sheet->actnInsHour->trigger();
    Settle();
    EXPECT_EQ(Readings(), QStringList({"06:10 450", "10:10 460", "10:20 470"}));
    sheet->FocusCell(8, 0);
    // The 9 am cell is the one just made empty, so deleting it takes no reading and brings the
    // later ones back by an hour.
    sheet->actnDelHour->trigger();
    Settle();
    EXPECT_EQ(Readings(), QStringList({"06:10 450", "09:10 460", "09:20 470"}));

    sheet->FocusCell(0, 0);
    EXPECT_FALSE(sheet->actnDiscontinuity->isEnabled()) << "not at the top-left cell";
    sheet->FocusCell(2, 0);
    ASSERT_TRUE(sheet->actnDiscontinuity->isEnabled());
    sheet->actnDiscontinuity->trigger();
    Settle();
    // Row 2 is 3 am, earlier than the wake-up, so the new event is the first one listed.
    EXPECT_EQ(Events().first(), "03:00:00 " + QString::number(oeDiscontinuity));

    // The grid's menu, on a cell and on the cell being edited.
    for (QWidget *clicked : {sheet->pnlMain->viewport(), static_cast<QWidget *>(sheet->pnlMain->Editor())}) {
        // The event is sent straight to the widget under test. The editor lies over the viewport
        // and would otherwise bring its own menu for a line edit.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), clicked->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(clicked, &menu);
        EXPECT_TRUE(sheet->pmAll->isVisible()) << clicked->metaObject()->className();
        // Closed in each round, as a menu still open from the viewport would make the check for
        // the editor pass by itself.
        sheet->pmAll->close();
    }
}

TEST_F(DataSheetEditingTest, ThePanelsButtonsActAtTheCellClickedBeforeOrAreGreyed)
{
    // Wake 06:00, work 08:00 to 16:00, bed 23:00, readings every two hours from 06:10.
    std::unique_ptr<TSpirometryRecordContainer> built =
        TRecordBuilder().Patient("Ann", "Lee", "A1").Days(1).Build();
    SetWorkExposures(*built, {"Work", "Home"});
    Record = Open(std::move(built));
    auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    Settle();
    ASSERT_TRUE(sheet);
    // Lists events and readings together, by time of day alone, so one comparison shows that both
    // kinds of item have moved.
    const auto times = [&] {
        QStringList times;
        for (int i = 0; i < Timeline().Count(); ++i)
            times << FormatDateTime("hh:nn", Timeline().getSpirometryReadOnly(i)->DateTime());
        return times.join(' ');
    };
    const QString before = times();
    ASSERT_EQ(before, "06:00 06:10 08:00 08:10 10:10 12:10 14:10 16:00 16:10 18:10 20:10 23:00");
    const auto click = [&](QWidget *widget, const QPoint &at) {
        // The offscreen platform does not give the main window back its activation when a menu closes.
        QApplication::setActiveWindow(Window.get());
        // A real click, not a call of the action: pressing a button may take the focus from the
        // cell, and the actions need to know the cell afterwards.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    };
    const auto clickCell = [&](int row) {
        click(sheet->pnlMain->viewport(),
              sheet->pnlMain->ToViewport(sheet->pnlMain->CellRect(row, 0).center()));
    };
    // Clicks the button and the action in its menu; whether the action could be chosen.
    const auto choose = [&](QAction *action) {
        bool enabled = false;
        // The timer runs before the button is clicked, so it can deal with the menu even if the
        // click does not return while the menu is open.
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QMenu *menu = sheet->pmAdditional;
            if (!menu->isVisible())
                return;
            // Stopped first, so that a further tick cannot choose the action a second time while
            // the click is being handled.
            look.stop();
            enabled = action->isEnabled();
            // The mouse is used on the action's place in the menu, so a greyed action stays
            // without effect, as it does for the user. A menu does not close on a greyed entry,
            // hence the close that follows.
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            menu->close();
        });
        look.start();
        click(sheet->tbAdditional, sheet->tbAdditional->rect().center());
        // The timer stops itself only after it has seen the menu; still running here, it means
        // that the action was never tried.
        EXPECT_FALSE(look.isActive()) << "the menu did not open";
        return enabled;
    };

    const TScriptedMessageBoxes noBoxes;
    clickCell(8);
    ASSERT_TRUE(choose(sheet->actnInsHour));
    // The items before the 9 am cell, up to 08:10, keep their times and the rest move an hour
    // later. Bed at 23:00 comes to 00:00, which is already the next day.
    EXPECT_EQ(times(), "06:00 06:10 08:00 08:10 11:10 13:10 15:10 17:00 17:10 19:10 21:10 00:00")
        << "from 9 am on";
    TMDECellPlace cell;
    EXPECT_TRUE(sheet->FocusedCell(cell) && cell == (TMDECellPlace{8, 0})) << "the cell keeps the focus";
    ASSERT_TRUE(choose(sheet->actnDelHour));
    EXPECT_EQ(times(), before);
    clickCell(9);
    ASSERT_TRUE(choose(sheet->actnDiscontinuity));
    // The discontinuity is put at the 10 o'clock of row 9. It comes third among the events, after
    // the wake-up at 06:00 and the start of work at 08:00.
    EXPECT_EQ(Events().at(2), "10:00:00 " + QString::number(oeDiscontinuity));
    // Still the cell being edited, its reading wholly selected: the first digit replaces it.
    QTest::keyClicks(sheet->pnlMain->Editor(), "46");
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Down);
    Settle();
    EXPECT_TRUE(Readings().contains("10:10 460")) << Readings().join(' ').toStdString();

    // The arrows beside the work exposure change the shift of the cell.
    clickCell(9);
    EXPECT_EQ(sheet->mWorkExposure->toPlainText(), "Work");
    // Row 9 lies within the work shift from 08:00 to 16:00. One step of the arrow goes from the
    // first exposure in the list to the other.
    click(sheet->sbWEUP, sheet->sbWEUP->rect().center());
    EXPECT_EQ(sheet->mWorkExposure->toPlainText(), "Home");

    // With the focus off the cells nothing is done at a cell.
    click(sheet->pnlMain->viewport(), sheet->pnlMain->ToViewport(sheet->pnlMain->CornerRect().center()));
    ASSERT_FALSE(sheet->FocusedCell(cell));
    const QString now = times();
    // These four need a cell to work at. The menu still opens, and each entry has to be greyed in
    // it.
    for (QAction *action : {sheet->actnInsHour, sheet->actnDelHour, sheet->actnInsDay, sheet->actnDelDay})
        EXPECT_FALSE(choose(action)) << action->text().toStdString();
    EXPECT_EQ(times(), now);
}

TEST_F(DataSheetEditingTest, EditingIsRefusedWhileTheWindowsSettingsLeaveReadingsOut)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    // The comment covers 09:00 to 10:00 and with it the readings at 09:10 and 09:20. By itself it
    // does not stop editing; that depends on whether the settings leave such ranges out.
    Record->Editable()->AddComment("Ann", "meter dropped", At(0, 9), At(0, 10), true);
    Settle();
    ASSERT_EQ(sheet->Editing(), tsYes) << "the record's own settings keep every reading";
    TInterpretationContainer settings;
    // Copied from the sheet so that the exclusion is the one setting that differs, and the refusal
    // can come from nothing else.
    settings.Editable()->Copy(*sheet->Interpretation());
    settings.Editable()->setExcludeRanges(true);
    TScriptedMessageBoxes boxes;
    // More answers than are needed may be given here: the test does not fix how many boxes appear,
    // only what the last one says.
    boxes.Answers = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    sheet->setInterpretation(*settings.Locked());
    Settle();
    EXPECT_NE(sheet->Editing(), tsYes);
    ASSERT_FALSE(boxes.Asked.isEmpty());
    EXPECT_TRUE(boxes.Asked.last().Text.startsWith("Editing is only allowed"))
        << boxes.Asked.last().Text.toStdString();
}

// Selects from the cell down by the rows given, as Shift and Down do.
void SelectDown(TfMDE *sheet, int row, int column, int rows)
{
    // Focusing the first cell ends an earlier selection and sets the cell the new one starts from.
    // Row 7 with 2 rows selects rows 7 to 9, which is 07:30 to 10:30.
    sheet->FocusCell(row, column);
    for (int i = 0; i < rows; ++i)
        QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Down, Qt::ShiftModifier);
}

TEST_F(DataSheetEditingTest, WithoutASelectionTheClipboardKeysWorkOnTheCellsText)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    sheet->FocusCell(5, 0);
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "450");
    // The copy was the editor's plain text, so a later paste must not find a piece of a record on
    // the clipboard.
    EXPECT_FALSE(ClipboardHoldsRecordSnippet());

    // Delete with a selection asks; cancelling changes nothing, not even the cell's text.
    SelectDown(sheet, 7, 0, 2);
    ASSERT_TRUE(sheet->HasSelection());
    // The text is kept because the same key, if it also reached the editor, would delete there
    // what the dialog was told to leave.
    const QString typed = sheet->pnlMain->Editor()->text();
    WhenModal([](QWidget *modal) {
        auto *remove = qobject_cast<TfCutRemoveSpace *>(modal);
        ASSERT_TRUE(remove);
        EXPECT_EQ(remove->windowTitle(), "Remove");
        remove->reject();
    });
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Readings(), QStringList({"06:10 450", "09:10 460", "09:20 470"}));
    EXPECT_EQ(sheet->pnlMain->Editor()->text(), typed);
    // Nor does a cancelled cut: the cell's text would otherwise go, and its readings with it.
    ASSERT_TRUE(sheet->HasSelection());
    QApplication::setActiveWindow(Window.get());
    // Shows that the cut did ask. Without it the test would also pass if Ctrl+X had done nothing
    // at all.
    bool asked = false;
    WhenModal([&asked](QWidget *modal) {
        asked = true;
        qobject_cast<QDialog *>(modal)->reject();
    });
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_X, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(asked);
    EXPECT_EQ(sheet->pnlMain->Editor()->text(), typed);
    // Leaves the cell to commit it. Had the cancelled cut emptied the text, the readings of that
    // cell would be deleted now, and the last comparison would show it.
    sheet->FocusCell(20, 0);
    Settle();
    EXPECT_EQ(Readings(), QStringList({"06:10 450", "09:10 460", "09:20 470"}));
}

TEST_F(DataSheetEditingTest, ACutThatMovesCellsBackClosesTheGapAndItsPasteOpensOne)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    // 8 am to 10 am: from 07:30 to 10:30.
    SelectDown(sheet, 7, 0, 2);
    WhenModal([](QWidget *modal) {
        auto *remove = qobject_cast<TfCutRemoveSpace *>(modal);
        ASSERT_TRUE(remove);
        remove->rbBackward->setChecked(true);
        remove->accept();
    });
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_X, Qt::ControlModifier);
    Settle();
    // The readings at 09:10 and 09:20 lay in the stretch cut out. Bed at 23:00 lies after it and
    // closes up by its three hours, to 20:00.
    EXPECT_EQ(Readings(), QStringList({"06:10 450"}));
    EXPECT_EQ(Events(), QStringList({"06:00:00 1", "20:00:00 4"})) << "bed three hours earlier";
    ASSERT_TRUE(ClipboardHoldsRecordSnippet());
    EXPECT_FALSE(sheet->HasSelection());

    // Pasted at 9 am with the cells moved forward, readings only. The offscreen platform does not give
    // the main window back its activation when the dialog closes.
    QApplication::setActiveWindow(Window.get());
    // Row 8 is 9 am, one hour after the first cell of the cut, so what is pasted arrives an hour
    // later than it was: 09:10 becomes 10:10.
    sheet->FocusCell(8, 0);
    ASSERT_TRUE(sheet->EditCommandEnabled(TStandardEdit::Paste));
    WhenModal([](QWidget *modal) {
        auto *insert = qobject_cast<TfInsertPasteSpace *>(modal);
        ASSERT_TRUE(insert);
        EXPECT_TRUE(insert->rbForward->isChecked());
        insert->rbreadings->setChecked(true);
        insert->accept();
    });
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_V, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Readings(), QStringList({"06:10 450", "10:10 460", "10:20 470"}));
    // Moving the cells forward opens a gap of the snippet's three hours, which takes bed from
    // 20:00 back to 23:00. The wake-up lies before the paste and stays.
    EXPECT_EQ(Events(), QStringList({"06:00:00 1", "23:00:00 4"}));
}

TEST_F(DataSheetEditingTest, ASnippetTheRecordRefusesLeavesItUnchanged)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    pugi::xml_document document;
    // A genuine snippet of the whole day is used, so the clipboard does hold record data and the
    // paste gets as far as reading it.
    Record->Locked()->getXMLRecordsSnippet(document, true, At(0, 0), At(1, 0), true);
    // Renaming the root element is the only change, and it alone makes the record refuse the
    // snippet.
    document.document_element().set_name("serialspirometryrecord");
    PutRecordSnippetOnClipboard(document);
    const QStringList readings = Readings(), events = Events();
    sheet->FocusCell(8, 0);
    // The paste dialog is accepted as it opens. The refusal comes after it, as a single message
    // box.
    WhenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->accept(); });
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    QTest::keyClick(sheet->pnlMain->Editor(), Qt::Key_V, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text,
              "Unable to open the clipboard, it has probably been locked by another program.");
    // Accepting the dialog could already have moved cells to make room, so readings and events are
    // both compared with their state before the paste.
    EXPECT_EQ(Readings(), readings);
    EXPECT_EQ(Events(), events);
}

TEST_F(DataSheetEditingTest, AnImportRunsOnceRegisteredAndShowsWhatItImported)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->pmImportReadings->actions().size(), 4);
    EXPECT_FALSE(sheet->actnImportAsma1->isEnabled()) << "no meter subsystem yet";
    // Stands in for a meter: it adds one reading thirty days on and returns that reading's time,
    // which tells the sheet where to go.
    RegisterMeterImport(TMeterImport::Asma1, [](TSpirometryRecord &record) {
        const TUpdateBracket updates(record);
        record.AddReading({500}, At(30, 8), {ortPEF});
        return At(30, 8);
    });
    // The action was greyed when the sheet last looked, and registering an import does not by
    // itself reach the sheet in this test, so it is refreshed before the action is tried.
    sheet->Refresh();
    Settle();
    ASSERT_TRUE(sheet->actnImportAsma1->isEnabled());
    sheet->actnImportAsma1->trigger();
    Settle();
    // The registration was not made through the window or the record, so it is replaced by an
    // empty one to keep it from the tests that follow.
    RegisterMeterImport(TMeterImport::Asma1, {});
    EXPECT_EQ(Readings().last(), "08:00 500");
    // The import returned 8 am of day 30, and the view starts at the beginning of that day.
    EXPECT_EQ(sheet->FirstDayDate(), At(30, 0));

    // "From PEF Logger" is on no menu or button, and runs as the others do.
    EXPECT_EQ(sheet->actnImportMobilePhone->text(), "From PEF Logger");
    // An action on no widget is still an action: trigger() runs it, which is how the import is
    // reached below.
    EXPECT_TRUE(sheet->actnImportMobilePhone->associatedObjects().isEmpty());
    RegisterMeterImport(TMeterImport::PEFLogger, [](TSpirometryRecord &record) {
        const TUpdateBracket updates(record);
        record.AddReading({450}, At(40, 9), {ortPEF});
        return At(40, 9);
    });
    sheet->Refresh();
    Settle();
    sheet->actnImportMobilePhone->trigger();
    Settle();
    RegisterMeterImport(TMeterImport::PEFLogger, {});
    EXPECT_EQ(Readings().last(), "09:00 450");
    EXPECT_EQ(sheet->FirstDayDate(), At(40, 0));
}

TEST_F(DataSheetEditingTest, TheStartDateMovesTheWholeRecordByDays)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    sheet->FocusCell(5, 0);
    TDateTime chosen = At(10, 0);
    WhenModal([&chosen](QWidget *modal) {
        auto *dialog = qobject_cast<TfChooseDate *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Please select date ...");
        // The record starts with the wake-up at 06:00, but the dialog is given the day without its
        // time.
        EXPECT_EQ(dialog->Date(), At(0, 0)) << "the record's first day";
        dialog->setDate(chosen);
        dialog->btnOk->click();
    });
    sheet->actnSetStartDate->trigger();
    EXPECT_EQ(sheet->FirstDayDate(), At(10, 0)) << "the view goes to the start";
    // Moving on before the record's change has come round: the week's items are taken afresh.
    sheet->actnGoToEnd->trigger();
    // End and start are visited without a Settle between, so the sheet has to find the moved items
    // by itself and not rely on those it held for the old week.
    sheet->actnGoToStart->trigger();
    Settle();
    // The first item is the wake-up. It has moved by ten whole days and is still at 06:00, since
    // only the day is chosen.
    EXPECT_EQ(Timeline().getSpirometryReadOnly(0)->DateTime(), At(10, 6));
    EXPECT_EQ(Readings(), QStringList({"06:10 450", "09:10 460", "09:20 470"})) << "their times of day kept";
    EXPECT_EQ(sheet->FirstDayDate(), At(10, 0));

    // The chooser takes no date before 1900, as no date box does (the sheet's own check stays behind it).
    const TScriptedMessageBoxes noBoxes;
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfChooseDate *>(modal);
        // A date too early is raised to the earliest one allowed, 1 January 1900. The dialog is
        // then cancelled, so the record must stay at day 10.
        dialog->setDate(EncodeDate(1899, 12, 1));
        EXPECT_EQ(dialog->Date(), EncodeDate(1900, 1, 1));
        dialog->reject();
    });
    sheet->actnSetStartDate->trigger();
    Settle();
    EXPECT_EQ(Timeline().getSpirometryReadOnly(0)->DateTime(), At(10, 6));
}

// A start date typed as the user types it, digit by digit into the box that shows the long date with the
// cursor in its weekday's name, is the one taken: by OK, by Enter, after Tab, or by OK's shortcut (which
// takes no focus from the box). Text that is no date keeps the chooser open, says why, and moves nothing.
// The digits went into the weekday as a day, each part after it one part late, and OK silently took
// another date or the one before.
TEST_F(DataSheetEditingTest, ATypedStartDateIsTakenOrTheChooserSaysWhyNot)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    sheet->FocusCell(5, 0);
    // Day 0 is 4 March 2024, so 14 March is day 10 and 6 March, typed as 6.3.24, is day 2. The
    // accepted dates come first, each moving the record on from where the last one left it.
    const struct
    {
        const char *Typed;
        const char *Finish; // "click", "enter", "tab click" or "shortcut" (a click that takes no focus)
        TDateTime First;    // the record's first day after; 0 when the chooser refuses
        // Compared with the start of what is shown, so a case may give the first line only; the
        // first refused case spells out the second line as well.
        const char *Why;    // what the chooser says when it refuses
    } cases[] = {
        {"14/03/2024", "click", At(10, 0), ""},
        {"20/3/2024", "enter", At(16, 0), ""},
        {"6.3.24", "tab click", At(2, 0), ""},
        {"8/3/2024", "shortcut", At(4, 0), ""},
        {"31/2/2024", "click", 0, "\"31/2/2024\" is not a date.\nType it as 14/3/2025 (day/month/year)."},
        {"14/3/", "enter", 0, "\"14/3/\" is not a date."},
        {"7/3/2024x", "tab click", 0, "\"7/3/2024x\" is not a date."},
        {"1/1/1800", "shortcut", 0, "\"1/1/1800\" is before 1900."},
    };
    // The day the record should start on at the moment. A refused date leaves it alone, so each
    // refusal is checked against the last date taken.
    TDateTime first = At(0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
        WhenModal([&c](QWidget *modal) {
            auto *dialog = qobject_cast<TfChooseDate *>(modal);
            ASSERT_TRUE(dialog);
            // The focus widget is asked for next, and there is none to rely on until the dialog is
            // active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            EXPECT_FALSE(dialog->lblNotADate->isVisible()) << "nothing said before anything is typed";
            QWidget *box = QApplication::focusWidget();
            ASSERT_EQ(box, dialog->dtpDate) << "typing goes to the date";
            QTest::keyClicks(box, c.Typed);
            std::string finish = c.Finish;
            // Tab takes the focus from the date box before OK is clicked, so the typed text has to
            // survive the loss of focus as well.
            if (finish == "tab click") {
                QTest::keyClick(box, Qt::Key_Tab);
                finish = "click";
            }
            FinishTypedDate(box, finish, dialog->btnOk);
            // An accepted date has closed the dialog, so there is nothing more to check in it.
            if (c.First != 0)
                return;
            EXPECT_TRUE(dialog->isVisible()) << "the chooser stays open";
            EXPECT_TRUE(dialog->lblNotADate->isVisible());
            EXPECT_TRUE(dialog->lblNotADate->text().startsWith(QString::fromUtf8(c.Why)))
                << dialog->lblNotADate->text().toStdString();
            EXPECT_TRUE(dialog->dtpDate->hasFocus()) << "back to the date to correct it";
            // A refused dialog is still open and has to be closed here, or the trigger that opened
            // it would not return.
            dialog->btnCancel->click();
        });
        sheet->actnSetStartDate->trigger();
        Settle();
        if (c.First != 0)
            first = c.First;
        // The wake-up is the first item, hence the 6 hours added to the day.
        EXPECT_EQ(Timeline().getSpirometryReadOnly(0)->DateTime(), first + EncodeTime(6, 0, 0, 0));
    }

    // Corrected in the chooser, the date is taken.
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfChooseDate *>(modal);
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->dtpDate, "30/2/2024");
        // 30 February is refused, and the dialog stays open to be corrected within the same
        // handler.
        QTest::keyClick(dialog->dtpDate, Qt::Key_Return);
        ASSERT_TRUE(dialog->lblNotADate->isVisible());
        // The refused text is still in the box, so it is selected for the new date to replace it.
        QTest::keyClick(dialog->dtpDate, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->dtpDate, "29/2/2024");
        QTest::keyClick(dialog->dtpDate, Qt::Key_Return);
        // 2024 is a leap year, so 29 February exists and Enter takes it.
        EXPECT_FALSE(dialog->lblNotADate->isVisible());
    });
    sheet->actnSetStartDate->trigger();
    Settle();
    EXPECT_EQ(Timeline().getSpirometryReadOnly(0)->DateTime(),
              EncodeDate(2024, 2, 29) + EncodeTime(6, 0, 0, 0));
}

TEST_F(DataSheetEditingTest, ABlowsCommentKeepsItsStatusAndMayNotNameThePatient)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    sheet->FocusCell(3, 0);
    EXPECT_FALSE(sheet->actnReadingComment->isEnabled()) << "a cell without a reading";
    sheet->FocusCell(5, 0);
    ASSERT_TRUE(sheet->actnReadingComment->isEnabled());
    // Set before the dialog opens, which shows the name, and the name is then stored with the
    // comment.
    Options->UserName = "Dr Who";
    TScriptedMessageBoxes boxes;
    // One answer for the one refusal; the second click on OK must not raise a box.
    boxes.Answers = {QMessageBox::Ok};
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfEnterReadingComments *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Enter comment for reading");
        EXPECT_EQ(dialog->UserName(), "Dr Who");
        EXPECT_EQ(dialog->cbStatus->currentText(), "Unchecked");
        EXPECT_EQ(dialog->cbStatus->count(), 4);
        // The last of the four states, which the reading carries as rcsNotOK afterwards. The
        // choice has to outlast the refused comment, since it is not made again.
        dialog->cbStatus->setCurrentIndex(3);
        dialog->mComments->setPlainText("Ann coughed");
        dialog->btnOk->click();
        EXPECT_TRUE(dialog->isVisible()) << "a comment naming the patient stays";
        // "Ann" is the patient's name in ShowSheet. Without it the same remark is accepted and the
        // dialog closes.
        dialog->mComments->setPlainText("coughed");
        dialog->btnOk->click();
    });
    sheet->actnReadingComment->trigger();
    Settle();
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_TRUE(boxes.Asked[0].Text.startsWith("The comment contains personal details"));
    // Item 0 of the timeline is the wake-up at 06:00, so the reading of 06:10, the one in the
    // focused cell, is item 1.
    const TSpirometryReadingReadOnly *reading = Timeline().getReadingReadOnly(1);
    EXPECT_EQ(reading->Status(), rcsNotOK);
    EXPECT_EQ(reading->Comment(), "coughed");
    EXPECT_EQ(reading->UserName(), "Dr Who");
}

namespace {

// The left button pressed, moved and released over the grid's viewport.
void Mouse(TfMDE *sheet, QEvent::Type type, const QPoint &contentPoint)
{
    QWidget *viewport = sheet->pnlMain->viewport();
    // Callers give points in the coordinates of the grid's contents; converted here, such a point
    // may also lie outside the viewport, as a drag past the edge needs.
    const QPoint at = sheet->pnlMain->ToViewport(contentPoint);
    // The last button argument is the state after the event, so it is empty for a release, while a
    // move still reports the left button as held.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

QPoint CellCentre(TfMDE *sheet, int row, int column)
{
    // In the coordinates of the contents, ready for Mouse, which does the conversion; converting
    // here as well would shift the point twice.
    return sheet->pnlMain->CellRect(row, column).center();
}

} // namespace

TEST_F(DataSheetEditingTest, DraggingOverCellsSelectsThemAndPastTheEdgeScrollsTheDays)
{
    TfMDE *sheet = ShowSheet();
    ASSERT_TRUE(sheet);
    Mouse(sheet, QEvent::MouseButtonPress, CellCentre(sheet, 7, 0));
    Mouse(sheet, QEvent::MouseButtonRelease, CellCentre(sheet, 7, 0));
    EXPECT_FALSE(sheet->HasSelection()) << "a click selects nothing";

    Mouse(sheet, QEvent::MouseButtonPress, CellCentre(sheet, 7, 0));
    Mouse(sheet, QEvent::MouseMove, CellCentre(sheet, 9, 0));
    Mouse(sheet, QEvent::MouseButtonRelease, CellCentre(sheet, 9, 0));
    ASSERT_TRUE(sheet->HasSelection());
    // Rows 7 to 9 are 8 to 10 am, and each cell reaches half an hour to either side, so the
    // selection runs from 07:30 to 10:30.
    EXPECT_DOUBLE_EQ(sheet->SelStartDT(), At(0, 7, 30));
    EXPECT_DOUBLE_EQ(sheet->SelEndDT(), At(0, 10, 30));
    // Rows 8 and 9 lie in the selection and share a colour; row 12 lies outside it and must
    // differ.
    EXPECT_EQ(sheet->Week().Cell(8, 0).Colour, sheet->Week().Cell(9, 0).Colour);
    EXPECT_NE(sheet->Week().Cell(8, 0).Colour, sheet->Week().Cell(12, 0).Colour) << "greyed";
    sheet->FocusCell(15, 2);
    EXPECT_FALSE(sheet->HasSelection()) << "entering another cell ends it";

    // Three weeks of record, seen from the first day: past the right edge the view moves on a day at
    // once, then a day at each tick.
    {
        const TUpdateBracket updates(*Record->Editable());
        // The record had a single day. A reading on day 20 gives the view later days to scroll to.
        Record->Editable()->AddReading({400}, At(20, 8), {ortPEF});
    }
    Settle();
    sheet->ScrollTo(At(0, 0));
    const TDateTime first = sheet->FirstDayDate();
    // Kept as a time because the days move under the grid: after scrolling, row 5 of column 3 is a
    // later day, while the selection must still begin at the cell pressed.
    const TDateTime pivot = sheet->Week().CellDateTime(5, 3);
    Mouse(sheet, QEvent::MouseButtonPress, CellCentre(sheet, 5, 3));
    const QRect last = sheet->pnlMain->CellRect(5, MDEDays - 1);
    // On the height of row 5 but 60 pixels past the last column, so the row stays the same and
    // only the days move.
    const QPoint beyond(last.right() + 60, last.center().y());
    Mouse(sheet, QEvent::MouseMove, beyond);
    EXPECT_EQ(sheet->FirstDayDate(), first + 1);
    // No further mouse event is sent, so the second day has to come from a timer. The wait has a
    // deadline and asks for at least two days, as another tick may slip in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->FirstDayDate() >= first + 2; }, EventDeadlineMs));
    Mouse(sheet, QEvent::MouseButtonRelease, beyond);
    // Taken after the release, since the number of ticks that have run by then is not fixed.
    const TDateTime scrolled = sheet->FirstDayDate();
    ASSERT_TRUE(sheet->HasSelection());
    EXPECT_DOUBLE_EQ(sheet->SelStartDT(), pivot - 1.0 / 48);
    // The far end follows the last column as it stands after scrolling, at the row of the pointer.
    EXPECT_DOUBLE_EQ(sheet->SelEndDT(), sheet->Week().CellDateTime(5, MDEDays - 1) + 1.0 / 48);
    // Events run during this wait, so a timer that outlived the release could show itself by
    // moving the view.
    QTest::qWait(400);
    EXPECT_EQ(sheet->FirstDayDate(), scrolled) << "the scrolling ends with the button";
}

} // namespace

// An empty record started on a chosen day, as New Record leaves it, opens there: when it is made, after
// the sheet showed another record (Ctrl+W, Ctrl+Q), once saved empty and opened again, and after "Move /
// Set Start Date" chose another day. A reading typed there is stored on that day.
TEST_F(DataSheetEditingTest, AnEmptyRecordOpensOnItsChosenStartDate)
{
    const TDateTime chosen = EncodeDate(2023, 2, 6);
    const QString file = Path(QStringLiteral("Empty.TXF"));
    // Has a file name and a chosen start date but no items, so no reading or event can tell the
    // sheet which day to open on. The file name is needed for saving it later.
    const auto emptyRecord = [&] {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->Editable()->setFilename(file);
        record->Editable()->Demographic()->setChosenStartDate(chosen);
        return record;
    };
    // Ctrl and the key, where a user's keys go.
    const auto control = [](Qt::Key key) {
        // Falls back to the active window when no widget has the focus. An ASSERT here ends the
        // lambda only, so the test itself goes on to its next check.
        QWidget *target =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, Qt::ControlModifier);
        Settle();
    };
    // Something for Ctrl+W to go to, so that the sheet shows another record's days before it comes
    // back.
    Open(WeekRecord(QStringLiteral("Bob"), 40));
    QStringList seen;
    TfMDE *sheet = nullptr;
    // Notes the first day shown at each stage, as "made: Mon 06 Feb 2023". The four notes are
    // compared together at the end, so one failure shows the whole course. The sheet is captured
    // by reference because it is set again later.
    const auto look = [&](const char *when) {
        seen << QLatin1String(when) + QStringLiteral(": ") + sheet->Week().DayHeader(0) + QLatin1Char(' ') +
                    FormatDateTime(QStringLiteral("yyyy"), sheet->FirstDayDate());
    };
    Window->OpenNewRecord(emptyRecord(), chosen);
    Settle();
    sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    ASSERT_TRUE(sheet);
    // Taken from the sheet, because the container was handed over to the window when the record
    // was opened.
    Record = sheet->SerialSpirometryRecord();
    look("made");
    sheet->FocusCell(5, 0);
    control(Qt::Key_W);
    ASSERT_NE(sheet->SerialSpirometryRecord(), Record) << "the next record";
    control(Qt::Key_Q);
    ASSERT_EQ(sheet->SerialSpirometryRecord(), Record);
    look("back");

    Record->Saveable()->SaveToXMLNoOverwriteCheck();
    // The record is closed, so neither Record nor sheet may be used until both have been fetched
    // again after the file is opened.
    Controller->CloseAllNoCloseQuery();
    Settle();
    Window->DstOpenFiles({file});
    Settle();
    sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    ASSERT_TRUE(sheet);
    Record = sheet->SerialSpirometryRecord();
    ASSERT_NE(Record, nullptr);
    look("opened");

    // Another start date set on the sheet stays with the record as well.
    const TDateTime moved = EncodeDate(2023, 3, 13);
    // The start date is an edit of the record, so the reopened sheet is made writable before the
    // action is used.
    sheet->setReadOnly(false);
    WhenModal([moved](QWidget *modal) {
        auto *dialog = qobject_cast<TfChooseDate *>(modal);
        ASSERT_TRUE(dialog);
        dialog->setDate(moved);
        dialog->btnOk->click();
    });
    sheet->actnSetStartDate->trigger();
    // Bob's record went with the others at CloseAllNoCloseQuery, and the walk to the next record
    // and back needs him again.
    Open(WeekRecord(QStringLiteral("Bob"), 40));
    // The offscreen platform gives no window back its activation once a dialog has gone; a desktop does.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    sheet->FocusCell(5, 0);
    control(Qt::Key_W);
    ASSERT_NE(sheet->SerialSpirometryRecord(), Record) << "the next record";
    control(Qt::Key_Q);
    ASSERT_EQ(sheet->SerialSpirometryRecord(), Record);
    look("moved");
    EXPECT_EQ(seen, (QStringList{"made: Mon 06 Feb 2023", "back: Mon 06 Feb 2023", "opened: Mon 06 Feb 2023",
                                 "moved: Mon 13 Mar 2023"}));

    // Row 5 is 6 am of the first day shown. 400 is above either limit and is stored as typed.
    Type(sheet, 5, QStringLiteral("400"));
    // The record was empty until now, so this reading is the only item and item 0 below is sure to
    // be it.
    ASSERT_EQ(Timeline().Count(), 1);
    // Trunc drops the time of day and leaves the date, which has to be the day chosen last and not
    // the one the record was made with.
    EXPECT_EQ(Trunc(Timeline().getSpirometryReadOnly(0)->DateTime()), moved);
}
