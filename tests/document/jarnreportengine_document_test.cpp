/*
 * Checks how a document collects objects and lays them out, above all its Keep Together sections.
 * Between StartKeepTogether and EndKeepTogether, added objects go into the open section, which
 * joins the document as a single object when it is closed. The layout tests fill a document, pass
 * it to a drawer and then read the pieces its cells recorded. The document owns those cells, so it
 * must outlive the pointers used to inspect them.
 */
#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportpositioners.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

// Builds a new object on each call, because adding one to a document gives away its ownership.
std::unique_ptr<TJarnReportDisplayObject> DisplayObject()
{
    return CreateDisplayObject(std::make_unique<TFixedCell>(10, 10), crpBelow, {});
}

// Provides just enough to create an object of the table base class. That class is what a section
// has to refuse, so the layout methods can stay empty.
class TTableObjectForTests : public TJarnReportTableObjectBase
{
public:
    bool widthIsFixed(TJarnReportDrawer &) const override { return true; }
    bool heightIsFixed(TJarnReportDrawer &) const override { return true; }
    bool widthIsStable(TJarnReportDrawer &) const override { return true; }
    bool heightIsStable(TJarnReportDrawer &) const override { return true; }
    bool widthIndependentOfSpacing(TJarnReportDrawer &) const override { return true; }
    bool heightIndependentOfSpacing(TJarnReportDrawer &) const override { return true; }
    void positionObject(TJarnReportWalkState &) override {}
    void measureObject(TJarnReportWalkState &) override {}
    void drawObject(TJarnReportWalkState &) override {}
};

// Fails if nothing is thrown or the text differs. An exception of another type is not caught here
// and passes on to the caller.
void ExpectKeepTogetherError(const std::function<void()> &call, const QString &message)
{
    try {
        call();
        ADD_FAILURE() << "no EKeepTogetherError: " << message.toStdString();
    } catch (const EKeepTogetherError &e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(KeepTogetherSections, RefuseMisuseAndLeaveTheDocumentAsItWas)
{
    TJarnReportDocument document;
    ExpectKeepTogetherError([&] { document.EndKeepTogether(); },
                            "EndKeepTogether encountered without corresponding StartKeepTogether.");
    document.StartKeepTogether(false, false);
    // The refused start leaves the first section open, which the following additions rely on.
    ExpectKeepTogetherError([&] { document.StartKeepTogether(true, true); },
                            "Cannot nest KeepTogether sections.");

    // A refused object stays the caller's.
    std::unique_ptr<TJarnReportDocumentObject> command = CreateSetStyle(3);
    // std::move only permits a transfer, and Add must not make it before its checks have passed.
    // The style command is refused here because the section is still empty.
    ExpectKeepTogetherError([&] { document.Add(std::move(command)); },
                            "First object in a Keep Together section must be a display object.");
    // Stops the test if the command was lost, since the same pointer is added again below.
    ASSERT_NE(command, nullptr);
    document.Add(DisplayObject());
    // The same command is accepted now that a display object comes first, and this time ownership
    // moves and the pointer is left null.
    document.Add(std::move(command));
    EXPECT_EQ(command, nullptr);

    ExpectKeepTogetherError(
        [&] { document.Add(std::make_unique<TJarnReportKeepTogetherObject>(true, true)); },
        "Nested Keep Together sections are not allowed.");
    ExpectKeepTogetherError([&] { document.Add(std::make_unique<TTableObjectForTests>()); },
                            "Tables are not allowed within Keep Together sections.");
    // The two accepted objects are held by the open section, so the document itself still counts
    // none.
    EXPECT_EQ(document.Count(), 0);
    document.EndKeepTogether();
    ASSERT_EQ(document.Count(), 1);
    auto *section = dynamic_cast<TJarnReportKeepTogetherObject *>(document.getByIndex(0));
    ASSERT_NE(section, nullptr);
    // The display object and the style command; the refused section and table have left no trace.
    EXPECT_EQ(section->KeepTogethers().Count(), 2);
}

TEST(ReportDocument, ClearEmptiesHeaderAndFooterToo)
{
    TJarnReportDocument document;
    document.Add(DisplayObject());
    // Header and footer hold objects of their own, which is why clearing the body alone would not
    // be enough.
    document.Header().Add(DisplayObject());
    AddSetStyle(document.Footer(), 1);
    document.Clear();
    EXPECT_EQ(document.Count(), 0);
    EXPECT_EQ(document.Header().Count(), 0);
    EXPECT_EQ(document.Footer().Count(), 0);
}

TEST(ReportDocument, WithNothingInItLaysOutToNoPages)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportDocument empty;
    drawer->layOut(empty);
    EXPECT_EQ(drawer->SequentialPageCount(), 0);

    // A section without members must not bring a page into being either, although it was opened
    // and closed properly.
    TJarnReportDocument emptySection;
    emptySection.StartKeepTogether(false, false);
    emptySection.EndKeepTogether();
    drawer->layOut(emptySection);
    EXPECT_EQ(drawer->SequentialPageCount(), 0);
}

TEST(ReportDocument, FirstObjectStartsAtTheTopLeftOfTheFirstPage)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportDocument document;
    AddSetStyle(document, 0); // left and above spacing 20, applied only inside a page
    TFixedCell *first = AddFixedCell(document, 100, 100);
    TFixedCell *second = AddFixedCell(document, 100, 100, crpRight);
    drawer->layOut(document);
    EXPECT_EQ(std::make_pair(first->Pieces.front().X, first->Pieces.front().Y), std::make_pair(0, 0));
    // The first cell ends at 100 and the left spacing of 20 applies between the two, giving 120. Y
    // stays 0 because both cells touch the top of the page.
    EXPECT_EQ(std::make_pair(second->Pieces.front().X, second->Pieces.front().Y), std::make_pair(120, 0));
    EXPECT_EQ(drawer->SequentialPageCount(), 1);
    // The extent reaches to the far edge of what was drawn: 120 + 100 = 220 across and 100 down.
    EXPECT_EQ(drawer->getSequentialPage(0)->DrawingExtentX(), 220);
    EXPECT_EQ(drawer->getSequentialPage(0)->DrawingExtentY(), 100);
}

