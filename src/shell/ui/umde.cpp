#include "shell/ui/umde.h"

#include "analysis/ucalcobjects.h"
#include "foundation/brackets.h"
#include "foundation/helppages.h"
#include "foundation/jarntypedlists.h"
#include "foundation/mainformservices.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnmemo.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "record/tdfexceptions.h"
#include "record/uobjects_record.h"
#include "shell/crashhandler.h"
#include "shell/readonlyreason.h"
#include "shell/recordbridge.h"
#include "shell/ui/datetimeindicator.h"
#include "shell/ui/reportprinting.h"
#include "shell/ui/umde_blowsreport.h"
#include "shell/ui/umde_grid.h"
#include "shell/ui/umde_pictures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include <utility>

namespace {

bool IsFlow(TDFReadingType type)
{
    switch (type) {
    case ortPEF:
    case ortFEF25:
    case ortFEF50:
    case ortFEF75:
    case ortFEF2575:
    case ortPIF:
        return true;
    default:
        return false;
    }
}

// The highest reading a cell takes, one less than the first that does not fit a 32-bit integer.
constexpr float ReadingLimit = 2147483647.0F;

} // namespace

TfMDE::TfMDE(QWidget *parent) : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(parent)
{
    // The data sheet shows any record, however long or wide its range.
    FChecks.FCheckReadingRange = false;
    FChecks.FCheckNumberOfDays = false;
    setCanPrint(true);
    setHelpUrl(HelpPageUrl(4483));
    setWindowTitle(QStringLiteral("Data Sheet"));
    FWeek.setFirstDayDate(Date());
    CreateActions();
    CreateEditingActions();
    CreateImportActions();
    BuildWindow();
    // The drop-down buttons without entries are hidden before the window first takes its size.
    UpdateNavigationActions();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old == pnlMain->Editor())
            EditorFocusLeft(now);
    });
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                    ShowWhyReadOnly(true);
            });
}

TfMDE::~TfMDE()
{
    // The widgets going below change the focus: nothing may reach this half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
}

void TfMDE::Run(const QString &what, const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        ShowMessage(e.Message());
    } catch (...) {
        HandleUnhandledException(QStringLiteral("the data sheet's ") + what);
    }
}

// Binding, recalculating and rechecking

void TfMDE::RequestShowMessage()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::RequestShowMessage();
    if (FItemsBridge) {
        // It may be the one telling us something right now: it goes when the turn ends.
        FItemsBridge->disconnect(this);
        FItemsBridge->deleteLater();
        FItemsBridge = nullptr;
    }
    FOverlayDaysValid = false;
    if (const TSpirometryRecordReadOnly *record = RecordL()) {
        // Only on the solar settings is the list shown the timeline item for item.
        InterpretationContainer().Editable()->Copy(*record->Demographic()->SolarInterpretation());
        FItemsBridge = new TRecordBridge(*SerialSpirometryRecord(), this);
        for (auto signal : {&TRecordBridge::demographicChanged, &TRecordBridge::timelineChanged,
                            &TRecordBridge::commentChanged, &TRecordBridge::batchChanged})
            connect(FItemsBridge, signal, this, &TfMDE::RecordItemsChanging);
    }
    FWeek.setDisplayMode(mdedByDateTimeSolar);
    FSolarInterpretation = false;
    FListDays.reset();
    TakeList();
    FWeek.setFirstDayDate(FWeek.Empty() ? EmptyRecordFirstDay() : FWeek.ListFirstDay());
    FEditing = tsNotSure;
    FCellFocused = false;
    SetEditModified(false);
    pnlMain->PlaceEditor(nullptr);
    FWeek.Fill();
    FillStrips();
    if (FShown && !isMinimized() && !isMaximized() && RecordL()) {
        SizeToContent(false);
        ShowCell({0, 0});
    }
    pnlMain->viewport()->update();
}

void TfMDE::RecordItemsChanging()
{
    FItemsValid = false;
    FOverlayDaysValid = false;
}

