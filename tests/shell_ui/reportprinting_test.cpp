// Printing and previewing a report document from a child window: the shared print dialog, the page range,
// the rebuild for the printer chosen, copies and collation, each window's own orientation, and the
// "Print Preview" form's zoom, pages, page set-up and printing. The printer is a PDF file read back with
// pdftotext and pdfinfo.

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportstyles.h"
#include "document/printtarget.h"
#include "record/uobjects_record.h"
#include "shell/ui/jarnreportpreviewcomponent.h"
#include "shell/ui/reportprinting.h"
#include "shell/ui/ufcrpreview.h"
#include "shell/ui/ujarnmdichild.h"
#include "shellwindowtesting.h"
#include "support/recordingsink.h"
#include "support_gui/lookfolder.h"
#include "support_gui/pdftext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// A window whose report has a page for each of its pages, each naming itself ("Body page 3"). The rebuild
// makes a new drawer and document of RebuiltPages pages named "Rebuilt page".
class TReportWindow : public TJarnMDIChild
{
public:
    // RebuiltPages starts equal to Pages; a test sets it apart when the rebuilt report has to
    // differ in length.
    explicit TReportWindow(int pages) : Pages(pages), RebuiltPages(pages) { setCanPrint(true); }

    void DoPrint() override
    {
        // Only builds the document; laying it out is left to the printing call, which does so
        // before the dialog opens. Without a printer Build() returns false and no dialog appears.
        if (Build(Pages, QStringLiteral("Body")))
            PrintDocumentReportingErrors(Report(), false, false);
    }
    void DoPrintPreview() override
    {
        if (Build(Pages, QStringLiteral("Body")))
            PreviewDocument(Report(), false, false);
    }
    // Called back when the page set-up or the printer has changed. The count and the layout are
    // noted before the deliberate failure, so a test can also see a rebuild that throws.
    void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report) override
    {
        ++Rebuilds;
        RebuiltWith = pageSetup;
        if (FailRebuild)
            throw std::runtime_error("the printer is out of paper");
        Build(RebuiltPages, QStringLiteral("Rebuilt"));
        // Build() has just destroyed the drawer and document that the caller's report pointed to,
        // so the caller must be handed the new pointers.
        report = Report();
    }
    // The report laid out as the window's printing does it, without a dialog.
    bool LayOut()
    {
        // Gives the preview tests a drawer with finished pages, using the window's own page set-up
        // and no modal dialog.
        if (!Build(Pages, QStringLiteral("Body")))
            return false;
        Drawer->DrawDocument(*Document, &Style, dPageSetup.Layout());
        return true;
    }

    int Pages;
    int RebuiltPages;
    int Rebuilds = 0;
    // The layout passed to the latest rebuild, which is how the tests learn what the dialogs
    // decided.
    QPageLayout RebuiltWith;
    bool FailRebuild = false;
    // Public so that tests can look at the laid-out pages; replaced by each successful Build(), so
    // a pointer taken from it must not be kept across a rebuild.
    std::unique_ptr<TJarnReportPrinterDrawer> Drawer;
    std::unique_ptr<TJarnReportDocument> Document;

private:
    // Makes a fresh target, drawer and document for the shared dialog's printer. It returns false
    // without touching the existing ones when there is no printer; that check comes first because
    // the next step uses the dialog's printer.
    bool Build(int pages, const QString &name)
    {
        if (!PrintingAvailable())
            return false;
        // The target is made for the printer as it is set at this moment, which is why a printer
        // changed in the dialog calls for a new build.
        Target = std::make_unique<TPrintTarget>(*MainPrintDialog()->printer());
        Drawer = std::make_unique<TJarnReportPrinterDrawer>(*Target, Sink);
        Document = std::make_unique<TJarnReportDocument>();
        AddSetStyle(Document->Footer(), 25);
        AddParagraph(Document->Footer(), QStringLiteral("Page {$PG} of {$PGC}"), 100, cmtRmg, crpBelow, {},
                     true, true);
        AddSetStyle(*Document, 16);
        // Page 1 gets no page break, as one there would come before any text; five pages thus take
        // four breaks.
        for (int page = 1; page <= pages; ++page)
            AddParagraph(*Document, QStringLiteral("%1 page %2").arg(name).arg(page), 100, cmtRmg, crpBelow,
                         page > 1 ? TJarnReportChangePositionTypes(crpPageDown)
                                  : TJarnReportChangePositionTypes(),
                         true, true);
        return true;
    }
    // Hands out plain pointers; the window keeps ownership, and they hold until the next Build().
    TJarnPrinterReport Report() { return {Drawer.get(), Document.get(), &Style}; }

    TRecordingSink Sink;
    TJarnReportStyleDefault Style;
    std::unique_ptr<TPrintTarget> Target;
};

