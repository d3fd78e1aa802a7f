#include "shell/ui/ucurrentpatientmdi.h"

#include "analysis/uinterpreter.h"
#include "foundation/dates.h"
#include "foundation/helppages.h"
#include "foundation/jarntypedlists.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ushowmessageandurl.h"
#include "record/uobjects_record.h"
#include "shell/recordbridge.h"
#include "shell/sharedcalculations.h"

#include <QMdiArea>
#include <QTimer>

TfCurrentSerialSpirometryRecordMDI::TfCurrentSerialSpirometryRecordMDI(QWidget *parent)
    : TFIKnowsMDIChild(parent)
{
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            &TfCurrentSerialSpirometryRecordMDI::StateChanged);
}

TfCurrentSerialSpirometryRecordMDI::~TfCurrentSerialSpirometryRecordMDI()
{
    // The sub-window's own destructor deactivates a window deleted while active, after this part is gone.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this,
               &TfCurrentSerialSpirometryRecordMDI::StateChanged);
    BackgroundCalculations().Cancel(*this);
}

TSpirometryRecord *TfCurrentSerialSpirometryRecordMDI::RecordE() const
{
    return FPatient ? FPatient->Editable() : nullptr;
}

const TSpirometryRecordReadOnly *TfCurrentSerialSpirometryRecordMDI::RecordL() const
{
    return FPatient ? FPatient->Locked() : nullptr;
}

const TCalculateTelvo2bScore *TfCurrentSerialSpirometryRecordMDI::Data() const
{
    return FData ? FData->Data.get() : nullptr;
}

const TSpirometryRecordContainer *TfCurrentSerialSpirometryRecordMDI::ShownRecord() const
{
    return FData && FData->Record ? FData->Record.get() : FPatient;
}

const TSpirometryRecordReadOnly *TfCurrentSerialSpirometryRecordMDI::ShownRecordL() const
{
    const TSpirometryRecordContainer *record = ShownRecord();
    return record ? record->Locked() : nullptr;
}

bool TfCurrentSerialSpirometryRecordMDI::CalculationUnderWay() const
{
    return BackgroundCalculations().Pending(*this);
}

void TfCurrentSerialSpirometryRecordMDI::FinishRecalculation()
{
    if (FRecheckPending && !FClosing && FPatient)
        RecordChangedRecheck();
    BackgroundCalculations().Finish(*this);
}

void TfCurrentSerialSpirometryRecordMDI::SetSerialSpirometryRecord(TSpirometryRecordContainer *record)
{
    if (FClosing || record == FPatient)
        return;
    Bind(record);
}

void TfCurrentSerialSpirometryRecordMDI::Bind(TSpirometryRecordContainer *record)
{
    if (FBridge) {
        // The old bridge may be the one telling us something right now: it goes when the turn ends.
        FBridge->disconnect(this);
        FBridge->deleteLater();
        FBridge = nullptr;
    }
    BackgroundCalculations().Cancel(*this);
    FReplaced.clear();
    DropCalculations();
    FPatient = record;
    RequestShowMessage();
    if (!record)
        return;
    FBridge = new TRecordBridge(*record, this);
    for (auto signal : {&TRecordBridge::demographicChanged, &TRecordBridge::timelineChanged,
                        &TRecordBridge::commentChanged, &TRecordBridge::batchChanged})
        connect(FBridge, signal, this, &TfCurrentSerialSpirometryRecordMDI::RecordChanging);
    connect(FBridge, &TRecordBridge::changed, this,
            &TfCurrentSerialSpirometryRecordMDI::RecordChangedCoalesced);
    connect(FBridge, &TRecordBridge::closing, this, &TfCurrentSerialSpirometryRecordMDI::RecordClosing);
    // Registering told the bridge of one batch; its change arrives in the next turn.
    FRecheckPending = true;
}

void TfCurrentSerialSpirometryRecordMDI::RecordChanging()
{
    // A background calculation's figures are of its own copy: they stay shown until the next arrive.
    BackgroundCalculations().Cancel(*this);
    if (!CalculatesInBackground()) {
        if (FData)
            FReplaced.push_back(FData);
        DropCalculations();
    }
    FRecheckPending = true;
}

bool TfCurrentSerialSpirometryRecordMDI::CanRecalculateNow() const
{
    return !FClosing && FPatient && isVisible() && !isMinimized();
}

