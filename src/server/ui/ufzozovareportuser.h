#pragma once
// "Telvo Audit Report": the audit centre report for a period chosen on the window's left, from the
// patient-details file and the record server's audit statistics. Update (or Return in a date) builds it
// anew; printing, preview and Copy take the report as shown.

#include "graphs_reports/ui/copypicture.h"
#include "server/ucreatezozovauserreport.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/ui/ujarnmdichild.h"

#include <pugixml.hpp>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class TDateEdit;
class TPrintTarget;
class TReportPagePanel;

class TfZozovaReportUser : public TJarnMDIChild, public TPictureCopyTarget
{
    Q_OBJECT

public:
    explicit TfZozovaReportUser(QWidget *parent = nullptr);
    ~TfZozovaReportUser() override;

    void updateReport();
    void DoPrint() override;
    void DoPrintPreview() override;
    void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report) override;
    void CopyZozovaReport();

    const TZozovaUserScreenReport &Report() const { return *report; }
    const TZozovaUserReportData &ReportData() const { return FData; }
    TDateEdit *StartDate() const { return dtpStartDate; }
    TDateEdit *EndDate() const { return dtpenddate; }
    // Say why the typed text of either date is taken for no date.
    QLabel *StartDateNotADate() const { return lblStartDateNotADate; }
    QLabel *EndDateNotADate() const { return lblEndDateNotADate; }
    QPushButton *UpdateButton() const { return bupdate; }
    QScrollArea *ScrollBox() const { return sbGraph; }

protected:
    bool CanCopyPicture() const override;
    void CopyPicture() override { CopyZozovaReport(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool BuildPrinterReport();

    TDateEdit *dtpStartDate;
    TDateEdit *dtpenddate;
    QLabel *lblStartDateNotADate;
    QLabel *lblEndDateNotADate;
    QPushButton *bupdate;
    QScrollArea *sbGraph;
    TReportPagePanel *pnlGraph;
    std::unique_ptr<TZozovaUserScreenReport> report;
    std::unique_ptr<TPrintTarget> FPrintTarget;
    std::unique_ptr<TZozovaUserPrinterReport> printreport;
    std::unique_ptr<TInternetPersonalDetailsList> FRecordDetails;
    std::unique_ptr<TInternetPersonalDetailsList> FPatientDetails;
    pugi::xml_document FAuditData;
    TZozovaUserReportData FData;
};