template <class W> W *Child(QWidget *dialog, const char *name)
{
    // Searches all descendants by type and object name together, so a widget of the right name but
    // another type is not found either. The callers use the object names inside Qt's own dialogs.
    auto *child = dialog->findChild<W *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The print dialog's answer: the file printed to, the pages from and to (0: all pages), the copies and
// the collation.
void ChoosePages(QWidget *dialog, const QString &pdf, int from, int to, int copies = 1, bool collate = true)
{
    Child<QLineEdit>(dialog, "filename")->setText(pdf);
    // The value of to is ignored when from is 0.
    if (from > 0) {
        Child<QRadioButton>(dialog, "printRange")->setChecked(true);
        Child<QSpinBox>(dialog, "from")->setValue(from);
        Child<QSpinBox>(dialog, "to")->setValue(to);
    } else {
        Child<QRadioButton>(dialog, "printAll")->setChecked(true);
    }
    Child<QSpinBox>(dialog, "copies")->setValue(copies);
    Child<QCheckBox>(dialog, "collate")->setChecked(collate);
    // Has to come last: accepting ends the modal dialog, and the choices must be in place by then.
    qobject_cast<QDialog *>(dialog)->accept();
}

// How many pixels the line edit's text area lacks to show its whole text.
int ShortOfText(const QLineEdit &field)
{
    // Rebuilds the style option a line edit uses for itself, so that the style reports the same
    // text area. The result is positive when text is cut off: with an area 300 pixels wide, 296
    // are usable, so a text of 310 gives 14 and one of 296 gives 0.
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.contentsRect();
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    const QRect area = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    // The line edit keeps two pixels clear at either side.
    return field.fontMetrics().horizontalAdvance(field.text()) - (area.width() - 4);
}

// The user turns the page to landscape in the print dialog's printer properties.
void TurnToLandscape(QWidget *dialog)
{
    // Set up before the click, because click() opens a modal dialog and does not return until that
    // is closed.
    WhenModal([](QWidget *properties) {
        Child<QRadioButton>(properties, "landscape")->click();
        qobject_cast<QDialog *>(properties)->accept();
    });
    Child<QPushButton>(dialog, "properties")->click();
}

// The user chooses the paper in the print dialog's printer properties, and there a left margin when one is
// given (in the units shown); the margin shown first is handed back.
double ChoosePaper(QWidget *dialog, QPageSize::PageSizeId paper, double leftMargin = -1)
{
    // Remains -1 if the properties dialog never runs, which cannot be mistaken for a margin.
    double shown = -1;
    WhenModal([&](QWidget *properties) {
        auto *sizes = Child<QComboBox>(properties, "pageSizeCombo");
        // Each entry carries its QPageSize as item data, so the paper is found by its id and not
        // by a translated name. A paper that is not listed leaves the selection alone.
        for (int i = 0; i < sizes->count(); ++i)
            if (sizes->itemData(i).value<QPageSize>().id() == paper)
                sizes->setCurrentIndex(i);
        auto *left = Child<QDoubleSpinBox>(properties, "leftMargin");
        // Read before the new value is written, so this is the margin the dialog opened with. A
        // negative leftMargin keeps it, while 0 would be set as a margin.
        shown = left->value();
        if (leftMargin >= 0)
            left->setValue(leftMargin);
        qobject_cast<QDialog *>(properties)->accept();
    });
    Child<QPushButton>(dialog, "properties")->click();
    return shown;
}

// The number each printed page names ("Body page 3" gives 3), in order.
QString PrintedPages(const QString &pdf)
{
    // The footer's "Page 3 of 5" does not match, as the word Body or Rebuilt must come first. One
    // digit is captured, so reports are kept to nine pages at most.
    static const QRegularExpression named(QStringLiteral("(Body|Rebuilt) page (\\d)"));
    QString pages;
    for (const QString &text : PdfPageTexts(pdf)) {
        const QRegularExpressionMatch match = named.match(text);
        // A page without a match still adds a character, so the length of the result is the number
        // of printed pages.
        pages += match.hasMatch() ? match.captured(2) : QStringLiteral("?");
    }
    return pages;
}

// The size of each page of the file, in points.
QList<QSizeF> PageSizes(const QString &pdf)
{
    QProcess process;
    // Given a page range, pdfinfo writes a size line for each page instead of one for the file; 99
    // is simply more than the tests print.
    process.start(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "99", pdf});
    process.waitForFinished(30000);
    // Takes width and height from a line such as "Page    1 size: 595.28 x 841.89 pts". If pdfinfo
    // gives no output the list is empty, and the comparisons in the tests fail.
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+)"));
    QList<QSizeF> sizes;
    auto matches = size.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        sizes << QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

