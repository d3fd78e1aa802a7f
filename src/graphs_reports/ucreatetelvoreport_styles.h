#pragma once
// The style sets of the record's reports. All but the interpretation report's keep the default table;
// each report owns one, so that a later change to one report's look stays with it.

#include "document/jarnreportstyles.h"

class TTelvoStyle : public TJarnReportStyleDefault
{
};

class TMaxMinMeanStyle : public TTelvoStyle
{
};

class TWorkplaceStyle : public TTelvoStyle
{
};

class TSerialStyle : public TTelvoStyle
{
};

// The interpretation report's: plainer headings and tighter spacings than the default table, and a grey
// band (style 20) behind the figures of its tables.
class TReportStyle : public TTelvoStyle
{
public:
    void CreateStyles(int PixelsPerInch) override;
};
