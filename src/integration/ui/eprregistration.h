#pragma once
// The EPR data module's registrations for as long as the process is wired: the options read the EPR
// through it, the header dialogs ask it for names, the options dialog's EPR box finds it made, its saves
// ask the user through these dialogs and keep the report's pictures, and the main window's hidden
// action adds the current record to the EPR as a historical record.

#include "integration/eprquestions.h"
#include "integration/udmepr.h"
#include "shell/ui/ufoptions.h"

class TFileController;
class TMainForm;

class TEPRRegistration : public IEPRDatabaseForm, public IEPRQuestions
{
public:
    // The module and the controller outlive the registration.
    TEPRRegistration(TdmEPR &module, TFileController &controller);
    ~TEPRRegistration() override;
    TEPRRegistration(const TEPRRegistration &) = delete;
    TEPRRegistration &operator=(const TEPRRegistration &) = delete;

    // The module is made with the process: there is nothing to make.
    void CreateAndFreeForm() override {}

    TConfirmedValue ConfirmValue(const QString &value, const QString &valueDescription,
                                 const QStringList &tableValues, bool allowRemove) override;
    bool AskYesNo(const QString &text) override;

private:
    // Closes the current record once it is in the EPR; what stops the add is told in a message box.
    void AddToEPR(TMainForm &window);

    TdmEPR &FModule;
    TFileController &FController;
};
