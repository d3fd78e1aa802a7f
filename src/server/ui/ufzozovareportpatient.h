#pragma once
// "Zozova Report": the audit patient report of the shared current server patient, rebuilt whenever
// another patient becomes current or the patient's details change; printing, preview and Copy take
// the report as shown.

#include "graphs_reports/ui/copypicture.h"
#include "server/ucreatezozovapatientreport.h"
#include "server/ui/ufjarnmdiinternetpatient.h"

#include <memory>

class QScrollArea;
class TPrintTarget;
class TReportPagePanel;

class TfZozovaReportPatient : public TfCurrentSerialSpirometryInternetPatientMDI, public TPictureCopyTarget
{
    Q_OBJECT

public:
    explicit TfZozovaReportPatient(QWidget *parent = nullptr);
    ~TfZozovaReportPatient() override;

    void updateReport();
    void DoPrint() override;
    void DoPrintPreview() override;
    void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report) override;
    void CopyZozovaReport();

    const TZozovaPatientScreenReport &Report() const { return *report; }
    QScrollArea *ScrollBox() const { return sbGraph; }

protected:
    void OurPatientChanged() override { ScheduleUpdate(); }
    void NewPatient() override { ScheduleUpdate(); }
    bool CanCopyPicture() const override;
    void CopyPicture() override { CopyZozovaReport(); }

private:
    bool BuildPrinterReport();
    // Several notifications in one turn of the event loop build the report once.
    void ScheduleUpdate();

    QScrollArea *sbGraph;
    TReportPagePanel *pnlGraph;
    std::unique_ptr<TZozovaPatientScreenReport> report;
    std::unique_ptr<TPrintTarget> FPrintTarget;
    std::unique_ptr<TZozovaPatientPrinterReport> printreport;
    bool FUpdatePending = false;
};
