// The week the data sheet shows: what each cell holds, the labels, moving through the record and the
// three colourings.

#include "analysis/ucalcobjects.h"
#include "record/tdfexceptions.h"
#include "shell/umde_colours.h"
#include "shell/umde_week.h"
#include "shelltesting.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

// A record shown on the data sheet as the window shows it: calculated on its solar settings (or with
// the day interpretation switched on), the week filled from the calculation's list.
class ShownWeek
{
public:
    // Keeps a reference to the builder, which therefore has to outlive the shown week.
    explicit ShownWeek(TRecordBuilder &record, bool byDay = false) : FRecord(record)
    {
        // Works on a copy of the settings, so that switching the day interpretation leaves the
        // record's own as they were.
        FSettings.Editable()->Copy(*record.View().Demographic()->SolarInterpretation());
        FSettings.Editable()->setDay(byDay);
        Data = CalculateRecord(record.View(), *FSettings.Locked(), Sink);
        const TPseudoDayListReadOnly *days = Data->PseudoDays();
        // Done before the linear list is handed over, as the week is filled from that list.
        days->SyncLinearList();
        Week.SetList(days->Linearlist(), days, Data->ExtremeValues(), ortPEF);
        Week.setDisplayMode(byDay ? mdedByOrderInterpreted : mdedByDateTimeSolar);
        Week.setFirstDayDate(At(0, 0));
        // Comes last: what the cells hold depends on the list, the display mode and the first day
        // set above.
        Week.Fill();
    }
    const TWorkExposureListReadOnly &Exposures() const { return *FSettings.Locked()->WorkExposures(); }

    TRecordingSink Sink;
    std::unique_ptr<TCalculateTelvo2bScore> Data;
    // Declared after Data and so destroyed before it, since it is given lists that belong to the
    // calculation.
    TMDEWeek Week;

private:
    TRecordBuilder &FRecord;
    TInterpretationContainer FSettings;
};

TEST(MDEWeek, PutsEachReadingInTheRowOfItsNearestHour)
{
    TRecordBuilder record;
    record.Reading(At(1, 0, 20), 401)
        .Reading(At(1, 23, 40), 402)
        .Reading(At(2, 7, 29), 403)
        .Reading(At(2, 7, 31), 404)
        .Reading(At(3, 0, 30), 405)
        .Reading(At(3, 1, 30), 406)
        .Reading(At(3, 2, 30), 407);
    // The week starts on day 0, so the column is the day's number, except that 00:20 on day 1
    // falls into column 0.
    ShownWeek shown(record);
    const struct
    {
        int Row, Column;
        const char *Text;
        const char *Why;
    } cases[] = {
        {23, 0, "401", "00:20 is the day before's 12 am row"},
        {23, 1, "402", "23:40 is its own day's 12 am row"},
        {6, 2, "403", "07:29 is 7 am"},
        {7, 2, "404", "07:31 is 8 am"},
        {0, 3, "405", "00:30 is 1 am of its own day"},
        {1, 3, "406", "01:30 is 2 am"},
        {2, 3, "407", "02:30 is 3 am, not an overlap with 01:30"},
        {22, 1, "", "an empty cell"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shown.Week.Cell(c.Row, c.Column).Text, c.Text) << c.Why;
        // An empty text goes with no reading and a value with exactly one, so the test also
        // catches a reading kept but not shown.
        EXPECT_EQ(shown.Week.Cell(c.Row, c.Column).Readings.size(), std::string(c.Text).empty() ? 0U : 1U)
            << c.Why;
    }
    EXPECT_EQ(shown.Week.ReadingMarks(1).size(), 1U) << "00:20 of day 1 marks day 0's strip";
    EXPECT_EQ(shown.Week.ReadingMarks(0).size(), 1U);
    // A strip covers its column's half-open day, from 00:30 to the next 00:30, a second in at each end.
    EXPECT_EQ(shown.Week.StripStart(0), At(0, 0, 30, 1));
    EXPECT_EQ(shown.Week.StripEnd(0), At(1, 0, 29, 59));
}

