#include "app/startup.h"

#include "foundation/mainformservices.h"
#include "foundation/mrufilelist.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/umemo.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "integration/choosepatients.h"
#include "integration/udmepr.h"
#include "integration/ui/ufasma1.h"
#include "integration/ui/ufchoosepatients.h"
#include "integration_ui/asma1pty.h"
#include "selfcheck/ui/utestscript_run.h"
#include "server/ui/ufnewinternetrecord.h"
#include "server/ui/uinternetdatabaselogin.h"
#include "server/ui/uroasyncwait.h"
#include "server/utelvoservercallasync.h"
#include "shell/crashhandler.h"
#include "shell/recordfileconverters.h"
#include "shell/serverroads.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/ui/ufoptions.h"
#include "shell/ui/uinterpretationmode.h"
#include "shell/ui/umde_meterimports.h"
#include "shell/ui/windowregistry.h"
#include "shell/umultipletdfs.h"
#include "support/eprstandindatabase.h"
#include "support/eventdeadline.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/scopedenvironment.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <typeinfo>

namespace {

class StartUpTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        // No record server unless a test names one: the after-show timer would log on.
        ServerAddress(QString());
    }
    static void ServerAddress(const QString &address)
    {
        TProgramInformation store;
        ASSERT_TRUE(
            store.SaveString(QStringLiteral("Options\\Internet"), QStringLiteral("webserviceurl"), address));
    }
    QString WriteRecord(const QString &name, int days = 3)
    {
        TRecordBuilder builder;
        builder.Patient(name, QStringLiteral("Lee"), name).Days(days).File(Folder.filePath(name + ".TXF"));
        builder.Build()->Saveable()->SaveToXMLNoOverwriteCheck();
        return Folder.filePath(name + ".TXF");
    }
    QTemporaryDir Folder;
};

// Qt's font cache and pixmap cache trim themselves on timers of their own (the font cache every ten seconds
// once the glyphs drawn exceed its budget, the pixmap cache some time after its last use): they are the
// platform's, like the caret. They have no meta-object of their own, so only their C++ types tell them from a
// plain QObject of ours.
bool IsQtCache(QObject *watched)
{
    const QString type = QString::fromLatin1(typeid(*watched).name());
    return type.contains(QLatin1String("QFontCache")) || type.contains(QLatin1String("QPMCache"));
}

// Lists the timers that fire, but for the platform's own.
struct TTimerWatch : QObject
{
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Timer || IsQtCache(watched))
            return false;
        // A plain QObject says little: its type, its name and its parent's class say whose it is.
        Fired << QStringLiteral("%1 \"%2\" (in %3)")
                     .arg(QString::fromLatin1(typeid(*watched).name()), watched->objectName(),
                          watched->parent()
                              ? QString::fromLatin1(watched->parent()->metaObject()->className())
                              : QStringLiteral("no parent"));
        return false;
    }
    QStringList Fired;
};

