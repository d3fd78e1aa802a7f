// Layouts kept as data: each case lays a small document out with fixed text metrics on printer pages and
// compares what the pages hold with tests/data/document/layouts/<case>.txt ("page kind x y width height
// text", one item a line). TELVO_UPDATE_GOLDEN=1 writes the files anew from the current layout, for
// review in the change.

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_containers.h"
#include "document/jarnreportengine_tableobject.h"
#include "support/qtprinters.h"
#include "testdrawer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One layout to check. Name is both the data file's base name and the label of a failure, so it
// has to be unique and usable as a file name. Build receives an empty document and only fills it;
// the test does the layout.
struct TGoldenCase
{
    const char *Name;
    int PageWidth;
    int PageHeight;
    std::function<void(TJarnReportDocument &)> Build;
};

// A filler whose height is given in pixels, so a case can use up a known part of the page before
// the objects it is about.
void AddRule(TJarnReportDocument &document, int height)
{
    AddRectangle(document, 100, height, crpBelow, {}, true, true, cmtRmg, cmtPxls);
}

std::unique_ptr<TJarnReportTableFormerCell> Text(const char *text, int style, int colSpan = 1,
                                                 int rowSpan = 1, TJarnReportTableCellOptions options = {})
{
    return CreateTextTableCell(QString::fromLatin1(text), style, colSpan, rowSpan, false, false, nullptr,
                               options);
}

// A table of diurnal variations: a label column, a grey rule column spanning every row, a heading over
// two rows and three columns, a grey rule row under the headings, and a grey band down the means.
void AddVariationTable(TJarnReportDocument &document)
{
    // Each row lists all five columns. A nullptr stands where a cell from the left or from above
    // already reaches: two after the heading that spans three columns, and in the second row one
    // under the empty label cell and one under the rule column.
    TJarnReportTableFormer former;
    former.setColumns(5);
    former.AddRow(TableFormerCells(Text("", 17, 1, 2),
                                   CreateVerticalSpacerTableFormerCell(21, 1, true, false),
                                   Text("By Predicted", 17, 3), nullptr, nullptr));
    former.AddRow(TableFormerCells(nullptr, nullptr, Text("Min", 17), Text("Mean", 17), Text("Max", 17)));
    former.AddBorderRow(21, true);
    // Given to the mean cell of each data row, so that the band runs on from row to row without a
    // gap.
    const TJarnReportTableCellOptions band = tcoPaintAll | tcoClearBrush;
    former.AddRow(TableFormerCells(Text("Whole Record", 17), nullptr, Text("12", 17),
                                   Text("15", 20, 1, 1, band), Text("18", 17)));
    former.AddRow(TableFormerCells(Text("Work Days", 17), nullptr, Text("9", 17), Text("14", 20, 1, 1, band),
                                   Text("21", 17)));
    // The three rows are the two heading rows and the rule row below them, so the title does not
    // stand on a page without the headings.
    former.setRowsWithHeader(3);
    former.setAllowSplitDown(true);
    TJarnReportTableObject *table =
        AddTableObject(QStringLiteral("Diurnal Variation"), document, crpBelow, {}, former);
    AddTableHeaderTitle(*table, QStringLiteral("Diurnal Variation"), 11, crpBelow, {});
}