bool TfMDE::ItemsUsable() const
{
    return FItemsValid && RecordL() && !RecordL()->Updating();
}

void TfMDE::TakeList()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    const TCalculateTelvo2bScore *data = Data();
    if (record && data && data->PseudoDays()) {
        const TPseudoDayListReadOnly *days = data->PseudoDays();
        // A valid calculation's walk left the list in step with the days: a second pass costs as much.
        if (!data->DataValid())
            days->SyncLinearList();
        FWeek.SetList(days->Linearlist(), days, data->DataValid() ? data->ExtremeValues() : nullptr,
                      WindowReadingType());
    } else {
        // Without a calculation the record's own timeline shows, as right after binding.
        TSpirometryItemReferences items;
        if (record) {
            const TSpirometryListReadOnly &timeline = *record->Timeline();
            items.reserve(static_cast<size_t>(timeline.Count()));
            for (int i = 0; i < timeline.Count(); ++i)
                items.push_back(timeline.getSpirometryReadOnly(i));
        }
        FWeek.SetList(std::move(items), nullptr, nullptr, WindowReadingType());
    }
    FItemsValid = record && !record->Updating();
    FollowRecordDays();
    // The cells' positions always refer to the list the week holds.
    FWeek.Fill();
}

void TfMDE::FollowRecordDays()
{
    // A list without items has no days: the next with items is compared with the last that had some.
    if (FWeek.Empty())
        return;
    const std::optional<std::pair<int, int>> before = FListDays;
    FListDays = {FWeek.ListFirstDay(), FWeek.ListLastDay()};
    // A record that grew or shrank at its end keeps the week where the user is typing.
    if (!before || before->first == FListDays->first)
        return;
    if (FWeek.ShowsDays(before->first, before->second) &&
        !FWeek.ShowsDays(FListDays->first, FListDays->second))
        FWeek.setFirstDayDate(FListDays->first);
}

void TfMDE::Recalculate()
{
    // The window's exposures follow the record's before the calculation, so that the calculation and the
    // judgement whether the settings are solar rest on the same settings: an exposure the window did not
    // know yet would otherwise leave its shifts out of the list while editing by position goes on.
    if (const TSpirometryRecordReadOnly *record = RecordL())
        record->Demographic()->UpdateMyExposurelist(
            *InterpretationContainer().Editable()->WorkExposuresContainer());
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::Recalculate();
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record)
        return;
    const TInterpretationReadOnly &settings = *Interpretation();
    const bool byOrder = settings.Day() || settings.TFT();
    FWeek.setDisplayMode(byOrder ? mdedByOrderInterpreted : mdedByDateTimeSolar);
    FIgnoreEventOrder = !byOrder;
    FIgnoreNoData = !byOrder;
    TakeList();
    // Solar settings alone do not make the list the timeline: the calculation may still leave items out
    // (excluded ranges, a start-work of an unknown exposure), and cells would then address the wrong ones.
    FSolarInterpretation = record->Demographic()->IsSolarInterpretation(settings) && ListIsTimeline();
    FValidEventOrder = record->Timeline()->ValidEventOrder();
    if (FEditing == tsYes && !FSolarInterpretation)
        StopEditing();
}

TCalculationExtent TfMDE::CalculationExtent() const
{
    return TCalculationExtent::ItemsAndOutliers;
}

void TfMDE::RecordChangedRecheck()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::RecordChangedRecheck();
    const TSpirometryRecordReadOnly *record = RecordL();
    if (FClosing || !record)
        return;
    if (record->IsReadOnly())
        StopEditing();
    else
        StartEditing();
    ShowWhyReadOnly(mdiArea() && mdiArea()->currentSubWindow() == this);
    RedrawGrid();
}

void TfMDE::ShowWhyReadOnly(bool inHintLine)
{
    const TSpirometryRecordReadOnly *record = RecordL();
    const TReadOnlyReason reason = record ? ReadOnlyReason(*record) : TReadOnlyReason();
    setWindowTitle(reason.Title.isEmpty() ? QStringLiteral("Data Sheet")
                                          : QStringLiteral("Data Sheet (") + reason.Title + QLatin1Char(')'));
    if (inHintLine && !reason.Hint.isEmpty())
        SetMainFormHint(reason.Hint);
}