// Waits until the work of an opening has run out, however long a busy machine makes it take: its
// calculations, layouts and paints come as timers and queued calls, and it is done once a spell passes
// without any.
void LetTheOpeningRunOut()
{
    struct TWorkWatch : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if ((event->type() == QEvent::Timer && !IsQtCache(watched)) || event->type() == QEvent::MetaCall)
                Worked = true;
            return false;
        }
        bool Worked = false;
    } watch;
    const TSteadyCaret caret;
    qApp->installEventFilter(&watch);
    for (const QDeadlineTimer opening(EventDeadlineMs); !opening.hasExpired();) {
        watch.Worked = false;
        QTest::qWait(300);
        if (!watch.Worked)
            break;
    }
    qApp->removeEventFilter(&watch);
}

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
        // Requests to the record server wait in the wait form.
        EXPECT_NE(dynamic_cast<TWaitFormServerWait *>(&TelvoServerWait()), nullptr);
        EXPECT_TRUE(LocalMode());
        TelvoOptions().setHideComplexScores(false);
        // The open-record set reads the older format through the record model.
        TRecordingSink sink;
        TReadRecords records;
        RecordFileConverters().OldFormat(QStringLiteral(TELVO_TEST_DATA "/tdf/full.tdf"), false, sink,
                                         records);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->PatientName(), QStringLiteral("Ann May Lee"));
        // ... and the EasyOne and Spida 5 databases through their conversions.
        EXPECT_TRUE(RecordFileConverters().EasyOneMDB);
        EXPECT_TRUE(RecordFileConverters().Spida5MDB);
        // The options, the about box and the many-patient entry stand behind their actions.
        EXPECT_TRUE(MainFormDialogs().Options);
        EXPECT_TRUE(MainCommand(TMainCommand::About));
        EXPECT_TRUE(MainCommand(TMainCommand::ManyRecordEntry));
        // The meter programs' converters ask in the chooser dialog.
        EXPECT_NE(dynamic_cast<TChoosePatientsDialog *>(&PatientChooser()), nullptr);
        // The data sheet's meter imports, and the reader of the Mini-Wright Digital's files.
        for (const TMeterImport import :
             {TMeterImport::EMW1, TMeterImport::Asma1, TMeterImport::MiniWrightDigital,
              TMeterImport::SmartPeakFlow, TMeterImport::PEFLogger})
            EXPECT_TRUE(MeterImport(import));
        EXPECT_TRUE(MainCommand(TMainCommand::ImportAsma1));
        EXPECT_TRUE(RecordFileConverters().MiniWrightDigital);
        EXPECT_TRUE(MainCommand(TMainCommand::SupplementalInfo));
        EXPECT_TRUE(MainCommand(TMainCommand::ImportSuppInfo));
        // The EPR's database module, whose look-ups stay hidden as the program is never in EPR mode.
        EXPECT_NE(EPRModule(), nullptr);
        EXPECT_EQ(EPRLookups(), EPRModule());
        EXPECT_FALSE(EPRLookupsShown());
        EXPECT_TRUE(MainCommand(TMainCommand::AddToEPR));
        // Opening a record shows its report.
        EXPECT_TRUE(RecordWindowFactory(TRecordWindowCommand::Report));
        EXPECT_TRUE(RecordWindowFactory(TRecordWindowCommand::CombinedReport));
    }
    EXPECT_FALSE(RecordWindowFactory(TRecordWindowCommand::Report));
    EXPECT_FALSE(MainFormDialogs().Options);
    EXPECT_FALSE(MainCommand(TMainCommand::About));
    // Unwired: the null window is back, and the options were saved.
    EXPECT_FALSE(RecordFileConverters().OldFormat);
    EXPECT_FALSE(RecordFileConverters().EasyOneMDB);
    EXPECT_FALSE(RecordFileConverters().Spida5MDB);
    EXPECT_EQ(dynamic_cast<TChoosePatientsDialog *>(&PatientChooser()), nullptr);
    EXPECT_FALSE(MeterImport(TMeterImport::EMW1));
    EXPECT_FALSE(RecordFileConverters().MiniWrightDigital);
    EXPECT_FALSE(MainCommand(TMainCommand::SupplementalInfo));
    EXPECT_FALSE(MainCommand(TMainCommand::ImportSuppInfo));
    EXPECT_EQ(EPRModule(), nullptr);
    EXPECT_FALSE(MainCommand(TMainCommand::AddToEPR));
    EXPECT_EQ(GetSingleWaitBar(), nullptr);
    EXPECT_EQ(RegisteredProgramOptions(), nullptr);
    EXPECT_NE(dynamic_cast<TEventLoopServerWait *>(&TelvoServerWait()), nullptr);
    EXPECT_EQ(TelvoServerLogOn(), nullptr);
    EXPECT_GT(ExpectStoredTexts({{"Options/Analysis/HideComplexScores", "No"}}), 0);
}

