#pragma once
// What the tests of opening server records share: the stand-in seeded with the records of two users, the
// clinic logged on, and a copy of the hand-made patient-details file named in the registered options.

#include "foundation/uoptions.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoserverservicelocator.h"
#include "serveruitesting.h"
#include "support/recordingsink.h"

#include <QFile>

class TOpenRecordsTest : public TServerWindowTest
{
protected:
    QStringList ServerArguments() const override
    {
        return {QStringLiteral("--seed"), QStringLiteral(TELVO_TEST_DATA "/server_ui/openseed")};
    }
    void SetUp() override
    {
        TServerWindowTest::SetUp();
        if (HasFatalFailure()) // the stand-in did not start
            return;
        const QString file = ConfigFolder() + QStringLiteral("/telvopatientdetails.tpd");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TELVO_TEST_DATA "/server_ui/openpatients.tpd"), file));
        Options->setInternetPersonalDetailsFilename(file);
        ProgramOptionsPoint.Plug(Options.get());
        LogOn(QStringLiteral("clinic@telvo.invalid"), QStringLiteral("Clinic 1"));
    }
    void TearDown() override
    {
        ProgramOptionsPoint.Plug(nullptr);
        TServerWindowTest::TearDown();
    }
};
