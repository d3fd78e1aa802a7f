/*
 * Checks the push button cell of a report document: its size as derived from the caption, then its
 * life from layout to a click. The second test sets a text and a button side by side, measures and
 * draws them through a screen drawer, and has the resulting screen page place the button in a host
 * widget. That order matters: the page exists after drawing, and the button has a parent after
 * placing.
 */
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportpositioners.h"
#include "document/jarnreportstyles.h"
#include "document/ui/jarnreportdrawingobjects_button.h"
#include "support/recordingsink.h"
#include "support_gui/fixedtextmeasurer.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ButtonCell, IsAsWideAsItsCaptionAndTwoEmsAndAsHighAsAButton)
{
    const QFont font(QStringLiteral("Liberation Sans"), 10);
    auto cell = CreateButtonCell(QStringLiteral("Check All"), font, QStringLiteral("0"), nullptr);
    auto *control = static_cast<TJarnReportPushButton *>(cell->WinControl());
    // Caption and padding are measured as one string, two letters M being the two ems.
    EXPECT_EQ(control->size().width(), QFontMetrics(font).horizontalAdvance(QStringLiteral("Check AllMM")));
    EXPECT_EQ(control->size().height(), QPushButton().sizeHint().height());
}

TEST(ButtonCell, IsPlacedOnTheWindowWhereItWasLaidOutAndTellsItsTag)
{
    static const TFixedTextMeasurer measurer;
    TRecordingSink sink;
    TJarnReportStyleDefault style;
    TJarnReportScreenDrawer drawer(TJarnReportReferenceDevice{96, 96, &measurer}, 500, 500, sink);
    QStringList pressed;
    TJarnReportDocument document;
    document.Add(CreateSingleLineTextCell(QStringLiteral("Comment"), true, true),
                 CreatePositioner(crpBelow, {}));
    auto cell = CreateButtonCell(QStringLiteral("Edit"), QFont(), QStringLiteral("7"),
                                 [&pressed](const QString &tag) { pressed << tag; });
    // Taken before the move below, which hands the cell over to the document.
    auto *control = static_cast<TJarnReportPushButton *>(cell->WinControl());
    document.Add(std::move(cell), CreatePositioner(crpRight, {}));
    drawer.MeasureDocument(document, &style);
    drawer.DrawDocument(document, &style);

    drawer.visibleWinControls(true);
    EXPECT_FALSE(control->Button()->isVisible()) << "not a window of its own before it is placed";
    auto window = std::make_unique<QWidget>();
    TJarnReportScreenPage *page = drawer.getSequentialScreenPage(0);
    page->positionWinControls(10, 20, window.get());
    EXPECT_EQ(control->Button()->parentWidget(), window.get());
    // The offset of the page and the place on the page add up: 10 + 70 = 80.
    EXPECT_EQ(control->Button()->pos(), QPoint(10 + 70, 20)) << "right of the 70-pixel text";
    control->Button()->click();
    EXPECT_EQ(pressed, QStringList("7"));

    // A parent widget deletes its children, while the cell lives on in the document.
    window.reset();
    EXPECT_EQ(control->Button(), nullptr) << "the window freed it; the cell lets go";
}

} // namespace
