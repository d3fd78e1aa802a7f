/*
 * Holds the plug point for the main window and forwards hint and wait bar requests to whichever
 * window is registered.
 */
#include "foundation/mainformservices.h"

namespace {

class TNullMainForm : public IMainForm
{
public:
    void SetHint(const QString &) override {}
    IWaitBar *getSingleWaitBar() override { return nullptr; }
    void SetEnabled(bool) override {}
};

TNullMainForm NullMainForm;

} // namespace

// Initialised at compile time, so start-up code in other files finds it ready.
constinit TPlugPoint<IMainForm> MainFormPoint{NullMainForm};

IMainForm &MainForm()
{
    return MainFormPoint.Get();
}

void SetMainFormHint(const QString &text)
{
    MainForm().SetHint(text);
}

IWaitBar *GetSingleWaitBar()
{
    return MainForm().getSingleWaitBar();
}
