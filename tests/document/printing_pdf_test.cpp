// Printing end to end: a three-page report with a header, a footer with page fields and a landscape
// middle page, laid out for an A4 PDF at 600 dpi and printed with ranges, copies, collation and reverse
// order; pdfinfo and pdftotext read the files back (the test fails when they are missing or fail).

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_tableobject.h"
#include "document/jarnreportstyles.h"
#include "document/printtarget.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"
#include "support_gui/lookfolder.h"
#include "support_gui/pdftext.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Problems are recorded with ADD_FAILURE, which marks the test as failed but lets it run on. A
// missing program gives an empty string, while a program that fails still gives whatever it wrote
// to standard output, so callers must cope with empty or partial text.
QString RunPdfTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is missing: install poppler-utils";
        return {};
    }
    QProcess process;
    process.start(path, arguments);
    // The wait, at most 30 seconds, also returns false when the program could not start. The exit
    // code is therefore looked at only once the process has finished.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// With no modifiers the text follows below what came before; BuildReport passes crpPageDown to put
// its second and third body paragraphs on new pages.
void AddPageText(TJarnReportDocumentObjectList &list, const QString &text,
                 TJarnReportChangePositionTypes modifiers = {})
{
    AddParagraph(list, text, 100, cmtRmg, crpBelow, modifiers, true, true);
}

// Three pages, the second in landscape; each body names its page and keeps a page field.
void BuildReport(TJarnReportDocument &document)
{
    // Header and footer are object lists of their own inside the document, filled with the same
    // helpers as the body. The footer's fields are replaced by the page number and the page count
    // when printed.
    AddSetStyle(document.Header(), 7);
    AddPageText(document.Header(), QStringLiteral("Telvo interpretation report"));
    AddSetStyle(document.Footer(), 25);
    AddPageText(document.Footer(), QStringLiteral("Page {$PG} of {$PGC}"));
    AddSetStyle(document, 1);
    AddTitle(document, QStringLiteral("Serial peak flow"), 21, crpBelow, {});
    AddSetStyle(document, 16);
    // The field is put in the body on purpose: only the header and footer have fields replaced, so
    // this text must come out with {$PG} unchanged.
    AddPageText(document, QStringLiteral("Body page 1 {$PG}"));
    // The orientation is set before the paragraph that moves to the next page, so it shapes the
    // page about to begin and leaves page 1 in portrait. The switch back before page 3 works in
    // the same way and gives the sequence P, L, P.
    AddSetOrientation(document, poLandscape);
    AddPageText(document, QStringLiteral("Body page 2"), crpPageDown);
    AddSetOrientation(document, poPortrait);
    AddPageText(document, QStringLiteral("Body page 3"), crpPageDown);
}

// The sink travels with the result so that a test can read the messages of the layout and the
// printing after the drawer is gone.
struct TPrintedReport
{
    TRecordingSink Sink;
    bool Printed = false;
};

// Lays the document out for an A4 PDF at 600 dpi and prints it with the arguments given.
TPrintedReport PrintToPdf(const QString &file, void (*build)(TJarnReportDocument &), int from, int to,
                          int copies, bool collate, bool reverse)
{
    // The result is declared before the drawer, so the sink the drawer was given is still alive
    // when the drawer is destroyed at the end of the function.
    TPrintedReport result;
    QPdfWriter writer(file);
    writer.setResolution(600);
    // The writer's page has no margins of its own. The report's margins, 20 mm left and right and
    // 15 mm top and bottom, come in only with the layout given to DrawDocument.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    TPrintTarget target(writer);
    TJarnReportStyleDefault style;
    TJarnReportPrinterDrawer drawer(target, result.Sink);
    TJarnReportDocument document;
    build(document);
    drawer.DrawDocument(document, &style,
                        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter));
    // Printing follows the layout in a separate step. After a failed layout it returns false, and
    // the reason is found in the sink. The writer is local, so the PDF is complete by the time a
    // caller opens it.
    result.Printed = drawer.Print(false, from, to, copies, collate, reverse);
    return result;
}

// The body page each printed page shows, in order.
QList<int> BodyPages(const QString &pdf)
{
    // A page without the body text counts as 0 rather than being left out, so the list has one
    // entry for each page and a stray page shows in the comparison. The pattern reads a single
    // digit, enough for three pages, and is case-sensitive, so the footer's "Page 1 of 3" cannot
    // match.
    QList<int> pages;
    const QStringList texts = PdfPageTexts(pdf);
    static const QRegularExpression body(QStringLiteral("Body page (\\d)"));
    for (const QString &text : texts) {
        const QRegularExpressionMatch match = body.match(text);
        pages << (match.hasMatch() ? match.captured(1).toInt() : 0);
    }
    return pages;
}