// Each entry needs a data file of the same name. The page sizes are part of the case: they decide
// where the breaks fall, so changing one changes the expected data.
const TGoldenCase GoldenCases[] = {
    {"title", 600, 400,
     [](TJarnReportDocument &document) {
         AddSetStyle(document, 1);
         AddTitle(document, QStringLiteral("Occupational asthma"), 21, crpBelow, {});
         AddSetStyle(document, 16);
         AddParagraph(document, QStringLiteral("Work-related score 3.4"), 100, cmtRmg, crpBelow, {}, true,
                      true);
     }},
    {"justified_paragraph_across_pages", 200, 70,
     [](TJarnReportDocument &document) {
         AddSetStyle(document, 16);
         // Commands act on what is walked after them, so the alignment has to be added before the
         // paragraph.
         document.Add(CreateSetTextAlignment(craJustify));
         AddParagraph(
             document,
             QStringLiteral("Readings were taken every two hours while awake for four weeks, at work "
                            "and at rest, and the mean of each day was plotted."),
             100, cmtRmg, crpBelow, {}, true, true);
     }},
    {"keep_together_moved", 300, 100,
     [](TJarnReportDocument &document) {
         AddSetStyle(document, 16);
         AddRule(document, 50);
         // Objects added from here to EndKeepTogether form one group. The two rules take 50 + 40
         // of the 100 pixels, which leaves 10 for the paragraph between them, so the group has to
         // move as a whole.
         document.StartKeepTogether(true, false);
         AddParagraph(document, QStringLiteral("These stay together"), 100, cmtRmg, crpBelow, {}, true, true);
         AddRule(document, 40);
         document.EndKeepTogether();
     }},
    {"graphic_across_page_columns", 100, 200,
     [](TJarnReportDocument &document) {
         AddSetStyle(document, 16);
         // 150 pixels on a page 100 wide: the graphic runs on into a second page column, while its
         // height of 80 fits the page.
         AddMetafile(document, BlankGraphic(QSize(150, 80), OnePixelPerTenthMM), crpBelow, {}, true, true,
                     nullptr);
     }},
    {"arrange_horizontal_three_in_rows", 1000, 500,
     [](TJarnReportDocument &document) {
         AddSetStyle(document, 16);
         // Without spacings the sums are exact: two boxes of 120 take 240 of the 300 allowed and a
         // third would need 360, so it starts a second row.
         AddSetSpacings(document, 0, 0, 0, 0, false, false, false, false);
         TJarnReportDocumentObjects members;
         for (int i = 0; i < 3; ++i)
             members.push_back(CreateDisplayObject(CreateRectangleCell(120, 30, true, true, cmtPxls, cmtPxls),
                                                   crpBelow, {}));
         AddArrangeHorizontal(document, cmtPxls, 300, crpBelow, {}, true, true, std::move(members));
     }},
    {"table_with_spans_rules_and_header", 600, 400,
     [](TJarnReportDocument &document) {
         AddSetStyle(document, 16);
         AddVariationTable(document);
         // Its place records where the table leaves the walk.
         AddParagraph(document, QStringLiteral("After the table"), 100, cmtRmg, crpBelow, {}, true, true);
     }},
};

QString GoldenPath(const char *name)
{
    return QStringLiteral(TELVO_TEST_DATA "/document/layouts/%1.txt").arg(QLatin1String(name));
}

// A file that cannot be opened gives one line naming its path, so the comparison fails with the
// reason in its output. Empty lines and lines starting with # are dropped, which lets the files
// carry the heading WriteGolden puts in them.
QStringList ReadGolden(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("cannot read ") + path};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'#'))
            lines << line;
    return lines;
}

void WriteGolden(const QString &path, const QStringList &lines)
{
    QFile file(path);
    // ASSERT_TRUE returns from this function only, which is why it must be void. The test itself
    // goes on and then reports the file through ReadGolden.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        << path.toStdString();
    file.write("# page kind x y width height text\n");
    file.write((lines.join(u'\n') + u'\n').toUtf8());
}

TEST(GoldenLayouts, MatchTheLayoutsKeptAsData)
{
    // Only the presence of the variable counts, so a value of 0 updates the files too.
    const bool update = qEnvironmentVariableIsSet("TELVO_UPDATE_GOLDEN");
    for (const TGoldenCase &golden : GoldenCases) {
        // Drawer and document are new for each case, so no style, alignment or spacing carries
        // over from the one before.
        auto drawer = TTestDrawer::Printer(golden.PageWidth, golden.PageHeight, OnePixelPerTenthMM);
        TJarnReportDocument document;
        golden.Build(document);
        drawer->layOut(document);
        const QStringList actual = DumpPages(*drawer);
        if (update)
            WriteGolden(GoldenPath(golden.Name), actual);
        // Also runs after an update, where it reads back what was just written. EXPECT_EQ lets the
        // remaining cases run after a mismatch.
        EXPECT_EQ(actual, ReadGolden(GoldenPath(golden.Name))) << golden.Name;
    }
}

} // namespace
