#pragma once
// The default style set: 28 styles that every report's own style set builds on.

#include "document/jarnreportengine_styles.h"

class TJarnReportStyleDefault : public TJarnReportStyle
{
public:
    int StyleCount() const override;
    void CreateStyles(int PixelsPerInch) override;
};
