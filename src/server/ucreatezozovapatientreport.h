#pragma once
// The audit patient report: one server patient's audit-scheme data (patient details, clinical data, the
// audit of investigations by visit, workplace, jobs and causative agents) as bordered tick-box tables
// under the scheme's logo. Answers still to be collected are shaded, so that the clinician sees at a
// glance what is missing. The screen form lays the report out on one screen page, the printer form on
// paper scaled to the screen's resolution, so that the paper looks like the screen.
//
// Also the parts that the audit centre report shares: the logo, the heading cell and the table styles.

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportengine_tableformer.h"
#include "foundation/sysutils.h"
#include "graphs_reports/ucreatetelvoreport_styles.h"

#include <QImage>

#include <memory>

class IJarnReportTextMeasurer;
class IProcessUserMessage;
class TAnonymousPatientDetailsReadOnly;
class TInternetPersonalDetails;
class TPrintTarget;

// The report styles both audit reports use: the table border, labels and headings; and the space above a
// section (tenths of a millimetre).
constexpr int ZozovaBorderStyle = 21;
constexpr int ZozovaLabelStyle = 17;
constexpr int ZozovaHeadingStyle = 18;
constexpr int ZozovaSectionSpacing = 30;

// RGB(136, 187, 255): the scheme's light blue of shaded cells and hints.
constexpr TColor ZozovaShading = 0xFFBB88;

// The scheme's logo, drawn by the program itself.
QImage TelvoSmokeLogo();
// The logo above "Telvo Audit Scheme", as one cell spanning rowSpan rows of its table.
std::unique_ptr<TJarnReportTableFormerCell> ZozovaHeadingCell(const QImage &logo, int rowSpan);
// Frames the former's rows: a border column on the left and on the right (the border rows are the
// builder's).
void FrameZozovaTable(TJarnReportTableFormer &former);
// The changes both audit reports make to the report styles: thin black table borders and roomier
// label and heading cells.
void SetZozovaTableStyles(TJarnReportStyle &style, int PixelsPerInch);
// A shaded value (the scheme's light blue behind the cell and its spacings), left or centred.
void SetZozovaShadedStyle(TJarnReportStyle &style, int index, int PixelsPerInch,
                          TJarnReportAlignment alignment);
// A centred value with the label spacings.
void SetZozovaCentredStyle(TJarnReportStyle &style, int index, int PixelsPerInch);

// Missing values: the texts and dates the report shades.
bool ZozovaDateMissing(TDateTime date);
// The date as "dd/mm/yyyy", or "unknown" for none (0, or the stored no-date value).
QString ZozovaDate(TDateTime date);

class TZozovaPatientStyle : public TReportStyle
{
public:
    int StyleCount() const override;
    void CreateStyles(int PixelsPerInch) override;

    int MissingTick() const { return TReportStyle::StyleCount(); }
    int MissingText() const { return TReportStyle::StyleCount() + 1; }
    int Tick() const { return TReportStyle::StyleCount() + 2; }
};

class TZozovaPatientReport : public TObject
{
public:
    TZozovaPatientReport();
    ~TZozovaPatientReport() override;

    // Rebuilds the document from the details, which stay the caller's; without valid details the
    // report says so.
    void UpdateReport(bool valid, const TInternetPersonalDetails *personalDetails,
                      const TAnonymousPatientDetailsReadOnly *anonDetails);
    void FreeReport();

    TJarnReportDocument *Document() const { return FDocument.get(); }
    TJarnReportStyle *Style() const { return FStyle.get(); }

protected:
    virtual std::unique_ptr<TJarnReportDrawer> CreateDrawer() = 0;

    std::unique_ptr<TJarnReportDocument> FDocument;
    std::unique_ptr<TJarnReportDrawer> FDrawer;
    std::unique_ptr<TZozovaPatientStyle> FStyle;

private:
    void AddPatientDetails();
    void AddClinicalData();
    void AddAudit();
    void AddWorkplace();
    // The text in the normal or the missing text style.
    std::unique_ptr<TJarnReportTableFormerCell> Value(const QString &text, bool missing,
                                                      int colSpan = 1) const;
    std::unique_ptr<TJarnReportTableFormerCell> TickCell(bool ticked, int style) const;

    const TInternetPersonalDetails *FPersonalDetails = nullptr;
    const TAnonymousPatientDetailsReadOnly *FAnonDetails = nullptr;
    QImage logo;
};

class TZozovaPatientScreenReport : public TZozovaPatientReport
{
public:
    // The sink and the measurer (nullptr: the fonts' own metrics) stay the caller's.
    TZozovaPatientScreenReport(int formPixelsPerInch, IProcessUserMessage &messages,
                               const IJarnReportTextMeasurer *measurer = nullptr);

    // Measures and draws onto the screen page.
    void Draw();
    TJarnReportScreenDrawer *Drawer() const { return static_cast<TJarnReportScreenDrawer *>(FDrawer.get()); }
    // The first page with content, or nullptr.
    TJarnReportScreenPage *FirstPage() const;

protected:
    std::unique_ptr<TJarnReportDrawer> CreateDrawer() override;

private:
    int FAFormPixelsPerInch;
    IProcessUserMessage &FMessages;
    const IJarnReportTextMeasurer *FMeasurer;
};

class TZozovaPatientPrinterReport : public TZozovaPatientReport
{
public:
    // The target and the sink stay the caller's.
    TZozovaPatientPrinterReport(TPrintTarget &printer, int screenPixelsPerInch,
                                IProcessUserMessage &messages);

    TJarnReportPrinterDrawer *Drawer() const
    {
        return static_cast<TJarnReportPrinterDrawer *>(FDrawer.get());
    }

protected:
    std::unique_ptr<TJarnReportDrawer> CreateDrawer() override;

private:
    TPrintTarget &FPrinter;
    int FScreenPixelsPerInch;
    IProcessUserMessage &FMessages;
};

// The printer drawer of both audit reports: the paper scaled to the screen's resolution.
std::unique_ptr<TJarnReportPrinterDrawer> ZozovaPrinterDrawer(TPrintTarget &printer, int screenPixelsPerInch,
                                                              IProcessUserMessage &messages);
// Measures and draws the document on the screen drawer, when there is one.
void DrawZozovaScreenReport(TJarnReportScreenDrawer *drawer, TJarnReportDocument &document,
                            TJarnReportStyle *style);
// The screen drawer of both audit reports, pages of size by size pixels.
std::unique_ptr<TJarnReportScreenDrawer> ZozovaScreenDrawer(int pixelsPerInch, int size,
                                                            IProcessUserMessage &messages,
                                                            const IJarnReportTextMeasurer *measurer);