QString TfMDE::PrintTitle() const
{
    const TSpirometryRecordReadOnly *record = RecordL();
    return record ? RecordPrintTitle(QStringLiteral("Data Sheet"), *record) : QStringLiteral("Data Sheet");
}

TDFReadingType TfMDE::WindowReadingType() const
{
    return RecordL() ? Interpretation()->ReadingType() : ortPEF;
}

// Drawing the week

void TfMDE::RedrawGrid()
{
    const bool advanced = TelvoOptions().checkUIMode(uimAdvanced);
    cbDayInterp->setVisible(advanced);
    actnOverlayDay->setVisible(advanced);
    if (!ItemsUsable() && (!RecordL() || !RecordL()->Updating()))
        TakeList();
    else
        FWeek.Fill();
    FillStrips();
    ShowWorkExposure();
    ShowCell(FCellFocused ? FCurrentCell : TMDECellPlace{0, 0});
    ColourCells();
    pnlMain->Editor()->setMode(WindowReadingType() == ortPEF ? neetInteger : neetFloat);
    if (FCellFocused && FEditing == tsYes) {
        // A value being typed stays, to be taken at the fresh positions; it is never lost to a redraw. A
        // cell not typed in keeps its text selected as entering it left it (the redraw of the commit
        // that entering made comes after), so that the first digit typed still replaces the reading.
        pnlMain->PlaceEditor(&FCurrentCell);
        TNumericEdit &editor = *pnlMain->Editor();
        const QString &recorded = FWeek.Cell(FCurrentCell.Row, FCurrentCell.Column).Text;
        if (!FEditModified) {
            FEnteredText = recorded;
            if (editor.text() != recorded) {
                editor.setText(recorded);
                editor.selectAll();
            }
        }
    } else {
        SetEditModified(false);
    }
    lblYear->setText(FWeek.YearText());
    UpdateNavigationActions();
    UpdateEditingActions();
    // The parts of the panel shown in this mode decide the window's width too.
    if (FShown && RecordL())
        SizeToContent(false);
    pnlMain->UpdateChanged();
}

void TfMDE::FillStrips()
{
    const bool carriesItems = FEditing == tsYes && FSolarInterpretation && ItemsUsable() &&
                              FWeek.DisplayMode() == mdedByDateTimeSolar;
    for (int column = 0; column < MDEDays; ++column)
        for (TDateTimeIndicator *strip : {pnlMain->ReadingStrip(column), pnlMain->EventStrip(column)}) {
            strip->setStartDT(FWeek.StripStart(column));
            strip->setEndDT(FWeek.StripEnd(column));
            TJarnDTMarkList &marks = *strip->IndicatedDateTimes().Editable();
            // One announcement, so the marks are placed once.
            const TUpdateBracket updates(marks);
            marks.Clear();
            strip->setOnDateChange(
                carriesItems
                    ? TDateTimeIndicatorEvent([this](TDateTimeIndicator *, TDateTime dt, TObject *item) {
                          Run(QStringLiteral("mark"), [&] { MarkDropped(dt, item); });
                      })
                    : TDateTimeIndicatorEvent());
            const bool reading = strip == pnlMain->ReadingStrip(column);
            for (const TMDEMark &mark : reading ? FWeek.ReadingMarks(column) : FWeek.EventMarks(column))
                // While editing a mark carries its timeline item, which dragging it moves.
                marks.Add(carriesItems ? RecordE()->Timeline()->getSpirometry(mark.Index) : nullptr, mark.DT);
        }
}

bool TfMDE::OverlayAvailable() const
{
    const TSpirometryRecordReadOnly *record = RecordL();
    return record && FSolarInterpretation && FEditing != tsYes && !record->Updating() &&
           record->Timeline()->ValidEventOrder();
}

