#pragma once
// Timeline items for the tests of the calculations, made in one line each.

#include "record/uobjects_timelineitems.h"

#include <memory>

// An item of the kind at the time; the value is an interpreted reading's or a custom value's, the
// index a custom value's custom index or a start of work's exposure index.
inline std::unique_ptr<TSpirometryContainer> MakeItem(TelvoEventType type, TDateTime time, float value = 0,
                                                      int32_t index = 0)
{
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(type);
    item->StoreDateTime(time);
    if (type == oeInterpretedReading) {
        item->AsInterpretedReading()->Editable()->setReading(value);
    } else if (type == oeCustom) {
        auto *custom = static_cast<TSpirometryCustomContainer *>(item.get());
        custom->Editable()->setValue(value);
        custom->Editable()->setCustomIndex(index);
    } else if (type == oeStartWork) {
        item->AsStartWork()->Editable()->setExposureIndex(index);
    }
    return item;
}
