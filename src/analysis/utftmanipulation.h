#pragma once
// Reshapes a record's pseudo-days into the standard pattern of two rest days and five work days:
// every work period becomes five days and every rest period two. A period with too few days
// repeats them; one with too many merges some into a day that keeps their average minimum,
// average maximum and pooled mean.

#include "analysis/uinterpobjects_pseudodaylist.h"

class TCalculateTelvo2bScore;
class TOnePeriod;

class TFTManipulation : public TObject
{
public:
    // Gives dest the source's list data, marked as 252 days, and appends the days of every period
    // of data (which was calculated on source). Data that are not valid raise EInterpretationError.
    void TFTManipulate(const TPseudoDayListReadOnly &source, TPseudoDayListContainer &dest,
                       const TCalculateTelvo2bScore &data);

private:
    void AddPeriod(const TOnePeriod &period);
    // The days of the period that had readings, as indexes of the source list.
    std::vector<int32_t> DaysUsed(const TOnePeriod &period) const;
    void AddCopy(int32_t day, int32_t periodLength);
    void AddMerged(const std::vector<int32_t> &days, int32_t periodLength);
    void AddPlaceholder(const TOnePeriod &period, TelvoShiftType shift, int32_t periodLength);
    void Append(std::unique_ptr<TPseudoDayContainer> &day);

    const TPseudoDayListReadOnly *FSourcelist = nullptr;
    TPseudoDayListContainer *FDestlist = nullptr;
    const TCalculateTelvo2bScore *CData = nullptr;
};
