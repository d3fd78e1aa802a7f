#pragma once
// A window test over the stand-in EPR, switched on as a site has it: the stand-in's configuration names its
// root folder and a database version this program reads. A test either registers the options read from
// the stand-in with the EPR data module (RegisterEPRStandIn, after seeding) or saves them for a process it
// starts (SaveEPROptions). Only test executables that link telvo_integration include this.

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "integration/udmepr.h"
#include "support/eprstandindatabase.h"
#include "support/settingsfolder.h"

#include <memory>

class TEPRStandInTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        // Made once the settings folder is the test's, so that nothing reaches the user's own settings.
        Store = std::make_unique<TProgramInformation>();
        Epr.Config(QStringLiteral("rootpath"), Epr.Root());
        Epr.Config(QStringLiteral("minversion"), QStringLiteral("2"));
    }

    void TearDown() override
    {
        if (Options) {
            EPRModulePoint.Plug(nullptr);
            ProgramOptionsPoint.Plug(nullptr);
            EPRDatabasePoint.Plug(nullptr);
        }
        Options.reset();
        Store.reset();
        TSettingsFolderTest::TearDown();
    }

    // The options of a process with the EPR on, read from the stand-in as at start-up, and the data module.
    void RegisterEPRStandIn()
    {
        EPRDatabasePoint.Plug(&Module);
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->setUseEPR(true);
        Options->setEPRConnectionString(Epr.ConnectionString());
        Options->setDemographicConnectionString(Epr.ConnectionString());
        TProcessUserMessagesStoreInMemory messages(QStringLiteral("EPR"));
        Options->getEPROptionsFromDatabase(messages);
        ASSERT_EQ(Options->EPRRootPath(), Epr.Root());
        ProgramOptionsPoint.Plug(Options.get());
        EPRModulePoint.Plug(&Module);
    }

    // The settings a process started later reads: the EPR on, over the stand-in.
    void SaveEPROptions()
    {
        ASSERT_TRUE(Store->SaveBoolean(QStringLiteral("Options\\EPR"), QStringLiteral("Use"), true));
        ASSERT_TRUE(Store->SaveString(QStringLiteral("Options\\EPR"), QStringLiteral("EPRConnectionString"),
                                      Epr.ConnectionString()));
        ASSERT_TRUE(Store->SaveString(QStringLiteral("Options\\EPR"),
                                      QStringLiteral("DemographicConnectionString"), Epr.ConnectionString()));
    }

    TEPRStandInDatabase Epr;
    TdmEPR Module;
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
};
