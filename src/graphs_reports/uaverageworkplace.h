#pragma once
// The average workplace pools the records of the workers of one workplace: each record's daily mean
// readings go onto a common calendar in one of seven measures, and each calendar day with enough
// workers shows the mean of the measure with its 95 % bounds and the hours the workers were exposed.
//
// The workplace refers to the records it is given and never owns them; it owns one calculation per
// record it could use, made afresh by every Analyse.

#include "foundation/jarnmath.h"
#include "foundation/sysutils.h"
#include "graphs_reports/utelvographs.h"
#include "graphs_reports/utelvographs_metafile.h"

#include <array>
#include <memory>
#include <vector>

class IProcessUserMessage;
class TCalculateTelvo2bScore;
class TSpirometryRecordContainer;
class TSpirometryRecordList;

enum TAverageWorkplaceMeasureType
{
    awmAbsolute,
    awmPcntPredicted,
    awmPcntBaseline,
    awmChangeAbsolute,
    awmChangePcntPredicted,
    awmChangePcntMax,
    awmChangePcntBaseline
};
constexpr int AverageWorkplaceMeasureTypeCount = 7;

// One measure over the calendar: per day slot, the statistics of the workers' values and of their
// hours exposed, and over the slots with enough workers, the statistics of their means.
class TAverageWorkplaceMeasure : public TObject
{
public:
    TAverageWorkplaceMeasure(float oneY, const QString &yTitle, const QString &valFmt, float valUnitMult = 1);

    void Clear();
    // One more empty day slot.
    void Add();
    // One worker-day in the slot: hours exposed e, value v.
    void update(int32_t index, long double e, long double v);
    // Finalises every slot; the means of those with at least minWorkersPerDay values make MeanValues.
    void Finalise(int32_t minWorkersPerDay);
    int32_t Count() const { return FValues.Count(); }
    TExtendedMaxMinMeanTotalSDReadOnly *getValue(int32_t i) const { return FValues.Locked()->getByIndex(i); }
    TExtendedMaxMinMeanTotalSDReadOnly *getExposure(int32_t i) const
    {
        return FExposures.Locked()->getByIndex(i);
    }

    TExtendedMaxMinMeanTotalSDListReadOnly *Values() const { return FValues.Locked(); }
    TExtendedMaxMinMeanTotalSDListReadOnly *Exposures() const { return FExposures.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *MeanValues() const { return FMeanValues.Locked(); }
    // Y units per centimetre of the graph, its Y title, the format of its labels and the factor from a
    // stored value to a shown one.
    float OneY() const { return FOneY; }
    const QString &YTitle() const { return FYTitle; }
    const QString &ValFmt() const { return FValFmt; }
    float ValUnitMult() const { return FValUnitMult; }

private:
    TExtendedMaxMinMeanTotalSDListContainer FValues;
    TExtendedMaxMinMeanTotalSDListContainer FExposures;
    TExtendedMaxMinMeanTotalSDContainer FMeanValues;
    float FOneY;
    QString FYTitle;
    QString FValFmt;
    float FValUnitMult;
};

class TAverageWorkplace : public TObject
{
public:
    TAverageWorkplace();
    ~TAverageWorkplace() override;
    TAverageWorkplace(const TAverageWorkplace &) = delete;
    TAverageWorkplace &operator=(const TAverageWorkplace &) = delete;

    void clearRecords();
    // The records stay the caller's and must outlive the analysis and its graph.
    void addRecord(TSpirometryRecordContainer *p);
    void addRecords(const TSpirometryRecordList &ps);

    // Raises "TAverageWorkplaceMeasure.selectMeasure: Unknown Measure Type" for another value.
    void selectMeasure(TAverageWorkplaceMeasureType measureType);
    // Raises "TAverageWorkplaceMeasure.getMeasureName: Unknown Measure Type" for another value.
    static QString getMeasureName(TAverageWorkplaceMeasureType measureType);
    static QString MeasureName(TAverageWorkplaceMeasureType measureType)
    {
        return getMeasureName(measureType);
    }

