#pragma once
// The base of every window that shows one record. The main window keeps it on the current record. It
// hears the record's changes through a record bridge: a change drops the window's calculation at once
// (its interpreted readings point into the record), and once per turn of the event loop the window
// recalculates, runs the record checks and, when they fail, shows the record's problems once per
// change, when it is or becomes the active window. A minimised or hidden window recalculates when it
// is shown again.
//
// The window holds no copy of the record: the controller owns it. When the record closes the window
// closes, and a window closed by the user ends its subscription as it is freed.

#include "shell/recordchecks.h"
#include "shell/ui/uiknowsmdichild.h"

#include <memory>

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
    // follows it, and when the calculation failed.
    const TCalculateTelvo2bScore *Data() const;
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
    // Shows the problems when warnings are not suppressed, the window is active or force is on, the
    // checks failed or the interpretation was not as asked, and a message is due.
    void ShowRecordProblems(bool force);

    // The caption, then the record's patient and dates.
    QString PrintTitle() const override;
    // Rechecks as after a change.
    void Refresh() override;
    // A recalculation waits for the next turn of the event loop or for the window to be shown.
    bool RecalculationPending() const { return FRecheckPending; }

protected:
    // A message may be shown at the next opportunity.
    virtual void RequestShowMessage();
    // Recalculate, AfterRecalculate, then the problem message if one is due.
    virtual void RecordChangedRecheck();
    // Descendants draw again here.
    virtual void AfterRecalculate() {}
    // The record has changed, closed or gone: a descendant lets go here of every calculation it keeps
    // and of everything that reads one, as the calculations refer to the record's items as they were.
    virtual void DropCalculations() { FData.reset(); }
    // A calculation of the record with GetInterpretation, of the extent, and the checks.
    virtual void Recalculate();
    // How much of the calculation the window reads: everything here.
    virtual TCalculationExtent CalculationExtent() const;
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
    void RecordClosing();
    void StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    bool CanRecalculateNow() const;

    TSpirometryRecordContainer *FPatient = nullptr;
    TRecordBridge *FBridge = nullptr;
    bool FShowMessage = false;
    bool FSupressWarnings = false;
    bool FRecheckPending = false;
};