// "P" or "L" for each page, from its size.
QString Orientations(const QString &pdf)
{
    // Given a page range, pdfinfo prints one size line for each page, and a last page of 99 is cut
    // to the real end. A line with 842 x 595 adds L and one with 595 x 842 adds P; a square page
    // would count as P.
    QString shapes;
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+)"));
    auto matches = size.globalMatch(RunPdfTool("pdfinfo", {"-f", "1", "-l", "99", pdf}));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        shapes += match.captured(1).toDouble() > match.captured(2).toDouble() ? u'L' : u'P';
    }
    return shapes;
}

TEST(PrintingToPdf, PutsHeaderFooterAndPageFieldsOnPagesOfTheirOwnOrientation)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("report.pdf");
    const TPrintedReport printed = PrintToPdf(pdf, BuildReport, -1, -1, 1, false, false);
    ASSERT_TRUE(printed.Printed);
    EXPECT_TRUE(printed.Sink.Messages.isEmpty()) << printed.Sink.Messages.join(' ').toStdString();

    EXPECT_EQ(Orientations(pdf), "PLP");
    // A4 is 210 x 297 mm, which is 595 x 842 points at 72 to the inch, so the landscape page must
    // have the two swapped in its real size and not merely have its content turned.
    EXPECT_TRUE(RunPdfTool("pdfinfo", {"-f", "2", "-l", "2", pdf}).contains(QRegularExpression("842 x 595")));
    const QStringList pages = PdfPageTexts(pdf);
    // This must stop the test on a wrong count, because the lines below index the three pages
    // directly.
    ASSERT_EQ(pages.size(), 3) << pages.join(u'\f').toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains("Telvo interpretation report")) << i;
        // Index 0 must read "Page 1 of 3": the total is already right on the first page, so it has
        // to be known before that page is printed.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1))) << pages[i].toStdString();
    }
    EXPECT_TRUE(pages[0].contains("Serial peak flow"));
    EXPECT_TRUE(pages[0].contains("Body page 1 {$PG}")) << "the body keeps its page fields";
    // The images are for looking at; no check reads them. A missing or failing pdftoppm still
    // fails the test through RunPdfTool.
    RunPdfTool("pdftoppm", {"-r", "30", "-png", pdf, LookFolder() + "printed-report"});
}

TEST(PrintingToPdf, SendsTheRangeCopiesCollationAndOrderAsked)
{
    // A bound of -1 leaves that end of the range open, and an upper bound past the last page is
    // cut to it. Two collated copies repeat the whole set, 1 2 3 1 2 3, while uncollated copies
    // repeat each page, 1 1 2 2 3 3. Reversing pages 2 to 3 with collation gives 3 2 3 2, and
    // pages up to 2 without it give 2 2 1 1.
    const struct
    {
        const char *Name;
        int From, To, Copies;
        bool Collate, Reverse;
        QList<int> Pages;
        QString Orientations;
    } cases[] = {
        {"all", -1, -1, 1, false, false, {1, 2, 3}, "PLP"},
        {"from the second to beyond the last", 2, 99, 1, false, false, {2, 3}, "LP"},
        {"from the third to the last", 3, -1, 1, false, false, {3}, "P"},
        {"two copies collated", -1, -1, 2, true, false, {1, 2, 3, 1, 2, 3}, "PLPPLP"},
        {"two copies page by page", -1, -1, 2, false, false, {1, 1, 2, 2, 3, 3}, "PPLLPP"},
        {"reversed and collated", 2, 3, 2, true, true, {3, 2, 3, 2}, "PLPL"},
        {"reversed page by page", -1, 2, 2, false, true, {2, 2, 1, 1}, "LLPP"},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        const QString pdf = folder.filePath(QString::fromLatin1(c.Name) + ".pdf");
        ASSERT_TRUE(PrintToPdf(pdf, BuildReport, c.From, c.To, c.Copies, c.Collate, c.Reverse).Printed)
            << c.Name;
        EXPECT_EQ(BodyPages(pdf), c.Pages) << c.Name;
        // Only page 2 is landscape, so this checks that the orientation moves with its page when
        // pages are repeated or reordered: 2 2 1 1 must give LLPP.
        EXPECT_EQ(Orientations(pdf), c.Orientations) << c.Name;
    }
}

TEST(PrintingToPdf, AFailedLayoutWritesNoPage)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("failed.pdf");
    const TPrintedReport printed = PrintToPdf(
        pdf,
        [](TJarnReportDocument &document) {
            // A valid paragraph comes first, so the layout has already placed something when style
            // 99, which lies beyond the style list, makes it fail.
            AddPageText(document, QStringLiteral("first"));
            AddSetStyle(document, 99);
        },
        -1, -1, 1, false, false);
    EXPECT_FALSE(printed.Printed);
    EXPECT_EQ(
        printed.Sink.Messages,
        QStringList(
            "Unexpected error when drawing the report: Error returned: \"List index out of bounds (99)\""));
    // The writer was constructed with this path, but QPdfWriter creates its file only when
    // painting begins, so a missing file shows that printing never started.
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "no job was started";
}

std::unique_ptr<TJarnReportTableFormerCell> TableText(const QString &text, int style, int colSpan = 1)
{
    return CreateTextTableCell(text, style, colSpan, 1, false, false, nullptr, {});
}

