#pragma once
// Number preference: how often each last digit (ones) or second-last digit (tens) turns up in the
// readings, as percentages in ten bars. A meter spreads them evenly; a patient who rounds favours some.
// These graphs never use half scale.

#include "graphs_reports/utelvographs.h"

class TNumberFrequency;

class TGraphNumberPreference : public TRaveVuriPatientCategoryXValueYGraph
{
public:
    // Loads the data: true when some reading was counted. Needs no canvas.
    bool AnyData();

    // What LoadData chose.
    const QString &YTitle() const { return FYTitle; }
    const TNumberFrequency *NumberPreference() const { return FNumberPreference; }

protected:
    void CalculateSizes() override;
    void Draw() override;
    // The base has no digit to count.
    virtual void LoadData() {}

    QString FYTitle;
    const TNumberFrequency *FNumberPreference = nullptr; // the calculation's
};

class TGraphOnesNumberPreference : public TGraphNumberPreference
{
protected:
    void LoadData() override;
};

class TGraphTensNumberPreference : public TGraphNumberPreference
{
protected:
    void LoadData() override;
};
