#include "graphs_reports/ui/utelvoreport.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpreter.h"
#include "document/jarnreportengine_pages.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/printtarget.h"
#include "foundation/helppages.h"
#include "foundation/jarntypedlists.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/uiusermessageprocessor.h"
#include "graphs_reports/graphuimode.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "graphs_reports/ui/graphwindowservices.h"
#include "graphs_reports/ui/reportpagepanel.h"
#include "record/uobjects_record.h"

#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using TSection = TTelvoScreenCombinedReportGenerator::TSection;
constexpr int SectionCount = TTelvoScreenCombinedReportGenerator::SectionCount;
constexpr int PageInset = TReportPagePanel::PageInset;

struct TSectionNames
{
    const char *Caption;
    const char *Tab;
    const char *ScrollBox;
    const char *Warning;
    const char *Panel;
};

constexpr TSectionNames SectionNames[SectionCount] = {
    {"Daily", "tsGraph", "sbGraph", "lblGraphWarning", "pnlgraph"},
    {"Time of Day", "tsHourly", "sbHourly", "lblHourlyWarning", "pnlHourly"},
    {"Time From Waking", "tsHourlyFromWake", "sbHourlyFromWake", "lblHourlyFWWarning", "pnlHourlyFromWake"},
    {"Shift Trends", "tsNth", "sbNth", "lblNthWarning", "pnlNth"},
    {"Conclusions", "tsConclusions", "sbConclusions", "lblConclusionsWarning", "pnlConclusions"}};

} // namespace