const std::vector<TMDEDaySpan> &TfMDE::OverlayDays()
{
    if (FOverlayDaysValid)
        return FOverlayDays;
    // Once per change of the record: moving through it only colours again.
    FOverlayDays.clear();
    FOverlayDaysValid = true;
    const TSpirometryRecordReadOnly &record = *RecordL();
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record.Demographic()->SolarInterpretation());
    settings.Editable()->setDay(true);
    TProcessMessageInPopup messages;
    try {
        // The days alone are read: their scores would cost several times their interpretation.
        const std::unique_ptr<TCalculateTelvo2bScore> days =
            CalculateRecord(record, *settings.Locked(), messages, TCalculationExtent::ItemsAndOutliers);
        const TPseudoDayListReadOnly &list = *days->PseudoDays();
        for (int d = 0; d < list.Count(); ++d)
            FOverlayDays.push_back(
                {list.getPseudoDayReadOnly(d)->StartDT(), list.getPseudoDayReadOnly(d)->EndDT()});
    } catch (const Exception &e) {
        messages.processUserMessage(QStringLiteral("Show Day Interpretation"), e.Message(), QString());
    }
    return FOverlayDays;
}

void TfMDE::ColourCells()
{
    if (!RecordL())
        return;
    FShowOverlayUtilities = FOverlayUtilities && OverlayAvailable();
    if (FShowOverlayUtilities)
        FWeek.ColourByDayInterpretation(OverlayDays());
    else if (ItemsUsable())
        FWeek.ColourByWorkExposure(*Interpretation()->WorkExposures(), FSelStartDT, FSelEndDT);
    actnOverlayDay->setEnabled(OverlayAvailable());
}

void TfMDE::setOverlayUtilities(bool value)
{
    if (value == FOverlayUtilities)
        return;
    FOverlayUtilities = value;
    actnOverlayDay->setChecked(value);
    RedrawGrid();
}

void TfMDE::UpdateNavigationActions()
{
    const bool any = RecordL() && !FWeek.Empty();
    actnGoToStart->setEnabled(any);
    actnGoToEnd->setEnabled(any);
    UpdateImportActions();
    ToolButton1->setVisible(!pmImportReadings->isEmpty());
    tbAdditional->setVisible(!pmAdditional->isEmpty());
}

// The work exposure of the focused shift

void TfMDE::ShowWorkExposure()
{
    int shift = -1;
    if (FEditing == tsYes && FCellFocused && ItemsUsable())
        shift = FWeek.ShiftStartIndex(FocusedCellDateTime());
    const TWorkExposureListReadOnly *exposures = RecordL() ? Interpretation()->WorkExposures() : nullptr;
    const int index = shift >= 0 ? FWeek.List().at(shift)->AsStartWork()->ExposureIndex() : -1;
    const bool known = exposures && index >= 0 && index < exposures->Count();
    mWorkExposure->setPlainText(known ? exposures->getWorkExposureReadOnly(index)->Description() : QString());
    mWorkExposure->setProperty("exposure", known ? index : -1);
    sbWEUP->setEnabled(known);
    sbWEDOWN->setEnabled(known);
}

void TfMDE::NextExposure()
{
    CommitPendingCell();
    ChangeWorkExposure(mWorkExposure->property("exposure").toInt() + 1);
}

void TfMDE::PreviousExposure()
{
    CommitPendingCell();
    ChangeWorkExposure(mWorkExposure->property("exposure").toInt() - 1);
}

void TfMDE::ChangeWorkExposure(int index)
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record || FEditing != tsYes || !FCellFocused || !ItemsUsable() || !FSolarInterpretation)
        return;
    const int count = record->Demographic()->Interpretation()->WorkExposures()->Count();
    if (count == 0)
        return;
    if (index < 0)
        index = count - 1;
    else if (index >= count)
        index = 0;
    const int shift = FWeek.ShiftStartIndex(FocusedCellDateTime());
    if (shift < 0)
        return;
    TSpirometryRecord &editable = *RecordE();
    const TUpdateBracket updates(editable);
    editable.Timeline()->getStartWork(shift)->setExposureIndex(index);
}

// Editing

