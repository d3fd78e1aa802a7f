#pragma once
// Builds pseudo-days item by item for the analysis tests.

#include "analysis/uinterpobjects_pseudodaylist.h"

inline TDateTime DayAt(int day, int h, int m, int s = 0)
{
    return EncodeDate(2024, 3, 4) + day + EncodeTime(h, m, s, 0);
}

inline void AddItem(TPseudoDay *pseudoDay, TelvoEventType type, TDateTime dt, float value = 0)
{
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(type);
    item->setDateTime(dt);
    if (type == oeInterpretedReading)
        item->AsInterpretedReading()->Editable()->setReading(value);
    pseudoDay->Records()->Add(item);
}