// A section's panel: its page at (20, 20); the daily panel also draws the selected days and passes the
// mouse to its page, which passes it on to the chart.
class TReportSectionPanel : public TReportPagePanel
{
public:
    TReportSectionPanel(TfTelvoReport &window, TSection section)
        : TReportPagePanel([&window, section] { return window.ScreenReport().SectionPage(section); }),
          FWindow(window), FSection(section)
    {
        setMouseTracking(section == TTelvoScreenCombinedReportGenerator::rsMaxMinMean);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        TReportPagePanel::paintEvent(event);
        if (FSection != TTelvoScreenCombinedReportGenerator::rsMaxMinMean)
            return;
        QPainter painter(this);
        try {
            FWindow.PaintSelection(painter);
        } catch (const std::exception &) {
            // Nothing leaves a paint event; the marks are left out.
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        FWindow.pgAll->setFocus();
        if (TJarnReportScreenPage *page = Page())
            page->MouseDown(event->button(), event->modifiers(), event->pos().x() - PageInset,
                            event->pos().y() - PageInset);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        TJarnReportScreenPage *page = Page();
        if (!page)
            return;
        page->MouseUp(event->button(), event->modifiers(), event->pos().x() - PageInset,
                      event->pos().y() - PageInset);
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            page->Click();
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (TJarnReportScreenPage *page = Page())
            page->DblClick();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (TJarnReportScreenPage *page = Page())
            page->MouseMove(event->modifiers(), event->pos().x() - PageInset, event->pos().y() - PageInset);
    }
    void leaveEvent(QEvent *) override
    {
        if (TJarnReportScreenPage *page = Page())
            page->MouseLeave();
    }

private:
    TJarnReportScreenPage *Page() const { return FWindow.ScreenReport().SectionPage(FSection); }

    TfTelvoReport &FWindow;
    TSection FSection;
};

TfTelvoReport::TfTelvoReport(QWidget *parent)
    : TfTelvoReport(std::make_unique<TTelvoScreenReportGenerator>(), parent)
{
}

TfTelvoReport::TfTelvoReport(std::unique_ptr<TTelvoScreenCombinedReportGenerator> screen, QWidget *parent)
    : TfCurrentSerialSpirometryRecordMDI(parent),
      printerreport(std::make_unique<TTelvoPrinterReportGenerator>()), screenReport(std::move(screen))
{
    // The printed report finds the calculations the screen report holds.
    screenReport->setCalculator(SharedCalculation);
    printerreport->setCalculator(SharedCalculation);
    // A change rebuilds the tabs' pages; a tab's graphs are drawn when it is shown, but not from the
    // calculation of a record that has changed since (it is gone until the window rebuilds the report).
    // The buttons change the record itself, and only while the report shows it as it is.
    screenReport->setEditedRecord([this]() -> TSpirometryRecordContainer * {
        if (!CalculatesInBackground())
            return ReportRecord();
        return RecalculationPending() ? nullptr : SerialSpirometryRecord();
    });
    screenReport->setRecordGraphsWhenShown(
        [this] { return ReportData() && (CalculatesInBackground() || !RecalculationPending()); });
    Construct();
}

TfTelvoReport::~TfTelvoReport()
{
    // The buttons of the report sit on the panels: they go with the generator, before the panels do.
    screenReport.reset();
}

void TfTelvoReport::Construct()
{
    setObjectName(QStringLiteral("fTelvoReport"));
    setWindowTitle(QStringLiteral("Telvo Report"));
    setHelpUrl(HelpPageUrl(4496));
    setCanPrint(true);
    setDefaultOrientation(QPageLayout::Portrait);
    dPageSetup.setMarginsInches(0.5);

    auto *all = new QWidget;
    auto *layout = new QVBoxLayout(all);
    layout->setContentsMargins(0, 0, 0, 0);
    lblNoData = new QLabel(QStringLiteral("No Data to show"));
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPixelSize(32);
    big.setBold(true);
    lblNoData->setFont(big);
    lblNoData->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNoData->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lblNoData->hide();
    lblNoDataReason = new QLabel;
    lblNoDataReason->setObjectName(QStringLiteral("lblNoDataReason"));
    lblNoDataReason->setWordWrap(true);
    lblNoDataReason->setTextFormat(Qt::PlainText);
    lblNoDataReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblNoDataReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNoDataReason->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    lblNoDataReason->setContentsMargins(4, 8, 4, 4);
    lblNoDataReason->hide();
    pgAll = new QTabWidget;
    pgAll->setObjectName(QStringLiteral("pgAll"));
    pgAll->setFocusPolicy(Qt::StrongFocus);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    pgAll->setFont(arial);
    pgAll->tabBar()->setExpanding(false);
    layout->addWidget(lblNoData);
    layout->addWidget(lblNoDataReason);
    layout->addWidget(pgAll);

    QFont warningFont(QStringLiteral("MS Sans Serif"));
    warningFont.setPixelSize(10);
    for (int section = 0; section < SectionCount; ++section) {
        const TSectionNames &names = SectionNames[section];
        auto *tab = new QWidget;
        tab->setObjectName(QLatin1String(names.Tab));
        auto *tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new TReportSectionPanel(*this, TSection(section));
        panel->setObjectName(QLatin1String(names.Panel));
        QScrollArea *scrollBox = NewReportScrollBox(panel, tab);
        scrollBox->setObjectName(QLatin1String(names.ScrollBox));
        tabLayout->addWidget(scrollBox);
        auto *warning = new QLabel(scrollBox->widget());
        warning->setObjectName(QLatin1String(names.Warning));
        warning->setFont(warningFont);
        QPalette red = warning->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        warning->setPalette(red);
        warning->move(0, 0);
        pgAll->addTab(tab, QLatin1String(names.Caption));
        FTabs[section] = tab;
        FScrollBoxes[section] = scrollBox;
        FWarnings[section] = warning;
        FPanels[section] = panel;
    }
    setWidget(all);
    resize(720, 540);
    connect(pgAll, &QTabWidget::currentChanged, this, &TfTelvoReport::DrawShownSection);

    TMouseEvents &events = screenReport->MaxMinMeanMouseEvents();
    events.OnMouseDown = [this](TJarnReportCell *, Qt::MouseButton, Qt::KeyboardModifiers keys, int x,
                                int y) { ChartMouseDown(keys, x, y); };
    events.OnClick = [this](TJarnReportCell *) { ChartClick(); };
    events.OnMouseMove = [this](TJarnReportCell *, Qt::KeyboardModifiers, int x, int y) {
        ChartMouseMove(x, y);
    };
    events.OnMouseLeave = [this](TJarnReportCell *) { FPanels[0]->setToolTip(QString()); };
}

QWidget *TfTelvoReport::DailyPanel() const
{
    return FPanels[TTelvoScreenCombinedReportGenerator::rsMaxMinMean];
}

QWidget *TfTelvoReport::SectionPanel(int section) const
{
    return FPanels[section];
}

void TfTelvoReport::showEvent(QShowEvent *event)
{
    TfCurrentSerialSpirometryRecordMDI::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        pgAll->setCurrentIndex(0);
    }
}