// A 1000 x 1000 printer page: a 900-pixel cell, then a section of two 100-pixel cells below it. The
// second member crosses onto the next page row.
struct TSectionLayout
{
    TFixedCell *First;
    TFixedCell *Second;
};

// The caller supplies the document because it owns the cells that the returned pointers refer to.
// With before at 0 there is no leading cell and the section begins at the top of the page.
// Splitting across is always allowed, so only the downward rule varies.
TSectionLayout LayOutSection(TTestDrawer &drawer, TJarnReportDocument &document, int before,
                             bool allowSplitDown)
{
    if (before > 0)
        AddFixedCell(document, 100, before);
    document.StartKeepTogether(true, allowSplitDown);
    TFixedCell *first = AddFixedCell(document, 100, 100);
    TFixedCell *second = AddFixedCell(document, 100, 100);
    document.EndKeepTogether();
    drawer.layOut(document);
    return {first, second};
}

// After 850 pixels, the section's 200 would end at 1050, 50 too far. Unsplittable, it moves as a
// whole to Y = 0 of the next page row, and its second member follows at 100.
TEST(KeepTogetherSections, MoveWholeToTheNextPageWhenTheyMayNotSplit)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportDocument keptDocument;
    const TSectionLayout kept = LayOutSection(*drawer, keptDocument, 850, false);
    ASSERT_EQ(kept.First->Pieces.size(), 1u);
    EXPECT_EQ(std::make_pair(kept.First->Pieces[0].PageY, kept.First->Pieces[0].Y), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(kept.Second->Pieces[0].PageY, kept.Second->Pieces[0].Y), std::make_pair(1, 100));

    TJarnReportDocument splitDocument;
    // Allowed to split, the first member fills 850 to 950 and the second runs from 950 to 1050, so
    // it is drawn as two pieces of 50.
    const TSectionLayout split = LayOutSection(*drawer, splitDocument, 850, true);
    EXPECT_EQ(std::make_pair(split.First->Pieces[0].PageY, split.First->Pieces[0].Y), std::make_pair(0, 850));
    EXPECT_EQ(split.Second->Pieces.size(), 2u) << "cut at the page boundary";
}

TEST(KeepTogetherSections, StayAtTheTopOfAPage)
{
    // The page is 150 high and the section 200, so it fits on no page. It stays where it is, and
    // the second member, from 100 to 200, is cut at 150.
    auto drawer = TTestDrawer::Printer(1000, 150);
    TJarnReportDocument document;
    const TSectionLayout top = LayOutSection(*drawer, document, 0, false);
    EXPECT_EQ(std::make_pair(top.First->Pieces[0].PageY, top.First->Pieces[0].Y), std::make_pair(0, 0));
    EXPECT_EQ(top.Second->Pieces.size(), 2u);
}

TEST(KeepTogetherSections, DrawMembersInTheStylesTheirCommandsSet)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportDocument document;
    AddSetStyle(document, 21); // grey, no spacings
    document.StartKeepTogether(false, false);
    AddFixedCell(document, 100, 100);
    // Placed inside the section, so it affects the second member but not the first. Its 10 above
    // gives 100 + 10 = 110.
    AddSetStyle(document, 10); // black, 10 above and 30 below: the next member is measured in it
    TFixedCell *second = AddFixedCell(document, 100, 100);
    document.EndKeepTogether();
    TFixedCell *after = AddFixedCell(document, 100, 100);
    drawer->layOut(document);
    EXPECT_EQ(second->Pieces[0].Y, 110);
    // The second member's below spacing and the next cell's above spacing are both counted, not
    // merged: 110 + 100 + 30 + 10 = 250.
    EXPECT_EQ(after->Pieces[0].Y, 110 + 100 + 30 + 10);
    EXPECT_EQ(drawer->State().Style.Brush.Color, 0) << "the last command stays in force after the section";
    // Whatever drawer states were saved during the layout have been restored or dropped again by
    // its end.
    EXPECT_EQ(drawer->SavedStateCount(), 0);
}

TEST(KeepTogetherSections, AnswerStableAndIndependentOnlyWhenEveryMemberDoes)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    // With no member to object, the empty section is stable and independent of spacing, but it
    // does not count as fixed.
    TJarnReportKeepTogetherObject empty(true, true);
    EXPECT_TRUE(empty.widthIsStable(*drawer));
    EXPECT_TRUE(empty.heightIndependentOfSpacing(*drawer));
    EXPECT_FALSE(empty.widthIsFixed(*drawer));

    TJarnReportKeepTogetherObject section(true, true);
    section.Add(DisplayObject());
    // Its width depends on a table and its height is in pixels, so one member spoils the section's
    // answers for width while those for height stay true.
    section.Add(CreateDisplayObject(std::make_unique<TJarnReportNoNaturalSizeCell>(10, 10, cmtTbl, cmtPxls),
                                    crpBelow, {}));
    EXPECT_FALSE(section.widthIsStable(*drawer));
    EXPECT_TRUE(section.heightIsStable(*drawer));
    EXPECT_FALSE(section.widthIndependentOfSpacing(*drawer));
    EXPECT_TRUE(section.heightIndependentOfSpacing(*drawer));
}

} // namespace
