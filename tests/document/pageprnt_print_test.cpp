// Printing the recorded pages into PDFs, read back with pdftotext: copies, collation, ranges, cancelling,
// and the printer's own copy count.

#include "document/pageprnt.h"
#include "support/qtprinters.h"
#include "support_gui/pdftext.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text of each page of the PDF, simplified.
QStringList PdfPages(const QString &pdf)
{
    QStringList pages = PdfPageTexts(pdf);
    // Collapsing white space leaves only the words, so a page compares equal to "Sheet 1" whatever
    // line ends or padding the extraction adds.
    for (QString &page : pages)
        page = page.simplified();
    return pages;
}

// Records what Print shows and lets a test act when events run.
class TFakeProgress : public IPagePrinterProgress
{
public:
    void ProcessEvents() override
    {
        // Counted before the callback, so a test sees runs numbered from 1.
        ++EventRuns;
        if (OnEvents)
            OnEvents(EventRuns);
    }
    void ShowPage(const TPagePrinterProgressStep &step) override { Steps.push_back(step); }
    void Close() override { ++Closes; }

    // Empty unless a test sets it. It is called from inside Print, so it may cancel the print or
    // even destroy the page printer.
    std::function<void(int run)> OnEvents;
    std::vector<TPagePrinterProgressStep> Steps;
    int EventRuns = 0;
    int Closes = 0;
};

// Target records the sheets and Sheets builds the expected texts. A test sets its options between
// Target and Print, then reads the PDF back.
class PagePrinterPrintTest : public ::testing::Test
{
protected:
    PagePrinterPrintTest() { Printer.setProgress(&Progress); }

    // A new PDF target, the printer's, with the pages recorded for it.
    QString Target(int pages)
    {
        const QString path = Folder.filePath(QStringLiteral("print%1.pdf").arg(++FTargets));
        // The assignment destroys the writer of the previous target, which Printer was still
        // given, so setPrinter has to follow before Printer is used again.
        Writer = std::make_unique<QPdfWriter>(path);
        Writer->setResolution(300);
        Writer->setPageSize(QPageSize(QPageSize::A4));
        // The progress test expects this title as the caption.
        Writer->setTitle(QStringLiteral("Data Sheet"));
        Printer.setPrinter(Writer.get());
        Printer.BeginDoc();
        for (int page = 1; page <= pages; ++page) {
            // BeginDoc has already opened page 1. Calling NewPage for it too would leave an empty
            // sheet in front.
            if (page > 1)
                Printer.NewPage();
            Printer.WriteLine(QStringLiteral("Sheet %1").arg(page));
        }
        Printer.EndDoc();
        return path;
    }

    QStringList Sheets(std::initializer_list<int> pages)
    {
        QStringList sheets;
        for (int page : pages)
            sheets << QStringLiteral("Sheet %1").arg(page);
        return sheets;
    }

    // Members are destroyed in reverse order: the page printer goes first, while its progress and
    // writer still exist, and the folder goes last, after the PDF in it is released.
    QTemporaryDir Folder;
    std::unique_ptr<QPdfWriter> Writer;
    TFakeProgress Progress;
    TPagePrinter Printer;

private:
    int FTargets = 0;
};

TEST_F(PagePrinterPrintTest, MakesCopiesCollatedOrNotOverTheRange)
{
    // A From or To of 0 leaves that end open, and a To past the end stops at the last page: with
    // three pages, 2 collated copies from 2 to 99 give 2, 3, 2, 3.
    const struct
    {
        unsigned Copies;
        bool Collate;
        unsigned From, To;
        QStringList Expected;
    } cases[] = {
        {1, true, 0, 0, Sheets({1, 2, 3})},
        {3, true, 1, 2, Sheets({1, 2, 1, 2, 1, 2})},
        {3, false, 1, 2, Sheets({1, 1, 1, 2, 2, 2})},
        {2, true, 2, 99, Sheets({2, 3, 2, 3})},
        {1, true, 3, 0, Sheets({3})},
    };
    for (const auto &c : cases) {
        const QString pdf = Target(3);
        Printer.setCopies(c.Copies);
        Printer.setCollate(c.Collate);
        // The same page printer serves each case, so the upper end left by the one before is
        // opened first. From is then set against no old limit, and To comes last.
        Printer.setPrintToPage(0);
        Printer.setPrintFromPage(c.From);
        Printer.setPrintToPage(c.To);
        EXPECT_TRUE(Printer.Print());
        // The writer is still alive here, so Print has to have finished the PDF by the time it
        // returns.
        EXPECT_EQ(PdfPages(pdf), c.Expected) << c.Copies << " copies from " << c.From << " to " << c.To;
    }
}

TEST_F(PagePrinterPrintTest, ShowsItsProgressPageByPage)
{
    Target(2);
    Printer.setCopies(3);
    ASSERT_TRUE(Printer.Print());
    // Two pages times three copies give six steps, and Maximum counts the same way. The second
    // step shows page 2, so copies are collated when setCollate was not called.
    ASSERT_EQ(Progress.Steps.size(), 6u);
    EXPECT_EQ(Progress.Steps[0].Caption, "Data Sheet");
    EXPECT_EQ(Progress.Steps[0].Status, "Sending Pages To Printer");
    EXPECT_EQ(Progress.Steps[0].PageLabel, "Page 1 of 2 x 3 Copies");
    EXPECT_EQ(Progress.Steps[1].PageLabel, "Page 2 of 2 x 3 Copies");
    EXPECT_EQ(Progress.Steps[0].Maximum, 6);
    EXPECT_EQ(Progress.EventRuns, 6) << "events run before every page, for the Cancel button";
    EXPECT_EQ(Progress.Closes, 1);

    Progress.Steps.clear();
    // Five pages from 3 to 99 leave pages 3, 4 and 5. With a single copy the label drops both the
    // total and the copies.
    Target(5);
    Printer.setCopies(1);
    Printer.setPrintFromPage(3);
    Printer.setPrintToPage(99);
    Printer.setProgressMessage(QStringLiteral("Printing the data sheet"));
    Printer.setShowCancel(false);
    // The first print left six runs in the counter, which would hide whether the second one runs
    // events.
    Progress.EventRuns = 0;
    ASSERT_TRUE(Printer.Print());
    ASSERT_EQ(Progress.Steps.size(), 3u);
    EXPECT_EQ(Progress.Steps[0].PageLabel, "Page 3");
    EXPECT_EQ(Progress.Steps[0].Status, "Printing the data sheet");
    EXPECT_FALSE(Progress.Steps[0].ShowCancel);
    EXPECT_EQ(Progress.EventRuns, 0) << "nothing to click without a Cancel button";
}

