#pragma once
// The "Combined Report" window: the interpretation report of all open records of the window record's
// patient, combined into one record (overlaps refused, linear and non-linear meters allowed, with a
// warning), at half scale when the user asks. The combination is made again at every recheck and
// calculated in the background; the window's own record stays bound, and the combined record stands in
// for it in the report and its printing. No days are selected here.

#include "graphs_reports/ui/utelvoreport.h"
#include "record/uobjects_record.h"

class QAction;
class QCheckBox;
class TCombineAndSplitRecords;
class TFileController;

class TfTelvoReportCombined : public TfTelvoReport, public IOpenRecordsClient
{
    Q_OBJECT

public:
    // The controller outlives the window.
    explicit TfTelvoReportCombined(TFileController &controller, QWidget *parent = nullptr);
    ~TfTelvoReportCombined() override;

    bool AllowDaySelection() const override { return false; }
    // Nothing: the combined record's days are no days of the window's record.
    void SuggestDateRanges(TJarnDateRangeList &) const override {}
    // "Could not combine the records for this patient. " and the reason, when the combination failed.
    QString DescribeProblems() const override;
    unsigned RecordProblems() const override;

    // The open records' changes reach the window through its record's own notifications.
    void OpenRecordsChanged() override {}
    void OneRecordChanged(TSpirometryRecordContainer *) override {}

    bool CombineOK() const { return FCombineOK; }
    const TCombineAndSplitRecords *Combiner() const { return FCombiner.get(); }

    QAction *actnHalfScale;
    QCheckBox *cbhalfscale;

protected:
    // Combines the patient's open records, then calculates and checks the combined record.
    void Recalculate() override;
    // Those of the combined record.
    std::vector<std::unique_ptr<TInterpretationContainer>> BackgroundSettings() const override;
    bool AllChecksPass() const override;
    TSpirometryRecordContainer *ReportRecord() const override;
    QString WarningText() const override;

private:
    void Combine();

    TFileController &FController;
    // The last combination; the figures shown keep theirs alive.
    std::shared_ptr<TCombineAndSplitRecords> FCombiner;
    bool FCombineOK = false;
    QString FCombineMessage;
};