// A table of 150 readings under a title kept with its column headings, and every 30 rows a week heading
// and a note as wide as the table; on A4 at 600 dpi it runs over three pages.
void BuildReadingsTable(TJarnReportDocument &document)
{
    AddSetStyle(document, 1);
    TJarnReportTableFormer former;
    former.setColumns(4);
    former.AddRow(TableFormerCells(TableText("Reading", 19), TableText("Time", 19), TableText("PEF", 19),
                                   TableText("Comment", 19)));
    former.AddBorderRow(21, true);
    for (int i = 1; i <= 150; ++i) {
        // True for 1, 31, 61, 91 and 121. The integer division then numbers the weeks 1 to 5: for
        // row 31, 31 / 30 + 1 is 2. The heading spans all four columns, so the other three places
        // of its row are null.
        if (i % 30 == 1) {
            former.AddRow(TableFormerCells(TableText(QStringLiteral("Week %1").arg(i / 30 + 1), 18, 4),
                                           nullptr, nullptr, nullptr));
            former.AddRow(TableFormerCells(
                CreateParagraphTableCell(QStringLiteral("Worked the day shift at the bakery; wheeze after "
                                                        "handling flour, salbutamol taken twice."),
                                         100, 0, cmtTblRmg, 4, 1, true, true, nullptr, {}),
                nullptr, nullptr, nullptr));
        }
        // The values follow from the row number so that the test can work them out again. Row 7
        // has hour 6 + 7 = 13, reading 400 + 259 % 120 = 419 and the comment "at work"; row 16 has
        // hour 6, padded to "06:00". Hours stay within 6 to 21 and readings within 400 to 519.
        former.AddRow(
            TableFormerCells(TableText(QStringLiteral("Row %1").arg(i), 17),
                             TableText(QStringLiteral("%1:00").arg(6 + i % 16, 2, 10, QChar(u'0')), 17),
                             TableText(QString::number(400 + (i * 37) % 120), 17),
                             TableText(i % 7 == 0 ? QStringLiteral("at work") : QString(), 17)));
    }
    former.setRowsWithHeader(2);
    former.setAllowSplitDown(true);
    TJarnReportTableObject *table =
        AddTableObject(QStringLiteral("Readings"), document, crpBelow, {}, former);
    AddTableHeaderTitle(*table, QStringLiteral("Serial peak flow readings"), 10, crpBelow, {});
}

TEST(PrintingToPdf, ATableRunsOverPagesInOrderWithItsHeaderOnce)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("table.pdf");
    const TPrintedReport printed = PrintToPdf(pdf, BuildReadingsTable, -1, -1, 1, false, false);
    ASSERT_TRUE(printed.Printed);
    EXPECT_TRUE(printed.Sink.Messages.isEmpty()) << printed.Sink.Messages.join(' ').toStdString();
    RunPdfTool("pdftoppm", {"-r", "80", "-png", pdf, LookFolder() + "printed-table"});

    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3) << pages.join(u'\f').toStdString();
    EXPECT_TRUE(pages[0].contains("Serial peak flow readings"));
    EXPECT_TRUE(pages[0].contains(QRegularExpression("Reading +Time +PEF +Comment")));
    for (int i = 1; i < 3; ++i) {
        EXPECT_FALSE(pages[i].contains("Serial peak flow readings")) << "the header is not repeated";
        // The column heading can be looked for by this word because no reading, week heading or
        // note contains it.
        EXPECT_FALSE(pages[i].contains("Comment")) << i;
    }
    // Every row once, in order, each on one line with its own values.
    static const QRegularExpression row(QStringLiteral("Row (\\d+) +(\\d\\d):00 +(\\d+)"));
    QList<int> rows;
    for (int page = 0; page < 3; ++page) {
        auto matches = row.globalMatch(pages[page]);
        int onPage = 0;
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const int i = match.captured(1).toInt();
            // Recomputing the hour and the reading from the row number shows that the cells of one
            // row stayed together on one line, also next to a page break.
            EXPECT_EQ(match.captured(2).toInt(), 6 + i % 16) << i;
            EXPECT_EQ(match.captured(3).toInt(), 400 + (i * 37) % 120) << i;
            rows << i;
            ++onPage;
        }
        // With 150 rows over three pages the average is 50; the lower bound catches a page that
        // breaks off early without fixing the exact break points.
        EXPECT_GT(onPage, 20) << "page " << page + 1;
    }
    QList<int> expected;
    for (int i = 1; i <= 150; ++i)
        expected << i;
    EXPECT_EQ(rows, expected);
    const QString all = pages.join(u'\n');
    for (int week = 1; week <= 5; ++week)
        EXPECT_EQ(all.count(QStringLiteral("Week %1").arg(week)), 1) << week;
    // A single word is counted because the note may wrap, and a longer phrase could be split
    // between two lines of the extracted text.
    EXPECT_EQ(all.count(QStringLiteral("bakery;")), 5);
}

} // namespace
