// The page printer's preview, offscreen: zoom, scroll ranges, page number, the update counter and what is
// painted; a picture of the preview for a look.

#include "document/ui/pageprnt_preview.h"
#include "document/ui/pageprnt_progress.h"
#include "support/qtprinters.h"
#include "support_gui/lookfolder.h"
#include "support_gui/recordingpaintdevice.h"

#include <QApplication>
#include <QLabel>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget receives.
class TPaintCounter : public QObject
{
public:
    // Installed as an event filter, this sees an event before the watched widget does.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        // False lets the event go on to the widget, so counting does not suppress the painting.
        return false;
    }
    int Count = 0;
};

// Gives each test a shown preview and a PDF writer of known geometry. The preview starts without a
// printer; a test that needs the paper of the writer sets it first.
class PagePrinterPreviewTest : public ::testing::Test
{
protected:
    PagePrinterPreviewTest() : Writer(Folder.filePath(QStringLiteral("target.pdf")))
    {
        Writer.setResolution(300);
        // At 300 dots per inch the 8 by 10 inch paper is 2400 by 3000 dots, the numbers used in
        // the size test.
        Writer.setPageLayout(QPageLayout(QPageSize(QSizeF(8, 10), QPageSize::Inch), QPageLayout::Portrait,
                                         QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch));
        Preview.resize(600, 400);
        Preview.show();
        // A constructor cannot use ASSERT macros, which return from the function, so a failure
        // here is recorded and the test still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Preview));
    }

    TPagePrinter &Printer() { return Preview.PagePrinter(); }

    // Leaves a closed document whose page n holds the text "Sheet n". BeginDoc already opens the
    // first page, so NewPage is called from the second page on.
    void Record(int pages)
    {
        Printer().BeginDoc();
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                Printer().NewPage();
            Printer().WriteLine(QStringLiteral("Sheet %1").arg(page));
        }
        Printer().EndDoc();
    }

    // The contents rectangle leaves out the frame but not the scroll bars, which is why the zoom
    // tests add Bar() themselves.
    int ClientWidth() const { return Preview.contentsRect().width(); }
    int ClientHeight() const { return Preview.contentsRect().height(); }
    int Bar() const { return Preview.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Preview); }

    // Declared before Writer, because members are built in this order and Writer needs the
    // folder's path. In reverse order Writer is gone before the folder is removed.
    QTemporaryDir Folder;
    QPdfWriter Writer;
    TPagePrinterPreview Preview;
};

TEST_F(PagePrinterPreviewTest, SizesThePageByZoomAndPrinterToScreenRatio)
{
    const double screen = Preview.PaintBox()->logicalDpiX();
    // The starting zoom of 25 percent explains the division by 4 in the next check.
    EXPECT_EQ(Preview.ZoomPercent(), 25);
    // Without a printer: a letter page in screen pixels.
    EXPECT_EQ(Preview.PreviewPageSize(), QSize(qRound(8.5 * screen / 4), qRound(11 * screen / 4)));
    // The scroll range is the page, the shadow offset of 5 on both sides, and 2 pixels more. With
    // the offset at 0 just the 2 pixels remain.
    EXPECT_EQ(Preview.HorzRange(), Preview.PreviewPageSize().width() + 2 * 5 + 2);
    EXPECT_EQ(Preview.VertRange(), Preview.PreviewPageSize().height() + 2 * 5 + 2);

    Printer().setPrinter(&Writer);
    Preview.setZoomPercent(50);
    // On a screen of 96 dots per inch the ratio is 300 / 96 = 3.125, so half zoom gives 2400 * 0.5
    // / 3.125 = 384 by 480 pixels.
    EXPECT_EQ(Preview.PreviewPageSize(),
              QSize(qRound(2400 * 0.5 / (300 / screen)), qRound(3000 * 0.5 / (300 / screen))));
    Preview.setShadowOffset(0);
    EXPECT_EQ(Preview.HorzRange(), Preview.PreviewPageSize().width() + 2);
    // The paint box fills the viewport when the page is narrower than it.
    EXPECT_EQ(Preview.PaintBox()->width(), std::max(Preview.HorzRange(), Preview.viewport()->width()));
    EXPECT_EQ(Preview.verticalScrollBar()->singleStep(), 16);
}

