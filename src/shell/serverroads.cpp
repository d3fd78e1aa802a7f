/*
 * Hands out the plugged server interfaces, or nullptr while registered options hold a blank server
 * address; the notifier ignores the address.
 */
#include "shell/serverroads.h"

#include "foundation/uoptions.h"

namespace {

class TNullPatientChangeNotifier : public IPatientChangeNotifier
{
public:
    int InternetPatientId() const override { return -1; }
    void newPatient(int) override {}
    QString DescribePatient() const override { return QString(); }
    void RegisterClient(QObject *, std::function<void(int)>) override {}
    void UnregisterClient(QObject *) override {}
};

TNullPatientChangeNotifier NullNotifier;

// Spaces alone count as blank. Before options are registered this is false, so the plug points
// alone decide.
bool NoServerAddress()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options && options->InternetWebServiceURL().trimmed().isEmpty();
}

} // namespace

// Initialised at compile time, so a client plugged in during another file's static initialisation
// is not overwritten afterwards.
constinit TPlugPoint<IPatientChangeNotifier> PatientChangeNotifierPoint{NullNotifier};
constinit TPlugPoint<ITelvoServerLogOn> TelvoServerLogOnPoint;
constinit TPlugPoint<ITelvoServerRoads> TelvoServerRoadsPoint;

ITelvoServerRoads *TelvoServerRoads()
{
    return LocalMode() ? nullptr : TelvoServerRoadsPoint.Plugged();
}

ITelvoServerLogOn *TelvoServerLogOn()
{
    return NoServerAddress() ? nullptr : TelvoServerLogOnPoint.Plugged();
}

bool LocalMode()
{
    return !TelvoServerRoadsPoint.Plugged() || NoServerAddress();
}

IPatientChangeNotifier &PatientChangeNotifier()
{
    return PatientChangeNotifierPoint.Get();
}
