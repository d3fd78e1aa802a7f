// The paper data sheet of records built here, laid out on a 300-dpi letter page with the preview form's
// margins: weeks and captions, where readings and events land, "Over" and "X ", a picture of one week for
// a look, and a three-week PDF read back with pdftotext.

#include "document/pageprnt.h"
#include "document/reportpainting.h"
#include "record/uobjects_customtimelines.h"
#include "shell/uprintmde.h"
#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support_gui/lookfolder.h"
#include "support_gui/pdftext.h"
#include "support_gui/recordingpaintdevice.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// One printed page and its grid, found from the lines drawn on it.
class TSheet
{
public:
    // Replays the page at its own size, so recorded coordinates are the page's own units,
    // unscaled. The painter must end before the lines are read back. A line with equal y at both
    // ends gives a row border and any other line gives a column border by its x1, so a slanted
    // line would count as a column. The sets sort the borders and merge lines drawn twice at the
    // same place.
    explicit TSheet(const TPagePrinterPage &page)
        : FPage(page.Size, page.Picture.logicalDpiX(), page.Picture.logicalDpiY())
    {
        QPainter painter(&FPage);
        ReplayPicture(painter, page.Picture, QSizeF(page.Size), QRectF(QPointF(0, 0), QSizeF(page.Size)));
        painter.end();
        std::set<double> rows, columns;
        for (const QLineF &line : FPage.AllLines())
            (line.y1() == line.y2() ? rows : columns).insert(line.y1() == line.y2() ? line.y1() : line.x1());
        Rows.assign(rows.begin(), rows.end());
        Columns.assign(columns.begin(), columns.end());
    }

    // The texts in a cell of the grid (column 0 the labels, row 0 the day names, row 30 the caption).
    QStringList TextsIn(int column, int row) const
    {
        // The texts come in the order they were drawn, so a label printed as two lines gives two
        // entries, and an empty list means that nothing starts in the cell.
        QStringList texts;
        for (const auto &text : FPage.Texts)
            if (CellOf(text.TopLeft) == std::pair(column, row))
                texts << text.Text;
        return texts;
    }

    // The date heading of the column that holds the text and the hour label of its row; every place the
    // text is printed, in order.
    QStringList PlacesOf(const QString &wanted) const
    {
        // Row 1 holds the dates and column 0 the hour labels: a text in column 3, row 13 of the
        // week of 4 March gives "06/03/2024 8 am". A text printed twice gives two entries, so
        // comparing with a one-entry list also proves that it was printed once.
        QStringList places;
        for (const auto &text : FPage.Texts) {
            if (text.Text != wanted)
                continue;
            const auto [column, row] = CellOf(text.TopLeft);
            places << TextsIn(column, 1).join(QString()) + QStringLiteral(" ") +
                          TextsIn(0, row).join(QString());
        }
        return places;
    }

    const TRecordingPaintDevice &Page() const { return FPage; }

    // Ascending y of the horizontal borders, not of the rows between them: 32 borders enclose rows
    // 0 to 30. Columns holds the vertical borders by x in the same way.
    std::vector<double> Rows;
    std::vector<double> Columns;

private:
    // Needs at least two row borders, because the first row's height is the measure. The first
    // border beyond the point, less one, is the cell's index: with borders 0, 100 and 200 a text
    // whose top is at 100 is looked up at 125, the first border beyond is number 2, and the row is
    // 1. A point left of the grid or above it gives -1, which matches no cell.
    std::pair<int, int> CellOf(const QPointF &topLeft) const
    {
        // A quarter row down from the text's top lies inside its row whatever the font's height.
        const double y = topLeft.y() + (Rows[1] - Rows[0]) / 4;
        const auto row = std::upper_bound(Rows.begin(), Rows.end(), y) - Rows.begin() - 1;
        const auto column =
            std::upper_bound(Columns.begin(), Columns.end(), topLeft.x()) - Columns.begin() - 1;
        return {static_cast<int>(column), static_cast<int>(row)};
    }

    TRecordingPaintDevice FPage;
};

// Prints to a PDF writer in a temporary folder. The order of the members matters: Writer is built
// from Folder's path and Printer is given Writer's address, so Folder comes first and Printer goes
// before Writer does.
class PrintMDETest : public ::testing::Test
{
protected:
    PrintMDETest() : Writer(Folder.filePath(QStringLiteral("sheet.pdf")))
    {
        // At 300 dots to the inch the writer's 18-point margins are a quarter inch, or 75 dots.
        Writer.setResolution(300);
        Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(18, 18, 18, 18), QPageLayout::Point));
        Printer.setPrinter(&Writer);
        Printer.setMarginTop(0.3233333333333333);
        Printer.setMarginBottom(0.3233333333333333);
        Printer.setMarginLeft(0.25);
        Printer.setMarginRight(0.25);
    }

    // The TPrintMDE is new for each call, but Printer and Sink live as long as the test. A second
    // call in one test therefore shows what happens to the pages of the first, and the messages
    // add up.
    void Print(const TSpirometryRecordReadOnly &record)
    {
        TPrintMDE().PrintToPagePrinter(record, Printer, Sink);
    }

    QTemporaryDir Folder;
    QPdfWriter Writer;
    TPagePrinter Printer;
    TRecordingSink Sink;
};

