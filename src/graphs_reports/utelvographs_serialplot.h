#pragma once
// The serial plot: consecutive interpreted days of one record as a time series, every reading joined by
// a line with a square marker on it, over work periods hatched by shift type and sleeps shaded grey,
// one column per day. TGraphSerialPlot draws in colour for the screen, TGraphSerialPlotBlackWhite with
// thick black lines for paper. Both are drawn through TMetafileGraphSerialPlot, which sets the days
// and the scale.

#include "foundation/sysutils.h"
#include "graphs_reports/utelvographs.h"

class TGraphSerialPlot : public TRaveVuriPatientCategoryXValueYGraph
{
public:
    // The days firstDay to endDay (indexes into the calculation's pseudo-days, both shown), centimetres
    // per day and per major unit of the reading type, and the height wanted in device pixels when
    // useDesiredHeight.
    void setDays(int32_t firstDay, int32_t endDay, float cmsPerDay, float cmsPerReadingInterval,
                 int32_t desiredHeight, bool useDesiredHeight);

    int32_t StartDay() const { return FStartDay; }
    int32_t EndDay() const { return FEndDay; }
    int DateTimeToX(TDateTime dateTime) const;

protected:
    void CalculateSizes() override;
    void Draw() override;
    virtual void SetWorkPen(TelvoShiftType shiftType);
    virtual void BeforeReadingLine() {}
    virtual void AfterReadingLine() {}

private:
    void FitFont();
    void FitYRange();
    void DrawDayScale();
    void DrawWorkPeriods();
    void DrawSleeps();
    void DrawReadings();
    TDateTime DayStart(int32_t day) const;

    int32_t FStartDay = 0;
    int32_t FEndDay = 0;
    float FCMsPerDay = 1;
    float FCmsPerReadingInterval = 1;
    int32_t FDesiredHeight = 0;
    bool FUseDesiredHeight = false;
};

// For paper: thick black hatching and a reading line of an eighth of the text height.
class TGraphSerialPlotBlackWhite : public TGraphSerialPlot
{
protected:
    void SetWorkPen(TelvoShiftType shiftType) override;
    void BeforeReadingLine() override;
    void AfterReadingLine() override;
};