// "P" or "L" for each page of the file, from its size.
QString Orientations(const QString &pdf)
{
    QString shapes;
    for (const QSizeF &size : PageSizes(pdf))
        shapes += size.width() > size.height() ? u'L' : u'P';
    return shapes;
}

// The paper of each page of the file: "A4", "Letter", or "?" for another.
QStringList Papers(const QString &pdf)
{
    QStringList papers;
    for (const QSizeF &size : PageSizes(pdf)) {
        // Rounding makes the comparison exact: 595.28 x 841.89 becomes 595 x 842. Only upright
        // pages are recognised, so a landscape A4 page gives "?".
        const QSize points = size.toSize();
        papers << (points == QSize(595, 842) ? "A4" : points == QSize(612, 792) ? "Letter" : "?");
    }
    return papers;
}

class ReportPrintingTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the main window must exist before it can take a printer
        // maker.
        MainWindowTest::SetUp();
        // A printer with PDF output needs no print system, and its pages can be read back from the
        // file.
        Window->setPrinterMaker([] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            return printer;
        });
    }
    // Sets the orientation as the window's default before anything is printed. The MDI area takes
    // the window over, so tests do not delete it.
    TReportWindow *Add(int pages, QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        auto *window = new TReportWindow(pages);
        window->setWidget(new QWidget);
        window->setDefaultOrientation(orientation);
        Window->MDIArea()->addSubWindow(window);
        window->show();
        return window;
    }

    // Scripts the answers to message boxes and records what was asked; an empty Asked at the end
    // of a test shows that no error was reported.
    TScriptedMessageBoxes Boxes;
};

} // namespace

TEST_F(ReportPrintingTest, ThePrintDialogIsMadeOnceAndAMissingPrinterIsSaidEachTime)
{
    TReportWindow *window = Add(2);
    Window->setPrinterMaker([] { return std::unique_ptr<QPrinter>(); });
    // Two answers for two boxes: one for asking for the dialog directly, one for the attempt to
    // print.
    Boxes.Answers = {QMessageBox::Ok, QMessageBox::Ok};
    EXPECT_EQ(Window->GetPrintDialog(), nullptr);
    window->DoPrint();
    EXPECT_EQ(window->Drawer, nullptr) << "nothing is built without a printer";
    ASSERT_EQ(Boxes.Asked.size(), 2);
    EXPECT_EQ(Boxes.Asked[1].Text, "Print options not available - have you set up a default printer?");

    // The program's own printer: a high-resolution one, also without a print system.
    Window->setPrinterMaker({});
    // The earlier failure is not remembered: with a maker that works, the dialog is made on the
    // next request.
    QPrintDialog *dialog = Window->GetPrintDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Window->GetPrintDialog(), dialog);
    EXPECT_GE(dialog->printer()->resolution(), 600);
    EXPECT_EQ(Boxes.Asked.size(), 2);
}

// The report laid out before the dialog prints when the dialog leaves the printer as it was; turned to
// another orientation in the dialog, the report is rebuilt for it.
TEST_F(ReportPrintingTest, PrintsTheChosenPagesWithCopiesAndCollationOnceRebuiltForAChangedPrinter)
{
    // From and To of 0 mean all pages. Pages 2 to 3 in two copies come out as 2323 when collated
    // and 2233 when not, with one orientation letter for each printed page. The last case follows
    // the turned one and expects portrait without a rebuild, so an orientation chosen in the print
    // dialog lasts for that print only.
    const struct
    {
        int From, To, Copies;
        bool Collate, Turned;
        const char *Printed, *Orientations, *Name;
    } cases[] = {
        {0, 0, 1, true, false, "12345", "PPPPP", "Body page"},
        {2, 3, 2, true, false, "2323", "PPPP", "Body page"},
        {2, 3, 2, false, true, "2233", "LLLL", "Rebuilt page"},
        {5, 5, 3, true, false, "555", "LLL", "Body page"},
    };
    TReportWindow *window = Add(5);
    int round = 0;
    int rebuilds = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Printed);
        // A new file each round, so a print that wrote nothing cannot pass on the pages of the
        // round before.
        const QString pdf = Path(QStringLiteral("report%1.pdf").arg(++round));
        // Runs while DoPrint() waits in the dialog, which is the one moment to see that the layout
        // is done and the rebuild is not.
        WhenModal([&](QWidget *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            ASSERT_NE(print, nullptr);
            EXPECT_EQ(print->minPage(), 1);
            EXPECT_EQ(print->maxPage(), 5);
            EXPECT_EQ(print->fromPage(), 1);
            EXPECT_EQ(print->toPage(), 5);
            EXPECT_EQ(window->Drawer->SequentialPageCount(), 5) << "laid out before the dialog";
            EXPECT_EQ(window->Rebuilds, rebuilds) << "rebuilt only after the dialog";
            // Must come before ChoosePages(), which closes the dialog.
            if (c.Turned)
                TurnToLandscape(dialog);
            ChoosePages(dialog, pdf, c.From, c.To, c.Copies, c.Collate);
        });
        window->DoPrint();
        rebuilds += c.Turned ? 1 : 0;
        EXPECT_EQ(window->Rebuilds, rebuilds);
        if (c.Turned) {
            EXPECT_EQ(window->RebuiltWith.orientation(), QPageLayout::Landscape);
            EXPECT_EQ(window->RebuiltWith.margins(QPageLayout::Millimeter), QMarginsF(25, 25, 25, 25));
        }
        EXPECT_EQ(PrintedPages(pdf), c.Printed);
        EXPECT_EQ(Orientations(pdf), c.Orientations);
        // The name on the page tells which document went to the printer: the one laid out before
        // the dialog or the rebuilt one.
        EXPECT_TRUE(PdfPageTexts(pdf)[0].contains(c.Name));
    }
    EXPECT_TRUE(Boxes.Asked.isEmpty());
}