TEST_F(PagePrinterPrintTest, ACancelBeforeTheSecondPagePrintsOnlyTheFirst)
{
    const QString pdf = Target(3);
    Progress.OnEvents = [&](int run) {
        // Events run ahead of each page, so at run 2 the first page is already out and the second
        // is not.
        if (run == 2)
            Printer.Cancel();
    };
    EXPECT_FALSE(Printer.Print());
    EXPECT_EQ(PdfPages(pdf), Sheets({1})) << "pages already sent are printed";
    EXPECT_EQ(Progress.Closes, 1);

    // EventRuns is not reset and would go on at 3. Removing the callback keeps the second print
    // free of cancels whatever the count.
    Progress.OnEvents = nullptr;
    const QString again = Target(2);
    EXPECT_TRUE(Printer.Print()) << "the next print starts afresh";
    EXPECT_EQ(PdfPages(again), Sheets({1, 2}));
}

TEST_F(PagePrinterPrintTest, NoPagesPrintsNothingAndSucceeds)
{
    const QString pdf = Folder.filePath(QStringLiteral("empty.pdf"));
    QPdfWriter writer(pdf);
    Printer.setPrinter(&writer);
    EXPECT_TRUE(Printer.Print());
    // With nothing recorded, Print returns before it starts painting, so the writer never creates
    // its file.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(Progress.Steps.empty());

    // Having no pages is checked before having no printer: an empty page printer succeeds, and one
    // with a page throws.
    TPagePrinter withoutPrinter;
    EXPECT_TRUE(withoutPrinter.Print());
    withoutPrinter.BeginDoc();
    withoutPrinter.WriteLine(QStringLiteral("no printer"));
    EXPECT_THROW(withoutPrinter.Print(), EPagePrinter) << "the open document is closed first";
    EXPECT_FALSE(withoutPrinter.Printing());
    EXPECT_EQ(withoutPrinter.PageCount(), 1);
}

TEST_F(PagePrinterPrintTest, GivesThePrinterItsOwnCopyCountBackOnEveryPath)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Differs from the 2 copies asked for below. If it stayed at 4 during printing, the target
    // could multiply the loop's copies.
    printer.setCopyCount(4);
    for (const bool cancel : {false, true}) {
        const QString pdf = Folder.filePath(QStringLiteral("printer%1.pdf").arg(cancel));
        printer.setOutputFileName(pdf);
        Printer.setPrinter(&printer);
        Printer.BeginDoc();
        Printer.WriteLine(QStringLiteral("Sheet 1"));
        Printer.NewPage();
        Printer.WriteLine(QStringLiteral("Sheet 2"));
        Printer.EndDoc();
        Printer.setCopies(2);
        // The count is sampled inside Print, the only time it differs from 4. With cancel set, the
        // first run already stops the print, before any page is sent, so that PDF is not read.
        Progress.OnEvents = [&](int) {
            EXPECT_EQ(printer.copyCount(), 1) << "our loop makes the copies";
            if (cancel)
                Printer.Cancel();
        };
        EXPECT_EQ(Printer.Print(), !cancel);
        EXPECT_EQ(printer.copyCount(), 4) << (cancel ? "after a cancel" : "after printing");
        if (!cancel) {
            EXPECT_EQ(PdfPages(pdf), Sheets({1, 2, 1, 2}));
        }
    }
}

TEST_F(PagePrinterPrintTest, StopsWhenThePagePrinterGoesWhileEventsRun)
{
    const QString pdf = Folder.filePath(QStringLiteral("gone.pdf"));
    QPdfWriter writer(pdf);
    // Held by pointer so that the callback can destroy it in the middle of its own Print. The
    // writer is declared earlier and outlives it.
    auto printer = std::make_unique<TPagePrinter>();
    printer->setPrinter(&writer);
    printer->setProgress(&Progress);
    printer->BeginDoc();
    printer->WriteLine(QStringLiteral("Sheet 1"));
    printer->NewPage();
    printer->WriteLine(QStringLiteral("Sheet 2"));
    printer->EndDoc();
    Progress.OnEvents = [&](int run) {
        if (run == 2)
            printer.reset();
    };
    // The callback empties the smart pointer during the call, so the call is made through a plain
    // one. After an event run, Print must not touch its members until it knows the object still
    // exists.
    TPagePrinter *const raw = printer.get();
    EXPECT_FALSE(raw->Print());
    EXPECT_EQ(printer, nullptr);
    EXPECT_EQ(Progress.Closes, 1) << "the progress closes with the page printer";
    // Page 1 can be read back, so the painting was ended properly although the page printer was
    // gone.
    EXPECT_EQ(PdfPages(pdf), Sheets({1}));
}

} // namespace