    // Calculates every record with the recommended settings on PEF and fills all seven measures; a record
    // that cannot be calculated so is left out and listed in Excluded. The sink, when given, hears what
    // the calculations report. The main window's wait bar shows progress.
    void Analyse(IProcessUserMessage *messageprocessor);

    int32_t CountRecords() const { return static_cast<int32_t>(FUsedRecords.size()); }
    TDateTime StartDate() const { return FStartDate; }
    TDateTime EndDate() const { return FEndDate; }
    int32_t iStartDate() const { return FiStartDate; }
    int32_t iEndDate() const { return FiEndDate; }
    int32_t MinWorkersPerAggregateDay() const { return FMinWorkersPerAggregateDay; }
    const TAverageWorkplaceMeasure &Measure() const { return *FMeasure; }
    const TAverageWorkplaceMeasure &MeasureOf(TAverageWorkplaceMeasureType measureType) const;
    const std::vector<TSpirometryRecordContainer *> &Excluded() const { return FExcludedRecords; }
    const std::vector<TSpirometryRecordContainer *> &UsedRecords() const { return FUsedRecords; }
    // B and D of each used record, by its position among the used records.
    long double Baseline(int32_t usedIndex) const { return FBaselines.at(usedIndex); }
    long double MaxDeviation(int32_t usedIndex) const { return FMaxDeviations.at(usedIndex); }

private:
    void ClearResults();
    void CalculateRecords();
    void CalculateBaselines();
    void AddValues(int32_t usedIndex);

    std::array<std::unique_ptr<TAverageWorkplaceMeasure>, AverageWorkplaceMeasureTypeCount> FMeasures;
    TAverageWorkplaceMeasure *FMeasure;
    std::vector<long double> FBaselines;
    std::vector<long double> FMaxDeviations;
    std::vector<TSpirometryRecordContainer *> FRecords;
    std::vector<TSpirometryRecordContainer *> FExcludedRecords;
    std::vector<TSpirometryRecordContainer *> FUsedRecords;
    std::vector<std::unique_ptr<TCalculateTelvo2bScore>> FRecordsCalc;
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    int32_t FiStartDate = 0;
    int32_t FiEndDate = 0;
    int32_t FMinReadingsPerRecordDay = 4;
    int32_t FMinWorkersPerAggregateDay = 4;
    IProcessUserMessage *FMessageProcessor = nullptr;
};

// The selected measure of an analysed workplace, half a centimetre per calendar day, with the date, the
// number of workers and their mean hours exposed under each day.
class TAverageWorkplaceGraph : public TTelvoCategoryXValueYGraph
{
public:
    // The workplace stays the caller's; it must have been analysed.
    void setVariables(const TAverageWorkplace *w) { FWorkplace = w; }
    int32_t FirstIndex() const { return FFirstIndex; }
    int32_t LastIndex() const { return FLastIndex; }

protected:
    void CalculateSizes() override;
    void Draw() override;

private:
    bool Shown(int32_t slot) const;
    void DrawHighlights();
    void DrawBoundLine(TAggregateType bound);
    void DrawMeanLine();
    void DrawDayScale();

    const TAverageWorkplace *FWorkplace = nullptr; // not owned
    int32_t FFirstIndex = -1;
    int32_t FLastIndex = -2;
};

class TMetafileGraphAverageWorkplace : public TMetafileGraphTelvoCategoryXValueY
{
public:
    explicit TMetafileGraphAverageWorkplace(std::unique_ptr<TAverageWorkplaceGraph> graphDrawer)
        : TMetafileGraphTelvoCategoryXValueY(std::move(graphDrawer))
    {
    }
    TAverageWorkplaceGraph *Drawer() const
    {
        return static_cast<TAverageWorkplaceGraph *>(TMetafileGraph::Drawer());
    }
};
