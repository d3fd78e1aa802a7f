/*
 * Forwards style commands to the bound drawer and keeps no state but that pointer. Commands whose
 * values end up in a page's font, brush or pen activate the position's page before the drawer is
 * called; the others go straight through. The pointer is null by default, so a drawer has to be
 * bound before the first command runs.
 */
#include "document/jarnreportengine_interpreter.h"

#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_position.h"

// Style, text style, brush and pen reach the page, so its page is activated first.

void TJarnReportCommandInterpreter::setStyle(TJarnReportPosition &position, int index) const
{
    position.activatePage();
    FDrawer->setStyle(position, index);
}

void TJarnReportCommandInterpreter::setTextStyle(TJarnReportPosition &position,
                                                 const TJarnReportTextStyle &textStyle) const
{
    // The page's setFont throws EPageNotActive while its canvas is closed, so this has to come
    // before the drawer's call.
    position.activatePage();
    FDrawer->setTextStyle(position, textStyle);
}

void TJarnReportCommandInterpreter::setAlignment(TJarnReportPosition &position,
                                                 TJarnReportAlignment alignment) const
{
    // No activation here: alignment is not among the brush, pen and font that a page takes from a
    // style.
    FDrawer->setAlignment(position, alignment);
}

void TJarnReportCommandInterpreter::setSpacings(TJarnReportPosition &position,
                                                const TJarnReportSpacings &spacings) const
{
    FDrawer->setSpacings(position, spacings);
}

void TJarnReportCommandInterpreter::setBrush(TJarnReportPosition &position,
                                             const TJarnReportBrush &brush) const
{
    position.activatePage();
    FDrawer->setBrush(position, brush);
}

void TJarnReportCommandInterpreter::setPen(TJarnReportPosition &position, const TPenValues &pen) const
{
    position.activatePage();
    FDrawer->setPen(position, pen);
}

void TJarnReportCommandInterpreter::setIndentationFromStyle(TJarnReportPosition &position, int index) const
{
    FDrawer->setIndentationFromStyle(position, index);
}

void TJarnReportCommandInterpreter::setOrientation(TJarnReportPosition &position,
                                                   TJarnReportOrientation orientation) const
{
    FDrawer->setOrientation(position, orientation);
}

void TJarnReportCommandInterpreter::setWatermarks(TJarnReportPosition &position,
                                                  const QList<QImage> &bitmaps) const
{
    FDrawer->setWatermarks(position, bitmaps);
}
