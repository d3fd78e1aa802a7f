/*
 * Starts, finishes or copies six accumulators in one call through the editable view, and builds
 * the container that owns them and its two views. The six are listed by name in each method, so a
 * further one has to be added to all three.
 */
#include "analysis/ucalcobjects_byshift.h"

void TMeanExtendedByShift::Initialise()
{
    for (TExtendedMaxMinMeanTotalSD *accumulator :
         {WholeRecord(), Work(), Day(), Afternoon(), Night(), Rest()})
        accumulator->Initialise();
}

void TMeanExtendedByShift::Finalise()
{
    for (TExtendedMaxMinMeanTotalSD *accumulator :
         {WholeRecord(), Work(), Day(), Afternoon(), Night(), Rest()})
        accumulator->Finalise();
}

void TMeanExtendedByShift::Copy(const TMeanExtendedByShiftReadOnly &source)
{
    // This object's getters hide the inherited ones and give the editable side; source's give the
    // read-only side.
    WholeRecord()->Copy(*source.WholeRecord());
    Work()->Copy(*source.Work());
    Day()->Copy(*source.Day());
    Afternoon()->Copy(*source.Afternoon());
    Night()->Copy(*source.Night());
    Rest()->Copy(*source.Rest());
}

TMeanExtendedByShiftContainer::TMeanExtendedByShiftContainer()
    : FBase(std::make_unique<TMeanExtendedByShiftBase>()),
      FReadOnly(std::make_unique<TMeanExtendedByShiftReadOnly>(FBase.get())),
      FEditable(std::make_unique<TMeanExtendedByShift>(FBase.get()))
{
}