TEST(MDEWeek, TwoReadingsOrEventsInOneHourOverlapAndTheHintListsBoth)
{
    TRecordBuilder record;
    record.Event(oeWakeUp, At(0, 6, 0))
        .Event(oeMedication, At(0, 6, 10))
        .Reading(At(0, 9, 5), 410)
        .Reading(At(0, 9, 20), 420)
        .Reading(At(0, 12, 0), 430)
        .Event(oeGoToBed, At(0, 22, 0));
    ShownWeek shown(record);
    // 09:05 and 09:20 are both nearest to 9 am, row 8. The cell shows a word in place of a value
    // but keeps both readings.
    const TMDECell &overlap = shown.Week.Cell(8, 0);
    EXPECT_EQ(overlap.Text, "Overlap");
    EXPECT_EQ(overlap.Readings.size(), 2U);
    // One line for each reading, in order of time.
    const QStringList hint = shown.Week.CellHint(8, 0).split('\n');
    ASSERT_EQ(hint.size(), 2);
    EXPECT_TRUE(hint[0].contains("410")) << hint[0].toStdString();
    EXPECT_TRUE(hint[1].contains("420")) << hint[1].toStdString();
    EXPECT_EQ(shown.Week.Cell(11, 0).Text, "430") << "the next reading is shown on its own";

    // 06:00 and 06:10 share row 5, so one picture stands for both events and the hint has to name
    // them.
    EXPECT_EQ(shown.Week.Cell(5, 0).Picture, mdepSeveralEvents);
    EXPECT_EQ(shown.Week.EventHint(5, 0).toStdString(),
              "Wake Up, 4 March 6:00 am\nTaken Medication, 4 March 6:10 am");
    EXPECT_EQ(shown.Week.Cell(21, 0).Picture, mdepGoToBed);
    // Overlapping readings do not bring up an event picture; a cell keeps readings and events
    // apart.
    EXPECT_EQ(shown.Week.Cell(8, 0).Picture, mdepNone);
}

TEST(MDEWeek, ReviewedReadingsAreItalicBadOnesStruckOutAndOutliersBold)
{
    TRecordBuilder record;
    // Eight readings a day at ten past every second hour, from 512 at 06:10 to 540 at 20:10. This
    // even curve makes the 150 below stand out.
    record.Diary(3, [](TRecordBuilder &day, int d) {
        for (int hour = 6; hour <= 20; hour += 2)
            day.Reading(At(d, hour, 10), 500 + 2 * hour);
    });
    record.Reading(At(1, 15, 0), 150);
    // The index counts from 0, which is 06:10, so 1 is 08:10 in row 7 and 2 is 10:10 in row 9. The
    // statuses are set before the week is filled, or its cells would not show them.
    record.Timeline().getReading(1)->setStatus(rcsOK);
    record.Timeline().getReading(2)->setStatus(rcsNotOK);
    ShownWeek shown(record);
    const struct
    {
        int Row;
        bool Bold, Italic, StrikeOut;
        const char *Why;
    } cases[] = {
        {5, false, false, false, "an unchecked reading is plain"},
        {7, false, true, false, "a reviewed reading is italic"},
        {9, false, true, true, "a bad one italic and struck out"},
    };
    for (const auto &c : cases) {
        const TMDECell &cell = shown.Week.Cell(c.Row, 0);
        EXPECT_EQ(cell.Bold, c.Bold) << c.Why;
        EXPECT_EQ(cell.Italic, c.Italic) << c.Why;
        EXPECT_EQ(cell.StrikeOut, c.StrikeOut) << c.Why;
    }
    // Without an extreme value found by the calculation, the bold check below would test nothing.
    ASSERT_GT(shown.Data->ExtremeValues()->Count(), 0);
    EXPECT_EQ(shown.Week.Cell(14, 1).Text, "150");
    EXPECT_TRUE(shown.Week.Cell(14, 1).Bold) << "the outlier";
}

TEST(MDEWeek, AnItemPassedOffAsAnEventRaises)
{
    EXPECT_EQ(MDEEventPicture(oeDiscontinuity), mdepDiscontinuity);
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too: it ends
    // with the number of the item type.
    try {
        MDEEventPicture(oeReading);
        FAIL() << "no exception";
    } catch (const ETDFException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not an event marker: ") + QString::number(int(oeReading)));
    }
}

