#pragma once
// The text page printer: a writer opens a document, writes lines, aligned lines and table lines or draws
// on Canvas page by page, and closes it; the pages are kept as pictures in printer pixels, so that the
// preview (document/ui/pageprnt_preview.h) shows what the printer gets, and Print sends them to the
// printer or a PDF with copies, collation and a page range. A text-file mode writes the same text calls
// to a UTF-8 file instead of pages.
//
// Writing positions (CurrentX, CurrentY) are printer pixels relative to the left and top margin; a page's
// own origin is the printer's printable origin (the top-left corner inside its gutters). The printer is
// only lent: the page printer reads its metrics and prints on it, and falls back to a letter or A4 page at
// 300 dpi when there is none or it cannot be used.

#include "document/jarnreportengine_styles.h"
#include "document/jarnreporttextmeasurer.h"
#include "foundation/sysutils.h"

#include <QFlags>
#include <QObject>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPrinter;
class QSaveFile;

TELVO_DECLARE_EXCEPTION(EPrinter, Exception)
TELVO_DECLARE_EXCEPTION(EPagePrinter, EPrinter)
TELVO_DECLARE_EXCEPTION(ECancelPrinting, EPagePrinter)

enum TMeasureUnit
{
    muInches,
    muMillimeters
};

enum TLineSpacing
{
    lsHalfSpace,
    lsSingleSpace,
    lsSingleAndAHalf,
    lsDoubleSpace
};

enum TPageBorder
{
    pbTop = 0x1,
    pbBottom = 0x2,
    pbLeft = 0x4,
    pbRight = 0x8
};
Q_DECLARE_FLAGS(TPageBorders, TPageBorder)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPageBorders)

enum TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};

// One recorded page: the picture and the size of the surface it was recorded on, in printer pixels at
// the resolution beside it.
struct TPagePrinterPage
{
    QPicture Picture;
    QSize Size;
    int DpiX = 300;
    int DpiY = 300;
};

// What a print shows of its progress, before each page.
struct TPagePrinterProgressStep
{
    QString Caption;
    QString Status;
    QString PageLabel;
    int Maximum = 0;
    bool ShowCancel = true;
};

// The display of a print's progress (the "Print Progress" dialog). Its Cancel button calls the page
// printer's Cancel, which takes effect before the next page.
class IPagePrinterProgress
{
public:
    virtual ~IPagePrinterProgress() = default;
    // Runs pending events, so that a click on Cancel arrives. The page printer may be destroyed meanwhile:
    // Print then stops at once.
    virtual void ProcessEvents() = 0;
    // Shows the display (made on first use) with the step's texts and moves the bar on by one.
    virtual void ShowPage(const TPagePrinterProgressStep &step) = 0;
    // Closes and frees the display; called after every print that showed it, also a failed one.
    virtual void Close() = 0;
};

class TPagePrinter : public QObject
{
    Q_OBJECT

public:
    using TPagePrinterEvent = std::function<void(TPagePrinter &)>;

    explicit TPagePrinter(QObject *parent = nullptr);
    ~TPagePrinter() override;

    // The printer whose metrics the pages follow and on which Print prints: a QPrinter or a QPdfWriter,
    // or none. It stays the caller's and must outlive the page printer or be replaced first.
    QPagedPaintDevice *Printer() const { return FPrinter; }
    void setPrinter(QPagedPaintDevice *printer);
    // How text is measured on the canvas; by default the font's own metrics. Stays the caller's.
    void setTextMeasurer(const IJarnReportTextMeasurer *measurer);
    // Shown while printing; stays the caller's.
    void setProgress(IPagePrinterProgress *progress) { FProgress = progress; }