// The paper chosen in the print dialog, and a margin changed there, stay with the window: the report is
// rebuilt for them and prints on that paper, and the next print starts from them. The dialog shows the
// window's margins, not the printer's own, which come back after it.
TEST_F(ReportPrintingTest, ThePaperAndMarginsChosenInThePrintDialogAreWhatTheReportIsRebuiltFor)
{
    TReportWindow *window = Add(2);
    QPrinter &printer = *Window->GetPrintDialog()->printer();
    // Read before the first print, to be compared after each round.
    const QMarginsF printerOwn = printer.pageLayout().margins(QPageLayout::Millimeter);
    // The first case finds the window's 25 mm, types 30 and is rebuilt for 30. The second types
    // nothing (-1) and must still show and use 30, which proves that the margin stayed with the
    // window.
    const struct
    {
        QPageSize::PageSizeId Paper;
        double LeftMargin, ShownLeft, RebuiltLeft;
        const char *Printed;
    } cases[] = {
        {QPageSize::Letter, 30, 25, 30, "Letter"},
        {QPageSize::A4, -1, 30, 30, "A4"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Printed);
        const QString pdf = Path(QStringLiteral("paper%1.pdf").arg(++round));
        double shown = -1;
        WhenModal([&](QWidget *dialog) {
            shown = ChoosePaper(dialog, c.Paper, c.LeftMargin);
            ChoosePages(dialog, pdf, 0, 0);
        });
        window->DoPrint();
        EXPECT_NEAR(shown, c.ShownLeft, 0.01) << "the window's margin, in millimetres";
        // Both cases change the paper from what the window had, so each round adds exactly one
        // rebuild.
        EXPECT_EQ(window->Rebuilds, round);
        EXPECT_EQ(window->RebuiltWith.pageSize().id(), c.Paper);
        EXPECT_NEAR(window->RebuiltWith.margins(QPageLayout::Millimeter).left(), c.RebuiltLeft, 0.01);
        EXPECT_EQ(window->dPageSetup.Layout().pageSize().id(), c.Paper);
        EXPECT_EQ(Papers(pdf), QStringList({c.Printed, c.Printed}));
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.Paper) << "the printer keeps the paper";
        EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), printerOwn);
    }
    EXPECT_TRUE(Boxes.Asked.isEmpty());
}

TEST_F(ReportPrintingTest, ACancelledDialogPrintsNothingAndLeavesTheReportLaidOut)
{
    TReportWindow *window = Add(3);
    const QString pdf = Path(QStringLiteral("cancelled.pdf"));
    // Rejects the dialog without touching a field, so the printer is unchanged and there is
    // nothing to rebuild for.
    WhenModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    window->DoPrint();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(window->Rebuilds, 0);
    ASSERT_NE(window->Drawer, nullptr);
    EXPECT_EQ(window->Drawer->SequentialPageCount(), 3);
    // The sequence counts from 0 and PageIndex() from 1, so entry 2 is page 3.
    EXPECT_EQ(window->Drawer->getPrinterSequentialPage(2)->PageIndex(), 3) << "headers and footers drawn";
}