TEST_F(PagePrinterPreviewTest, ZoomsToWidthHeightAndFitWithinOneAndAThousandPercent)
{
    Printer().setPrinter(&Writer);
    // Changes the zoom as a side effect, so the zoom under test has to be read into a variable
    // before this is called.
    const auto widthFits = [&](int zoom) {
        Preview.setZoomPercent(zoom);
        return Preview.PreviewPageSize().width() + 2 * 6 + Bar() <= ClientWidth();
    };
    const auto heightFits = [&](int zoom) {
        Preview.setZoomPercent(zoom);
        return Preview.PreviewPageSize().height() + 2 * 6 + Bar() <= ClientHeight();
    };

    Preview.ZoomToWidth();
    const int toWidth = Preview.ZoomPercent();
    EXPECT_TRUE(widthFits(toWidth));
    EXPECT_FALSE(widthFits(toWidth + 1)) << "the largest zoom that fits";

    Preview.ZoomToHeight();
    const int toHeight = Preview.ZoomPercent();
    EXPECT_TRUE(heightFits(toHeight));
    EXPECT_FALSE(heightFits(toHeight + 1));

    // A page taller than the window is fitted by its height, in a tall window by its width.
    Preview.ZoomToFit();
    // The page is 8 by 10 and the window 600 by 400, so the height is the tighter limit.
    EXPECT_EQ(Preview.ZoomPercent(), toHeight);
    Preview.resize(300, 900);
    Preview.ZoomToFit();
    Preview.setZoomPercent(Preview.ZoomPercent());
    EXPECT_TRUE(widthFits(Preview.ZoomPercent()));
    EXPECT_FALSE(widthFits(Preview.ZoomPercent() + 1));

    // A window too small for any page keeps the smallest zoom rather than a huge one.
    Preview.resize(12, 12);
    Preview.ZoomToWidth();
    EXPECT_EQ(Preview.ZoomPercent(), 1);
    Preview.ZoomToHeight();
    EXPECT_EQ(Preview.ZoomPercent(), 1);
    Preview.hide();
    Preview.resize(0, 0);
    Preview.ZoomToFit();
    EXPECT_EQ(Preview.ZoomPercent(), 1);
    Preview.setZoomPercent(5000);
    // Values outside 1 to 1000 are moved to the nearer end and not refused.
    EXPECT_EQ(Preview.ZoomPercent(), 1000);
    Preview.setZoomPercent(-7);
    EXPECT_EQ(Preview.ZoomPercent(), 1);
}

TEST_F(PagePrinterPreviewTest, ScrollsToTheZoomLocation)
{
    Printer().setPrinter(&Writer);
    QScrollBar *horizontal = Preview.horizontalScrollBar();
    QScrollBar *vertical = Preview.verticalScrollBar();
    Preview.setZoomPercent(100);
    // Without an overhang the scroll bars could not leave 0 and the checks below would pass for
    // nothing.
    ASSERT_GT(horizontal->maximum(), 0);
    horizontal->setValue(50);
    vertical->setValue(50);
    // Another zoom than before is needed to make the preview scroll; the default location is the
    // top left corner.
    Preview.setZoomPercent(101);
    EXPECT_EQ(horizontal->value(), 0);
    EXPECT_EQ(vertical->value(), 0);

    Preview.setZoomLocation(zlTopCenter);
    // Centred means that half of what does not fit lies to the left of the view.
    EXPECT_EQ(horizontal->value(), (Preview.HorzRange() - Preview.viewport()->width()) / 2);
    EXPECT_EQ(vertical->value(), 0);
    Preview.setZoomLocation(zlCenter);
    EXPECT_EQ(vertical->value(), (Preview.VertRange() - Preview.viewport()->height()) / 2);
}

TEST_F(PagePrinterPreviewTest, ShowsPagesFromOneAndRefusesOthersWhilePagesExist)
{
    Preview.setPageNumber(3);
    EXPECT_EQ(Preview.PageNumber(), 0) << "no pages, nothing to refuse";
    Record(5);
    EXPECT_EQ(Preview.PageNumber(), 1) << "a closed document shows its first page";
    Preview.setPageNumber(4);
    EXPECT_EQ(Preview.PageNumber(), 4);
    // The numbers next to both ends of 1 to 5 and a negative one. A refused number leaves the
    // current page as it was.
    for (const int wrong : {0, 6, -1}) {
        try {
            Preview.setPageNumber(wrong);
            ADD_FAILURE() << wrong << " accepted";
        } catch (const EPagePrinter &e) {
            EXPECT_EQ(e.Message(), "PageNumber must be between 1 and 5");
        }
        EXPECT_EQ(Preview.PageNumber(), 4);
    }
    Printer().Clear();
    EXPECT_EQ(Preview.PageNumber(), 0);
}

