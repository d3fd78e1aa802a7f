#include "integration/ui/eprregistration.h"

TEPRRegistration::TEPRRegistration(TdmEPR &module)
{
    RegisterEPRModule(&module);
    RegisterEPRDatabase(&module);
    RegisterEPRLookups(&module);
    RegisterEPRDatabaseForm(this);
}

TEPRRegistration::~TEPRRegistration()
{
    RegisterEPRDatabaseForm(nullptr);
    RegisterEPRLookups(nullptr);
    RegisterEPRDatabase(nullptr);
    RegisterEPRModule(nullptr);
}
