#pragma once
// Text metrics that do not depend on fonts, for layout tests: every character is CharWidth pixels wide,
// every line LineHeight high.

#include "document/jarnreporttextmeasurer.h"

class TFixedTextMeasurer : public IJarnReportTextMeasurer
{
public:
    explicit TFixedTextMeasurer(int charWidth = 10, int lineHeight = 20, int emHeight = 16, int leading = 2)
        : CharWidth(charWidth), LineHeight(lineHeight), EmHeight(emHeight), Leading(leading)
    {
    }
    QSize TextSize(const QFont &, const QString &text) const override
    {
        return {static_cast<int>(text.size()) * CharWidth, LineHeight};
    }
    int FontHeight(const QFont &) const override { return EmHeight; }
    int ExternalLeading(const QFont &) const override { return Leading; }

    int CharWidth;
    int LineHeight;
    int EmHeight;
    int Leading;
};