    // Properties.
    TMeasureUnit MeasureUnit() const { return FMeasureUnit; }
    void setMeasureUnit(TMeasureUnit value);
    bool AbortOnCancel() const { return FAbortOnCancel; }
    void setAbortOnCancel(bool value) { FAbortOnCancel = value; }
    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment value) { FAlignment = value; }
    bool AutoHeaderFont() const { return FAutoHeaderFont; }
    void setAutoHeaderFont(bool value);
    bool AutoFooterFont() const { return FAutoFooterFont; }
    void setAutoFooterFont(bool value);
    bool Collate() const { return FCollate; }
    void setCollate(bool value) { FCollate = value; }
    unsigned Copies() const { return FCopies; }
    // 0 becomes 1.
    void setCopies(unsigned value) { FCopies = value == 0 ? 1 : value; }
    double DefaultColWidth() const { return FDefaultColWidth; }
    void setDefaultColWidth(double value) { FDefaultColWidth = value; }
    const QString &FileName() const { return FFileName; }
    // Trimmed; raises while printing when it differs.
    void setFileName(const QString &value);
    const QString &Header() const { return FHeader; }
    void setHeader(const QString &value) { FHeader = value; }
    const QString &Footer() const { return FFooter; }
    void setFooter(const QString &value) { FFooter = value; }
    // Formats are stored normalised: each column as its mark and its width.
    const QString &HeaderFormat() const { return FHeaderFormat; }
    void setHeaderFormat(const QString &value) { FHeaderFormat = NormaliseFormat(value); }
    const QString &FooterFormat() const { return FFooterFormat; }
    void setFooterFormat(const QString &value) { FFooterFormat = NormaliseFormat(value); }
    const QString &TableFormat() const { return FTableFormat; }
    void setTableFormat(const QString &value) { FTableFormat = NormaliseFormat(value); }
    // "&l", "&c", "&r" start columns; "&p" the page, "&i" the title, "&d", "&D", "&t", "&T" today's date
    // and time, "&f", "&F" the file name, "&&" an ampersand. Setting one derives Header and HeaderFormat
    // (Footer and FooterFormat).
    const QString &FriendlyHeader() const { return FFriendlyHeader; }
    void setFriendlyHeader(const QString &value);
    const QString &FriendlyFooter() const { return FFriendlyFooter; }
    void setFriendlyFooter(const QString &value);
    // Point sizes; the canvas sizes them in pixels of the printer's vertical resolution.
    const TJarnReportFont &Font() const { return FFont; }
    void setFont(const TJarnReportFont &value);
    const TJarnReportFont &HeaderFont() const { return FHeaderFont; }
    void setHeaderFont(const TJarnReportFont &value) { FHeaderFont = value; }
    const TJarnReportFont &FooterFont() const { return FFooterFont; }
    void setFooterFont(const TJarnReportFont &value) { FFooterFont = value; }
    QStringList &Lines() { return FLines; }
    TLineSpacing LineSpacing() const { return FLineSpacing; }
    void setLineSpacing(TLineSpacing value);
    double MarginTop() const { return FMarginTop; }
    double MarginBottom() const { return FMarginBottom; }
    double MarginLeft() const { return FMarginLeft; }
    double MarginRight() const { return FMarginRight; }
    // Clamped between the gutter and the physical page less the opposite gutter; raise while printing.
    void setMarginTop(double value);
    void setMarginBottom(double value);
    void setMarginLeft(double value);
    void setMarginRight(double value);
    void setOnNewPage(TPagePrinterEvent handler) { FOnNewPage = std::move(handler); }
    void setOnNewLine(TPagePrinterEvent handler) { FOnNewLine = std::move(handler); }
    // The printer's; portrait without one.
    QPageLayout::Orientation Orientation() const;
    void setOrientation(QPageLayout::Orientation value);
    TPageBorders PageBorders() const { return FPageBorders; }
    void setPageBorders(TPageBorders value) { FPageBorders = value; }
    double PageBorderOffset() const { return FPageBorderOffset; }
    void setPageBorderOffset(double value) { FPageBorderOffset = value; }
    bool PrintToFile() const { return FPrintToFile; }
    void setPrintToFile(bool value);
    const QString &ProgressMessage() const { return FProgressMessage; }
    void setProgressMessage(const QString &value) { FProgressMessage = value; }
    bool ShowCancel() const { return FShowCancel; }
    void setShowCancel(bool value) { FShowCancel = value; }
    bool ShowProgress() const { return FShowProgress; }
    void setShowProgress(bool value) { FShowProgress = value; }
    bool TableGrid() const { return FTableGrid; }
    void setTableGrid(bool value) { FTableGrid = value; }
    unsigned TabSize() const { return FTabSize; }
    void setTabSize(unsigned value) { FTabSize = value; }
    // The print job's title, kept by the printer; "<Unknown>" without one.
    QString Title() const;
    void setTitle(const QString &value);
    QChar TokenSeparator() const { return FTokenSeparator; }
    void setTokenSeparator(QChar value) { FTokenSeparator = value; }
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool value) { FWordWrap = value; }
    // 0 means from the first page and to the last. Raising the first above the last raises the last, and
    // lowering the last below the first lowers the first.
    unsigned PrintFromPage() const { return FPrintFromPage; }
    void setPrintFromPage(unsigned value);
    unsigned PrintToPage() const { return FPrintToPage; }
    void setPrintToPage(unsigned value);

    // Page metrics in the measure unit.
    double PhysicalPageWidth() const;
    double PhysicalPageHeight() const;
    double GutterLeft() const;
    double GutterTop() const;
    double GutterRight() const { return GutterLeft(); }
    double GutterBottom() const { return GutterTop(); }
    double AvailablePageWidth() const;
    double AvailablePageHeight() const;
    double PrintableWidth() const { return PhysicalPageWidth() - FMarginLeft - FMarginRight; }
    double PrintableHeight() const { return PhysicalPageHeight() - FMarginTop - FMarginBottom; }

    // Whether the printer answers; without it every metric takes its fallback.
    bool PrinterUsable() const;
    // The printer's resolution; 300 without a usable printer.
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    // The physical page in printer pixels, when the printer is usable.
    QSize PhysicalPagePixels() const;

    // Measure units to printer pixels, half to even; pixels back to measure units.
    int MeasureUnitsToPixelsH(double value) const;
    int MeasureUnitsToPixelsV(double value) const;
    double PixelsToMeasureUnitsH(int pixels) const;
    double PixelsToMeasureUnitsV(int pixels) const;

    // The painter of the page being written (between documents, a page kept out of the list that only
    // measures). Its origin is the printable origin.
    QPainter &Canvas();
    // The writing point on the canvas.
    QPoint CanvasPosition() const;
    int CurrentX() const { return FCurrentX; }
    int CurrentY() const { return FCurrentY; }
    void setCurrentX(int value) { FCurrentX = value; }
    void setCurrentY(int value) { FCurrentY = value; }
    int LineSpace() const { return FLineSpace; }
    int LineNumber() const { return FLineNumber; }
    void setLineNumber(int value) { FLineNumber = value; }
    // The page being written.
    int PageNumber() const { return FPageNumber; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Page index from 1; raises EPagePrinter outside the list.
    const TPagePrinterPage &GetPages(int index) const;
    bool Printing() const { return FPrintToFile ? FPrintingToFile : FPrinting; }
    // The usable area within the margins, in printer pixels; 0 when the margins leave no room.
    int UsableWidth() const;
    int UsableHeight() const;

    void BeginDoc();
    void EndDoc();
    int NewPage();
    int NewLine();
    bool PrevLine();
    void Write(const QString &line);
    void WriteLine(const QString &line);
    void WriteLineAligned(TAlignment alignment, const QString &line);
    void WriteLines(bool linesAsTable);
    void WriteTableLine(const QString &line);
    void Clear();
    void RefreshProperties();

    // Sends the pages from PrintFromPage to PrintToPage to the printer, Copies times, collated or not.
    // True when they went (or there was nothing to print), false when cancelled; printer failures raise
    // EPagePrinter. The printer's own copy count is 1 while printing and comes back afterwards.
    bool Print();
    // Stops a print before its next page.
    void Cancel() { FCancelled = true; }

    // The format with every column as its mark and its width; empty stays empty.
    QString NormaliseFormat(const QString &format) const;

signals:
    // A document was closed or the pages were cleared: the preview shows the new pages.
    void pagesChanged();
    // Margins, orientation or the printer changed: the preview lays the page out again.
    void layoutChanged();

private:
    struct TColumn
    {
        TAlignment Alignment = taLeftJustify;
        double Width = 0;
    };
    // A print under way: the painter on the printer, and the printer's own copy count to give back.
    struct TPrintJob
    {
        QPainter Painter;
        // The device as a QPrinter, when it is one: it has a copy count of its own.
        QPrinter *Printer = nullptr;
        int SavedCopies = 1;
        bool ProgressShown = false;
    };

    double Fallback(double inches, double millimetres) const;
    int ToPixels(double value, int pixelsPerInch) const;
    double ToMeasureUnits(int pixels, int pixelsPerInch) const;
    int LeftOffset() const;
    int RightOffset() const;
    int TopOffset() const;
    int BottomOffset() const;
    double ClampMargin(double value, double gutter, double oppositeGutter, double physical) const;
    void SetMargin(double &margin, double value, const char *name, double gutter, double oppositeGutter,
                   double physical);

    void ApplyFontToCanvas(const TJarnReportFont &font);
    void ComputeLineSpace();
    int TextWidth(const QString &text);
    void TextOut(int x, int y, const QString &text);
    void WriteToFile(const QString &text);
    bool PageBreakDue() const;

    std::unique_ptr<TPagePrinterPage> MakePage() const;
    void OpenCanvas(TPagePrinterPage &page);
    void ReleaseCanvas();
    void ResetPages(bool withFirstPage);
    void AddNewPage();
    void StartPage();
    void WriteHeaderAndFooter();
    void DrawPageBorders();
    void FireNewLine();

    QString ExpandTabs(const QString &text) const;
    QString FitText(const QString &text, int width);
    QString TakePiece(QString &remainder, int width, bool dropBreak);
    std::vector<TColumn> ParseFormat(const QString &format) const;
    QString ConvertFormatWidths(const QString &format, double factor) const;
    QString ExpandTokens(const QString &text) const;
    void DrawCellSides(int x, int width, int top);
    int BorderAllowance();
    void ApplyFriendly(const QString &friendly, QString &text, QString &format) const;

    int PrintedPageCount(int first, int last) const;
    QString PageLabel(int page, int first, int last) const;
    void FinishJob(bool abort);

    QPagedPaintDevice *FPrinter = nullptr;
    const IJarnReportTextMeasurer *FMeasurer = &DefaultTextMeasurer();
    IPagePrinterProgress *FProgress = nullptr;

    TMeasureUnit FMeasureUnit = muInches;
    bool FAbortOnCancel = false;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoHeaderFont = true;
    bool FAutoFooterFont = true;
    bool FCollate = true;
    unsigned FCopies = 1;
    double FDefaultColWidth = 0;
    QString FFileName;
    QString FHeader, FFooter;
    QString FHeaderFormat, FFooterFormat, FTableFormat;
    QString FFriendlyHeader, FFriendlyFooter;
    TJarnReportFont FFont;
    TJarnReportFont FHeaderFont;
    TJarnReportFont FFooterFont;
    QStringList FLines;
    TLineSpacing FLineSpacing = lsSingleSpace;
    double FMarginTop = 0, FMarginBottom = 0, FMarginLeft = 0, FMarginRight = 0;
    TPagePrinterEvent FOnNewPage, FOnNewLine;
    TPageBorders FPageBorders;
    double FPageBorderOffset = 0;
    bool FPrintToFile = false;
    QString FProgressMessage;
    bool FShowCancel = true;
    bool FShowProgress = true;
    bool FTableGrid = false;
    unsigned FTabSize = 8;
    QChar FTokenSeparator = QLatin1Char('|');
    bool FWordWrap = true;
    unsigned FPrintFromPage = 0;
    unsigned FPrintToPage = 0;

    int FCurrentX = 0;
    int FCurrentY = 0;
    int FLineNumber = 0;
    int FPageNumber = 0;
    int FLineSpace = 0;
    std::vector<std::unique_ptr<TPagePrinterPage>> FPages;
    // The page the canvas records: the last of the list, or a page of its own between documents.
    std::unique_ptr<TPagePrinterPage> FTemporaryPage;
    std::unique_ptr<QPainter> FCanvas;
    bool FPrinting = false;
    bool FPrintingToFile = false;
    bool FWritingHeaderFooter = false;
    bool FCancelled = false;
    std::unique_ptr<QSaveFile> FFile;
    // The first failed write of the text file, reported again at EndDoc.
    QString FFileError;
    std::unique_ptr<TPrintJob> FJob;
    // Expires when the page printer goes, so that a print that runs events sees it.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// GDI's TextOut: (x, y) is the top-left corner of the text's cell, and a brush that is not clear fills
// the cell behind the text.
void CanvasTextOut(QPainter &canvas, int x, int y, const QString &text);
