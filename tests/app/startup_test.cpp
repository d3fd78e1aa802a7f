#include "app/startup.h"

#include "foundation/mainformservices.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/uregistry.h"
#include "server/ui/uroasyncwait.h"
#include "support/settingsfolder.h"

#include <QMainWindow>

using StartUpTest = TSettingsFolderTest;

TEST_F(StartUpTest, WiringLoadsTheOptionsRegistersTheWindowsAndUndoesItAll)
{
    {
        TProgramInformation store;
        ASSERT_TRUE(store.SaveString(QStringLiteral("Options\\Analysis"), QStringLiteral("HideComplexScores"),
                                     QStringLiteral("Yes")));
    }
    RandSeed = 0;
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        EXPECT_TRUE(TelvoOptions().HideComplexScores());
        EXPECT_NE(RandSeed, 0u);
        // The main window's foot stands in for the null window: it has a wait bar to offer.
        EXPECT_NE(GetSingleWaitBar(), nullptr);
        EXPECT_FALSE(process->MainWindow().isVisible());
        // Requests to the record server wait in the wait form.
        EXPECT_NE(dynamic_cast<TWaitFormServerWait *>(&TelvoServerWait()), nullptr);
        TelvoOptions().setHideComplexScores(false);
    }
    // Unwired: the null window is back, and the options were saved.
    EXPECT_EQ(GetSingleWaitBar(), nullptr);
    EXPECT_NE(dynamic_cast<TEventLoopServerWait *>(&TelvoServerWait()), nullptr);
    EXPECT_GT(ExpectStoredTexts({{"Options/Analysis/HideComplexScores", "No"}}), 0);
}
