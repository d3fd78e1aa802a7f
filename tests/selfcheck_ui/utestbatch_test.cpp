/*
 * Drives the two batch windows of the self-check, with their timers and message boxes, against a
 * record server process that is started anew for each test. The fixture writes a details file with
 * three entries, plugs in the options that name it and logs on; a test then shows a window and
 * pumps events until the batch has finished or paused. What happened is judged from the server's
 * list of requests, the text of the closing message box and the backup folder, hardly from the
 * windows themselves.
 */
#include "selfcheck/ui/uftestgetandsetanonymousdata.h"
#include "selfcheck/ui/uftestopenandsavemessages.h"

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "server/telvoserverendpoints.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/scopedenvironment.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

// The seed's records 498 (patient 318), 1320 (906) and 1322 (907), each with its entry.
class TTestBatchTest : public TSettingsFolderTest
{
protected:
    // The order matters: the endpoints need the addresses of a running server, the details file
    // needs the name set in the options, and the log-on needs the endpoints.
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        ASSERT_TRUE(FFolder.isValid());
        ASSERT_TRUE(Server.Start(
            {QStringLiteral("--seed"), QStringLiteral(TELVO_TEST_DATA "/recordserver/scriptseed")}))
            << Server.Error().toStdString();
        Endpoints.setEndpoints(Server.BinaryAddress(), Server.SOAPAddress());
        Options = std::make_unique<TProgramOptions>(Store);
        Options->setInternetPersonalDetailsFilename(
            FFolder.filePath(QStringLiteral("telvopatientdetails.tpd")));
        ProgramOptionsPoint.Plug(Options.get());
        WritePersonalDetails();
        LogOn();
    }
    // The options are unplugged before they are destroyed, so that the global point never refers
    // to a dead object. An exit code other than 0 fails the test and shows what the server wrote
    // to its error output.
    void TearDown() override
    {
        ClearLoginInfo();
        ProgramOptionsPoint.Plug(nullptr);
        Options.reset();
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
        TSettingsFolderTest::TearDown();
    }

    void WritePersonalDetails()
    {
        TInternetPersonalDetailsList list;
        // The family names differ and the first name is the same, so an entry is told apart by its
        // ids and family name.
        const struct
        {
            int record, patient;
            const char *family;
        } entries[] = {{498, 318, "Adams"}, {1320, 906, "Brown"}, {1322, 907, "Clark"}};
        for (const auto &entry : entries) {
            auto details = std::make_unique<TInternetPersonalDetails>();
            details->InternetRecordId = entry.record;
            details->InternetPatientId = entry.patient;
            details->FamilyName = QString::fromLatin1(entry.family);
            details->FirstName = QStringLiteral("Ann");
            list.Add(std::move(details));
        }
        TRecordingSink sink;
        ASSERT_TRUE(SavePersonalDetailsListToFile(list, Options->InternetPersonalDetailsFilename(), sink,
                                                  QString(), QString(), QString(), QString()))
            << sink.Messages.join('|').toStdString();
    }

    void LogOn()
    {
        TRecordingSink quiet;
        TTelvoServerAsyncCall runner(quiet, Endpoints.ROSOAPMessage(), Endpoints.ROSOAPChannel(),
                                     std::make_shared<TCallLogin>(QStringLiteral("scripttests@telvo.invalid"),
                                                                  QStringLiteral("TelvoScripts1"),
                                                                  TelvoClientVersion, nullptr),
                                     std::make_shared<TServiceAuthenticationProxy>());
        // Success is asked for directly afterwards, so the log-on must be over when this returns.
        // ClearLoginInfo in TearDown undoes it for the next test.
        runner.callMessage(nullptr);
        ASSERT_TRUE(runner.WasCallSuccessfull()) << quiet.Messages.join('|').toStdString();
    }

    // Runs the batch, its rest shortened, until the condition holds.
    static bool RunUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer timer;
        timer.start();
        // The batch lives on timers and network answers in this thread, so it moves only while
        // events are processed. After 30 seconds the loop gives up, and the condition is asked
        // once more, so one met in the last round still counts.
        while (!condition() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // The record ids in the saved records, in order.
    QList<int> SavedRecordIds() const
    {
        QList<int> ids;
        for (const QJsonObject &save :
             Server.Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"))) {
            // The record travels as base64 text inside the logged JSON and has to be decoded
            // before it can be parsed as XML.
            const QByteArray txf = QByteArray::fromBase64(
                save[QStringLiteral("parameters")].toObject()[QStringLiteral("txf")].toString().toLatin1());
            pugi::xml_document document;
            document.load_buffer(txf.constData(), txf.size());
            // A record without this element adds 0 rather than nothing, because pugixml reads a
            // missing node as 0; the list keeps one entry for each save.
            ids << document.select_node("//internetrecordid").node().text().as_int();
        }
        return ids;
    }

    QStringList Backups() const
    {
        // A folder that does not exist gives an empty list as well.
        return QDir(FFolder.filePath(QStringLiteral("Telvo"))).entryList({QStringLiteral("*.teb")});
    }

    // Declared before FDataHome, whose initializer reads its path: members are built in the order
    // of their declaration.
    QTemporaryDir FFolder;
    TScopedEnvironmentVariable FDataHome{"XDG_DATA_HOME", QFile::encodeName(FFolder.path())};
    TRecordServerProcess Server;
    TTelvoServerEndpoints Endpoints;
    // Options is built on this store, so the store stands before it and is destroyed after it.
    TProgramInformation Store;
    std::unique_ptr<TProgramOptions> Options;
};

