#pragma once
// The "Average Workplace" window: the average-workplace graph over the open records, filtered by
// workplace and by supplemental information on the "Options" tab. It follows every change of the open
// records, keeps the user's ticks and filter values while their items still exist, and closes itself
// with the last open record.

#include "graphs_reports/uaverageworkplace.h"
#include "graphs_reports/ucreatetelvoreport_smallreports.h"
#include "graphs_reports/ui/copypicture.h"
#include "record/uobjects_record.h"
#include "shell/ui/uiknowsmdichild.h"

#include <memory>

class QComboBox;
class QListWidget;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class TFileController;
class TPrintTarget;
class TReportPagePanel;

// The main window's Edit Copy (menu, tool bar and Ctrl+C) copies the graph.
class TFAverageWorkplace : public TFIKnowsMDIChild, public IOpenRecordsClient, public TPictureCopyTarget
{
    Q_OBJECT

public:
    // The controller outlives the window.
    explicit TFAverageWorkplace(TFileController &controller, QWidget *parent = nullptr);
    ~TFAverageWorkplace() override;

    void OpenRecordsChanged() override;
    void OneRecordChanged(TSpirometryRecordContainer *record) override;

    void DoPrint() override;
    void DoPrintPreview() override;
    void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report) override;
    void CopyDaily();

    const TAverageWorkplace &Workplace() const { return *FWorkplace; }
    const TAverageWorkplaceScreenReport &ScreenReport() const { return *screenReport; }
    QTabWidget *Pages() const { return pgAll; }
    QComboBox *Measure() const { return cbMeasure; }
    QListWidget *Workplaces() const { return clbWorkplaces; }
    QTableWidget *SuppInfo() const { return vleSuppInfo; }
    QListWidget *ExcludedRecords() const { return lbexcludedrecords; }

protected:
    void showEvent(QShowEvent *event) override;
    bool CanCopyPicture() const override;
    void CopyPicture() override { CopyDaily(); }

private:
    void RefreshWorkplaces();
    void RecalculateWorkplace();
    void RedrawWorkplace();
    bool Kept(const TSpirometryRecordContainer &record) const;
    void PageChanged(int index);
    bool BuildPrinterReport(const QPageLayout &pageSetup);
    TJarnPrinterReport PrinterReport() const;

    TFileController &FController;
    QTabWidget *pgAll;
    QScrollArea *sbDaily;
    TReportPagePanel *pnlDaily;
    QComboBox *cbMeasure;
    QListWidget *clbWorkplaces;
    QTableWidget *vleSuppInfo;
    QListWidget *lbexcludedrecords;
    std::unique_ptr<TAverageWorkplacePrinterReport> printerreport;
    std::unique_ptr<TAverageWorkplaceScreenReport> screenReport;
    std::unique_ptr<TAverageWorkplace> FWorkplace;
    std::unique_ptr<TPrintTarget> FPrintTarget;
    bool FRedrawGraph = false;
    bool FRecalculateData = false;
    bool FRegistered = false;
    int FShownPage = 0;
};
