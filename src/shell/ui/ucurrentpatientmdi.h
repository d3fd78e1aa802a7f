#pragma once
// The base of every window that shows one record. The main window keeps it on the current record. It
// hears the record's changes through a record bridge: a change drops the window's calculation at once
// (its interpreted readings point into the record), and once per turn of the event loop the window
// recalculates, runs the record checks and, when they fail, shows the record's problems when it is or
// becomes the active window: each kind of problem once while the record stays open, so that a save, an
// edit that leaves the problems as they were, or a switch to another record and back brings no box to
// take the keys. A minimised or hidden window recalculates when it is shown again.
//
// The window holds no copy of the record: the controller owns it. When the record closes the window
// closes, and a window closed by the user ends its subscription as it is freed.
//
// A window that calculates in the background keeps showing its last figures, of a copy of the record
// its calculation owns, until the calculation of the record as it is now arrives; a change meanwhile
// drops the calculation under way and asks again.
//
// A window that calculates here lets go of its figures at a change, but frees them in a turn of their
// own after its recalculation, which follows the windows told of the change asking for their background
// figures: freeing a long record's figures costs a good part of their making. Freeing them reads
// nothing of the record's items, which the change may have freed already; they go at once when the
// record closes or the window is bound to another.

#include "shell/recordchecks.h"
#include "shell/ui/uiknowsmdichild.h"

#include <map>
#include <memory>
#include <vector>

class TCalculateTelvo2bScore;
class TJarnDateRangeList;
enum class TCalculationExtent;
class TRecordBridge;
class TSpirometryRecord;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;
struct TSharedCalculation;

class TfCurrentSerialSpirometryRecordMDI : public TFIKnowsMDIChild
{
    Q_OBJECT

public:
    explicit TfCurrentSerialSpirometryRecordMDI(QWidget *parent = nullptr);
    ~TfCurrentSerialSpirometryRecordMDI() override;

    // The record shown; nullptr before binding and after the record closed.
    TSpirometryRecordContainer *SerialSpirometryRecord() const { return FPatient; }
    // Raises for a read-only record.
    TSpirometryRecord *RecordE() const;
    const TSpirometryRecordReadOnly *RecordL() const;
    // Binds the window to the record (nothing while closing, or for the record already bound); the
    // window recalculates in the next turn of the event loop.
    virtual void SetSerialSpirometryRecord(TSpirometryRecordContainer *record);

    // The calculation of the record as it is now; nullptr between a change and the recalculation that
    // follows it, and when the calculation failed. In a window that calculates in the background, the
    // last calculation that arrived, of ShownRecord.
    const TCalculateTelvo2bScore *Data() const;
    // The record the window's figures are of: the copy its background calculation ran on, else the
    // record itself.
    const TSpirometryRecordContainer *ShownRecord() const;
    const TSpirometryRecordReadOnly *ShownRecordL() const;
    const TRecordChecks &Checks() const { return FChecks; }
    bool AllOk() const { return FChecks.FAllOk; }

    bool SupressWarnings() const { return FSupressWarnings; }
    void setSupressWarnings(bool supress) { FSupressWarnings = supress; }

    // The settings the window calculates with: the record's own here.
    virtual const TInterpretationReadOnly &GetInterpretation() const;
    virtual bool KeepsInterpretation() const { return false; }
    // The settings the window's figures come from: those its calculation ended with, which lack the
    // steps the record could not support; GetInterpretation while there is no calculation.
    const TInterpretationReadOnly &ShownInterpretation() const;
    // The main window shows the interpretation state in red.
    virtual bool HighlightInterpretation() const { return false; }
    // Adds "Whole Record (" + the record's range in words + ")".
    virtual void SuggestDateRanges(TJarnDateRangeList &ranges) const;
    // The record-problem text of the last recalculation.
    virtual QString DescribeProblems() const;
    // The TRecordProblem kinds that text tells: none while warnings are suppressed, or when the checks
    // passed and the interpretation was as asked.
    virtual unsigned RecordProblems() const;
    // The record-problem box tells of the record's problems now, or told of them already.
    bool TellsRecordProblems() const;
    // Shows the problems when the window is active or force is on and a kind of problem is among them
    // that the box has not told of since the window first showed this record (a save, an edit that leaves
    // the problems as they were, or showing another record meanwhile brings no box back). Nothing while a
    // background calculation is under way: the checks are not yet of the record as it is.
    void ShowRecordProblems(bool force);

