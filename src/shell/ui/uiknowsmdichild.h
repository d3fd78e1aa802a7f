#pragma once
// A child window that hands itself out through IKnowsObject, so that it can stand as a client of records
// and of the open-records controller. Nothing is counted: the window frees itself when it closes.

#include "foundation/uiknowsobject.h"
#include "shell/ui/ujarnmdichild.h"

class TFIKnowsMDIChild : public TJarnMDIChild, public IKnowsObject
{
    Q_OBJECT

public:
    using TJarnMDIChild::TJarnMDIChild;
};
