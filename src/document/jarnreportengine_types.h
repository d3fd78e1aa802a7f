#pragma once
// The enumerations the report engine shares between its documents, cells, positions, styles and pages.

#include <QFlags>

// How a size is given: device pixels, tenths of a millimetre, percent of the page's drawable width,
// percent of the width remaining from the position, three kinds of percent of a table's widths, or the
// current style's size (its value ignored).
enum TJarnReportNNSMeasurementType : int
{
    cmtPxls,
    cmtMM10,
    cmtPcnt,
    cmtRmg,
    cmtTbl,
    cmtTblPageRmg,
    cmtTblRmg,
    cmtStyle
};

enum TJarnReportAlignment : int
{
    craLeft,
    craRight,
    craCenter,
    craJustify
};

// A measuring pass moves through the pages like a drawing pass but paints nothing.
enum TJarnReportMode : int
{
    crmMeasuring,
    crmDrawing
};

// A new page has no content yet; an active one records; an inactive one holds what it recorded.
enum TJarnReportPageMode : int
{
    crpmMetafileNil,
    crpmCanvasActive,
    crpmCanvasInactive
};

enum TJarnReportPageType : int
{
    crptScreen,
    crptPrinter
};

enum TJarnReportPassType : int
{
    crpInnerPage,
    crpHeaderFooter
};

enum TJarnReportOrientation : int
{
    poPortrait,
    poLandscape
};

// Where a display object starts, relative to the object before it.
enum TJarnReportPositionFromCellType : int
{
    crpBelow,
    crpRight
};

// The modifiers of a positioner; a positioner applies them in this (bit) order.
enum TJarnReportChangePositionType : int
{
    crpPageDown = 0x1,
    crpPageRight = 0x2,
    crpLeftOfReport = 0x4,
    crpLeftOfPage = 0x8,
    crpTopOfPage = 0x10,
    crpCenterWidth = 0x20,
    crpCenterHeight = 0x40,
    crpCenterBoth = 0x80,
    crpLeftIfDown = 0x100,
    crpCenterHeightIfDown = 0x200
};
Q_DECLARE_FLAGS(TJarnReportChangePositionTypes, TJarnReportChangePositionType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJarnReportChangePositionTypes)

enum TJarnReportTableCellOption : int
{
    tcoExcludeStyle = 0x1,
    tcoFillRowH = 0x2,
    tcoFillColW = 0x4,
    tcoPaintAll = 0x8,
    tcoPaintCell = 0x10,
    tcoPaintCellSpacings = 0x20,
    tcoClearBrush = 0x40
};
Q_DECLARE_FLAGS(TJarnReportTableCellOptions, TJarnReportTableCellOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJarnReportTableCellOptions)

enum TJarnReportFontStyle : int
{
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8
};
Q_DECLARE_FLAGS(TJarnReportFontStyles, TJarnReportFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJarnReportFontStyles)