void TfCurrentSerialSpirometryRecordMDI::RecordChangedCoalesced()
{
    FRecheckPending = true;
    if (!CanRecalculateNow()) {
        FreeReplacedLater();
        return;
    }
    if (CalculatesInBackground()) {
        RecordChangedRecheck();
        return;
    }
    // The windows told of the change after this one may ask for figures in the background: they ask
    // first, so that the workers start on them while this window calculates here.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FRecheckPending && CanRecalculateNow())
                RecordChangedRecheck();
            FreeReplacedLater();
        },
        Qt::QueuedConnection);
}

void TfCurrentSerialSpirometryRecordMDI::FreeReplacedLater()
{
    // In a turn of its own: neither the change nor a recalculation waits for it.
    if (!FReplaced.empty())
        QMetaObject::invokeMethod(
            this, [this] { FReplaced.clear(); }, Qt::QueuedConnection);
}

void TfCurrentSerialSpirometryRecordMDI::RecordClosing()
{
    BackgroundCalculations().Cancel(*this);
    FReplaced.clear();
    DropCalculations();
    FPatient = nullptr;
    FRecheckPending = false;
    FClosing = true;
    close();
}

void TfCurrentSerialSpirometryRecordMDI::StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    if ((oldState & Qt::WindowMinimized) && !(newState & Qt::WindowMinimized) && FRecheckPending &&
        CanRecalculateNow())
        RecordChangedRecheck();
    // Shown when the window becomes the active one, after the activation has settled.
    if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
        QTimer::singleShot(0, this, [this] { ShowRecordProblems(true); });
}

void TfCurrentSerialSpirometryRecordMDI::showEvent(QShowEvent *event)
{
    TFIKnowsMDIChild::showEvent(event);
    if (FRecheckPending && CanRecalculateNow())
        QTimer::singleShot(0, this, [this] {
            if (FRecheckPending && CanRecalculateNow())
                RecordChangedRecheck();
        });
}

QString TfCurrentSerialSpirometryRecordMDI::PrintTitle() const
{
    const TSpirometryRecordReadOnly *record = RecordL();
    return record ? RecordPrintTitle(windowTitle(), *record) : windowTitle();
}

void TfCurrentSerialSpirometryRecordMDI::Refresh()
{
    if (!FClosing && FPatient)
        RecordChangedRecheck();
}

void TfCurrentSerialSpirometryRecordMDI::ForgetToldProblems()
{
    if (FPatient)
        ToldProblems() = 0;
}

unsigned &TfCurrentSerialSpirometryRecordMDI::ToldProblems()
{
    auto told = FToldProblems.find(FPatient);
    if (told != FToldProblems.end())
        return told->second;
    auto *closing = new TRecordBridge(*FPatient, this);
    connect(closing, &TRecordBridge::closing, this, [this, closing, record = FPatient] {
        FToldProblems.erase(record);
        closing->deleteLater();
    });
    return FToldProblems.emplace(FPatient, 0U).first->second;
}

void TfCurrentSerialSpirometryRecordMDI::RecordChangedRecheck()
{
    if (FClosing)
        return;
    FRecheckPending = false;
    Recalculate();
    if (CalculationUnderWay())
        return;
    AfterRecalculate();
    ShowRecordProblems(false);
}

void TfCurrentSerialSpirometryRecordMDI::Recalculate()
{
    if (!FPatient)
        return;
    // Inside an open bracket (a record being read or changed in several steps) the record is not yet
    // what it will be: a copy of it would be calculated as it stands half made, so it is calculated here,
    // as it is, and again when the bracket closes and tells of the change.
    if (!CalculatesInBackground() || FPatient->Locked()->Updating()) {
        BackgroundCalculations().Cancel(*this);
        SetCalculation(SharedCalculations().Calculate(*FPatient, GetInterpretation(), CalculationExtent()));
        return;
    }
    const std::vector<std::unique_ptr<TInterpretationContainer>> more = BackgroundSettings();
    std::vector<const TInterpretationReadOnly *> settings{&GetInterpretation()};
    for (const auto &asked : more)
        settings.push_back(asked->Locked());
    BackgroundCalculations().Request(*this, *FPatient, settings, [this](const TBackgroundResult &result) {
        // Figures of settings the window no longer asks are not its figures: it asks anew.
        if (!FPatient || !result.front()->Settings.Locked()->EqualTo(GetInterpretation())) {
            Recalculate();
            return;
        }
        CalculationArrived(result.front());
    });
}

