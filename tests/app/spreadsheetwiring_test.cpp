/*
 * Checks that the spreadsheet object and the worksheet converter are to be had while the process
 * is wired, and no longer once it is gone. The one test does its work in an inner scope whose end
 * destroys the wiring, then looks again from outside. Creating the object needs both a chosen
 * version and the wiring, so the first and last throws have different causes.
 */
#include "app/startup.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "integration/tvcom.h"
#include "shell/recordfileconverters.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"

#include "support/settingsfolder.h"

#include <gtest/gtest.h>

namespace {

class SpreadsheetWiringTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        // No record server: the after-show timer would log on.
        TProgramInformation store;
        ASSERT_TRUE(store.SaveString(QStringLiteral("Options\\Internet"), QStringLiteral("webserviceurl"),
                                     QString()));
    }
};

} // namespace

TEST_F(SpreadsheetWiringTest, TheOptionsMakeTheSpreadsheetObjectWhileTheProcessIsWired)
{
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        // A user without a stored version chooses it in the options first.
        EXPECT_THROW(process->ProgramOptions().CreateExcelComObject(), Exception);
        process->ProgramOptions().ExcelVersion = efExcel97;
        const std::unique_ptr<ISpreadsheetProgram> sheet = process->ProgramOptions().CreateExcelComObject();
        EXPECT_NE(dynamic_cast<TTVExcel97ComProgram *>(sheet.get()), nullptr);

        // A Micro Medical worksheet opens as a record, with no spreadsheet program behind it.
        TProcessUserMessagesStoreInMemory store(QStringLiteral("test"));
        EXPECT_TRUE(process->Patients().AddFromFilename(
            QStringLiteral(TELVO_TEST_DATA "/integration/micromedical_tiny.wk1"), store, -1, {},
            process->FileController().DstList()));
        // Stops the test here if the worksheet gave no record, since the next check reads record
        // 0.
        ASSERT_EQ(process->FileController().DestCount(), 1);
        EXPECT_EQ(process->FileController().DstList().Record(0)->Locked()->Demographic()->ID(),
                  QStringLiteral("4471"));
    }
    EXPECT_FALSE(RecordFileConverters().MicroMedicalWK1);
    TProgramInformation store;
    TProgramOptions options(store);
    options.ExcelVersion = efExcel97;
    // The version is the one that worked inside the scope, so this throw comes from the missing
    // wiring.
    EXPECT_THROW(options.CreateExcelComObject(), Exception);
}
