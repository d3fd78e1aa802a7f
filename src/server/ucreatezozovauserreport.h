#pragma once
// The audit centre report: a centre's audit activity over a period. How many records and new patients
// the centre recorded and how many records each new patient has come from the local patient-details
// file; the scheme's statistics come from the record server's audit document. Periods run from the
// start date up to, not including, the end date.

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_screendrawer.h"
#include "foundation/sysutils.h"
#include "graphs_reports/ucreatetelvoreport_styles.h"

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace pugi {
class xml_document;
} // namespace pugi

class IJarnReportTextMeasurer;
class IProcessUserMessage;
class TInternetPersonalDetails;
class TInternetPersonalDetailsList;
class TJarnReportTableFormer;
class TPrintTarget;

// The server ids of the records that start in the period, in list order.
QList<int32_t> ZozovaRecordIds(const TInternetPersonalDetailsList &records, TDateTime start, TDateTime end);
// The server patients whose earliest record starts in the period, by ascending id.
QList<int32_t> ZozovaNewPatientIds(const TInternetPersonalDetailsList &records, TDateTime start,
                                   TDateTime end);

struct TZozovaWorkplaceCount
{
    QString Workplace;
    int Patients = 0;
};
// The workplaces that more than one patient has records from in the period, most patients first (equal
// counts in the order first met), each under its first spelling. Workplaces are trimmed and compared
// ignoring letter case; empty ones and "unknown" are left out.
QList<TZozovaWorkplaceCount> ZozovaCommonWorkplaces(const TInternetPersonalDetailsList &records,
                                                    TDateTime start, TDateTime end);

class TZozovaUserStyle : public TReportStyle
{
public:
    int StyleCount() const override;
    void CreateStyles(int PixelsPerInch) override;

    int Hint() const { return TReportStyle::StyleCount(); }
    int ShadedCentred() const { return TReportStyle::StyleCount() + 1; }
    int Shaded() const { return TReportStyle::StyleCount() + 2; }
    int Centred() const { return TReportStyle::StyleCount() + 3; }
};

// What the report is made of; everything stays the caller's.
struct TZozovaUserReportData
{
    bool Valid = false;
    const pugi::xml_document *AuditData = nullptr;
    TDateTime StartDateInclusive = 0;
    TDateTime EndDateExclusive = 0;
    const TInternetPersonalDetailsList *PatientDetails = nullptr;
    const TInternetPersonalDetailsList *RecordDetails = nullptr;
    QList<int32_t> InternetPatientIds;
    QList<int32_t> InternetRecordIds;
    // The options' patient-details file, named in the report.
    QString PersonalDetailsFile;
};

class TZozovaUserReport : public TObject
{
public:
    TZozovaUserReport();
    ~TZozovaUserReport() override;

    void UpdateReport(const TZozovaUserReportData &data);
    void FreeReport();

    TJarnReportDocument *Document() const { return FDocument.get(); }
    TJarnReportStyle *Style() const { return FStyle.get(); }
    TJarnReportDrawer *BaseDrawer() const { return FDrawer.get(); }

protected:
    virtual std::unique_ptr<TJarnReportDrawer> CreateDrawer() = 0;

    std::unique_ptr<TJarnReportDocument> FDocument;
    std::unique_ptr<TJarnReportDrawer> FDrawer;
    std::unique_ptr<TZozovaUserStyle> FStyle;

private:
    void FUpdateReport();
    void AddRecordsDetails();
    void AddCommonWorkplaces();
    void AddCategories();
    void AddHintRow(TJarnReportTableFormer &former, const QString &hint, int columns) const;
    QString PeriodText() const;

    TZozovaUserReportData FData;
    QImage logo;
};

class TZozovaUserScreenReport : public TZozovaUserReport
{
public:
    // The sink and the measurer (nullptr: the fonts' own metrics) stay the caller's.
    TZozovaUserScreenReport(int formPixelsPerInch, IProcessUserMessage &messages,
                            const IJarnReportTextMeasurer *measurer = nullptr);

    void Draw();
    TJarnReportScreenDrawer *Drawer() const { return static_cast<TJarnReportScreenDrawer *>(FDrawer.get()); }
    TJarnReportScreenPage *FirstPage() const;

protected:
    std::unique_ptr<TJarnReportDrawer> CreateDrawer() override;

private:
    int FAFormPixelsPerInch;
    IProcessUserMessage &FMessages;
    const IJarnReportTextMeasurer *FMeasurer;
};

class TZozovaUserPrinterReport : public TZozovaUserReport
{
public:
    TZozovaUserPrinterReport(TPrintTarget &printer, int screenPixelsPerInch, IProcessUserMessage &messages);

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
