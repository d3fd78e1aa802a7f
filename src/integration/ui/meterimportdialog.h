#pragma once
// The shape every meter-import dialog shares: taken from the form cache, shown modally with the record
// inside one update bracket, and asked afterwards for the earliest date-time it handled.

#include "foundation/brackets.h"
#include "foundation/sysutils.h"
#include "foundation/ui/ujarnform.h"
#include "record/uobjects_record.h"

// Form has setPatient (the record, not owned, nullptr when done) and EarliestDT.
template <typename Form> TDateTime ShowMeterImportDialog(TSpirometryRecord &record)
{
    const TCachedForm<Form> form = TJarnForm::CreateForm<Form>();
    form->setPatient(&record);
    {
        const TUpdateBracket updates(record);
        form->exec();
    }
    form->setPatient(nullptr);
    return form->EarliestDT();
}
