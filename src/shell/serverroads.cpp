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

ITelvoServerRoads *RegisteredRoads = nullptr;
ITelvoServerLogOn *RegisteredLogOn = nullptr;
TNullPatientChangeNotifier NullNotifier;
IPatientChangeNotifier *RegisteredNotifier = nullptr;

bool NoServerAddress()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options && options->InternetWebServiceURL().trimmed().isEmpty();
}

} // namespace

void RegisterTelvoServerRoads(ITelvoServerRoads *roads)
{
    RegisteredRoads = roads;
}

ITelvoServerRoads *TelvoServerRoads()
{
    return LocalMode() ? nullptr : RegisteredRoads;
}

void RegisterTelvoServerLogOn(ITelvoServerLogOn *logOn)
{
    RegisteredLogOn = logOn;
}

ITelvoServerLogOn *TelvoServerLogOn()
{
    return NoServerAddress() ? nullptr : RegisteredLogOn;
}

bool LocalMode()
{
    return !RegisteredRoads || NoServerAddress();
}

void RegisterPatientChangeNotifier(IPatientChangeNotifier *notifier)
{
    RegisteredNotifier = notifier;
}

IPatientChangeNotifier &PatientChangeNotifier()
{
    return RegisteredNotifier ? *RegisteredNotifier : NullNotifier;
}
