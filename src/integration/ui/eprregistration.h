#pragma once
// The EPR data module's registrations for as long as the process is wired: the options read the EPR
// through it, the header dialogs ask it for names, and the options dialog's EPR box finds it made.

#include "integration/udmepr.h"
#include "shell/ui/ufoptions.h"

class TEPRRegistration : public IEPRDatabaseForm
{
public:
    // The module outlives the registration.
    explicit TEPRRegistration(TdmEPR &module);
    ~TEPRRegistration() override;
    TEPRRegistration(const TEPRRegistration &) = delete;
    TEPRRegistration &operator=(const TEPRRegistration &) = delete;

    // The module is made with the process: there is nothing to make.
    void CreateAndFreeForm() override {}
};