TEST_F(PagePrinterPreviewTest, RepaintsOnceWhenTheLastUpdateEnds)
{
    Record(2);
    TPaintCounter paints;
    Preview.PaintBox()->installEventFilter(&paints);
    // Delivers the paints still pending from the recording, so that the count starts from a quiet
    // widget.
    QApplication::processEvents();
    paints.Count = 0;
    Preview.BeginUpdate();
    Preview.BeginUpdate();
    // Recording, zooming and turning the page would each ask for a repaint; all of it happens
    // while the preview is held twice.
    Record(3);
    Preview.setZoomPercent(60);
    Preview.setPageNumber(2);
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 0);
    Preview.EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 0) << "still held once";
    Preview.EndUpdate();
    // One call more than there were BeginUpdate calls: the counter stays at 0, and the repaint
    // below still comes once.
    Preview.EndUpdate();
    EXPECT_EQ(Preview.UpdateCount(), 0) << "never below 0";
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 1);
    Preview.setZoomPercent(70);
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 2) << "repaints again once released";
}

TEST_F(PagePrinterPreviewTest, PaintsThePageWithItsShadowAndMargins)
{
    Printer().setPrinter(&Writer);
    Printer().setMarginLeft(1);
    Record(1);
    Preview.setZoomPercent(50);
    Preview.setShadowColor(QColor(10, 20, 30));
    // Draws the paint box into a device that keeps a list of what was drawn. Window backgrounds
    // are not asked for, so they add no rectangles.
    const auto paint = [&] {
        auto device = std::make_unique<TRecordingPaintDevice>(Preview.PaintBox()->size());
        Preview.PaintBox()->render(device.get(), QPoint(), QRegion(), QWidget::DrawChildren);
        return device;
    };
    // Finds the shadow by the unusual colour set above.
    const auto shadows = [](const TRecordingPaintDevice &device) {
        return std::count_if(device.Rects.begin(), device.Rects.end(),
                             [](const auto &rect) { return rect.Brush.color() == QColor(10, 20, 30); });
    };
    auto painted = paint();
    EXPECT_EQ(shadows(*painted), 2);
    const QSize page = Preview.PreviewPageSize();
    // The page is centred in the paint box, whatever room is left around it.
    const QPoint topLeft((Preview.PaintBox()->width() - page.width()) / 2,
                         (Preview.PaintBox()->height() - page.height()) / 2);
    const TRecordingPaintDevice::TText *sheet = painted->findText("Sheet 1");
    ASSERT_NE(sheet, nullptr);
    // The text lies at the left margin: an inch from the paper's edge, at half the screen's resolution.
    const double inch = Preview.PaintBox()->logicalDpiX() / 2.0;
    // With 96 dots per inch an inch is 48 pixels here, so the text starts 48 pixels from the left
    // and 24 from the top; 2 pixels are left for rounding.
    EXPECT_NEAR(sheet->TopLeft.x(), topLeft.x() + inch, 2);
    EXPECT_NEAR(sheet->TopLeft.y(), topLeft.y() + 0.5 * inch, 2);

    Preview.setShadowOffset(0);
    EXPECT_EQ(shadows(*paint()), 0);

    // This picture is for a person to look at; nothing is checked on it.
    QImage look(Preview.size(), QImage::Format_RGB32);
    Preview.setShadowOffset(5);
    Preview.render(&look);
    look.save(LookFolder() + QStringLiteral("pageprinter-preview.png"));
}

TEST_F(PagePrinterPreviewTest, PrintsBehindAProgressDialogWhoseCancelStopsTheNextPage)
{
    Printer().setPrinter(&Writer);
    Record(3);
    Printer().setCopies(2);
    QStringList labels;
    int maximum = 0;
    // Events run before every page: once the first page shows its dialog, Cancel is clicked.
    std::function<void()> clickCancel = [&] {
        TPPPrnPrgDlg *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<TPPPrnPrgDlg *>(widget))
                dialog = found;
        if (!dialog) {
            // Print() has not opened its dialog yet, so the function queues itself again. It is a
            // std::function because a lambda held by auto could not name itself.
            QTimer::singleShot(0, clickCancel);
            return;
        }
        labels << dialog->windowTitle() << dialog->lblStatus->text() << dialog->lblPageNumber->text();
        maximum = dialog->ProgBar->maximum();
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), Preview.window());
        dialog->btnCancel->click();
    };
    // Queued before Print(), which returns only after the printing has ended and so leaves no
    // later moment to click.
    QTimer::singleShot(0, clickCancel);
    Writer.setTitle(QStringLiteral("Data Sheet"));
    EXPECT_FALSE(Printer().Print());
    EXPECT_EQ(labels, QStringList({"Data Sheet", "Sending Pages To Printer", "Page 1 of 3 x 2 Copies"}));
    // The bar counts sheets over all copies: 3 pages times 2 copies.
    EXPECT_EQ(maximum, 6);
    QApplication::processEvents();
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TPPPrnPrgDlg *>(widget), nullptr) << "the dialog goes with the print";
}

} // namespace