TEST_F(PrintMDETest, PrintsAPageAWeekFromTheMondayBeforeTheFirstDay)
{
    // Wednesday 6 March to Tuesday 12 March 2024.
    auto record =
        TRecordBuilder().Patient("Ann", "Lee", "H1").Reading(At(2, 8), 500).Reading(At(8, 20), 510).Build();
    // At counts its days from Monday 4 March 2024, so At(2, 8) is Wednesday 6 March at 8 am and
    // At(8, 20) is Tuesday 12 March at 8 pm. The two dates lie in different weeks, hence two
    // pages.
    Print(*record->Locked());
    ASSERT_EQ(Printer.PageCount(), 2);
    EXPECT_EQ(Writer.title(), "Data Sheet");
    EXPECT_TRUE(Sink.Messages.isEmpty());

    const TSheet first(Printer.GetPages(1));
    // The 31 rows are the day name, the date, four label rows, 24 hours and the caption. The eight
    // columns are the labels and seven days. These checks stop the test, since the cell numbers
    // below mean nothing on another grid.
    ASSERT_EQ(first.Rows.size(), 32u);
    ASSERT_EQ(first.Columns.size(), 9u);
    EXPECT_EQ(first.TextsIn(1, 0), QStringList({"Mon"}));
    EXPECT_EQ(first.TextsIn(1, 1), QStringList({"04/03/2024"}));
    EXPECT_EQ(first.TextsIn(7, 0), QStringList({"Sun"}));
    EXPECT_EQ(first.TextsIn(7, 1), QStringList({"10/03/2024"}));
    const QString today = FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date());
    EXPECT_EQ(first.TextsIn(0, 30),
              QStringList({today + ", Page 1 of 2, " + record->Locked()->LongDescriptionNoDates()}));
    EXPECT_EQ(first.TextsIn(0, 1), QStringList({"Date"}));
    EXPECT_EQ(first.TextsIn(0, 2), QStringList({"Start work time"}));
    EXPECT_EQ(first.TextsIn(0, 3), QStringList({"End work time"}));
    EXPECT_EQ(first.TextsIn(0, 4), QStringList({"Jobs done"}));
    EXPECT_EQ(first.TextsIn(0, 5), QStringList({"Treatment with", "times"}));
    // An hour's row is the hour plus 5: 1 am is row 6, 12 pm is row 17, and midnight counts as
    // hour 24, the last of its day, in row 29.
    EXPECT_EQ(first.TextsIn(0, 6), QStringList({"1 am"}));
    EXPECT_EQ(first.TextsIn(0, 17), QStringList({"12 pm"}));
    EXPECT_EQ(first.TextsIn(0, 29), QStringList({"12 am"}));
    EXPECT_EQ(first.PlacesOf("500"), QStringList({"06/03/2024 8 am"}));

    const TSheet second(Printer.GetPages(2));
    EXPECT_EQ(second.TextsIn(1, 1), QStringList({"11/03/2024"}));
    // The 15 is the length of ", Page 2 of 2, ", so the comparison stops just before the record's
    // description.
    EXPECT_EQ(second.TextsIn(0, 30).join(QString()).left(today.size() + 15), today + ", Page 2 of 2, ");
    EXPECT_EQ(second.PlacesOf("510"), QStringList({"12/03/2024 8 pm"}));
    EXPECT_TRUE(second.PlacesOf("500").isEmpty());
}

