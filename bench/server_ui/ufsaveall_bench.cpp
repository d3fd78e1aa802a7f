// Save All of fifty open records of eight weeks each, every one changed, against the stand-in record server
// on loopback, through the server's save road and its batch window as the main window runs it. The wait
// per record should be the server's: the anonymous record text that each save builds has a benchmark of
// its own beside it.

#include "foundation/mainformservices.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "server/telvoserverendpoints.h"
#include "server/ui/ufsaveall.h"
#include "server/ui/uroasyncwait.h"
#include "server/ui/usaverecordtodatabases.h"
#include "server/ui/utelvoserverroads.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/testdates.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int OpenRecordCount = 50;
constexpr int Weeks = 8;

std::unique_ptr<TSpirometryRecordContainer> EightWeeks(int patient)
{
    TRecordBuilder builder;
    builder
        .Patient(QStringLiteral("Patient%1").arg(patient), QStringLiteral("Family%1").arg(patient),
                 QStringLiteral("P%1").arg(patient))
        .Days(Weeks * 7);
    builder.Demographic().setWorkplace(QStringLiteral("Bakery %1").arg(patient));
    auto record = builder.Build();
    record->Editable()->Demographic()->setInInternetDatabase(true);
    return record;
}

// The main window's part: nothing to show.
class TQuietMainForm : public IMainForm
{
public:
    void SetHint(const QString &) override {}
    IWaitBar *getSingleWaitBar() override { return nullptr; }
    void SetEnabled(bool) override {}
};

// A temporary folder for the user's settings and application data, set before anything reads them.
class TBenchSettingsFolder
{
public:
    TBenchSettingsFolder()
    {
        qputenv("XDG_CONFIG_HOME", Folder.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (Folder.path() + QStringLiteral("/data")).toLocal8Bit());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder.path());
    }
    QString Path() const { return Folder.path(); }

private:
    QTemporaryDir Folder;
};

// The process as the program wires it for the server's road, with the user logged on to a stand-in of
// its own and fifty records of fifty patients on it, opened. Settings and patient details live in a
// temporary folder.
class TSaveAllSetting
{
public:
    TSaveAllSetting()
    {
        if (!Server.Start({QStringLiteral("--register-on-logon")})) {
            Error = Server.Error();
            return;
        }
        Endpoints.setEndpoints(Server.BinaryAddress(), Server.SOAPAddress());
        Options.setInternetPersonalDetailsFilename(Folder.Path() + QStringLiteral("/patients.tpd"));
        ProgramOptionsPoint.Plug(&Options);
        TelvoServerWaitPoint.Plug(&Wait);
        MainFormPoint.Plug(&MainWindow);
        SaveRoadPoint.Plug(&Road);
        TelvoServerRoadsPoint.Plug(&Roads);
        SetMessageBoxFunction([](const TMessageBoxRequest &) { return QMessageBox::Ok; });
        // The batch window stays open with its results until OK.
        Close.setInterval(5);
        QObject::connect(&Close, &QTimer::timeout, [] {
            if (auto *batch = qobject_cast<Tfsaveall *>(QApplication::activeModalWidget());
                batch && batch->Finished())
                batch->bok->click();
        });
        Close.start();
        if (!Run(std::make_shared<TCallLogin>(QStringLiteral("bench@telvo.invalid"),
                                              QStringLiteral("Bench 1"), TelvoClientVersion, nullptr),
                 std::make_shared<TServiceAuthenticationProxy>()))
            return;
        for (int i = 0; i < OpenRecordCount; ++i) {
            auto record = EightWeeks(i);
            if (!Run(std::make_shared<TCallSaveSpirometryRecord>(*record,
                                                                 Options.InternetPersonalDetailsFilename()),
                     std::make_shared<TServiceTelvoProxy>()))
                return;
            FController.AddToDst(std::move(record));
        }
        FController.NotifyClientsOpenRecordsChanged();
    }
    ~TSaveAllSetting()
    {
        Close.stop();
        SetMessageBoxFunction({});
        TelvoServerRoadsPoint.Plug(nullptr);
        SaveRoadPoint.Plug(nullptr);
        MainFormPoint.Plug(nullptr);
        TelvoServerWaitPoint.Plug(nullptr);
        ProgramOptionsPoint.Plug(nullptr);
        FController.CloseAllNoCloseQuery();
        ClearLoginInfo();
        Server.Stop();
    }

    // A change to every open record, at a moment of its own.
    void ChangeAll()
    {
        ++Round;
        for (TSpirometryRecordContainer *record : FController.AllRecords())
            record->Editable()->AddEvent(oeMedication, At(Round % (Weeks * 7), 2, Round / (Weeks * 7) % 60));
    }
    bool AllSaved() const
    {
        for (const TSpirometryRecordContainer *record : FController.AllRecords())
            if (record->Locked()->Modified())
                return false;
        return FController.TotalCount() == OpenRecordCount;
    }

    TFileController &Controller() { return FController; }
    QString Error;

private:
    bool Run(std::shared_ptr<ITelvoServerProcessMessage> call, std::shared_ptr<ITelvoServerCreateProxy> proxy)
    {
        TRecordingSink sink;
        TTelvoServerAsyncCall runner(sink, TTelvoServerServiceLocator::MessageFormat(),
                                     TTelvoServerServiceLocator::MessageChannel(), std::move(call),
                                     std::move(proxy));
        runner.callMessage(nullptr);
        if (!runner.WasCallSuccessfull())
            Error = sink.Messages.join(QLatin1Char('|'));
        return runner.WasCallSuccessfull();
    }

    TBenchSettingsFolder Folder;
    TRecordServerProcess Server;
    TTelvoServerEndpoints Endpoints;
    TProgramInformation Store;
    TProgramOptions Options{Store};
    TWaitFormServerWait Wait;
    TQuietMainForm MainWindow;
    TPatients Patients;
    TFileController FController{Patients};
    TTelvoServerSaveRoad Road{Options, &FController};
    TTelvoServerRoads Roads{Options, FController, Road};
    QTimer Close;
    int Round = 0;
};

void SaveAllFiftyRecords(benchmark::State &state)
{
    TSaveAllSetting setting;
    if (!setting.Error.isEmpty()) {
        // Read when the results are reported, after this function.
        static std::string error;
        error = setting.Error.toStdString();
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        setting.ChangeAll();
        state.ResumeTiming();
        SaveRoad().SaveAll(setting.Controller());
        if (!setting.AllSaved()) {
            state.SkipWithError("a record was not saved");
            break;
        }
    }
}
BENCHMARK(SaveAllFiftyRecords)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What each save builds before it sends: the record without its identity, the workplace as its digest.
void AnonymousTextOfEightWeeks(benchmark::State &state)
{
    const auto record = EightWeeks(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(AnonymousRecordText(*record));
}
BENCHMARK(AnonymousTextOfEightWeeks)->Unit(benchmark::kMillisecond);

} // namespace
