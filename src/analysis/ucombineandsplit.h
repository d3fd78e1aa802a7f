#pragma once
// Combining a patient's records into one and splitting a combined record into periods. The records
// to combine must be analysable together: the same kind of meter scale, markers in order, periods that
// do not overlap. Their headers merge field by field (differing values become empty, 0 or "Various"),
// gaps between them are bridged by a discontinuity, and their work exposures are relabelled. The
// combined record can then be cut at its discontinuities or at given dates, each period becoming a
// record of its own, and the scores of the combined record and of each period are calculated. It needs
// the calculation, so it lives with the analysis.
//
// Ownership: the records to combine belong to the caller and must outlive the combiner's use of them.
// The combined record, the split records and every calculation belong to the combiner; a caller may
// keep pointers to them until the next Combine or Split, or until the combiner goes.

#include "analysis/ucalcobjects.h"
#include "foundation/jarntypedlists.h"
#include "record/uobjects_recordlists.h"

#include <memory>
#include <vector>

class IProcessUserMessage;

TELVO_DECLARE_EXCEPTION(ECombineAndSplitException, Exception)

enum TCSRMeterStatus
{
    msAllSame,
    msAllLinear,
    msAllNonLinear,
    msCantCope
};

class TCombineAndSplitRecords : private ISerialSpirometryRecordClient
{
public:
    explicit TCombineAndSplitRecords(IProcessUserMessage &messageProcessor);
    ~TCombineAndSplitRecords();
    TCombineAndSplitRecords(const TCombineAndSplitRecords &) = delete;
    TCombineAndSplitRecords &operator=(const TCombineAndSplitRecords &) = delete;

    // Appends the records of the list that are the patient's: by ID when one is given (trimmed), else
    // by name among the records without an ID; letters a to z compare without regard to case.
    void selectRecordsToCombine(const QString &patientName, const QString &patientID,
                                const TSpirometryRecordListReadOnly &records);
    // The same, from the open records.
    void selectRecordsToCombine(const QString &patientName, const QString &patientID,
                                const std::vector<TSpirometryRecordContainer *> &records);
    void addRecordToCombine(const TSpirometryRecordReadOnly *record);
    // The records to combine become exactly those of the list; then Combine.
    void Combine(const TSpirometryRecordListReadOnly &records);
    // Builds the combined record from the records to combine, in date order. A check that fails and
    // is not ignored raises ECombineAndSplitException; the combined record is then partly built.
    void Combine();

    // Adds a period for every stretch between the combined record's discontinuities, leaving out each
    // day that holds one; the periods already there stay. Does not split.
    void splitAtDiscontinuities();
    // The periods become starts[i] to ends[i]; then Split. Fewer ends than starts is a range error.
    void Split(const std::vector<TDateTime> &starts, const std::vector<TDateTime> &ends);
    // Adds the periods from the date origin to the first date, from it to the second and so on; then
    // Split.
    void Split(const TDateListReadOnly &dates);
    // Makes a record of each period, in order, and calculates each.
    void Split();

    bool IgnoreMeterLinearity() const { return FIgnoreMeterLinearity; }
    void setIgnoreMeterLinearity(bool value) { FIgnoreMeterLinearity = value; }
    bool IgnoreOverlapping() const { return FIgnoreOverlapping; }
    void setIgnoreOverlapping(bool value) { FIgnoreOverlapping = value; }
    bool IgnoreEventOrder() const { return FIgnoreEventOrder; }
    void setIgnoreEventOrder(bool value) { FIgnoreEventOrder = value; }
    bool IgnoreCalculations() const { return FIgnoreCalculations; }
    void setIgnoreCalculations(bool value) { FIgnoreCalculations = value; }

    bool ValidMeterLinearity() const { return FValidMeterLinearity; }
    bool RecordsOverlap() const { return FRecordsOverlap; }
    bool ValidEventOrder() const { return FValidEventOrder; }
    bool ValidCalculation() const { return FValidCalculation; }
    TCSRMeterStatus MeterStatus() const { return FMeterStatus; }

    const TSpirometryRecordReadOnlyObjectListReadOnly *Input() const { return FInput.Locked(); }
    // An empty record until combined.
    const TSpirometryRecordReadOnly *Combined() const { return FCombined->Locked(); }
    TSpirometryRecordContainer *CombinedContainer() const { return FCombined.get(); }
    // The scores of the combined record, calculated on first use with its own settings and again after
    // it changes. A calculation that fails (raises, or is not DataValid) clears ValidCalculation and
    // raises, unless calculations are ignored: then the answer is null.
    const TCalculateTelvo2bScore *CombinedData();
    const TJarnDateRangeListReadOnly *SplitPoints() const { return FSplitPoints.Locked(); }
    const TSpirometryRecordReadOnlyObjectListReadOnly *Splut() const { return FSplit.Locked(); }
    // One calculation per split record, in the same order; one that failed is not DataValid.
    const TCalculateTelvo2bScoreListReadOnly *SplutData() const { return FSplitData.Locked(); }

private:
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override;
    TSpirometryRecord &CombinedRecord() const { return *FCombined->Editable(); }

    void CheckMeters();
    void CheckEventOrder(const TSpirometryRecordReadOnly &record);
    void Linearise(const TSpirometryRecordReadOnly &record, TSpirometryContainer &item) const;
    bool ConvertsReadings(const TSpirometryRecordReadOnly &record) const;
    void AddFurtherRecord(const TSpirometryRecordReadOnly &record);
    void MergeDemographic(const TSpirometryRecordReadOnly &record);
    void Bridge(const TSpirometryRecordReadOnly &record);
    void CopyTimeline(const TSpirometryRecordReadOnly &record);
    void CopyCommentsAndOpinions(const TSpirometryRecordReadOnly &record);
    // Whether the combined record's markers are in order, its bridges aside.
    bool CombinedEventOrderValid() const;
    void MakeSplitRecord(TDateTime from, TDateTime to);

    IProcessUserMessage &FMessageProcessor;
    TSpirometryRecordReadOnlyObjectListContainer FInput;
    std::unique_ptr<TSpirometryRecordContainer> FCombined;
    std::unique_ptr<TCalculateTelvo2bScore> FCombinedData;
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> FSplitRecords;
    TSpirometryRecordReadOnlyObjectListContainer FSplit;
    TCalculateTelvo2bScoreListContainer FSplitData;
    TIntegerListContainer FWorkExposureMap;
    TCSRMeterStatus FMeterStatus = msAllSame;
    TJarnDateRangeListContainer FSplitPoints;
    // The markers the combiner put into the gaps between records, by kind and date-time.
    std::vector<std::pair<TelvoEventType, TDateTime>> FBridgeMarkers;
    bool FIgnoreMeterLinearity = false;
    bool FValidMeterLinearity = true;
    bool FIgnoreOverlapping = false;
    bool FRecordsOverlap = false;
    bool FIgnoreEventOrder = false;
    bool FValidEventOrder = true;
    bool FIgnoreCalculations = false;
    bool FValidCalculation = true;
    TRecordSubscription FCombinedSubscription;
};