    // The caption, then the record's patient and dates.
    QString PrintTitle() const override;
    // Rechecks as after a change.
    void Refresh() override;
    // A recalculation waits for the next turn of the event loop or for the window to be shown, or a
    // background calculation is under way.
    bool RecalculationPending() const { return FRecheckPending || CalculationUnderWay(); }
    bool CalculationUnderWay() const;
    // The figures of the record as it is now, before the window goes on: a recalculation due is made,
    // and a background one under way is waited for.
    void FinishRecalculation();

protected:
    // Binding: a descendant takes the record's settings here.
    virtual void RequestShowMessage() {}
    // The problems of the record shown are told afresh, as for settings asked anew.
    void ForgetToldProblems();
    // Recalculate, AfterRecalculate, then the problem message if one is due.
    virtual void RecordChangedRecheck();
    // Descendants draw again here.
    virtual void AfterRecalculate() {}
    // The record has changed, closed or gone: a descendant lets go here of every calculation it keeps
    // and of everything that reads one, as the calculations refer to the record's items as they were.
    virtual void DropCalculations() { FData.reset(); }
    // A calculation of the record with GetInterpretation, and the checks; in the background, a request
    // of it and of the BackgroundSettings too, whose arrival sets the calculation, runs the checks and
    // then AfterRecalculate.
    virtual void Recalculate();
    virtual bool CalculatesInBackground() const { return false; }
    // The settings the window's drawing asks the record's calculation of besides GetInterpretation,
    // calculated in the background with it.
    virtual std::vector<std::unique_ptr<TInterpretationContainer>> BackgroundSettings() const { return {}; }
    // Asks for the calculation of a record that stands for the window's own, with the settings, in the
    // background: its arrival sets the calculation and runs the checks and AfterRecalculate.
    void CalculateInBackground(std::shared_ptr<const TSpirometryRecordContainer> record,
                               const TInterpretationReadOnly &settings);
    // How much of the calculation the window reads: everything here.
    virtual TCalculationExtent CalculationExtent() const;
    // Takes the calculation of the record and runs the checks.
    virtual void SetCalculation(std::shared_ptr<const TSharedCalculation> calculation);
    virtual bool AllChecksPass() const { return FChecks.AllChecksPass(); }

    void showEvent(QShowEvent *event) override;

    TRecordChecks FChecks;
    std::shared_ptr<const TSharedCalculation> FData;
    bool FIgnoreEventOrder = false;
    bool FIgnoreNoData = false;

private:
    void Bind(TSpirometryRecordContainer *record);
    void RecordChanging();
    void RecordChangedCoalesced();
    // Frees the figures a change replaced in a later turn.
    void FreeReplacedLater();
    void RecordClosing();
    void StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    bool CanRecalculateNow() const;
    unsigned &ToldProblems();
    void CalculationArrived(std::shared_ptr<const TSharedCalculation> calculation);

    TSpirometryRecordContainer *FPatient = nullptr;
    // The figures changes replaced, until the turn that frees them.
    std::vector<std::shared_ptr<const TSharedCalculation>> FReplaced;
    TRecordBridge *FBridge = nullptr;
    // The kinds of problem the box told of, for each open record the window has shown: a record is
    // forgotten as it closes, before another may take its address.
    std::map<const TSpirometryRecordContainer *, unsigned> FToldProblems;
    bool FSupressWarnings = false;
    bool FRecheckPending = false;
};
