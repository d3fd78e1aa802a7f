#include "app/startup.h"

#include "foundation/busycursor.h"
#include "foundation/gui/telvoconstants_watermarks.h"
#include "foundation/mainformservices.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/formcaching.h"
#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/overridecursor.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "server/rochannel.h"
#include "server/telvoserverendpoints.h"
#include "server/ui/uftelvoserverconnectionchecker.h"
#include "server/ui/uroasyncwait.h"
#include "server/utelvoservercallasync.h"

#include <QMainWindow>
#include <QVBoxLayout>

namespace {

// Registers an implementation for its lifetime; nullptr goes back in when it ends.
template <class TInterface> class TRegistration
{
public:
    TRegistration(void (*registrar)(TInterface *), TInterface *implementation) : FRegistrar(registrar)
    {
        FRegistrar(implementation);
    }
    ~TRegistration() { FRegistrar(nullptr); }
    TRegistration(const TRegistration &) = delete;
    TRegistration &operator=(const TRegistration &) = delete;

private:
    void (*FRegistrar)(TInterface *);
};

// The analysis options of the run, with their half-scale bitmaps: loaded as the process starts,
// saved as it ends.
class TAnalysisOptionsLifetime
{
public:
    explicit TAnalysisOptionsLifetime(TProgramInformation &store) : FStore(store)
    {
        LoadAnalysisOptions(TelvoOptions(), FStore);
        setHalfScaleBitmaps(DrawHalfScaleBitmaps());
    }
    ~TAnalysisOptionsLifetime() { SaveAnalysisOptions(TelvoOptions(), FStore); }
    TAnalysisOptionsLifetime(const TAnalysisOptionsLifetime &) = delete;
    TAnalysisOptionsLifetime &operator=(const TAnalysisOptionsLifetime &) = delete;

private:
    TProgramInformation &FStore;
};

// The main window until the application shell brings its own: an empty frame with the foot that
// shows hints and wait bars.
class TMainWindow
{
public:
    TMainWindow()
    {
        Window.setWindowTitle(QStringLiteral("Telvo February 2020"));
        auto *central = new QWidget(&Window);
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        Foot = new TMainFormFoot(central);
        layout->addWidget(Foot);
        Window.setCentralWidget(central);
        Window.resize(1024, 768);
    }

    QMainWindow Window;
    TMainFormFoot *Foot;
};

// Members are made in the order of start-up and go in reverse.
class TWiredProcess : public TProcessWiring
{
public:
    TWiredProcess()
    {
        Randomize();
        // The wait form's progress line follows the binary channel only: requests over SOAP leave it as
        // it was.
        FServerEndpoints.ROChannel()->setOnProgress(ShowTransferProgressOnWaitForm);
    }
    QMainWindow &MainWindow() override { return FMainWindow.Window; }

private:
    // The cached dialogs go before the application.
    const TFormCacheLifetime FFormCache;
    TProgramInformation FStore;
    const TAnalysisOptionsLifetime FAnalysisOptions{FStore};
    TProgramOptions FProgramOptions{FStore};

    TMessageAndUrlDialog FMessageAndUrlDialog;
    const TRegistration<IMessageAndUrlDialog> FMessageAndUrlRegistration{RegisterMessageAndUrlDialog,
                                                                         &FMessageAndUrlDialog};
    TOverrideBusyCursor FBusyCursor;
    const TRegistration<IBusyCursor> FBusyCursorRegistration{RegisterBusyCursor, &FBusyCursor};
    TTelvoServerEndpoints FServerEndpoints;
    const TRegistration<ITelvoServerEndpoints> FServerEndpointsRegistration{RegisterTelvoServerEndpoints,
                                                                            &FServerEndpoints};
    TWaitFormServerWait FServerWait;
    const TRegistration<ITelvoServerWait> FServerWaitRegistration{RegisterTelvoServerWait, &FServerWait};
    TConnectionCheckerWindow FConnectionChecker{FProgramOptions};
    const TRegistration<IConnectionChecker> FConnectionCheckerRegistration{RegisterConnectionChecker,
                                                                           &FConnectionChecker};
    TMainWindow FMainWindow;
    const TRegistration<IMainForm> FMainFormRegistration{RegisterMainForm, FMainWindow.Foot};
};

} // namespace

std::unique_ptr<TProcessWiring> WireProcess()
{
    return std::make_unique<TWiredProcess>();
}