void TfTelvoReport::RecordChangedRecheck()
{
    // The document before the one shown goes while the new figures are being made, rather than in the
    // rebuild they wait for, and in a turn of its own after those the change queues (the data sheet's
    // check among them), which would otherwise hold the next keystroke that much longer.
    QTimer::singleShot(0, this,
                       [this] { QTimer::singleShot(0, this, [this] { screenReport->FreeLastDocument(); }); });
    try {
        TfCurrentSerialSpirometryRecordMDI::RecordChangedRecheck();
    } catch (const std::exception &e) {
        ShowNoData(ExceptionMessage(e));
        TellWhyNoReport(ExceptionMessage(e));
    }
}

void TfTelvoReport::AfterRecalculate()
{
    try {
        if (!AllOk() || !ReportRecord() || !ReportData()) {
            ShowNoData(DescribeProblems());
            return;
        }
        lblNoData->hide();
        lblNoDataReason->hide();
        BuildScreenReport();
        ShowReportPages();
        pgAll->show();
    } catch (const std::exception &e) {
        // A report that cannot be made shows nothing rather than half of itself.
        ShowNoData(ExceptionMessage(e));
        TellWhyNoReport(ExceptionMessage(e));
    }
}

void TfTelvoReport::DropCalculations()
{
    // The report's pages refer to the calculation, which goes now; a report calculated on the GUI thread
    // is rebuilt in this turn.
    if (screenReport && CalculatesInBackground())
        screenReport->FreeReport();
    TfCurrentSerialSpirometryRecordMDI::DropCalculations();
}

std::vector<std::unique_ptr<TInterpretationContainer>> TfTelvoReport::BackgroundSettings() const
{
    const TSpirometryRecordReadOnly *record = RecordL();
    return record ? ReportSettings(*record, GetInterpretation())
                  : std::vector<std::unique_ptr<TInterpretationContainer>>();
}

std::vector<std::unique_ptr<TInterpretationContainer>>
TfTelvoReport::ReportSettings(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &own)
{
    // Those of the daily chart's excluded days, and the solar settings unless the report's calculation
    // can be shared with them.
    std::vector<std::unique_ptr<TInterpretationContainer>> settings;
    AddChartSettings(record, own, settings);
    std::unique_ptr<TInterpretationContainer> solar = SolarSettings(record);
    if (!InterpretAlike(record, own, *solar->Locked()))
        settings.push_back(std::move(solar));
    return settings;
}

void TfTelvoReport::TellWhyNoReport(const QString &reason)
{
    if (SerialSpirometryRecord() != FToldRecord) {
        FToldRecord = SerialSpirometryRecord();
        FToldReasons.clear();
    }
    // A box over the window the user types in would take the keys meant for the next cell: the report says
    // why in itself, and puts up its box only while it is the window in use. The record's problems that
    // keep the report from being made (events out of order, say) are the record-problem box's to tell:
    // one box is enough.
    const bool active = mdiArea() && mdiArea()->currentSubWindow() == this;
    if (FToldReasons.contains(reason) || !window()->isEnabled() || !active || TellsRecordProblems())
        return;
    FToldReasons.insert(reason);
    GraphWindowSink().processUserMessage(QString(), reason, QString());
}

void TfTelvoReport::ShowNoData(const QString &reason)
{
    screenReport->FreeReport();
    FDaySelected.Reset(0);
    pgAll->hide();
    lblNoData->show();
    QString shown = reason.trimmed();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblNoDataReason->setText(shown);
    lblNoDataReason->setVisible(!shown.isEmpty());
}

void TfTelvoReport::BuildScreenReport()
{
    screenReport->UpdateReport(ReportRecord(), ReportData(), GraphWindowSink(), logicalDpiY(), *DailyPanel(),
                               TelvoOptions().HideComplexScores());
    // The tabs after the one shown are laid out when first shown.
    const int shown = pgAll->currentIndex();
    screenReport->DrawThrough(shown >= 0 && shown < SectionCount
                                  ? TSection(shown)
                                  : TTelvoScreenCombinedReportGenerator::rsConclusions);
    const TPseudoDayListReadOnly *days = ChartDays();
    FDaySelected.Reset(AllowDaySelection() && days ? days->Count() : 0);
}

void TfTelvoReport::ShowReportPages()
{
    for (int section = 0; section < SectionCount; ++section) {
        const TSection shown = TSection(section);
        // A section laid out shows when it got a page; one not laid out yet when the report has it.
        const bool visible =
            AllOk() && (screenReport->SectionDrawn(shown) ? screenReport->SectionPage(shown) != nullptr
                                                          : screenReport->SectionPageIndex(shown) >= 0);
        // Setting a tab's visibility lays out and repaints the whole tab widget, even to what it was.
        if (pgAll->isTabVisible(section) != visible)
            pgAll->setTabVisible(section, visible);
    }
    FitPanelsToPages();
    SetWarnings(WarningText());
    DrawShownSection();
    for (TReportSectionPanel *panel : FPanels)
        panel->update();
}

