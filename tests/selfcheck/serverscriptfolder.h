/*
 * Gives each test its own record server process and logs on to it before the test body runs. SetUp
 * goes in order of need: the server must be running before its two addresses are read, and the
 * endpoints must hold them before LogOn sends the login. The options are plugged into the shared
 * ProgramOptionsPoint in between, and TearDown takes everything down in nearly the reverse order.
 */
#pragma once
// The script folder with the stand-in record server seeded with the ids the scripts name, the program's
// endpoints pointed at it, the options' patient-details file in the folder, and the script user logged on
// (the scripts never log on themselves).

#include "scriptfolder.h"

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "server/telvoserverendpoints.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "support/recordserverprocess.h"
#include "support/scopedenvironment.h"

#include <QJsonObject>

#include <memory>

class TServerScriptTest : public TScriptFolderTest
{
protected:
    void SetUp() override
    {
        TScriptFolderTest::SetUp();
        // A fatal failure here ends SetUp, yet GoogleTest still calls TearDown, which therefore
        // has to cope with pointers that were never filled; reset on an empty unique_ptr does
        // nothing.
        ASSERT_TRUE(Server.Start(
            {QStringLiteral("--seed"), QStringLiteral(TELVO_TEST_DATA "/recordserver/scriptseed")}))
            << Server.Error().toStdString();
        Endpoints = std::make_unique<TTelvoServerEndpoints>();
        Endpoints->setEndpoints(Server.BinaryAddress(), Server.SOAPAddress());
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->setInternetPersonalDetailsFilename(PersonalDetailsFile());
        ProgramOptionsPoint.Plug(Options.get());
        LogOn();
    }
    void TearDown() override
    {
        ClearLoginInfo();
        // Plug was given a raw pointer, so it is withdrawn while Options still owns the object.
        // Options was built on *Store and so goes before it.
        ProgramOptionsPoint.Plug(nullptr);
        Options.reset();
        Store.reset();
        Endpoints.reset();
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
        TScriptFolderTest::TearDown();
    }

    void LogOn()
    {
        // A sink of its own keeps the login's messages out of the folder's Sink, whose exact
        // contents script tests compare.
        TRecordingSink quiet;
        TTelvoServerAsyncCall runner(quiet, Endpoints->ROSOAPMessage(), Endpoints->ROSOAPChannel(),
                                     std::make_shared<TCallLogin>(QStringLiteral("scripttests@telvo.invalid"),
                                                                  QStringLiteral("TelvoScripts1"),
                                                                  TelvoClientVersion, nullptr),
                                     std::make_shared<TServiceAuthenticationProxy>());
        runner.callMessage(nullptr);
        ASSERT_TRUE(runner.WasCallSuccessfull()) << quiet.Messages.join(QLatin1Char('|')).toStdString();
    }

    QList<QJsonObject> Requests(const QString &operation) const { return Server.Requests(operation); }

    QString PersonalDetailsFile() const { return Path(QStringLiteral("telvopatientdetails.tpd")); }

    TRecordServerProcess Server;
    std::unique_ptr<TTelvoServerEndpoints> Endpoints;
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;

private:
    // Local record backups go to the folder too.
    TScopedEnvironmentVariable FDataHome{"XDG_DATA_HOME", QFile::encodeName(Dir.path())};
};