// With a server configured, the after-show timer points the endpoints at it and runs the log-on, the
// server's only road so far: records stay on the local roads.
TEST_F(StartUpTest, TheOlderFormatBatchAsksAndReportsInItsWindows)
{
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        TPatients &patients = process->Patients();
        QStringList filters;
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            dialog->reject();
        });
        QString name = Folder.filePath(QStringLiteral("A1.TDF"));
        ASSERT_TRUE(patients.AskTDFFileName);
        EXPECT_FALSE(patients.AskTDFFileName(name));
        EXPECT_EQ(filters, QStringList{QStringLiteral("Old format Telvo Files (*.TDF *.tdf)")});

        patients.StartSaveToTDF();
        patients.SaveTDFInfo.error << QStringLiteral("Ann Lee - No filename entered");
        QString caption;
        QStringList lines;
        WhenModal([&](QWidget *modal) {
            auto *memo = qobject_cast<TFrmMemo *>(modal);
            ASSERT_NE(memo, nullptr);
            caption = memo->windowTitle();
            lines = memo->Lines();
            memo->close();
        });
        patients.VCLEndSaveToTDF();
        patients.EndSaveToTDF();
        EXPECT_EQ(caption, QStringLiteral("Results of Operation ..."));
        EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("   Ann Lee - No filename entered")))
            << lines.join('\n').toStdString();

        WhenModal([](QWidget *modal) {
            ASSERT_NE(qobject_cast<TfInterpretationMode *>(modal), nullptr);
            qobject_cast<QDialog *>(modal)->reject();
        });
        EXPECT_FALSE(patients.VCLAskInterpretation());
    }
}

TEST_F(StartUpTest, TheStartLogsOnToTheConfiguredServer)
{
    TRecordServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.AddUser(QStringLiteral("ann@example.org"), QStringLiteral("Secret 1")));
    ServerAddress(server.BinaryAddress());
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        process->ProgramOptions().UserEmail = QStringLiteral("ann@example.org");
        EXPECT_NE(TelvoServerLogOn(), nullptr);
        // The server's roads are there: until the log-on, records are neither opened nor created.
        EXPECT_FALSE(LocalMode());
        process->MainWindow().UpdateActions();
        EXPECT_FALSE(process->MainWindow().actnopeninternet->isEnabled());
        EXPECT_FALSE(process->MainWindow().actnNewInternetRecord->isEnabled());
        bool asked = false;
        WhenModal([&](QWidget *modal) {
            asked = qobject_cast<Tfinternetdatabaselogin *>(modal) != nullptr;
            ASSERT_TRUE(asked);
            QTest::keyClicks(modal->focusWidget(), QStringLiteral("Secret 1"));
            QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        });
        process->MainWindow().show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked && LoginInfo() != nullptr; }, EventDeadlineMs));
        EXPECT_EQ(process->MainWindow().Foot->pHint->text(), QStringLiteral("Login Successful"));
        EXPECT_EQ(server.Requests().constLast()["path"].toString(), QStringLiteral("/SOAP"));
        process->MainWindow().UpdateActions();
        EXPECT_TRUE(process->MainWindow().actnopeninternet->isEnabled());
        EXPECT_TRUE(process->MainWindow().close());
    }
    ClearLoginInfo();
    EXPECT_EQ(0, server.Stop()) << server.ErrorOutput().toStdString();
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

// The main window's hidden Asma-1 action reads the meter into the current record.
TEST_F(StartUpTest, TheHiddenAsma1ActionImportsIntoTheCurrentRecord)
{
    if (!TSocatPair::Installed())
        GTEST_SKIP() << "socat is not installed: the Asma-1 test over a pseudo-terminal is skipped";
    TSocatPair pair;
    ASSERT_TRUE(pair.Running());
    const TScopedEnvironmentVariable ports("TELVO_SERIAL_PORTS", pair.Telvo().toLocal8Bit());
    TScriptedAsma1 meter(pair.Meter());
    meter.Answers = {{"CVRO", Asma1Reply("VCRO0000000")}, {"CVGT", Asma1Reply("VCGT240305143009")}};
    meter.Memory = {Asma1MemoryRecord("350", "420", "240310083000"), Asma1EndMark()};
    const QString file = WriteRecord("Ann");
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    TMainForm &window = process->MainWindow();
    window.show();
    window.DstOpenFiles({file});
    TSpirometryRecordContainer *record = window.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    const int before = record->Locked()->Timeline()->Count();
    // The meter answers within its time-outs only while the program is free to read it, as it is once the
    // opening's work is done: a user imports into a record already shown.
    LetTheOpeningRunOut();
    window.UpdateActions();
    ASSERT_TRUE(window.actnImportAsma1->isEnabled());
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    WhenModal([&pair](QWidget *modal) {
        auto *dialog = qobject_cast<Tfasma1 *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cbcomport->setCurrentIndex(dialog->cbcomport->findText(pair.Telvo()));
        dialog->bimport->click();
        if (WaitWhileRunning([dialog] { return dialog->bimport->isEnabled(); }, 20000)) {
            dialog->reject();
        } else {
            ADD_FAILURE() << "still busy";
            dialog->hide(); // a busy dialog refuses to close
        }
    });
    window.actnImportAsma1->trigger();
    EXPECT_EQ(record->Locked()->Timeline()->Count(), before + 1);
    EXPECT_EQ(boxes.Asked.size(), 1);
    process->FileController().CloseAllNoCloseQuery();
    window.close();
}

