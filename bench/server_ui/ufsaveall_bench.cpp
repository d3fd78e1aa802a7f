// Save All of fifty open records of eight weeks each, every one changed, against the stand-in record server
// on loopback, through the server's save road and its batch window as the main window runs it. The wait
// per record should be the server's: the anonymous record text that each save builds has a benchmark of
// its own beside it. Before each save of a record already on the server, the road asks the server when its
// copy was saved, which reads the whole record: that check and the save itself are timed on a record of
// 1999 days.

#include "foundation/mainformservices.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "server/telvoserverendpoints.h"
#include "server/ui/ufsaveall.h"
#include "server/ui/uroasyncwait.h"
#include "server/ui/usaverecordtodatabases.h"
#include "server/ui/utelvoserverroads.h"
#include "server/ulocalbackups.h"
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

#include <functional>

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
// its own. Settings and patient details live in a temporary folder.
class TServerSetting
{
public:
    TServerSetting()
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
        Run(std::make_shared<TCallLogin>(QStringLiteral("bench@telvo.invalid"), QStringLiteral("Bench 1"),
                                         TelvoClientVersion, nullptr),
            std::make_shared<TServiceAuthenticationProxy>());
    }
    ~TServerSetting()
    {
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
    TServerSetting(const TServerSetting &) = delete;
    TServerSetting &operator=(const TServerSetting &) = delete;

    // Puts the record on the server as its first save does.
    bool SaveToServer(TSpirometryRecordContainer &record)
    {
        return Run(
            std::make_shared<TCallSaveSpirometryRecord>(record, Options.InternetPersonalDetailsFilename()),
            std::make_shared<TServiceTelvoProxy>());
    }
    bool Run(std::shared_ptr<ITelvoServerProcessMessage> call, std::shared_ptr<ITelvoServerCreateProxy> proxy)
    {
        if (!Error.isEmpty())
            return false;
        TRecordingSink sink;
        TTelvoServerAsyncCall runner(sink, TTelvoServerServiceLocator::MessageFormat(),
                                     TTelvoServerServiceLocator::MessageChannel(), std::move(call),
                                     std::move(proxy));
        runner.callMessage(nullptr);
        if (!runner.WasCallSuccessfull())
            Error = sink.Messages.join(QLatin1Char('|'));
        return runner.WasCallSuccessfull();
    }
    TFileController &Controller() { return FController; }
    QString Error;

private:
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
};

// Fifty records of fifty patients on the server, opened.
class TSaveAllSetting : public TServerSetting
{
public:
    TSaveAllSetting()
    {
        // The batch window stays open with its results until OK.
        Close.setInterval(5);
        QObject::connect(&Close, &QTimer::timeout, [] {
            if (auto *batch = qobject_cast<Tfsaveall *>(QApplication::activeModalWidget());
                batch && batch->Finished())
                batch->bok->click();
        });
        Close.start();
        for (int i = 0; i < OpenRecordCount && Error.isEmpty(); ++i) {
            auto record = EightWeeks(i);
            if (SaveToServer(*record))
                Controller().AddToDst(std::move(record));
        }
        Controller().NotifyClientsOpenRecordsChanged();
    }

    // A change to every open record, at a moment of its own.
    void ChangeAll()
    {
        ++Round;
        for (TSpirometryRecordContainer *record : Controller().AllRecords())
            record->Editable()->AddEvent(oeMedication, At(Round % (Weeks * 7), 2, Round / (Weeks * 7) % 60));
    }
    bool AllSaved()
    {
        for (const TSpirometryRecordContainer *record : Controller().AllRecords())
            if (record->Locked()->Modified())
                return false;
        return Controller().TotalCount() == OpenRecordCount;
    }

private:
    QTimer Close;
    int Round = 0;
};

// Skips the benchmark with the setting's error; true when there was one.
bool SkippedFor(const TServerSetting &setting, benchmark::State &state)
{
    if (setting.Error.isEmpty())
        return false;
    // Read when the results are reported, after the benchmark's function.
    static std::string error;
    error = setting.Error.toStdString();
    state.SkipWithError(error.c_str());
    return true;
}

void SaveAllFiftyRecords(benchmark::State &state)
{
    TSaveAllSetting setting;
    if (SkippedFor(setting, state))
        return;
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

// A record of 1999 days on the server, as a long surveillance leaves it (2.2 MB of XML).
std::unique_ptr<TSpirometryRecordContainer> LongRecord(TServerSetting &setting)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Long"), QStringLiteral("Record"), QStringLiteral("L1")).Days(1999);
    auto record = builder.Build();
    record->Editable()->Demographic()->setInInternetDatabase(true);
    setting.SaveToServer(*record);
    return record;
}

// The check before each save of that record: when was the server's copy saved.
void SaveCheckOf1999Days(benchmark::State &state)
{
    TServerSetting setting;
    const auto record = LongRecord(setting);
    if (SkippedFor(setting, state))
        return;
    for (auto _ : state) {
        auto check = std::make_shared<TCallReadServerSave>(record->InternetRecordID());
        if (!setting.Run(check, std::make_shared<TServiceTelvoProxy>()) ||
            !SameServerSave(check->ServerSave(), record->Locked()->ServerSave())) {
            state.SkipWithError("the check did not read the record's save");
            break;
        }
    }
}
BENCHMARK(SaveCheckOf1999Days)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saves the 1999-day record again and again, with a change before each save, the way given.
void SaveLongRecordRepeatedly(benchmark::State &state,
                              const std::function<bool(TServerSetting &, TSpirometryRecordContainer &)> &save)
{
    TServerSetting setting;
    const auto record = LongRecord(setting);
    if (SkippedFor(setting, state))
        return;
    int round = 0;
    for (auto _ : state) {
        record->Editable()->AddEvent(oeMedication, At(++round % 1999, 2));
        if (!save(setting, *record)) {
            state.SkipWithError("the record was not saved");
            break;
        }
    }
}

// The save itself, for comparison.
void SaveOf1999Days(benchmark::State &state)
{
    SaveLongRecordRepeatedly(state, [](TServerSetting &setting, TSpirometryRecordContainer &record) {
        return setting.SaveToServer(record);
    });
}
BENCHMARK(SaveOf1999Days)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save as Ctrl+S makes it, through the save road: with whatever the road asks of the server before it.
void SaveRoadOf1999Days(benchmark::State &state)
{
    SaveLongRecordRepeatedly(state, [](TServerSetting &, TSpirometryRecordContainer &record) {
        TRecordingSink sink;
        return SaveRoadPoint.Plugged()->SaveRecordToDatabasesLocked(record, sink, false);
    });
}
BENCHMARK(SaveRoadOf1999Days)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