TEST(MDEWeek, LabelsByDateAndByOrder)
{
    TRecordBuilder record;
    record.Days(3);
    ShownWeek byDate(record);
    EXPECT_EQ(byDate.Week.CornerText(), "Time");
    EXPECT_EQ(byDate.Week.DayHeader(0), "Mon 04 Mar");
    EXPECT_EQ(byDate.Week.YearText(), "2024");
    EXPECT_EQ(byDate.Week.HourLabel(0), "1 am");
    EXPECT_EQ(byDate.Week.HourLabel(11), "12 pm");
    EXPECT_EQ(byDate.Week.HourLabel(23), "12 am");
    EXPECT_FALSE(byDate.Week.ReadingMarks(0).empty());
    EXPECT_FALSE(byDate.Week.EventMarks(0).empty());

    // The same record by order: rows and columns are then numbered instead of dated, and the
    // headers run on to Pseudo 7 although the record was built with Days(3).
    ShownWeek byOrder(record, true);
    EXPECT_EQ(byOrder.Week.CornerText(), "Order");
    EXPECT_EQ(byOrder.Week.DayHeader(0), "Pseudo 1");
    EXPECT_EQ(byOrder.Week.DayHeader(6), "Pseudo 7");
    EXPECT_EQ(byOrder.Week.YearText(), "");
    EXPECT_EQ(byOrder.Week.HourLabel(0), "1");
    EXPECT_EQ(byOrder.Week.HourLabel(23), "24");
    // The strips belong to the view by date; by order a column has no clock time to place a mark
    // at.
    for (int column = 0; column < MDEDays; ++column) {
        EXPECT_TRUE(byOrder.Week.ReadingMarks(column).empty());
        EXPECT_TRUE(byOrder.Week.EventMarks(column).empty());
    }
    // The first pseudo-day's items one per row, nothing of them editable.
    const TSpirometryListReadOnly &first = *byOrder.Data->PseudoDays()->getPseudoDayReadOnly(0)->Records();
    ASSERT_GT(first.Count(), 2);
    // A pseudo-day may hold more items than the sheet has rows, so the loop stops at whichever
    // ends first.
    for (int i = 0; i < std::min(first.Count(), MDEHours); ++i) {
        const TMDECell &cell = byOrder.Week.Cell(i, 0);
        // Although the row shows something, its lists are empty, for both kinds of item. Only the
        // picture or the text tells what is there.
        EXPECT_TRUE(cell.Readings.empty() && cell.Events.empty());
        if (first.getSpirometryReadOnly(i)->IsEventMarker())
            EXPECT_NE(cell.Picture, mdepNone) << i;
        else
            EXPECT_FALSE(cell.Text.isEmpty()) << i;
    }
}

TEST(MDEWeek, ReadOnlyTheLastDayStaysInTheLastColumnWhileEditingTheViewRunsPast)
{
    TRecordBuilder record;
    record.Days(5);
    ShownWeek shown(record);
    TMDEWeek &week = shown.Week;
    week.GoToStart();
    EXPECT_EQ(week.FirstDayDate(), At(0, 0));
    week.MoveDays(MDEDays);
    week.ClampFirstDay(false);
    // The last of the five days is day 4. Put into column 6 it makes the first column day 4 - 6 =
    // -2, so the jump to day 7 is taken back.
    EXPECT_EQ(week.FirstDayDate(), At(4 - 6, 0)) << "a record shorter than a week ends in the last column";
    week.Fill();
    EXPECT_FALSE(week.Cell(5, 6).Text.isEmpty()) << "the last day's first reading";

    week.GoToStart();
    week.MoveDays(MDEDays);
    week.ClampFirstDay(true);
    // While editing, the same move stands, although day 7 lies past the record's last day, so new
    // days can be entered.
    EXPECT_EQ(week.FirstDayDate(), At(7, 0));
    week.setFirstDayDate(-100);
    week.ClampFirstDay(true);
    // Dates count days from 30 December 1899, so 1 January 1900 is day 2.
    EXPECT_EQ(week.FirstDayDate(), 2.0) << "never before 1 January 1900";

    TMDECellPlace cell;
    week.setFirstDayDate(At(0, 0));
    // False means the week did not have to move. 09:40 is nearest to 10 am, row 9, and day 3 is in
    // sight as column 3.
    EXPECT_FALSE(week.GoToDateTime(At(3, 9, 40), cell));
    EXPECT_EQ(cell, (TMDECellPlace{9, 3}));
    // Day 19 lies outside the shown days 0 to 6, so the week moves to begin on day 18, which
    // leaves one day before the target in view.
    EXPECT_TRUE(week.GoToDateTime(At(20, 0, 10), cell)) << "00:10 is day 19's";
    EXPECT_EQ(week.FirstDayDate(), At(18, 0)) << "the day comes in as the second column";
    EXPECT_EQ(cell, (TMDECellPlace{23, 1}));
}