void TfTelvoReport::FitPanelsToPages()
{
    for (int section = 0; section < SectionCount; ++section) {
        if (!screenReport->SectionPage(TSection(section)))
            continue;
        FPanels[section]->FitToPage(*FScrollBoxes[section]);
        if (section == TTelvoScreenCombinedReportGenerator::rsMaxMinMean)
            screenReport->positionMaxMinMeanControls(PageInset, PageInset, FPanels[section]);
        else if (section == TTelvoScreenCombinedReportGenerator::rsConclusions)
            screenReport->positionConclusionControls(PageInset, PageInset, FPanels[section]);
    }
}

void TfTelvoReport::DrawShownSection()
{
    // After a change the rebuild draws the tab shown then.
    const int section = pgAll->currentIndex();
    if (section < 0 || section >= SectionCount)
        return;
    try {
        // A tab after the one shown at the rebuild is laid out when first shown.
        if (!screenReport->SectionDrawn(TSection(section)) &&
            screenReport->SectionPageIndex(TSection(section)) >= 0) {
            screenReport->Draw();
            FitPanelsToPages();
        }
        screenReport->RecordSectionGraphs(TSection(section));
    } catch (const std::exception &e) {
        GraphWindowSink().processUserMessage(QString(), ExceptionMessage(e), QString());
    }
    FPanels[section]->update();
}

QString TfTelvoReport::WarningText() const
{
    const TCalculateTelvo2bScore *data = ReportData();
    if (!data || !data->Interpreter())
        return QString();
    const TInterpretationReadOnly &settings = *data->Interpreter()->InterpretationReadOnly();
    if (settings.ResearchOnly())
        return QStringLiteral(
            "Research Interpretation Warning - This interpretation is for research purposes "
            "only and should not be used clinically.");
    if (!settings.AsReccomended() || ReportRecord()->Locked()->Demographic()->ReadingType() != ortPEF)
        return QStringLiteral("Warning - The Interpretation is not as reccomended. ") +
               NotRecommendedReason();
    return QString();
}

QString TfTelvoReport::NotRecommendedReason() const
{
    // Only where the record asks for the recommended settings and the interpreter had to weaken them or
    // switch a step off; settings the user chose need no reason.
    const TCalculateTelvo2bScore *data = ReportData();
    if (!data || !ReportRecord()->Locked()->Demographic()->Interpretation()->AsReccomended())
        return QString();
    QStringList reasons = data->Interpreter()->Weakenings();
    for (const QString &line :
         data->Interpreter()->ErrorMessage().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        reasons << line.trimmed() + QLatin1Char('.');
    return reasons.isEmpty() ? QString()
                             : QStringLiteral("The recommended interpretation could not be used. ") +
                                   reasons.join(QLatin1Char(' '));
}

void TfTelvoReport::SetWarnings(const QString &text)
{
    const QString shown = GraphUIMode() == uimResearch ? QString() : text;
    for (QLabel *label : FWarnings) {
        label->setText(shown);
        label->adjustSize();
    }
}

const TPseudoDayListReadOnly *TfTelvoReport::ChartDays() const
{
    const TDrawMaxMinMeanGraphToMetaFile *chart = screenReport->MaxMinMeanChart();
    if (!chart)
        return nullptr;
    const TCalculateTelvo2bScore *data =
        chart->DataIncludeRanges() ? chart->DataIncludeRanges() : chart->Data();
    return data ? data->PseudoDays() : nullptr;
}

void TfTelvoReport::ChartMouseDown(Qt::KeyboardModifiers keys, int x, int y)
{
    SMouseX = x;
    SMouseY = y;
    SState = keys;
}

void TfTelvoReport::ChartClick()
{
    const TDrawMaxMinMeanGraphToMetaFile *chart = screenReport->MaxMinMeanChart();
    if (!AllowDaySelection() || !chart || !ChartDays())
        return;
    ClickDay(chart->DayIndexAtPos(SMouseX, SMouseY), SState);
}

void TfTelvoReport::ClickDay(int day, Qt::KeyboardModifiers keys)
{
    if (!AllowDaySelection())
        return;
    FDaySelected.Click(day, keys);
    DailyPanel()->update();
}

void TfTelvoReport::ChartMouseMove(int x, int y)
{
    QString hint;
    const TDrawMaxMinMeanGraphToMetaFile *chart = screenReport->MaxMinMeanChart();
    const TPseudoDayListReadOnly *chartDays = ChartDays();
    const TCalculateTelvo2bScore *data = ReportData();
    if (chart && chartDays && data) {
        const int day = chart->DayIndexAtPos(x, y);
        if (day >= 0 && day < chartDays->Count()) {
            const int own =
                DayIndexOfDate(*data->PseudoDays(), chartDays->getPseudoDayReadOnly(day)->StartDT());
            if (own >= 0)
                hint = data->PseudoDays()->DescribeDay(own);
        }
    }
    DailyPanel()->setToolTip(hint);
}

void TfTelvoReport::PaintSelection(QPainter &painter) const
{
    const TDrawMaxMinMeanGraphToMetaFile *chart = screenReport->MaxMinMeanChart();
    const TJarnReportScreenPage *page = screenReport->MaxMinMeanPage();
    if (!chart || !page)
        return;
    // The chart's cell: where on the page the days are.
    QPoint origin(PageInset, PageInset);
    for (int i = 0; i < page->Cells().Count(); ++i) {
        const TJarnReportCell *cell = page->Cells().getByIndex(i);
        if (cell->MouseEvents() == &screenReport->MaxMinMeanMouseEvents()) {
            origin += QPoint(cell->Left(), cell->Top());
            break;
        }
    }
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const auto &[from, to] : FDaySelected.Runs())
        painter.drawRect(chart->DaysRect(from, to).ToQRect().translated(origin).adjusted(0, 0, -1, -1));
    painter.restore();
}