void TfMDE::setReadOnly(bool readOnly)
{
    if (readOnly)
        StopEditing();
    else
        StartEditing();
}

void TfMDE::StartEditing()
{
    if (FEditing == tsYes)
        return;
    const TSpirometryRecordReadOnly *record = RecordL();
    if (record && record->IsReadOnly()) {
        sbReadOnly->setChecked(true);
        ShowMessage(QStringLiteral("This record is read only, editing is not allowed."));
        return;
    }
    // Whether the settings allow editing is known only after the calculation of a fresh binding; the
    // recheck enters editing itself.
    if (record && RecalculationPending() && !record->Updating()) {
        RecordChangedRecheck();
        return;
    }
    if (!record || !FSolarInterpretation || FWeek.DisplayMode() != mdedByDateTimeSolar) {
        sbReadOnly->setChecked(true);
        ShowMessage(
            QStringLiteral("Editing is only allowed if all the work exposures are ticked and none of the "
                           "interpretation items are ticked and if the Patient is not read only."));
        return;
    }
    FEditing = tsYes;
    sbReadOnly->setChecked(false);
    lblEditing->setText(QStringLiteral("Editing"));
    RedrawGrid();
    ApplyModeToControls();
    FocusCell(0, 0);
}

void TfMDE::StopEditing()
{
    if (FEditing == tsNo)
        return;
    if (FEditing == tsYes && RecordL())
        CommitPendingCell();
    FEditing = tsNo;
    sbReadOnly->setChecked(true);
    lblEditing->setText(QStringLiteral("Read Only"));
    for (QToolButton *arrow : {sbWEUP, sbWEDOWN, sbrtup, sbrtdown, sbetup, sbetdown})
        arrow->setEnabled(false);
    lblReadingTime->clear();
    lblEventTime->clear();
    (rblt60->isChecked() ? rblt60 : rblt90)->setFocus();
    ApplyModeToControls();
    if (RecordL())
        RedrawGrid();
}

void TfMDE::ApplyModeToControls()
{
    if (FEditing == tsNotSure)
        return;
    if (FEditing != tsYes) {
        FCellFocused = false;
        SetEditModified(false);
        pnlMain->PlaceEditor(nullptr);
    }
}

bool TfMDE::FocusedCell(TMDECellPlace &cell) const
{
    if (FEditing != tsYes || !FCellFocused)
        return false;
    cell = FCurrentCell;
    return true;
}

TDateTime TfMDE::FocusedCellDateTime() const
{
    TMDECellPlace cell;
    return FocusedCell(cell) ? FWeek.CellDateTime(cell.Row, cell.Column) : 0;
}

void TfMDE::FocusCell(int row, int column)
{
    if (FEditing != tsYes)
        return;
    const TMDECellPlace cell{row, column};
    if (FCellFocused && !(cell == FCurrentCell))
        CommitPendingCell();
    // Entering another cell ends a selection, unless the keys or the mouse are making one.
    if (!(FCellFocused && cell == FCurrentCell) && !FKeyboardSelecting && !FMouseSelecting && FSelEndDT > 0)
        ClearSelection();
    FCellFocused = true;
    SetEditModified(false);
    FEnteredText = FWeek.Cell(row, column).Text;
    pnlMain->PlaceEditor(&cell);
    TNumericEdit &editor = *pnlMain->Editor();
    editor.setText(FEnteredText);
    editor.selectAll();
    pnlMain->EnsureVisible(cell);
    editor.setFocus(Qt::OtherFocusReason);
    ShowCell(cell);
    ShowWorkExposure();
    UpdateEditingActions();
    UpdateImportActions();
}

void TfMDE::EditorFocusLeft(QWidget *now)
{
    Run(QStringLiteral("cell"), [this] { CommitPendingCell(); });
    // The cell keeps the focus while another window is active, as the window's active control. A click
    // on a part of the window that takes no keys (a button of the panel, say) gives the focus to the
    // window itself, which hands it back to the cell: the cell is still the one the panel acts at.
    if (now && now != pnlMain->Editor() && now != this && isAncestorOf(now) && FCellFocused) {
        FCellFocused = false;
        pnlMain->PlaceEditor(nullptr);
        pnlMain->viewport()->update();
        UpdateEditingActions();
    }
}