TEST(MDEWeek, WorkShiftsTakeTheirExposureColourAndASelectionLightensThem)
{
    TRecordBuilder record;
    record.Days(2);
    ShownWeek shown(record);
    const TColor work = shown.Exposures().getWorkExposureReadOnly(0)->Colour();
    // If the exposure's colour were white, the checks could not tell a shift from free time.
    ASSERT_NE(work, MDEWhite);
    shown.Week.ColourByWorkExposure(shown.Exposures());
    // The shift runs from 08:00 to 16:00: from the 8 am row to the 3 pm row, for a cell belongs to the
    // shift of the first end-work after its hour.
    for (const auto &[row, colour] :
         {std::pair{6, MDEWhite}, {7, work}, {11, work}, {14, work}, {15, MDEWhite}})
        EXPECT_EQ(shown.Week.Cell(row, 1).Colour, colour) << row;
    // The record has days 0 and 1, so column 2 must stay white even at an hour that is working
    // time on the days before.
    EXPECT_EQ(shown.Week.Cell(10, 2).Colour, MDEWhite) << "after the record";

    // A selection is laid over the shift colours and includes both its ends: 5 am is row 4 and 9
    // am is row 8, while rows 3 and 9 keep their plain colours.
    shown.Week.ColourByWorkExposure(shown.Exposures(), At(0, 5, 0), At(0, 9, 0));
    EXPECT_EQ(shown.Week.Cell(3, 0).Colour, MDEWhite);
    EXPECT_EQ(shown.Week.Cell(4, 0).Colour, SelectedCellColour(MDEWhite)) << "5 am, the selection's start";
    EXPECT_EQ(shown.Week.Cell(8, 0).Colour, SelectedCellColour(work)) << "9 am, its end";
    EXPECT_EQ(shown.Week.Cell(9, 0).Colour, work);

    // The sheet is coloured afresh by each call, so row 8, lightened just before, is back to the
    // plain shift colour.
    shown.Week.ColourByWorkExposure(shown.Exposures(), At(0, 9, 0), At(0, 10, 0));
    EXPECT_EQ(shown.Week.Cell(8, 0).Colour, work) << "a selection of one hour is no selection";
}

TEST(MDEWeek, ByOrderAShiftColoursFromItsStartToItsEnd)
{
    TRecordBuilder record;
    record.Days(2);
    ShownWeek shown(record, true);
    const TColor work = shown.Exposures().getWorkExposureReadOnly(0)->Colour();
    shown.Week.ColourByWorkExposure(shown.Exposures());
    const TSpirometryListReadOnly &first = *shown.Data->PseudoDays()->getPseudoDayReadOnly(0)->Records();
    int start = -1, end = -1;
    // By order a row is the item's index in the pseudo-day, so the shift's rows have to be looked
    // up instead of worked out from the clock.
    for (int i = 0; i < first.Count(); ++i) {
        if (first.getSpirometryReadOnly(i)->ItemType() == oeStartWork)
            start = i;
        if (first.getSpirometryReadOnly(i)->ItemType() == oeEndWork)
            end = i;
    }
    // The start must not be the first item, because the row above it is checked as well.
    ASSERT_TRUE(start > 0 && end > start);
    EXPECT_EQ(shown.Week.Cell(start - 1, 0).Colour, MDEWhite);
    EXPECT_EQ(shown.Week.Cell(start, 0).Colour, work);
    // The end-work item has a row of its own here and is coloured, whereas by date the 4 pm row,
    // where the shift ends, stays white.
    EXPECT_EQ(shown.Week.Cell(end, 0).Colour, work);
    EXPECT_EQ(shown.Week.Cell(end + 1, 0).Colour, MDEWhite);
}

