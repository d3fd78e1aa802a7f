/*
 * Makes a timeline item of a given kind and time and adds it to a pseudo-day; the value counts
 * only for interpreted readings.
 */
#pragma once
// Builds pseudo-days item by item for the analysis tests.

#include "analysis/uinterpobjects_pseudodaylist.h"
#include "support/testdates.h"

inline void AddItem(TPseudoDay *pseudoDay, TelvoEventType type, TDateTime dt, float value = 0)
{
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(type);
    item->setDateTime(dt);
    if (type == oeInterpretedReading)
        item->AsInterpretedReading()->Editable()->setReading(value);
    pseudoDay->Records()->Add(item);
}