TEST_F(ReportPrintingTest, AFailedPrintIsShownAndTheWindowPrintsAfterwards)
{
    TReportWindow *window = Add(2);
    window->FailRebuild = true;
    Boxes.Answers = {QMessageBox::Ok};
    // The rebuild for the printer turned in the dialog fails.
    WhenModal([&](QWidget *dialog) {
        // Turning the page is what forces the rebuild, and with it the exception.
        TurnToLandscape(dialog);
        ChoosePages(dialog, Path("failed.pdf"), 0, 0);
    });
    window->DoPrint();
    ASSERT_EQ(Boxes.Asked.size(), 1);
    // The text of the exception is appended to the fixed message, so the user sees the cause.
    EXPECT_EQ(Boxes.Asked[0].Text, "There seems to be a problem printing right now, please try again later. "
                                   "Message returned: the printer is out of paper");

    window->FailRebuild = false;
    const QString pdf = Path(QStringLiteral("again.pdf"));
    // A second print on the same window shows that the failure left neither the window nor the
    // shared dialog in a state that blocks printing.
    WhenModal([&](QWidget *dialog) { ChoosePages(dialog, pdf, 0, 0); });
    window->DoPrint();
    EXPECT_EQ(PrintedPages(pdf), "12");
}

// The windows share one print dialog and printer, so each print has to put the window's own
// orientation in place.
TEST_F(ReportPrintingTest, EachWindowPrintsInItsOwnOrientationAndKeepsTheUsersChoice)
{
    TReportWindow *wide = Add(1, QPageLayout::Landscape);
    TReportWindow *tall = Add(1);
    const auto print = [&](TReportWindow *window, const QString &name) {
        const QString pdf = Path(name);
        WhenModal([&](QWidget *dialog) { ChoosePages(dialog, pdf, 0, 0); });
        window->DoPrint();
        return Orientations(pdf);
    };
    // The order matters: the portrait window prints once before and once after the landscape one,
    // so an orientation left on the shared printer would show in the third file.
    EXPECT_EQ(print(tall, "tall1.pdf"), "P");
    EXPECT_EQ(print(wide, "wide1.pdf"), "L");
    EXPECT_EQ(print(tall, "tall2.pdf"), "P") << "the landscape window's default does not leak";

    // The user turns the portrait window's page; the other window keeps its own.
    WhenModal([](QWidget *dialog) {
        Child<QRadioButton>(dialog, "landscape")->click();
        qobject_cast<QDialog *>(dialog)->accept();
    });
    // Unlike a turn made inside the print dialog, a choice made in the page set-up stays with the
    // window for its later prints.
    tall->DoPrintSetup();
    EXPECT_EQ(print(tall, "tall3.pdf"), "L");
    // The same check in the other direction, so that the result does not depend on which
    // orientation was the default.
    WhenModal([](QWidget *dialog) {
        Child<QRadioButton>(dialog, "portrait")->click();
        qobject_cast<QDialog *>(dialog)->accept();
    });
    wide->DoPrintSetup();
    EXPECT_EQ(print(wide, "wide2.pdf"), "P");
    EXPECT_EQ(print(tall, "tall4.pdf"), "L");
}

TEST_F(ReportPrintingTest, ThePreviewFramesThePageAndZoomsOnThePagesOwnSize)
{
    TReportWindow *window = Add(2);
    ASSERT_TRUE(window->LayOut());
    TCRPreview scroll;
    scroll.show();
    TJarnReportPrintPreview &preview = *scroll.Drawer();
    // The preview only borrows the drawer, which the window's unique_ptr owns.
    preview.setDrawer(window->Drawer.get());
    EXPECT_EQ(preview.FrameWidth(), 46);
    EXPECT_EQ(preview.FrameHeight(), 46);
    const QRect paper = Window->GetPrintDialog()->printer()->paperRect(QPrinter::DevicePixel).toRect();
    EXPECT_EQ(preview.PageWidth(), paper.width()) << "page area plus margins";
    EXPECT_EQ(preview.PageHeight(), paper.height());

    // 100 % is the paper's own size on the screen, whatever the printer's resolution.
    const double screenPerPrinter =
        preview.logicalDpiX() / double(Window->GetPrintDialog()->printer()->resolution());
    preview.setZoomPercent(100);
    // The frame keeps its 46 pixels at any zoom, so it is taken off before the page is compared.
    EXPECT_NEAR(preview.width() - 46, preview.PageWidth() * screenPerPrinter, 1);
    // The page is scaled first and cut to whole pixels, then the frame is added. With a 96 dpi
    // screen and a 1200 dpi printer the factor is 0.08, so a page 9920 pixels wide gives 595.2,
    // cut to 595, and a preview 641 wide.
    preview.setZoomPercent(75);
    EXPECT_EQ(preview.width(),
              static_cast<int>(std::trunc(0.75 * screenPerPrinter * preview.PageWidth())) + 46);

    preview.setZoomType(cztPage);
    scroll.resize(1200, 500);
    // The viewport is what the page has to fit, not the scroll area around it, and it is read
    // after the resize because that changes it.
    const QSize wide = scroll.viewport()->size();
    // The zoomed page is truncated to whole pixels.
    EXPECT_NEAR(preview.height(), wide.height(), 1) << "a wide window fits the height";
    EXPECT_LT(preview.width(), wide.width());
    EXPECT_NEAR(preview.x(), (wide.width() - preview.width()) / 2, 1) << "centred";
    scroll.resize(400, 1000);
    const QSize tall = scroll.viewport()->size();
    EXPECT_NEAR(preview.width(), tall.width(), 1) << "a tall window fits the width";
    // Less by more than the one pixel of tolerance, so the height really is not the side that
    // limits the zoom.
    EXPECT_LT(preview.height(), tall.height() - 1);

    // Far larger than the window: only what shows is painted.
    preview.setZoomPercent(500);
    // Grabbing forces a paint, so the offscreen bitmap measured below belongs to this zoom.
    scroll.grab();
    EXPECT_GT(preview.width(), 3 * scroll.viewport()->width());
    EXPECT_LE(preview.OffscreenBitmap().width(), scroll.viewport()->width() * scroll.devicePixelRatio());
    EXPECT_LE(preview.OffscreenBitmap().height(), scroll.viewport()->height() * scroll.devicePixelRatio());
    // Lets go of the borrowed drawer while it still exists.
    preview.setDrawer(nullptr);
}

