#include "app/startup.h"

#include "foundation/mainformservices.h"
#include "foundation/mrufilelist.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "shell/crashhandler.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "support/recordbuilder.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class StartUpTest : public TSettingsFolderTest
{
protected:
    QString WriteRecord(const QString &name)
    {
        TRecordBuilder builder;
        builder.Patient(name, QStringLiteral("Lee"), name).Days(3).File(Folder.filePath(name + ".TXF"));
        builder.Build()->Saveable()->SaveToXMLNoOverwriteCheck();
        return Folder.filePath(name + ".TXF");
    }
    QTemporaryDir Folder;
};

} // namespace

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
        // The main window stands in for the null window: it has a wait bar to offer.
        EXPECT_NE(GetSingleWaitBar(), nullptr);
        EXPECT_EQ(RegisteredProgramOptions(), &process->ProgramOptions());
        EXPECT_FALSE(process->MainWindow().isVisible());
        EXPECT_EQ(process->MainWindow().windowTitle(), "Telvo February 2020");
        TelvoOptions().setHideComplexScores(false);
    }
    // Unwired: the null window is back, and the options were saved.
    EXPECT_EQ(GetSingleWaitBar(), nullptr);
    EXPECT_EQ(RegisteredProgramOptions(), nullptr);
    EXPECT_GT(ExpectStoredTexts({{"Options/Analysis/HideComplexScores", "No"}}), 0);
}

TEST_F(StartUpTest, FileNamesOnTheCommandLineOpenNothing)
{
    const QString file = WriteRecord("Ann");
    const std::unique_ptr<TProcessWiring> process = WireProcess({QStringLiteral("telvo"), file});
    process->MainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&process->MainWindow()));
    QTest::qWait(100);
    EXPECT_EQ(process->FileController().TotalCount(), 0);
    EXPECT_TRUE(process->MainWindow().close());
}

TEST_F(StartUpTest, ClosingWritesTheRecentFilesAndTheOptionsAsTheProcessEnds)
{
    const QString file = WriteRecord("Ann");
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        process->MainWindow().show();
        process->MainWindow().DstOpenFiles({file});
        EXPECT_EQ(process->FileController().TotalCount(), 1);
        process->ProgramOptions().UserName = QStringLiteral("dr who");
        TelvoOptions().setSPDaysPerPage(9);
        EXPECT_TRUE(process->MainWindow().close());
    }
    TelvoOptions().SetDefault();
    TProgramInformation store;
    TMRUFileList recent(store);
    EXPECT_EQ(recent.Files(), QStringList{file}) << "the closed record went on the recent-files list";
    TProgramOptions options(store);
    EXPECT_EQ(options.UserName, "dr who");
    LoadAnalysisOptions(TelvoOptions(), store);
    EXPECT_EQ(TelvoOptions().SPDaysPerPage(), 9);
    TelvoOptions().SetDefault();
}

TEST_F(StartUpTest, AnExceptionLeavingAnEventHandlerReachesTheCrashHandler)
{
    qputenv("XDG_DATA_HOME", Folder.path().toLocal8Bit());
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    QStringList told;
    RegisterCrashNotice([&](const QString &text) { told << text; });
    QTimer::singleShot(0, &process->MainWindow(),
                       [] { throw Exception(QStringLiteral("raised in a timer")); });
    QTest::qWait(50);
    RegisterCrashNotice({});
    qunsetenv("XDG_DATA_HOME");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("raised in a timer"));
    EXPECT_TRUE(process->MainWindow().close());
}