void TfTelvoReport::SuggestDateRanges(TJarnDateRangeList &ranges) const
{
    if (AllowDaySelection())
        if (const TPseudoDayListReadOnly *days = ChartDays())
            FDaySelected.SuggestDateRanges(*days, ranges);
    TfCurrentSerialSpirometryRecordMDI::SuggestDateRanges(ranges);
}

bool TfTelvoReport::HighlightInterpretation() const
{
    if (!RecordL())
        return false;
    const TInterpretationReadOnly &settings = ShownInterpretation();
    if (GraphUIMode() == uimResearch)
        return !settings.AsReccomended();
    return !settings.AsBasicReccomended();
}

TJarnReportScreenPage *TfTelvoReport::ShownPage() const
{
    const int section = pgAll->currentIndex();
    return section >= 0 && section < SectionCount ? screenReport->SectionPage(TSection(section)) : nullptr;
}

bool TfTelvoReport::CanCopyPicture() const
{
    return ShownPage() != nullptr;
}

void TfTelvoReport::CopyReportPage()
{
    CopyPageToClipboard(ShownPage());
}

bool TfTelvoReport::BuildPrinterReport()
{
    QPrintDialog *dialog = MainPrintDialog();
    if (!dialog)
        return false;
    // Paper shows the record as it is now.
    FinishRecalculation();
    // A report of a record that failed its checks would print sentences of an invalid calculation.
    if (!AllOk() || !ReportRecord() || !ReportData()) {
        const QString problems = DescribeProblems();
        ShowMessage(problems.isEmpty() ? QStringLiteral("No Data to show") : problems);
        return false;
    }
    try {
        printerreport->FreeReport();
        FPrintTarget = std::make_unique<TPrintTarget>(*dialog->printer());
        printerreport->setPageLayout(dPageSetup.Layout());
        printerreport->UpdateReport(ReportRecord(), ReportData(), TelvoOptions().HideComplexScores(),
                                    *FPrintTarget, GraphWindowSink());
    } catch (const std::exception &e) {
        printerreport->FreeReport();
        GraphWindowSink().processUserMessage(QString(), ExceptionMessage(e), QString());
        return false;
    }
    return true;
}

TJarnPrinterReport TfTelvoReport::PrinterReport() const
{
    return {printerreport->PrinterDrawer(), &printerreport->Document(), &printerreport->Style()};
}

void TfTelvoReport::DoPrint()
{
    if (!PrintingAvailable() || !BuildPrinterReport())
        return;
    PrintDocumentReportingErrors(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    printerreport->FreeReport();
}

void TfTelvoReport::DoPrintPreview()
{
    if (!PrintingAvailable() || !BuildPrinterReport())
        return;
    PreviewDocument(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    printerreport->FreeReport();
}

void TfTelvoReport::RedrawJarnReport(const QPageLayout &, TJarnPrinterReport &report)
{
    if (BuildPrinterReport())
        report = PrinterReport();
}