TEST_F(ReportPrintingTest, ThePreviewPaintsPaperBorderOutlineAndShadow)
{
    TReportWindow *window = Add(1);
    ASSERT_TRUE(window->LayOut());
    TCRPreview scroll;
    scroll.resize(300, 400);
    TJarnReportPrintPreview &preview = *scroll.Drawer();
    // Border and shadow get colours that differ from each other and from the black outline and
    // white paper, so each sampled pixel can belong to one part only.
    preview.setBorderColor(Qt::green);
    preview.setShadowColor(Qt::blue);
    preview.setDrawer(window->Drawer.get());
    QImage image(preview.size(), QImage::Format_RGB32);
    // Red is used by none of the parts, so a pixel left unpainted fails the comparison.
    image.fill(Qt::red);
    QPainter painter(&image);
    preview.PaintPage(painter);
    painter.end();
    const int W = image.width();
    const int H = image.height();
    // Paper starts at 21, after 20 pixels of border and one of outline, and from the outline at W
    // - 25 there are 25 pixels to the edge; together these are the frame's 46. The shadow lies to
    // the right and below, and the green samples at (W - 22, 22) and (22, H - 22) show that it
    // starts lower and further right than the page.
    const struct
    {
        QPoint At;
        QColor Color;
    } pixels[] = {
        {{0, 0}, Qt::green},         {{19, H / 2}, Qt::green},     {{20, 20}, Qt::black},
        {{21, 21}, Qt::white},       {{W - 25, H / 2}, Qt::black}, {{W - 22, H / 2}, Qt::blue},
        {{W - 22, 22}, Qt::green},   {{W / 2, H - 22}, Qt::blue},  {{22, H - 22}, Qt::green},
        {{W - 1, H - 1}, Qt::green},
    };
    for (const auto &pixel : pixels)
        EXPECT_EQ(image.pixelColor(pixel.At), pixel.Color) << pixel.At.x() << "," << pixel.At.y();
    preview.setDrawer(nullptr);
}