// An idle program costs nothing: with a long record open in its report and the data sheet, no timer of
// the program's fires while nobody does anything.
TEST_F(StartUpTest, NothingRunsWhileTheProgramIsIdle)
{
    const QString file = WriteRecord("Ann", 400);
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    TMainForm &window = process->MainWindow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.DstOpenFiles({file});
    ASSERT_EQ(process->FileController().TotalCount(), 1);
    ASSERT_TRUE(window.ShowDataSheet());
    // The text caret's blinking is the platform's, not the program's.
    const TSteadyCaret caret;
    LetTheOpeningRunOut();
    TTimerWatch watch;
    qApp->installEventFilter(&watch);
    QTest::qWait(500);
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.Fired.isEmpty()) << watch.Fired.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(window.close());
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

TEST_F(StartUpTest, CtrlAltTRunsTheTestScriptRunnerWhileTheProcessIsWired)
{
    int asked = 0;
    SetTestScriptChooser([&](QWidget *) {
        ++asked;
        return QString();
    });
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        TMainForm &window = process->MainWindow();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(asked, 2);
        window.close();
    }
    EXPECT_FALSE(MainCommand(TMainCommand::RunTestScript));
    SetTestScriptChooser({});
}

// Ctrl+O, on the local road, opens a Mini-Wright Digital pair whose names are in capitals through the
// patient chooser; only the chosen patient opens.
TEST_F(StartUpTest, CtrlOOpensAMiniWrightDigitalPairThroughThePatientChooser)
{
    const auto write = [this](const QString &name, const QByteArray &content) {
        QFile file(Folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("X DEMOGRAPHIC.CSV", "ID,Surname,Forename,DOB,Sex,Height\r\nP1,Lee,Ann,01/02/1970,1,172\r\n"
                               "P2,Khan,Bob,15/06/1980,0,180\r\n");
    write("X SESSIONS.CSV",
          "ID,Date,Time,FEV1,PEF\r\nP1,04/03/2024,09:00,2.8,410\r\nP2,04/03/2024,08:30,3.5,500\r\n");
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    TMainForm &window = process->MainWindow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList offered;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(Folder.filePath("X SESSIONS.CSV"));
        WhenModal([&offered](QWidget *chooser) {
            auto *patients = qobject_cast<TfChoosePatients *>(chooser);
            ASSERT_NE(patients, nullptr);
            for (int i = 0; i < patients->clbPatientNames->count(); ++i)
                offered << patients->clbPatientNames->item(i)->text();
            patients->clbPatientNames->item(0)->setCheckState(Qt::Unchecked);
            patients->btnOK->click();
        });
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(offered, (QStringList{"Ann Lee", "Bob Khan"}));
    ASSERT_EQ(process->FileController().DstList().Count(), 1);
    EXPECT_EQ(process->FileController().DstList().Record(0)->PatientName(), "Bob Khan");
    process->FileController().CloseAllNoCloseQuery();
    window.close();
}

// With no server address the start opens nothing, asks nothing and logs on to nothing; the server check
// stands behind its action.
TEST_F(StartUpTest, WithoutAServerAddressTheStartLogsOnToNothing)
{
    TScriptedMessageBoxes boxes;
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    EXPECT_TRUE(MainCommand(TMainCommand::QueryServerAlive));
    QStringList modals;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&modals] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            modals << QString::fromLatin1(modal->metaObject()->className());
            modal->reject();
        }
    });
    watch.start();
    process->MainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&process->MainWindow()));
    QTest::qWait(300);
    EXPECT_TRUE(modals.isEmpty()) << modals.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(LoginInfo(), nullptr);
    process->MainWindow().UpdateActions();
    EXPECT_FALSE(process->MainWindow().actninternetlogin->isEnabled());
    EXPECT_TRUE(process->MainWindow().close());
}

