#pragma once
// The lung-function curves of one reading's blows: every flow-volume loop superimposed in one graph and
// every volume-time curve in another, each exactly as large as the caller asks (pixels of the reference
// device), with both axes through the origin at the bottom-left corner.

#include "graphs_reports/utelvographs.h"

class TSpirometryBlowListReadOnly;
class TSpirometryBlowReadOnly;
class TSpirometryGraphReadOnly;

class TGraphLungFunction : public TValueXValueYGraph
{
public:
    float StepX() const { return FStepX; }
    float StepY() const { return FStepY; }

protected:
    void CalculateSizes() override;
    void Draw() override;
    virtual void DrawBackgroundExtras() {}
    virtual void DrawXAxisTitle();
    virtual void DrawXTitleAt(int y) = 0;
    virtual void DrawXAxisTicks();
    virtual void DrawYAxisTitle();
    virtual void DrawYTitleAt(int x) = 0;
    virtual void DrawYAxisTicks();
    virtual void DrawCurves() = 0;
    // The curve's points, x and y multiplied by the factors, joined in the canvas's pen; not clipped to
    // the plot.
    virtual void DrawCurve(const TSpirometryGraphReadOnly &curve, long double xFactor, long double yFactor);

    int32_t TotalWidth = 0;
    int32_t TotalHeight = 0;
    float FStepX = 1;
    float FStepY = 1;
};

class TGraphFlowVolumeLoop : public TGraphLungFunction
{
protected:
    void CalculateSizes() override;
    void DrawXTitleAt(int y) override;
    void DrawYTitleAt(int x) override;
};

class TGraphFlowVolumeLoops : public TGraphFlowVolumeLoop
{
public:
    // The blows are the caller's and must outlive the drawing; width and height are the whole graph's.
    // Volume runs to the next whole litre, flow to the next 100 litres per minute.
    void setVariables(const TSpirometryBlowListReadOnly *blowList, int32_t width, int32_t height);

protected:
    void DrawCurves() override;

private:
    const TSpirometryBlowListReadOnly *Blows = nullptr;
};

class TGraphVolumeTime : public TGraphLungFunction
{
protected:
    void CalculateSizes() override;
    void DrawXTitleAt(int y) override;
    void DrawYTitleAt(int x) override;
};

class TGraphVolumeTimes : public TGraphVolumeTime
{
public:
    // As for the loops; time (stored in minutes) runs to the next whole second, volume to the next litre.
    void setVariables(const TSpirometryBlowListReadOnly *blowList, int32_t width, int32_t height);

protected:
    void DrawCurves() override;

private:
    const TSpirometryBlowListReadOnly *Blows = nullptr;
};