// Half hours go up after odd and even hours alike: 1:30 lands on 2 am and 2:30 on 3 am, which
// rounding halves to the even number would not give. A time that rounds to midnight goes to the 12
// am row that ends a day, so 00:10 is shown under the day before while 23:40 stays under its own.
TEST_F(PrintMDETest, PutsReadingsInTheRowOfTheirNearestHour)
{
    TRecordBuilder builder;
    const struct
    {
        TDateTime When;
        // The values differ from one another, so that looking a value up finds one reading. They
        // are whole numbers, which QString::number writes without decimals.
        float Value;
        int Page;
        QString Place;
    } cases[] = {
        {At(0, 7, 29), 408, 1, "04/03/2024 7 am"},
        {At(0, 7, 31), 409, 1, "04/03/2024 8 am"},
        {At(1, 1, 30), 404, 1, "05/03/2024 2 am"},
        {At(1, 2, 30), 405, 1, "05/03/2024 3 am"},
        {At(3, 0, 10), 401, 1, "06/03/2024 12 am"},
        {At(3, 0, 30), 402, 1, "07/03/2024 1 am"},
        {At(4, 0, 40), 403, 1, "08/03/2024 1 am"},
        {At(5, 23, 40), 406, 1, "09/03/2024 12 am"},
        // The first minutes of the second page's Monday belong to the first page's Sunday.
        {At(7, 0, 10), 407, 1, "10/03/2024 12 am"},
        {At(7, 12, 0), 410, 2, "11/03/2024 12 pm"},
    };
    for (const auto &c : cases)
        builder.Reading(c.When, c.Value);
    Print(builder.View());
    ASSERT_EQ(Printer.PageCount(), 2);
    const TSheet pages[] = {TSheet(Printer.GetPages(1)), TSheet(Printer.GetPages(2))};
    // Page counts from 1: for page 1 the indexes are 0 for its own sheet and 1 for the other, for
    // page 2 they are 1 and 0. A reading must be on its own sheet and missing from the other.
    for (const auto &c : cases) {
        const QString value = QString::number(c.Value);
        EXPECT_EQ(pages[c.Page - 1].PlacesOf(value), QStringList({c.Place})) << value.toStdString();
        EXPECT_TRUE(pages[2 - c.Page].PlacesOf(value).isEmpty()) << value.toStdString();
    }
    // Column 1, row 29 is the midnight that ends Monday 4 March. The 00:10 reading of Monday 11
    // March would turn up here if it were moved to its own weekday instead of to the Sunday
    // before.
    EXPECT_TRUE(pages[0].TextsIn(1, 29).isEmpty()) << "nothing in Monday's own midnight";
}

TEST_F(PrintMDETest, StartsTheFirstWeekOnTheDayAMondayAfterMidnightReadingIsShownOn)
{
    // The first reading, at 00:10 on Monday 11 March, is Sunday 10 March's last: the sheet starts on
    // Monday 4 March so that it is printed.
    auto record = TRecordBuilder().Reading(At(7, 0, 10), 420).Reading(At(8, 12), 430).Build();
    Print(*record->Locked());
    // Counting from the reading's own date would give one page, 11 to 17 March, with no column for
    // the Sunday that 420 belongs to.
    ASSERT_EQ(Printer.PageCount(), 2);
    const TSheet first(Printer.GetPages(1));
    EXPECT_EQ(first.TextsIn(1, 1), QStringList({"04/03/2024"}));
    EXPECT_EQ(first.PlacesOf("420"), QStringList({"10/03/2024 12 am"}));
    EXPECT_EQ(TSheet(Printer.GetPages(2)).PlacesOf("430"), QStringList({"12/03/2024 12 pm"}));
}

TEST_F(PrintMDETest, OverprintsASecondReadingWithOverAndASecondEventWithX)
{
    TRecordBuilder record;
    // Pairs that share a row: 6:00 and 6:10 both round to 6 am, and 10:05 and 10:20 both round to
    // 10 am. The noon reading and the 10 pm event stand alone and must be printed without an
    // overprint.
    record.Event(oeWakeUp, At(2, 6, 0))
        .Event(oeMedication, At(2, 6, 10))
        .Reading(At(2, 10, 5), 500)
        .Reading(At(2, 10, 20), 480)
        .Reading(At(2, 12, 0), 490)
        .Event(oeGoToBed, At(2, 22, 0));
    auto symptoms = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Symptoms"), 0, 10, 0);
    record.Demographic().CustomTimelines()->Add(symptoms);
    record.Custom(0, 3.5f, At(2, 14, 0));
    Print(record.View());
    ASSERT_EQ(Printer.PageCount(), 1);
    const TSheet sheet(Printer.GetPages(1));
    EXPECT_EQ(sheet.PlacesOf("500"), QStringList({"06/03/2024 10 am"}));
    EXPECT_EQ(sheet.PlacesOf("Over"), QStringList({"06/03/2024 10 am"}));
    EXPECT_TRUE(sheet.PlacesOf("480").isEmpty()) << "the second value is not printed";
    EXPECT_EQ(sheet.PlacesOf("490"), QStringList({"06/03/2024 12 pm"}));
    EXPECT_EQ(sheet.PlacesOf("w"), QStringList({"06/03/2024 6 am"}));
    EXPECT_EQ(sheet.PlacesOf("X "), QStringList({"06/03/2024 6 am"}));
    EXPECT_TRUE(sheet.PlacesOf("i").isEmpty());
    EXPECT_EQ(sheet.PlacesOf("b"), QStringList({"06/03/2024 10 pm"}));
    // Column 3 is Wednesday and row 19 is 14 plus 5, the 2 pm row.
    EXPECT_TRUE(sheet.TextsIn(3, 19).isEmpty()) << "a custom timeline's value at 2 pm is no event";

    // "Over" and "X " cover what lies beneath: each text's cell is filled white first.
    const TRecordingPaintDevice::TText *over = sheet.Page().findText("Over");
    ASSERT_NE(over, nullptr);
    // The point tested is one unit in from the text's top left corner, inside the cell rather than
    // on its edge. It is enough that one white rectangle on the page contains it.
    const auto covers = [&](const TRecordingPaintDevice::TText &text) {
        return std::any_of(sheet.Page().Rects.begin(), sheet.Page().Rects.end(), [&](const auto &rect) {
            return rect.Brush.color() == Qt::white && rect.Rect.contains(text.TopLeft + QPointF(1, 1));
        });
    };
    EXPECT_TRUE(covers(*over));
    EXPECT_TRUE(covers(*sheet.Page().findText("X ")));
}