// TELVO_RECORD_SERVER=none, as "TELVO_RECORD_SERVER=none tools/run" hands it on, runs locally from the
// start whatever address the options name, and leaves that address to the next run.
TEST_F(StartUpTest, TelvoRecordServerNoneRunsInLocalModeAndKeepsTheServerAddress)
{
    const QString address = QStringLiteral("http://127.0.0.1:9/bin");
    ServerAddress(address);
    {
        const TScopedEnvironmentVariable local("TELVO_RECORD_SERVER", "none");
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        EXPECT_TRUE(LocalMode());
        // The after-show timer logs on to nothing.
        EXPECT_EQ(TelvoServerLogOn(), nullptr);
        EXPECT_EQ(TelvoServerRoads(), nullptr);
        process->MainWindow().UpdateActions();
        EXPECT_TRUE(process->MainWindow().actnNewInternetRecord->isEnabled());
        EXPECT_TRUE(process->MainWindow().actnopeninternet->isEnabled());
        EXPECT_FALSE(process->MainWindow().actninternetlogin->isEnabled());
        EXPECT_EQ(process->ProgramOptions().InternetWebServiceURL(), address);
    }
    TProgramInformation store;
    EXPECT_EQ(TProgramOptions(store).InternetWebServiceURL(), address);
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    EXPECT_FALSE(LocalMode()) << "the next run without the variable uses the server";
    process->MainWindow().taftershow->stop();
}

// A server address changed in the options logs off, as a session of one server means nothing to
// another; an unchanged address keeps the log-on; an empty one leaves the program local.
TEST_F(StartUpTest, ChangingTheServerAddressInTheOptionsLogsOff)
{
    ServerAddress(QStringLiteral("http://127.0.0.1:9/bin"));
    const std::unique_ptr<TProcessWiring> process = WireProcess();
    // No log-on at start: the test logs on by itself.
    process->MainWindow().taftershow->stop();
    const struct
    {
        const char *address; // nullptr: left as it is
        bool loggedOn;
    } rows[] = {{nullptr, true}, {"http://127.0.0.1:10/bin", false}, {"", false}};
    for (const auto &row : rows) {
        SetLoginInfo(std::make_unique<ttelvologininfo>());
        WhenModal([&row](QWidget *modal) {
            auto *dialog = qobject_cast<TfOptions *>(modal);
            ASSERT_NE(dialog, nullptr);
            if (row.address)
                dialog->edtwebserviceurl->setText(QLatin1String(row.address));
            dialog->btnOk->click();
        });
        EXPECT_TRUE(MainFormDialogs().Options());
        EXPECT_EQ(LoginInfo() != nullptr, row.loggedOn) << (row.address ? row.address : "unchanged");
    }
    EXPECT_EQ(TelvoServerLogOn(), nullptr);
    EXPECT_TRUE(LocalMode());
    ClearLoginInfo();
}

TEST_F(StartUpTest, TheHiddenEPRActionMovesTheCurrentRecordIntoTheEPRAndClosesIt)
{
    TEPRStandInDatabase epr;
    epr.Config("rootpath", epr.Root());
    epr.HospitalPatient("Ann", "Ann", "Lee");
    const QString file = WriteRecord("Ann");
    TSpirometryRecordContainer written;
    written.Editable()->setFilename(file);
    TRecordingSink sink;
    written.Editable()->ReadFromTXF(sink);
    // Every value of the record is in the lookup tables: nothing is asked.
    const TDemographicReadOnly &demographic = *written.Locked()->Demographic();
    epr.Names("tblRace", {demographic.RaceString()});
    epr.Names("tblCompanies", {demographic.Workplace()});
    epr.Names("tblConfound", {demographic.ConfoundingFactorsString()});
    epr.Names("tblPosGS", {demographic.PosGSReasonString()});
    epr.Names("tblNegGS", {demographic.NegGSReasonString()});
    epr.Names("tblMeters", {demographic.MeterTypeName()});
    epr.Names("tblExposureLevels", {demographic.Exposure()});

    const std::unique_ptr<TProcessWiring> process = WireProcess();
    ASSERT_NE(EPRModule(), nullptr);
    EPRModule()->OpenAllEPR(epr.ConnectionString());
    process->MainWindow().show();
    process->MainWindow().DstOpenFiles({file});
    ASSERT_EQ(process->FileController().TotalCount(), 1);
    ASSERT_NE(process->MainWindow().GetCurrentRecord(), nullptr);
    MainCommand(TMainCommand::AddToEPR)(process->MainWindow());
    EXPECT_EQ(process->FileController().TotalCount(), 0) << "closed once it is in the EPR";
    const QString folder = epr.Root() + "An/n/";
    EXPECT_TRUE(QFile::exists(folder + "Ann.TXF"));
    EXPECT_FALSE(QFile::exists(file)) << "the source file is gone";
    EXPECT_FALSE(QImage(folder + "Anndaily.emf", "PNG").isNull()) << "the report's daily picture";
    EXPECT_EQ(epr.Column("select relativepath || filename from tblMain"), QStringList({"An\\n\\Ann"}));
    EXPECT_TRUE(process->MainWindow().close());
}