// A template, because the two windows are separate classes that each have this timer. The tests
// call it before show().
template <typename Form> void ShortenRest(Form &form)
{
    form.thavearest->setInterval(10);
}

} // namespace

// Three records give six items; each save carries its own record, and a successful save leaves no backup.
TEST_F(TTestBatchTest, OpenAndSaveTestsEveryRecord)
{
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok;
    // On the heap, because WA_DeleteOnClose makes Qt delete the form when it closes; the forms on
    // the stack in the other tests must not have that attribute. Nothing may use the pointer after
    // the final click.
    auto *form = new Tftestopenandsavemessages;
    ShortenRest(*form);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(RunUntil([form] { return form->Finished(); }));
    // One open and one save for each of the three records.
    EXPECT_EQ(form->Count(), 6);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("6 records tested out of 6"));
    EXPECT_EQ(SavedRecordIds(), QList<int>({498, 1320, 1322}));
    EXPECT_TRUE(Backups().isEmpty()) << Backups().join(' ').toStdString();
    form->bok->click();
}

// A failing second open pauses the batch; after Restart its save is skipped and the third record opens.
TEST_F(TTestBatchTest, AFailedOpenPausesAndSkipsItsSave)
{
    // The two commands are used up by one call each, in order: the open of 498 is answered
    // normally and the open of 1320 returns false. Later calls are normal again.
    ASSERT_TRUE(
        Server.Command(QStringLiteral("getspirometryrecord delay 0")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(Server.Command(QStringLiteral("getspirometryrecord resultfalse \"Not today\""))
                    .startsWith(QStringLiteral("ok")));
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok;
    Tftestopenandsavemessages form;
    ShortenRest(form);
    form.show();
    ASSERT_TRUE(RunUntil([&form] { return form.lpaused->text() == QStringLiteral("Paused"); }));
    // At the pause 498 has been opened and saved and 1320 has only been asked for, which makes two
    // opens and one save.
    EXPECT_EQ(Server.Requests(QStringLiteral("getspirometryrecord")).size(), 2);
    EXPECT_EQ(SavedRecordIds(), QList<int>({498}));
    form.Button3->click();
    ASSERT_TRUE(RunUntil([&form] { return form.Finished(); }));
    EXPECT_EQ(SavedRecordIds(), QList<int>({498, 1322}));
    ASSERT_EQ(boxes.Asked.size(), 1);
    // The open and save of 498 and of 1322 count; the failed open of 1320 and its skipped save do
    // not, hence 4 of 6.
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("4 records tested out of 6"));
    form.bok->click();
}

// The anonymous details of each patient go back under that patient's own id.
TEST_F(TTestBatchTest, AnonymousDetailsGoBackUnderTheirOwnPatient)
{
    // As with the opens above, the first fetch (patient 318) succeeds, the second (906) fails and
    // the third (907) succeeds.
    ASSERT_TRUE(Server.Command(QStringLiteral("getPatientData delay 0")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(Server.Command(QStringLiteral("getPatientData resultfalse \"Not today\""))
                    .startsWith(QStringLiteral("ok")));
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok;
    Tftestgetandsetanonymousdata form;
    ShortenRest(form);
    form.show();
    ASSERT_TRUE(RunUntil([&form] { return form.lpaused->text() == QStringLiteral("Paused"); }));
    form.Button3->click();
    ASSERT_TRUE(RunUntil([&form] { return form.Finished(); }));
    QList<int> saved;
    for (const QJsonObject &save : Server.Requests(QStringLiteral("setPatientDataUnEncrypted")))
        saved << save[QStringLiteral("parameters")].toObject()[QStringLiteral("internetpatientid")].toInt();
    // With a failure in the middle, an id left over from 906 or one shifted by a place would show
    // here.
    EXPECT_EQ(saved, QList<int>({318, 907}));
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("4 records tested out of 6"));
    form.bok->click();
}