TEST_F(ReportPrintingTest, ThePreviewMovesBetweenPagesAndShowsThePagesRebuiltAfterAPageSetUpChange)
{
    TReportWindow *window = Add(5);
    // Fewer pages than the preview will be showing, so the current page no longer exists after the
    // rebuild.
    window->RebuiltPages = 3;
    // The whole script runs while DoPrintPreview() waits in the modal form.
    WhenModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfCRPreview *>(modal);
        ASSERT_NE(form, nullptr);
        TJarnReportPrintPreview &preview = *form->Previewer->Drawer();
        EXPECT_EQ(form->windowTitle(), "Print Preview");
        EXPECT_EQ(form->ZoomCombo->currentText(), "Whole Page");
        EXPECT_EQ(form->ZoomCombo->count(), 11);
        EXPECT_EQ(preview.PageCount(), 5);
        form->grab().save(LookFolder() + QStringLiteral("report-preview-wholepage.png"));
        // The capture of the whole screen needs an X11 display. Events are processed first so that
        // the form is painted, and the result of the command is not checked.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QApplication::processEvents();
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               LookFolder() + QStringLiteral("report-preview-screen.png")});
        }

        // Enlarges the page beyond the view, so that the vertical scroll bar has the range needed
        // for the value 300 below.
        form->ZoomCombo->setCurrentText(QStringLiteral("200%"));
        // Pages count from 0 and each move starts where the one before ended: Previous stays at 0
        // on the first page, Next gives 1, Last gives 4 and First returns to 0.
        const struct
        {
            QAction *Button;
            int Page;
        } moves[] = {{form->PreviousBtn, 0}, {form->NextBtn, 1}, {form->LastBtn, 4}, {form->FirstBtn, 0}};
        for (const auto &move : moves) {
            move.Button->trigger();
            EXPECT_EQ(preview.PageNumber(), move.Page) << move.Button->toolTip().toStdString();
        }
        form->LastBtn->trigger();
        QScrollBar &down = *form->Previewer->verticalScrollBar();
        down.setValue(300);
        form->NextBtn->trigger();
        EXPECT_EQ(preview.PageNumber(), 4);
        EXPECT_EQ(down.value(), 300) << "the last page stays where it was scrolled";
        // Moves from page 4 to page 3, which is also the starting point for the clamping below.
        form->PreviousBtn->trigger();
        EXPECT_EQ(down.value(), 0) << "another page starts at its top";
        form->grab().save(LookFolder() + QStringLiteral("report-preview-200.png"));

        // Prepared before the button is triggered, since the page set-up dialog blocks until it is
        // closed.
        WhenModal([](QWidget *setup) {
            Child<QDoubleSpinBox>(setup, "leftMargin")->setValue(40);
            qobject_cast<QDialog *>(setup)->accept();
        });
        form->SpeedButton3->trigger();
        EXPECT_EQ(window->Rebuilds, 1);
        EXPECT_NEAR(window->RebuiltWith.margins(QPageLayout::Millimeter).left(), 40, 0.01);
        EXPECT_EQ(preview.Drawer(), window->Drawer.get()) << "the rebuilt report shows";
        EXPECT_EQ(preview.PageCount(), 3);
        // Page 3 was showing and the rebuilt report has pages 0 to 2, so the last of them is
        // shown.
        EXPECT_EQ(preview.PageNumber(), 2) << "the page shown clamps to the new report";
        // Ends the form, so that DoPrintPreview() returns and the window's own page set-up can be
        // checked.
        form->SpeedButton2->trigger();
    });
    window->DoPrintPreview();
    EXPECT_EQ(window->dPageSetup.Layout().margins(QPageLayout::Millimeter).left(), 40)
        << "the window keeps the page set-up";
    EXPECT_TRUE(Boxes.Asked.isEmpty());
}

TEST_F(ReportPrintingTest, PrintingFromThePreviewPrintsTheChosenPagesAndClosesIt)
{
    TReportWindow *window = Add(5);
    const QString pdf = Path(QStringLiteral("preview.pdf"));
    // Lets the form be examined after DoPrintPreview() has returned, and would be null if the form
    // had been deleted by then.
    QPointer<QWidget> shown;
    WhenModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfCRPreview *>(modal);
        ASSERT_NE(form, nullptr);
        shown = form;
        // The inner handler is for the print dialog that opens on top of the preview, and has to
        // be ready before the button opens it.
        WhenModal([&](QWidget *dialog) {
            EXPECT_EQ(qobject_cast<QPrintDialog *>(dialog)->maxPage(), 5);
            ChoosePages(dialog, pdf, 2, 3);
        });
        form->SpeedButton1->trigger();
    });
    window->DoPrintPreview();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(window->Rebuilds, 0) << "laid out for the printer as the preview showed it";
    EXPECT_EQ(PrintedPages(pdf), "23");
    EXPECT_EQ(Orientations(pdf), "PP");
    // QFile::copy() does not overwrite, so a file from an earlier run has to go first.
    QFile::remove(LookFolder() + QStringLiteral("report-preview-printed.pdf"));
    QFile::copy(pdf, LookFolder() + QStringLiteral("report-preview-printed.pdf"));
}