TEST_F(PrintMDETest, ARecordWithoutItemsPrintsNoPageAndSaysSo)
{
    // A record with a reading is printed first so that there is a page to get rid of. The single
    // message expected below also proves that this first print reported nothing.
    auto earlier = TRecordBuilder().Reading(At(2, 8), 500).Build();
    Print(*earlier->Locked());
    ASSERT_EQ(Printer.PageCount(), 1);
    auto empty = TRecordBuilder().Build();
    Print(*empty->Locked());
    EXPECT_EQ(Printer.PageCount(), 0) << "no page dated 1899, and none left from before";
    EXPECT_FALSE(Printer.Printing());
    ASSERT_EQ(Sink.Messages.size(), 1);
    EXPECT_EQ(Sink.Captions.first(), "Data Sheet");
    EXPECT_EQ(Sink.Messages.first(),
              "The record has no readings or events, so there is no data sheet to print.");
}

TEST_F(PrintMDETest, PrintsWithoutAPrinter)
{
    // This local printer gets no setPrinter call, unlike the fixture's. The pages must still be
    // laid out and recorded with the full grid of nine column borders.
    TPagePrinter printer;
    auto record = TRecordBuilder().Weeks(2).Build();
    TPrintMDE().PrintToPagePrinter(*record->Locked(), printer, Sink);
    EXPECT_EQ(printer.PageCount(), 2);
    EXPECT_EQ(TSheet(printer.GetPages(1)).Columns.size(), 9u);
}

TEST_F(PrintMDETest, PrintsThreeWeeksIntoAPdfThatShowsEachWeeksDates)
{
    auto record = TRecordBuilder().Patient("Ann", "Lee", "H1").Weeks(3).Build();
    Print(*record->Locked());
    ASSERT_EQ(Printer.PageCount(), 3);

    // One week for a look, at a third of the printer's resolution.
    const TPagePrinterPage &page = Printer.GetPages(1);
    // The picture is scaled from the page's size to the image's rectangle. It is saved for a
    // person to look at, and no check depends on it.
    QImage image(page.Size / 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ReplayPicture(painter, page.Picture, QSizeF(page.Size), QRectF(image.rect()));
    painter.end();
    image.save(LookFolder() + QStringLiteral("datasheet-week1.png"));

    // Until here the pages are held by the page printer. This call sends them to the PDF writer,
    // so it must come before the file is read.
    ASSERT_TRUE(Printer.Print());
    const QStringList pdf = PdfPageTexts(Folder.filePath(QStringLiteral("sheet.pdf")));
    ASSERT_EQ(pdf.size(), 3);
    for (int week = 0; week < 3; ++week) {
        for (int day = 0; day < 7; ++day) {
            // Week 1, day 6 is At(13, 0), Sunday 17 March, counting weeks from 0.
            const QString date = FormatDateTime(QStringLiteral("dd/mm/yyyy"), At(7 * week + day, 0));
            EXPECT_TRUE(pdf[week].contains(date)) << "week " << week + 1 << " lacks " << date.toStdString();
        }
        EXPECT_TRUE(pdf[week].contains(QStringLiteral("Page %1 of 3").arg(week + 1)));
        EXPECT_TRUE(pdf[week].contains(QStringLiteral("Treatment with")));
    }
    // At(7, 0) is 11 March, the Monday of the second page. Its absence from the first shows that
    // the dates are split by week and not repeated on the pages.
    EXPECT_FALSE(pdf[0].contains(FormatDateTime(QStringLiteral("dd/mm/yyyy"), At(7, 0))));
    // Pictures of the PDF pages, again for a look: the tool's result is not checked. execute waits
    // for the tool to finish, which it must, because the temporary folder with the PDF is removed
    // with the fixture.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                       Folder.filePath(QStringLiteral("sheet.pdf")),
                       LookFolder() + QStringLiteral("datasheet-pdf")});
}

} // namespace
