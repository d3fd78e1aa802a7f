/*
 * Connects the EPR module to the program for the lifetime of one object and puts the module's
 * questions to the user. The constructor plugs the module and this object into the shared points
 * and registers two callbacks; the destructor empties them all in reverse order. The main command
 * comes back into AddToEPR with the window it was run from.
 */
#include "integration/ui/eprregistration.h"

#include "foundation/busycursor.h"
#include "foundation/mainformservices.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "integration/ui/eprpicturemaker.h"
#include "integration/ui/ufconfirmnewvalue.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/ui/windowregistry.h"

TEPRRegistration::TEPRRegistration(TdmEPR &module, TFileController &controller)
    : FModule(module), FController(controller)
{
    EPRModulePoint.Plug(&module);
    EPRDatabasePoint.Plug(&module);
    EPRLookupsPoint.Plug(&module);
    EPRDatabaseFormPoint.Plug(this);
    EPRQuestionsPoint.Plug(this);
    RegisterEPRPictureMaker(MakeReportSectionPictures);
    RegisterMainCommand(TMainCommand::AddToEPR, [this](TMainForm &window) { AddToEPR(window); });
}

TEPRRegistration::~TEPRRegistration()
{
    // The registered handler holds this object's pointer, so it has to be gone before the object
    // is.
    RegisterMainCommand(TMainCommand::AddToEPR, {});
    RegisterEPRPictureMaker({});
    EPRQuestionsPoint.Plug(nullptr);
    EPRDatabaseFormPoint.Plug(nullptr);
    EPRLookupsPoint.Plug(nullptr);
    EPRDatabasePoint.Plug(nullptr);
    EPRModulePoint.Plug(nullptr);
}

TConfirmedValue TEPRRegistration::ConfirmValue(const QString &value, const QString &valueDescription,
                                               const QStringList &tableValues, bool allowRemove)
{
    const TCachedForm<TfConfirmNewValue> dialog = TJarnForm::CreateForm<TfConfirmNewValue>();
    return dialog->ConfirmValue(value, valueDescription, tableValues, allowRemove);
}

bool TEPRRegistration::AskYesNo(const QString &text)
{
    // Any answer other than Yes, a closed box included, counts as no.
    return ApplicationMessageBox(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void TEPRRegistration::AddToEPR(TMainForm &window)
{
    TSpirometryRecordContainer *record = window.GetCurrentRecord();
    if (!record)
        return;
    // Declared outside the try block so that the record is closed only after both guards below
    // have ended.
    bool added = false;
    try {
        const TBusyCursor busy;
        const TMainFormDisabled disabled;
        added = FModule.AddHistoricalRecordToDatabase(*record);
    } catch (const Exception &e) {
        // Unwinding has already destroyed the two guards here, so the message is shown after their
        // effect is over.
        ShowMessage(e.Message());
        return;
    }
    if (added)
        FController.CloseRecord(record);
}