// A new record that the server took but whose identity could not be stored in the patient-details file
// opens still changed, so that its next save stores the identity; freed, it would leave a record and a
// patient on the server that nothing on this computer names.
TEST_F(StartUpTest, ANewRecordTheServerTookOpensEvenWhenItsIdentityCouldNotBeStored)
{
    qputenv("XDG_DATA_HOME", Folder.path().toLocal8Bit());
    TRecordServerProcess server;
    ASSERT_TRUE(server.Start({QStringLiteral("--register-on-logon")})) << server.Error().toStdString();
    ServerAddress(server.BinaryAddress());
    {
        const std::unique_ptr<TProcessWiring> process = WireProcess();
        TMainForm &window = process->MainWindow();
        process->ProgramOptions().UserEmail = QStringLiteral("ann@example.org");
        // A plain file where the patient-details file's folder belongs: no folder can be made there.
        QFile blocking(Folder.filePath(QStringLiteral("gone")));
        ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
        blocking.close();
        process->ProgramOptions().setInternetPersonalDetailsFilename(
            Folder.filePath(QStringLiteral("gone/x.tpd")));
        // Every message is answered OK; the log-on dialog and the wizard are filled in, once each. The
        // clicks are queued, so that the windows they open are answered too.
        QStringList messages;
        bool loggingOn = false;
        bool wizardDone = false;
        bool clickPending = false;
        const auto clickLater = [&clickPending](QPushButton *button) {
            clickPending = true;
            QTimer::singleShot(0, button, [&clickPending, button] {
                clickPending = false;
                button->click();
            });
        };
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (clickPending)
                return;
            if (auto *message = qobject_cast<Tfshowmessageandurl *>(modal)) {
                messages << message->windowTitle() + QStringLiteral(": ") + message->lmessage->text();
                clickLater(message->OK);
            } else if (auto *logOn = qobject_cast<Tfinternetdatabaselogin *>(modal); logOn && !loggingOn) {
                loggingOn = true;
                logOn->edtpassword->setText(QStringLiteral("Secret 1"));
                clickLater(logOn->Login);
            } else if (auto *wizard = qobject_cast<TfNewInternetRecord *>(modal); wizard && !wizardDone) {
                wizardDone = true;
                for (int step = 0; step < 4; ++step)
                    wizard->bnext->click();
                QCoreApplication::processEvents();
                clickLater(wizard->OKBtn);
            }
        });
        answer.start();
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([] { return LoginInfo() != nullptr; }, EventDeadlineMs));
        window.UpdateActions();
        ASSERT_TRUE(window.actnNewInternetRecord->isEnabled());
        window.actnNewInternetRecord->trigger();
        answer.stop();
        EXPECT_TRUE(wizardDone);
        ASSERT_EQ(process->FileController().TotalCount(), 1) << messages.join('|').toStdString();
        TSpirometryRecordContainer &record = *process->FileController().AllRecords()[0];
        EXPECT_GE(record.InternetRecordID(), 0);
        EXPECT_TRUE(record.Locked()->Modified());
        EXPECT_FALSE(messages.filter(QStringLiteral("Cannot save record")).isEmpty())
            << messages.join('|').toStdString();
        // Closing would ask to save it.
        record.Editable()->setModified(false);
        EXPECT_TRUE(window.close());
    }
    ClearLoginInfo();
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(0, server.Stop()) << server.ErrorOutput().toStdString();
}
