/*
 * Shows one graph averaged over the open records that pass the filters on the Options page, on
 * screen and in print. A change of the open records rebuilds the filter lists, recalculates and
 * redraws at once, while the user's edits on the Options page only set flags that PageChanged acts
 * on when that page is left. One TAverageWorkplace feeds both the screen and the printer report,
 * so a recalculation frees the screen report before it swaps the records.
 */
#include "graphs_reports/ui/ufaverageworkplace.h"

#include "document/printtarget.h"
#include "foundation/busycursor.h"
#include "foundation/ui/jarnsysutils_listsavers.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "graphs_reports/ui/graphwindowservices.h"
#include "graphs_reports/ui/reportpagepanel.h"
#include "shell/ucontroller.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The values are tab indexes and follow the order of the addTab calls in the constructor: Graph is
// 0, Options is 1.
enum TPage
{
    pgGraph,
    pgOptions
};

QLabel *Caption(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TFAverageWorkplace::TFAverageWorkplace(TFileController &controller, QWidget *parent)
    : TFIKnowsMDIChild(parent), FController(controller), pgAll(new QTabWidget), cbMeasure(new QComboBox),
      clbWorkplaces(new QListWidget), vleSuppInfo(new QTableWidget(0, 2)), lbexcludedrecords(new QListWidget),
      printerreport(std::make_unique<TAverageWorkplacePrinterReport>()),
      screenReport(std::make_unique<TAverageWorkplaceScreenReport>()),
      FWorkplace(std::make_unique<TAverageWorkplace>())
{
    setObjectName(QStringLiteral("AverageWorkplace"));
    setWindowTitle(QStringLiteral("Average Workplace"));
    setCanPrint(true);
    setDefaultOrientation(QPageLayout::Landscape);

    pgAll->setObjectName(QStringLiteral("pgAll"));
    // The panel asks for the page anew at each call, because the report is freed and rebuilt
    // during the window's life.
    pnlDaily = new TReportPagePanel([this] { return screenReport->FirstPage(); });
    pnlDaily->setObjectName(QStringLiteral("pnlDaily"));
    sbDaily = NewReportScrollBox(pnlDaily, nullptr);
    sbDaily->setObjectName(QStringLiteral("sbDaily"));
    pgAll->addTab(sbDaily, QStringLiteral("Graph"));

    cbMeasure->setObjectName(QStringLiteral("cbMeasure"));
    clbWorkplaces->setObjectName(QStringLiteral("clbWorkplaces"));
    vleSuppInfo->setObjectName(QStringLiteral("vleSuppInfo"));
    vleSuppInfo->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    vleSuppInfo->verticalHeader()->setVisible(false);
    vleSuppInfo->setColumnWidth(0, 149);
    vleSuppInfo->horizontalHeader()->setStretchLastSection(true);
    lbexcludedrecords->setObjectName(QStringLiteral("lbexcludedrecords"));
    auto *options = new QWidget;
    auto *grid = new QGridLayout(options);
    grid->addWidget(Caption(QStringLiteral("Measure"), cbMeasure), 0, 0);
    grid->addWidget(cbMeasure, 1, 0);
    grid->addWidget(Caption(QStringLiteral("Filter by Workplace"), clbWorkplaces), 2, 0);
    grid->addWidget(clbWorkplaces, 3, 0);
    grid->addWidget(Caption(QStringLiteral("Filter by Supplemental Information"), vleSuppInfo), 2, 1);
    grid->addWidget(vleSuppInfo, 3, 1);
    grid->addWidget(Caption(QStringLiteral("Excluded Records"), lbexcludedrecords), 4, 0, 1, 2);
    grid->addWidget(lbexcludedrecords, 5, 0, 1, 2);
    pgAll->addTab(options, QStringLiteral("Options"));
    setWidget(pgAll);
    resize(690, 470);

    // A new measure needs only a redraw, as RedrawWorkplace selects it on the data already
    // analysed. The filters below change which records take part, so they ask for both steps.
    connect(cbMeasure, &QComboBox::currentIndexChanged, this, [this] { FRedrawGraph = true; });
    connect(clbWorkplaces, &QListWidget::itemChanged, this, [this] {
        FRecalculateData = true;
        FRedrawGraph = true;
    });
    connect(vleSuppInfo, &QTableWidget::itemChanged, this, [this] {
        FRecalculateData = true;
        FRedrawGraph = true;
    });
    // Connected after the tabs are added, since adding the first one already emits currentChanged.
    connect(pgAll, &QTabWidget::currentChanged, this, &TFAverageWorkplace::PageChanged);
}

// Members are destroyed in reverse order of declaration, so FWorkplace and FPrintTarget would go
// before the reports built on them. The explicit resets put the reports first.
TFAverageWorkplace::~TFAverageWorkplace()
{
    if (FRegistered)
        FController.UnregisterClient(this);
    // The graph refers to the workplace.
    screenReport.reset();
    printerreport.reset();
}

void TFAverageWorkplace::showEvent(QShowEvent *event)
{
    TFIKnowsMDIChild::showEvent(event);
    if (FRegistered)
        return;
    {
        const QSignalBlocker blocker(cbMeasure);
        cbMeasure->clear();
        // Each index in the box equals its measure's enum value, which RedrawWorkplace casts back.
        for (int measure = 0; measure < AverageWorkplaceMeasureTypeCount; ++measure)
            cbMeasure->addItem(TAverageWorkplace::getMeasureName(TAverageWorkplaceMeasureType(measure)));
        cbMeasure->setCurrentIndex(0);
    }
    {
        const QSignalBlocker blocker(pgAll);
        pgAll->setCurrentIndex(pgGraph);
        // PageChanged does not run while signals are blocked, so the shown page is recorded by
        // hand.
        FShownPage = pgGraph;
    }
    // Registration comes last because notifications lead to RedrawWorkplace, which reads the
    // measure box.
    FRegistered = true;
    FController.RegisterClient(this);
}

void TFAverageWorkplace::OpenRecordsChanged()
{
    RefreshWorkplaces();
}

void TFAverageWorkplace::OneRecordChanged(TSpirometryRecordContainer *)
{
    RefreshWorkplaces();
}

// Rebuilds both filter lists from the open records, then recalculates and redraws at once,
// whichever page is shown. The filters must be restored before RecalculateWorkplace, because Kept
// reads them straight from the widgets.
void TFAverageWorkplace::RefreshWorkplaces()
{
    if (Closing())
        return;
    const std::vector<TSpirometryRecordContainer *> &records = FController.AllRecords();
    if (records.empty()) {
        // The workplace must not outlive the records it refers to.
        FWorkplace->clearRecords();
        screenReport->FreeReport();
        DoClose();
        return;
    }
    {
        // Blocked so that rebuilding the list does not set the flags meant for the user's edits.
        const QSignalBlocker blocker(clbWorkplaces);
        const TCheckListBoxStates ticks = SaveCheckListBoxStates(*clbWorkplaces);
        clbWorkplaces->clear();
        QStringList workplaces;
        // Each workplace is listed once, in order of first appearance: records from A, B and A
        // give A, B.
        for (const TSpirometryRecordContainer *record : records) {
            const QString &workplace = record->Locked()->Demographic()->Workplace();
            if (!workplaces.contains(workplace))
                workplaces << workplace;
        }
        for (const QString &workplace : workplaces) {
            auto *item = new QListWidgetItem(workplace, clbWorkplaces);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        RestoreCheckListBoxStates(*clbWorkplaces, Qt::Checked, ticks);
    }
    {
        const QSignalBlocker blocker(vleSuppInfo);
        const TValueListEditorValues values = SaveValueListEditorValues(*vleSuppInfo);
        QStringList names;
        for (const TSpirometryRecordContainer *record : records) {
            const TJarnStringListReadOnly &info = *record->Locked()->Demographic()->SupplementalInformation();
            for (int i = 0; i < info.Count(); ++i)
                if (!names.contains(info.getName(i)))
                    names << info.getName(i);
        }
        vleSuppInfo->setRowCount(0);
        vleSuppInfo->setRowCount(int(names.size()));
        for (int row = 0; row < names.size(); ++row) {
            auto *key = new QTableWidgetItem(names[row]);
            // The name is the key Kept looks up, so only the value can be edited.
            key->setFlags(key->flags() & ~Qt::ItemIsEditable);
            vleSuppInfo->setItem(row, 0, key);
            vleSuppInfo->setItem(row, 1, new QTableWidgetItem(QString()));
        }
        RestoreValueListEditorValues(*vleSuppInfo, values);
    }
    RecalculateWorkplace();
    lbexcludedrecords->clear();
    for (const TSpirometryRecordContainer *record : FWorkplace->Excluded())
        lbexcludedrecords->addItem(record->Description());
    RedrawWorkplace();
}

// A record stays only if its workplace is ticked and each filled-in value matches. With Shift set
// to night, a record holding Shift=Night passes, since case is ignored, while Shift=Day or no
// Shift fails.
bool TFAverageWorkplace::Kept(const TSpirometryRecordContainer &record) const
{
    const TDemographicReadOnly &demographic = *record.Locked()->Demographic();
    // Whole text and case must match, as the list keeps Lab and lab as separate items. A workplace
    // without an item passes.
    const QList<QListWidgetItem *> ticks =
        clbWorkplaces->findItems(demographic.Workplace(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (!ticks.isEmpty() && ticks.first()->checkState() != Qt::Checked)
        return false;
    const TJarnStringListReadOnly &info = *demographic.SupplementalInformation();
    for (int row = 0; row < vleSuppInfo->rowCount(); ++row) {
        const QString wanted = vleSuppInfo->item(row, 1) ? vleSuppInfo->item(row, 1)->text() : QString();
        if (wanted.isEmpty())
            continue;
        const int index = info.IndexOfName(vleSuppInfo->item(row, 0)->text());
        if (index < 0 || info.getValue(index).compare(wanted, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// The screen report stays freed on return, so a redraw has to follow. RefreshWorkplaces calls it
// directly, and PageChanged relies on the filter handlers, which set both flags together.
void TFAverageWorkplace::RecalculateWorkplace()
{
    const TBusyCursor busy;
    // The graph refers to the records about to be replaced.
    screenReport->FreeReport();
    FWorkplace->clearRecords();
    for (TSpirometryRecordContainer *record : FController.AllRecords())
        if (Kept(*record))
            FWorkplace->addRecord(record);
    FRecalculateData = false;
    FWorkplace->Analyse(&GraphWindowSink());
}

void TFAverageWorkplace::RedrawWorkplace()
{
    FRedrawGraph = false;
    // A combo box without items has index -1, which becomes 0, the first measure.
    FWorkplace->selectMeasure(TAverageWorkplaceMeasureType(std::max(cbMeasure->currentIndex(), 0)));
    screenReport->UpdateReport(*pnlDaily, *FWorkplace, GraphWindowSink());
    screenReport->Draw();
    pnlDaily->FitToPage(*sbDaily);
}

// Qt reports only the new index, so the page being left comes from FShownPage. Edits are applied
// when the Options page is left; leaving the graph does nothing.
void TFAverageWorkplace::PageChanged(int index)
{
    const int left = FShownPage;
    FShownPage = index;
    if (left != pgOptions)
        return;
    if (FRecalculateData)
        RecalculateWorkplace();
    if (FWorkplace->CountRecords() == 0) {
        ShowMessage(QStringLiteral("No records to show data for."));
        // Going back with signals blocked avoids entering this method again, so FShownPage is set
        // here. FRedrawGraph keeps its value, and a pending redraw waits until some record passes
        // the filters.
        const QSignalBlocker blocker(pgAll);
        pgAll->setCurrentIndex(pgOptions);
        FShownPage = pgOptions;
        return;
    }
    if (FRedrawGraph)
        RedrawWorkplace();
}

bool TFAverageWorkplace::BuildPrinterReport(const QPageLayout &pageSetup)
{
    QPrintDialog *dialog = MainPrintDialog();
    if (!dialog)
        return false;
    // The old report was built on the old print target, so it is freed before that target is
    // replaced.
    printerreport->FreeReport();
    FPrintTarget = std::make_unique<TPrintTarget>(*dialog->printer());
    printerreport->UpdateReport(*FPrintTarget, pageSetup, *FWorkplace, GraphWindowSink());
    return true;
}

TJarnPrinterReport TFAverageWorkplace::PrinterReport() const
{
    return {printerreport->Drawer(), printerreport->Document(), printerreport->Style()};
}

void TFAverageWorkplace::DoPrint()
{
    if (!PrintingAvailable() || !BuildPrinterReport(dPageSetup.Layout()))
        return;
    PrintDocumentReportingErrors(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    printerreport->FreeReport();
}

void TFAverageWorkplace::DoPrintPreview()
{
    if (!PrintingAvailable() || !BuildPrinterReport(dPageSetup.Layout()))
        return;
    PreviewDocument(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    printerreport->FreeReport();
}

// The report is left built because the caller goes on to use it; the next BuildPrinterReport frees
// it. When none can be built, the caller's report stays unchanged.
void TFAverageWorkplace::RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report)
{
    if (BuildPrinterReport(pageSetup))
        report = PrinterReport();
}

bool TFAverageWorkplace::CanCopyPicture() const
{
    return screenReport->FirstPage() != nullptr;
}

void TFAverageWorkplace::CopyDaily()
{
    CopyPageToClipboard(screenReport->FirstPage());
}
