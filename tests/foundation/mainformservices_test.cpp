/*
 * Checks that code can reach the main window through MainFormPoint whether or not one is plugged
 * in. With none, hints and enabling have no effect and the wait bar is null; with one, the calls
 * arrive at the fake window.
 */
#include "foundation/mainformservices.h"

#include "foundation/waitbar.h"

#include <gtest/gtest.h>

namespace {

class TFakeWaitBar : public IWaitBar
{
public:
    void StartWait(int, int, TJarnThread *, bool, bool) override {}
    void StepIt() override {}
    void EndWait() override {}
    bool Cancelled() const override { return false; }
};

class TFakeMainForm : public IMainForm
{
public:
    void SetHint(const QString &text) override { Hint = text; }
    IWaitBar *getSingleWaitBar() override { return &Bar; }
    void SetEnabled(bool enabled) override { Enabled = enabled; }

    QString Hint;
    bool Enabled = true;
    TFakeWaitBar Bar;
};

} // namespace

TEST(MainFormServices, NullWindowUntilOneIsRegistered)
{
    SetMainFormHint("nobody listens");
    MainForm().SetEnabled(false);
    EXPECT_EQ(GetSingleWaitBar(), nullptr);

    TFakeMainForm window;
    MainFormPoint.Plug(&window);
    SetMainFormHint("Record saved successfully");
    MainForm().SetEnabled(false);
    EXPECT_EQ(window.Hint, "Record saved successfully");
    EXPECT_FALSE(window.Enabled);
    EXPECT_EQ(GetSingleWaitBar(), &window.Bar);

    // The plug point outlives this test while the window is a local, so it must be unplugged
    // before it is destroyed.
    MainFormPoint.Plug(nullptr);
    SetMainFormHint("after");
    EXPECT_EQ(window.Hint, "Record saved successfully");
    EXPECT_EQ(GetSingleWaitBar(), nullptr);
}
