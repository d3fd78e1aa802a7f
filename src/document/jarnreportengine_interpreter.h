#pragma once
// The command interpreter: what command objects call to change the drawer's style. Each operation
// passes to the drawer's operation of the same name; whoever runs commands (the document walk,
// container cells, table cells) binds the interpreter to the drawer of the moment.

#include "document/jarnreportengine_types.h"
#include "foundation/telvoconstants.h"

#include <QImage>
#include <QList>

class TJarnReportDrawer;
class TJarnReportPosition;
struct TJarnReportBrush;
struct TJarnReportSpacings;
struct TJarnReportTextStyle;

class TJarnReportCommandInterpreter
{
public:
    explicit TJarnReportCommandInterpreter(TJarnReportDrawer *drawer = nullptr) : FDrawer(drawer) {}
    TJarnReportDrawer *Drawer() const { return FDrawer; }
    void setDrawer(TJarnReportDrawer *drawer) { FDrawer = drawer; }

    void setStyle(TJarnReportPosition &position, int index) const;
    void setTextStyle(TJarnReportPosition &position, const TJarnReportTextStyle &textStyle) const;
    void setAlignment(TJarnReportPosition &position, TJarnReportAlignment alignment) const;
    void setSpacings(TJarnReportPosition &position, const TJarnReportSpacings &spacings) const;
    void setBrush(TJarnReportPosition &position, const TJarnReportBrush &brush) const;
    void setPen(TJarnReportPosition &position, const TPenValues &pen) const;
    void setIndentationFromStyle(TJarnReportPosition &position, int index) const;
    void setOrientation(TJarnReportPosition &position, TJarnReportOrientation orientation) const;
    void setWatermarks(TJarnReportPosition &position, const QList<QImage> &bitmaps) const;

private:
    TJarnReportDrawer *FDrawer;
};
