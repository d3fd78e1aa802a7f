#include "shell/serverroads.h"

#include "foundation/uoptions.h"

namespace {

class TNullPatientChangeNotifier : public IPatientChangeNotifier
{
public:
    int InternetPatientId() const override { return -1; }
    void newPatient(int) override {}
    QString DescribePatient() const override { return QString(); }
};

ITelvoServerRoads *RegisteredRoads = nullptr;
TNullPatientChangeNotifier NullNotifier;
IPatientChangeNotifier *RegisteredNotifier = nullptr;

} // namespace

void RegisterTelvoServerRoads(ITelvoServerRoads *roads)
{
    RegisteredRoads = roads;
}

ITelvoServerRoads *TelvoServerRoads()
{
    return LocalMode() ? nullptr : RegisteredRoads;
}

bool LocalMode()
{
    if (!RegisteredRoads)
        return true;
    const TProgramOptions *options = RegisteredProgramOptions();
    return options && options->InternetWebServiceURL().trimmed().isEmpty();
}

void RegisterPatientChangeNotifier(IPatientChangeNotifier *notifier)
{
    RegisteredNotifier = notifier;
}

IPatientChangeNotifier &PatientChangeNotifier()
{
    return RegisteredNotifier ? *RegisteredNotifier : NullNotifier;
}