void TfCurrentSerialSpirometryRecordMDI::CalculateInBackground(
    std::shared_ptr<const TSpirometryRecordContainer> record, const TInterpretationReadOnly &settings)
{
    const std::vector<std::unique_ptr<TInterpretationContainer>> more = BackgroundSettings();
    std::vector<const TInterpretationReadOnly *> asked{&settings};
    for (const auto &other : more)
        asked.push_back(other->Locked());
    BackgroundCalculations().Request(
        *this, std::move(record), asked,
        [this](const TBackgroundResult &result) { CalculationArrived(result.front()); });
}

void TfCurrentSerialSpirometryRecordMDI::CalculationArrived(
    std::shared_ptr<const TSharedCalculation> calculation)
{
    if (FClosing || !FPatient)
        return;
    // What the window draws refers to the last figures until AfterRecalculate gives it the new.
    const std::shared_ptr<const TSharedCalculation> previous = FData;
    SetCalculation(std::move(calculation));
    AfterRecalculate();
    ShowRecordProblems(false);
}

void TfCurrentSerialSpirometryRecordMDI::SetCalculation(std::shared_ptr<const TSharedCalculation> calculation)
{
    FData = std::move(calculation);
    FChecks.Run(*ShownRecordL(), *FData->Settings.Locked(), *FData);
    FChecks.FAllOk = AllChecksPass();
}

TCalculationExtent TfCurrentSerialSpirometryRecordMDI::CalculationExtent() const
{
    return TCalculationExtent::Everything;
}

const TInterpretationReadOnly &TfCurrentSerialSpirometryRecordMDI::GetInterpretation() const
{
    return *FPatient->Locked()->Demographic()->Interpretation();
}

const TInterpretationReadOnly &TfCurrentSerialSpirometryRecordMDI::ShownInterpretation() const
{
    const TCalculateTelvo2bScore *data = Data();
    return data && data->Interpreter() ? *data->Interpreter()->InterpretationReadOnly() : GetInterpretation();
}

void TfCurrentSerialSpirometryRecordMDI::SuggestDateRanges(TJarnDateRangeList &ranges) const
{
    if (!FPatient)
        return;
    ranges.Add(FPatient->StartDate(), FPatient->EndDate(),
               QStringLiteral("Whole Record (") +
                   DateRangeToText(true, true, QStringLiteral("mmmm"), QStringLiteral("yyyy"),
                                   FPatient->StartDate(), FPatient->EndDate()) +
                   QLatin1Char(')'));
}

QString TfCurrentSerialSpirometryRecordMDI::DescribeProblems() const
{
    return FChecks.DescribeProblems(FIgnoreEventOrder, FIgnoreNoData);
}

unsigned TfCurrentSerialSpirometryRecordMDI::RecordProblems() const
{
    if (FSupressWarnings || (FChecks.FAllOk && FChecks.FInterpAsRequested))
        return 0;
    return FChecks.Problems(FIgnoreEventOrder, FIgnoreNoData);
}

bool TfCurrentSerialSpirometryRecordMDI::TellsRecordProblems() const
{
    return RecordProblems() != 0 && !DescribeProblems().isEmpty();
}

void TfCurrentSerialSpirometryRecordMDI::ShowRecordProblems(bool force)
{
    // Until the figures of the record as it is arrive, the checks are of other figures or of none. The
    // figures tell their problems as they arrive if the window is then the active one, else when it next
    // becomes so or the record next changes: never over a window the user has gone on to.
    if (CalculationUnderWay() || !FPatient || FRecheckPending)
        return;
    const unsigned problems = RecordProblems();
    unsigned &told = ToldProblems();
    // A problem that went away is told again when it comes back.
    told &= problems;
    // A box while the main window is busy (a save) would take the keys typed meanwhile: it waits.
    const bool active = mdiArea() && mdiArea()->currentSubWindow() == this;
    if ((problems & ~told) == 0 || !(active || force) || !window()->isEnabled())
        return;
    told = problems;
    const QString text = DescribeProblems();
    if (!text.isEmpty())
        ShowMessageAndUrl(ApplicationTitle(), text, HelpPageUrl(4518), false);
}