bool TfMDE::CommitPendingEdit()
{
    Run(QStringLiteral("cell"), [this] { CommitPendingCell(); });
    return true;
}

void TfMDE::SetEditModified(bool modified)
{
    if (std::exchange(FEditModified, modified) != modified)
        emit PendingEditChanged();
}

void TfMDE::EscapeInCell()
{
    if (!FEditModified) {
        pnlMain->setFocus(Qt::OtherFocusReason);
        return;
    }
    // As entering the cell left it: wholly selected, so that the first digit typed replaces it.
    TNumericEdit &editor = *pnlMain->Editor();
    editor.setText(FEnteredText);
    editor.selectAll();
    SetEditModified(false);
}

const TSpirometryRecordContainer *TfMDE::PendingEditRecord() const
{
    TMDECellPlace cell;
    return FEditModified && FocusedCell(cell) ? SerialSpirometryRecord() : nullptr;
}

void TfMDE::CommitPendingCell()
{
    TMDECellPlace cell;
    if (FEditModified && FocusedCell(cell))
        CommitCell(cell.Row, cell.Column);
}

void TfMDE::CommitCell(int row, int column)
{
    if (!FEditModified)
        return;
    const TSpirometryRecordReadOnly *record = RecordL();
    if (!record || record->IsReadOnly() || record->Updating())
        return;
    // Positions are taken from a week filled after the record's last change.
    if (!ItemsUsable())
        RecordChangedRecheck();
    if (FEditing != tsYes || !FSolarInterpretation || FWeek.DisplayMode() != mdedByDateTimeSolar)
        return;
    const std::vector<int> readings = FWeek.Cell(row, column).Readings;
    const TSpirometryListReadOnly &timeline = *record->Timeline();
    for (int index : readings)
        if (index >= timeline.Count() || !timeline.getSpirometryReadOnly(index)->IsReading() ||
            timeline.getSpirometryReadOnly(index)->DateTime() != FWeek.List().at(index)->DateTime())
            throw ETDFException(QStringLiteral("The data sheet is out of step with the record, so the value "
                                               "typed was not taken. Please type it again."));
    const TDateTime at = FWeek.CellDateTime(row, column);
    const TNumericEdit &editor = *pnlMain->Editor();
    TSpirometryRecord &editable = *RecordE();
    TSpirometryList &items = *editable.Timeline();
    if (editor.text().trimmed().isEmpty()) {
        const TUpdateBracket updates(editable);
        for (auto index = readings.rbegin(); index != readings.rend(); ++index)
            items.Delete(*index);
        SetEditModified(false);
        return;
    }
    const TDFReadingType type = WindowReadingType();
    float value = static_cast<float>(editor.FloatValue());
    bool number = false;
    QLocale::c().toDouble(editor.text().trimmed(), &number);
    if (!number) {
        SetEditModified(false);
        ShowRecordedValue(row, column);
        ShowMessage(QStringLiteral("\"") + editor.text().trimmed() +
                    QStringLiteral("\" is not a number, so the reading was not changed."));
        return;
    }
    if (IsFlow(type) && chkx10->isChecked() &&
        ((rblt60->isChecked() && value < 60) || (rblt90->isChecked() && value < 90)))
        value *= 10;
    SetEditModified(false);
    if (value >= ReadingLimit) {
        ShowMessage(QStringLiteral("Readings over ") + QString::number(2147483647) +
                    QStringLiteral("are not allowed"));
        return;
    }
    if (value == 0) {
        // Nothing is taken: the cell shows what the record holds.
        ShowRecordedValue(row, column);
        return;
    }
    const TUpdateBracket updates(editable);
    if (readings.size() == 1) {
        items.getReading(readings.front())->setValue(type, value);
        return;
    }
    for (auto index = readings.rbegin(); index != readings.rend(); ++index)
        items.Delete(*index);
    editable.AddReading({value}, at, {type});
}

