#include "app/startup.h"

#include "foundation/busycursor.h"
#include "foundation/gui/telvoconstants_watermarks.h"
#include "foundation/mainformservices.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/formcaching.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/overridecursor.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "record/recorduserquestions.h"
#include "shell/crashhandler.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/ui/shelldialogs.h"
#include "shell/umultipletdfs.h"

#include <QApplication>
#include <QDir>

namespace {

const QString ApplicationTitleText = QStringLiteral("Telvo February 2020");

// The record model's notices and OK/Cancel questions, as plain message boxes.
class TRecordQuestionBoxes : public IRecordUserQuestions
{
public:
    void ShowNotice(const QString &text) override { ShowMessage(text); }
    bool AskOKCancel(const QString &text) override
    {
        return ApplicationMessageBox(text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
               QMessageBox::Ok;
    }
};

} // namespace

// The services that have no place of their own in the process, in the order they are made.
struct TTelvoProcess::TServices
{
    // The cached dialogs go before the application does.
    TFormCacheLifetime FormCache;
    TMessageAndUrlDialog MessageAndUrlDialog;
    TOverrideBusyCursor BusyCursor;
    TShellDialogs ShellDialogs;
    TRecordQuestionBoxes RecordQuestions;
};

TTelvoProcess::TTelvoProcess(const QStringList &)
    : FServices(std::make_unique<TServices>()), FStore(std::make_unique<TProgramInformation>())
{
    QApplication::setApplicationName(ApplicationTitleText);
    QApplication::setApplicationDisplayName(ApplicationTitleText);
    RegisterMessageAndUrlDialog(&FServices->MessageAndUrlDialog);
    RegisterBusyCursor(&FServices->BusyCursor);
    RegisterShellQuestions(&FServices->ShellDialogs);
    SetRecordUserQuestions(&FServices->RecordQuestions);
    RegisterCrashNotice([](const QString &text) {
        TMessageBoxRequest notice{ApplicationTitle(), text, QMessageBox::Ok};
        notice.Icon = QMessageBox::Critical;
        CaptionedMessageBox(notice);
    });

    FProgramOptions = std::make_unique<TProgramOptions>(*FStore);
    RegisterProgramOptions(FProgramOptions.get());
    FPatients = std::make_unique<TPatients>();
    // The analysis options are read once the open-record set exists.
    LoadAnalysisOptions(TelvoOptions(), *FStore);
    setHalfScaleBitmaps(DrawHalfScaleBitmaps());

    FController = std::make_unique<TFileController>(*FPatients);
    FMainForm = std::make_unique<TMainForm>(*FController, *FPatients, *FStore);
    RegisterMainForm(FMainForm.get());
    FMainForm->RegisterWithFileController();
    FMainForm->OpenCommandLineFiles({});
    if (!FProgramOptions->DefaultDirectory.isEmpty() && QDir(FProgramOptions->DefaultDirectory).exists())
        QDir::setCurrent(FProgramOptions->DefaultDirectory);
    TProcessMessageInPopup eprMessages;
    FProgramOptions->getEPROptionsFromDatabase(eprMessages);
}

TTelvoProcess::~TTelvoProcess()
{
    // The windows first: the main window writes the recent files as it goes.
    RegisterMainForm(nullptr);
    FMainForm.reset();
    FController.reset();
    FPatients.reset();
    // The options are written last, once nothing can change them any more.
    SaveAnalysisOptions(TelvoOptions(), *FStore);
    RegisterProgramOptions(nullptr);
    FProgramOptions.reset();
    RegisterCrashNotice({});
    SetRecordUserQuestions(nullptr);
    RegisterShellQuestions(nullptr);
    RegisterBusyCursor(nullptr);
    RegisterMessageAndUrlDialog(nullptr);
    FStore.reset();
    FServices.reset();
}

void TTelvoProcess::Show()
{
    FMainForm->showMaximized();
}
