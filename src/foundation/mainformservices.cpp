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
IMainForm *RegisteredMainForm = nullptr;

} // namespace

void RegisterMainForm(IMainForm *mainForm)
{
    RegisteredMainForm = mainForm;
}

IMainForm &MainForm()
{
    return RegisteredMainForm ? *RegisteredMainForm : NullMainForm;
}

void SetMainFormHint(const QString &text)
{
    MainForm().SetHint(text);
}

IWaitBar *GetSingleWaitBar()
{
    return MainForm().getSingleWaitBar();
}