TEST(MDEWeek, TheDayInterpretationOverlayShowsOverlapsInRed)
{
    TRecordBuilder record;
    record.Days(3);
    ShownWeek shown(record);
    // Day 0 from 06:00 to 23:00; day 1 starts before day 0 ends and runs to 23:00 of day 1.
    shown.Week.ColourByDayInterpretation({{At(0, 6, 0), At(0, 23, 0)}, {At(0, 20, 0), At(1, 23, 0)}});
    // A row is the hour less one: 06:00 is row 5, 20:00 row 19 and 23:00 row 22. An end is grey
    // only where no other day covers it: row 22 is red in column 0, where both days meet, and grey
    // in column 1. The second day's start at row 19 gets no mark of its own.
    const struct
    {
        int Row, Column;
        TColor Colour;
        const char *Why;
    } cases[] = {
        {4, 0, MDEWhite, "before the first day"},
        {5, 0, MDEDayEndGrey, "the first day's start"},
        {6, 0, MDEEvenDayTeal, "inside the first day"},
        {19, 0, MDEEvenDayTeal, "the second day's start cell keeps the first day's colour"},
        {20, 0, MDEOverlapRed, "both days"},
        {22, 0, MDEOverlapRed, "the first day's end, overlapped"},
        {23, 0, MDEOddDayBlue, "the second day alone"},
        {21, 1, MDEOddDayBlue, "the second day alone"},
        {22, 1, MDEDayEndGrey, "the second day's end, later than the first's"},
        {23, 1, MDEWhite, "after the last day"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown.Week.Cell(c.Row, c.Column).Colour, c.Colour) << c.Why;
}

TEST(MDEWeek, SelectedColoursAreLightenedOnTheZeroTo240Scale)
{
    const struct
    {
        // The lowest byte is red and the third is blue, so 0x00C08000 has blue 0xC0, green 0x80
        // and no red.
        TColor Colour;
        // Hue, luminance and saturation, each from 0 to 240. For teal the luminance is 128 × 240 /
        // (2 × 255), rounded to 60. The greys are given hue 160 and saturation 0.
        THLSColour HLS;
        // The hue of a colour between the primaries is rounded to the scale and comes back a step off.
        TColor Back;
    } cases[] = {
        {0x000000FF, {0, 120, 240}, 0x000000FF},  // red
        {0x00808000, {120, 60, 240}, 0x00808000}, // teal
        {0x00C08000, {133, 90, 240}, 0x00BF8200}, // the odd days' blue
        {0x00FFFFFF, {160, 240, 0}, 0x00FFFFFF},  // white: a grey has no hue
        {0x00909090, {160, 136, 0}, 0x00909090},  {0x00000000, {160, 0, 0}, 0x00000000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ColorRGBToHLS(c.Colour), c.HLS) << std::hex << c.Colour;
        // For the odd days' blue the true hue is 133.3, kept as 133. Going back, green becomes 180
        // × 27 / 40, about 122, which is 130 or 0x82 of 255; blue becomes 180 × 255 / 240, which
        // is 191 or 0xBF.
        EXPECT_EQ(ColorHLSToRGB(c.HLS), c.Back) << std::hex << c.Colour;
    }
    // White: luminance 240 + (127 - 240) / 2 = 184, a grey of 184 × 255 / 240.
    EXPECT_EQ(SelectedCellColour(MDEWhite), TColor(0x00C3C3C3));
    // Teal: luminance 60 + 33 = 93, saturation 240 - 180 = 60.
    EXPECT_EQ(ColorRGBToHLS(SelectedCellColour(MDEEvenDayTeal)), (THLSColour{120, 93, 60}));
    // The spread is 93 × 60 / 240 = 23, so blue and green are 93 + 23 = 116 and red is 93 - 23 =
    // 70. Scaled by 255 / 240 these are 123 and 74, or 0x7B and 0x4A.
    EXPECT_EQ(SelectedCellColour(MDEEvenDayTeal), TColor(0x007B7B4A));
}

} // namespace