// Moving through the record

void TfMDE::Navigate(const std::function<void(TMDEWeek &)> &move)
{
    Run(QStringLiteral("navigation"), [&] {
        CommitPendingCell();
        RefreshItems();
        move(FWeek);
        ClampFirstDay();
    });
}

void TfMDE::RefreshItems()
{
    const TSpirometryRecordReadOnly *record = RecordL();
    if (record && !record->Updating() && !ItemsUsable())
        RecordChangedRecheck();
}

void TfMDE::ClampFirstDay()
{
    // The week's list must be the record's of now: a commit or an edit may just have changed it.
    RefreshItems();
    FWeek.ClampFirstDay(FEditing == tsYes);
    // A selection being made runs on across the days.
    if (!FKeyboardSelecting && !FMouseSelecting) {
        FSelStartDT = FSelEndDT = FSelPivotDT = 0;
        FHasSelection = false;
    }
    RedrawGrid();
}

TDateTime TfMDE::EmptyRecordFirstDay() const
{
    const TSpirometryRecordReadOnly *record = RecordL();
    const TDateTime chosen = record ? record->FirstDay() : 0;
    return chosen > 0 ? chosen : Date();
}

void TfMDE::ScrollTo(TDateTime when)
{
    FWeek.setFirstDayDate(when);
    ClampFirstDay();
}

void TfMDE::GoToDateTime(TDateTime dt)
{
    TMDECellPlace cell;
    if (FWeek.GoToDateTime(dt, cell))
        RedrawGrid();
    if (FEditing == tsYes)
        FocusCell(cell.Row, cell.Column);
    else
        ShowCell(cell);
}

// Cells, pictures and hints

void TfMDE::CellPressed(int row, int column, Qt::MouseButton button)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    Run(QStringLiteral("cell"), [&] {
        if (FEditing == tsYes) {
            FocusCell(row, column);
        } else {
            ShowCell({row, column});
            ShowWhyReadOnly(true);
        }
        if (button == Qt::LeftButton)
            StartMouseSelection({row, column});
    });
}

void TfMDE::PicturePressed(int row, int column, Qt::MouseButton button)
{
    CellPressed(row, column, button);
}

QString TfMDE::HintAt(const QPoint &contentPoint) const
{
    if (!ItemsUsable())
        return QString();
    const QPoint at = pnlMain->ToViewport(contentPoint);
    TMDECellPlace cell;
    if (pnlMain->CellAt(at, cell))
        return FWeek.CellHint(cell.Row, cell.Column);
    if (pnlMain->PictureAt(at, cell))
        return FWeek.EventHint(cell.Row, cell.Column);
    const int column = pnlMain->DayHeaderAt(at);
    return column >= 0 ? FWeek.DayHint(column) : QString();
}

// Offers to other windows

bool TfMDE::HighlightInterpretation() const
{
    return !FSolarInterpretation;
}

bool TfMDE::AllowUserChangeOfInterpretation() const
{
    return TelvoOptions().checkUIMode(uimAdvanced);
}

void TfMDE::SuggestDateRanges(TJarnDateRangeList &ranges) const
{
    if (const TSpirometryRecordReadOnly *record = RecordL()) {
        TMDECellPlace cell;
        const TDateTime focused = FocusedCell(cell) ? FWeek.FirstDayDate() + cell.Column : 0;
        FWeek.SuggestDateRanges(ranges, focused, record->Timeline()->StartDateTime(),
                                record->Timeline()->EndDateTime());
    }
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::SuggestDateRanges(ranges);
}

void TfMDE::keyPressEvent(QKeyEvent *event)
{
    if (FEditing != tsYes && !event->text().trimmed().isEmpty())
        ShowWhyReadOnly(true);
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::keyPressEvent(event);
}

// Closing

void TfMDE::closeEvent(QCloseEvent *event)
{
    // Closing asks nothing: a value being typed is taken.
    CommitPendingEdit();
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::closeEvent(event);
}
