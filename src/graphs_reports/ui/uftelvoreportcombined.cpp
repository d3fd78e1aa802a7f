/*
 * Reports on one record made by combining the open records of a patient. Each Recalculate builds a
 * new combiner, then either hands the combined record to the background calculation or drops the
 * figures. FCombineOK tells the overrides whether the combined record may be used, and a null
 * FCombiner tells them that no combination has been tried yet.
 */
#include "graphs_reports/ui/uftelvoreportcombined.h"

#include "analysis/ucombineandsplit.h"
#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "graphs_reports/graphuimode.h"
#include "graphs_reports/ui/graphwindowservices.h"
#include "shell/sharedcalculations.h"
#include "shell/ucontroller.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>

TfTelvoReportCombined::TfTelvoReportCombined(TFileController &controller, QWidget *parent)
    : TfTelvoReport(std::make_unique<TTelvoScreenCombinedReportGenerator>(), parent), FController(controller)
{
    setObjectName(QStringLiteral("fTelvoReportCombined"));
    setWindowTitle(QStringLiteral("Combined Report"));
    setHelpUrl(HelpPageUrl(4506));

    actnHalfScale = new QAction(QStringLiteral("Half Scale"), this);
    actnHalfScale->setObjectName(QStringLiteral("actnHalfScale"));
    actnHalfScale->setCheckable(true);
    // The base constructor must already have made a scroll area of this name, as its widget is
    // used at once.
    auto *scrollBox = findChild<QScrollArea *>(QStringLiteral("sbGraph"));
    cbhalfscale = new QCheckBox(actnHalfScale->text(), scrollBox->widget());
    cbhalfscale->setObjectName(QStringLiteral("cbhalfscale"));
    cbhalfscale->move(0, 0);
    cbhalfscale->adjustSize();
    QLabel *warning = WarningLabel(TTelvoScreenCombinedReportGenerator::rsMaxMinMean);
    warning->move(cbhalfscale->width() + 8, 0);
    // A click triggers the action, whose toggled signal sets the box. No loop arises, because
    // setChecked on the box does not emit clicked. The action changes its state before it emits
    // triggered, so Combine reads the new scale.
    connect(cbhalfscale, &QCheckBox::clicked, actnHalfScale, &QAction::trigger);
    connect(actnHalfScale, &QAction::toggled, cbhalfscale, &QCheckBox::setChecked);
    // The combined record is made again, at the scale asked for.
    connect(actnHalfScale, &QAction::triggered, this, [this] { Refresh(); });
    addAction(actnHalfScale);

    FController.RegisterClient(this);
}

TfTelvoReportCombined::~TfTelvoReportCombined()
{
    FController.UnregisterClient(this);
}

// Needs a bound record, which Recalculate checks first. FCombineOK turns true only after the last
// step, so a std::exception anywhere in the try block leaves it false, with the message kept.
void TfTelvoReportCombined::Combine()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    // A fresh combiner is made, since figures still shown may hold the previous one.
    FCombiner = std::make_shared<TCombineAndSplitRecords>(GraphWindowSink());
    FCombineOK = false;
    FCombineMessage.clear();
    try {
        const TDemographicReadOnly &header = *record->Demographic();
        FCombiner->selectRecordsToCombine(header.PatientName(), header.ID(), FController.AllRecords());
        FCombiner->setIgnoreOverlapping(false);
        FCombiner->setIgnoreMeterLinearity(true);
        FCombiner->setIgnoreEventOrder(false);
        FCombiner->setIgnoreCalculations(false);
        FCombiner->Combine();
        FCombiner->CombinedContainer()->Editable()->Demographic()->setHalfScale(
            actnHalfScale->isChecked() ? tsYes : tsNo);
        FCombineOK = true;
    } catch (const std::exception &e) {
        FCombineMessage = ExceptionMessage(e);
    }
}

void TfTelvoReportCombined::Recalculate()
{
    if (!RecordL())
        return;
    Combine();
    if (!FCombineOK) {
        // The report says why it could not combine.
        FData.reset();
        // Checks of an earlier combination must not linger. AllChecksPass gives false here, as
        // FCombineOK is false.
        FChecks = TRecordChecks();
        FChecks.FAllOk = AllChecksPass();
        return;
    }
    // The figures refer to the combined record's items: the combination lives as long as they do.
    std::shared_ptr<const TSpirometryRecordContainer> combined(FCombiner, FCombiner->CombinedContainer());
    // The reference is taken before the move empties combined, and it stays valid because
    // FCombiner also keeps the record alive.
    const TInterpretationReadOnly &settings = *combined->Locked()->Demographic()->Interpretation();
    CalculateInBackground(std::move(combined), settings);
}

std::vector<std::unique_ptr<TInterpretationContainer>> TfTelvoReportCombined::BackgroundSettings() const
{
    if (!FCombineOK)
        return {};
    const TSpirometryRecordReadOnly &combined = *FCombiner->CombinedContainer()->Locked();
    return ReportSettings(combined, *combined.Demographic()->Interpretation());
}

bool TfTelvoReportCombined::AllChecksPass() const
{
    return FCombineOK && TfTelvoReport::AllChecksPass();
}

// FCombiner is null until the first attempt, so a window not yet combined gives the base class's
// text rather than a failure.
QString TfTelvoReportCombined::DescribeProblems() const
{
    if (!FCombineOK && FCombiner)
        return QStringLiteral("Could not combine the records for this patient. ") + FCombineMessage;
    return TfTelvoReport::DescribeProblems();
}

// A failed combination is reported alone, without the base class's problems; when warnings are
// suppressed, the base class answers.
unsigned TfTelvoReportCombined::RecordProblems() const
{
    if (!FCombineOK && FCombiner && !SupressWarnings())
        return rpWindowsOwn;
    return TfTelvoReport::RecordProblems();
}

TSpirometryRecordContainer *TfTelvoReportCombined::ReportRecord() const
{
    return FCombineOK ? TfTelvoReport::ReportRecord() : nullptr;
}

QString TfTelvoReportCombined::WarningText() const
{
    QString text = TfTelvoReport::WarningText();
    if (FCombiner && !FCombiner->ValidMeterLinearity())
        text += QStringLiteral("Warning - Showing linear and non linear readings. ");
    return text;
}