TEST(RecordPrintTitle, IsTheCaptionWithThePatientAsKnownAndTheRecordsDays)
{
    // A missing part takes its separator with it: the comma stands only between a name and an id,
    // and with neither patient nor days the dash goes too. The second date is the last day itself,
    // so 3 days from 04/03 end on 06/03 and a single day shows its date twice.
    const struct
    {
        const char *First, *Family, *Id;
        int Days;
        const char *Title;
    } cases[] = {
        {"Ann", "Lee", "H1", 3, "Telvo Report \u2013 Ann Lee, H1 04/03/2024 - 06/03/2024"},
        {"", "", "H1", 3, "Telvo Report \u2013 H1 04/03/2024 - 06/03/2024"},
        {"Ann", "Lee", "", 1, "Telvo Report \u2013 Ann Lee 04/03/2024 - 04/03/2024"},
        {"", "", "", 3, "Telvo Report \u2013 04/03/2024 - 06/03/2024"},
        {"", "", "H1", 0, "Telvo Report \u2013 H1"},
        {"", "", "", 0, "Telvo Report"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        TRecordBuilder builder;
        builder.Patient(QString::fromUtf8(c.First), QString::fromUtf8(c.Family), QString::fromUtf8(c.Id));
        // With 0 the builder is not asked for days at all, which gives a record without dates.
        if (c.Days > 0)
            builder.Days(c.Days);
        const auto record = builder.Build();
        EXPECT_EQ(RecordPrintTitle(QStringLiteral("Telvo Report"), *record->Locked()),
                  QString::fromUtf8(c.Title));
    }
}

TEST(PrintFileNameTest, ProposesANameEveryFileSystemTakes)
{
    // Longer than the limit, so the expected name is cut to PrintFileNameLength characters, with
    // the extension added on top.
    const QString longName(200, u'x');
    // Slashes and backslashes become "-", the other forbidden characters and control characters
    // "_". Blanks and dots are dropped in front but only blanks at the end, so " ..hidden. "
    // becomes "hidden." and then "hidden..pdf". A title with nothing left gets the default name.
    // The limit counts UTF-16 units: a two-unit character that would cross it is left out whole,
    // making the name one shorter.
    const struct
    {
        QString Title, Name;
    } cases[] = {
        {QStringLiteral("Telvo Report \u2013 Margaret Holloway, HX-40127 16/11/2026 - 29/11/2026"),
         QStringLiteral("Telvo Report \u2013 Margaret Holloway, HX-40127 16-11-2026 - 29-11-2026.pdf")},
        {"a\\b:c*d?e\"f<g>h|i", "a-b_c_d_e_f_g_h_i.pdf"},
        {QStringLiteral("tab\there\nnew line"), "tab_here_new line.pdf"},
        {" ..hidden. ", "hidden..pdf"},
        {"///", "---.pdf"},
        {"", "Telvo.pdf"},
        {" .. ", "Telvo.pdf"},
        {longName, QString(PrintFileNameLength, u'x') + ".pdf"},
        // A character outside the basic plane is never cut in half.
        {QString(PrintFileNameLength - 1, u'x') + QStringLiteral("\U0001F600"),
         QString(PrintFileNameLength - 1, u'x') + ".pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrintFileName(c.Title), c.Name) << c.Title.toStdString();
}

// "Print to File" proposes a file that can be written, named after the record printed, in the folder
// printed to last; the PDF keeps the record's title as it is.
TEST_F(ReportPrintingTest, PrintToFileProposesTheRecordsNameInTheLastFolderAndThePdfKeepsItsTitle)
{
    const QString annTitle = QStringLiteral("Telvo Report \u2013 Ann Lee, A1 16/11/2026 - 29/11/2026");
    TReportWindow *ann = Add(1);
    ann->setWindowTitle(annTitle);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected starting folder before anything has been printed: the documents folder if it
    // exists, otherwise the home folder.
    const QString folder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    QString proposed;
    int shortBy = -1;
    // Printed to the test's own folder and not the proposed one, so that the second window can
    // show that the last folder is remembered.
    const QString pdf = Path("Telvo Report \u2013 Ann Lee, A1 16-11-2026 - 29-11-2026.pdf");
    WhenModal([&](QWidget *dialog) {
        const QLineEdit *field = Child<QLineEdit>(dialog, "filename");
        // Read before ChoosePages() overwrites the field with the test's path.
        proposed = field->text();
        shortBy = ShortOfText(*field);
        ChoosePages(dialog, pdf, 0, 0);
    });
    ann->DoPrint();
    EXPECT_EQ(proposed, QDir(folder).filePath("Telvo Report \u2013 Ann Lee, A1 16-11-2026 - 29-11-2026.pdf"));
    EXPECT_LE(shortBy, 0) << "the field shows the whole name and folder, not the end of a scrolled line";
    ASSERT_EQ(PrintedPages(pdf), "1");
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString metadata = QString::fromUtf8(info.readAllStandardOutput());
    // The title is escaped so that its characters are taken literally, and the multiline option
    // lets ^ and $ match at the ends of a single line of the output. The slashes in the dates must
    // have survived here, although the file name replaces them.
    const QRegularExpression title("^Title: +" + QRegularExpression::escape(annTitle) + "$",
                                   QRegularExpression::MultilineOption);
    EXPECT_TRUE(metadata.contains(title)) << metadata.toStdString();

    TReportWindow *bob = Add(1);
    bob->setWindowTitle(QStringLiteral("Telvo Report \u2013 Bob Lee, B1 1/12/2026 - 14/12/2026"));
    WhenModal([&](QWidget *dialog) {
        proposed = Child<QLineEdit>(dialog, "filename")->text();
        // Only the proposal is wanted, so the dialog is cancelled and nothing is printed.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    bob->DoPrint();
    EXPECT_EQ(proposed, Path("Telvo Report \u2013 Bob Lee, B1 1-12-2026 - 14-12-2026.pdf"))
        << "the other record's name, in the folder printed to last";
}
