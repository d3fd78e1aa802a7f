#pragma once
// The windows, dialogs and commands of higher targets that the main window reaches. The start-up
// registers them as their subsystems arrive; an action whose window or command is not registered stays
// disabled. The data sheet answers for its command unless another window is registered for it.

#include <QString>

#include <functional>

class TInterpretation;
class TJarnMDIChild;
class TMainForm;
class TSpirometryRecordContainer;
class TfCurrentSerialSpirometryRecordMDI;

enum class TRecordWindowCommand
{
    DataSheet,
    Report,
    CombinedReport,
    DailyGraph,
    InterpretationInfo,
    SerialPlot,
    ViewComments,
    ViewOpinions,
    AverageWorkplace
};

// Makes a new window; the main window binds it to the current record and shows it.
using TRecordWindowFactory = std::function<TfCurrentSerialSpirometryRecordMDI *()>;

// An empty factory removes the command's window.
void RegisterRecordWindow(TRecordWindowCommand command, TRecordWindowFactory factory);
// Empty when no window is registered for the command.
TRecordWindowFactory RecordWindowFactory(TRecordWindowCommand command);

// Windows over all the open records rather than one (the average workplace): the main window only adds
// and shows them.
using TChildWindowFactory = std::function<TJarnMDIChild *()>;
// An empty factory removes the command's window.
void RegisterChildWindow(TRecordWindowCommand command, TChildWindowFactory factory);
// Empty when no window is registered for the command.
TChildWindowFactory ChildWindowFactory(TRecordWindowCommand command);

// Commands whose whole work belongs to another subsystem: the main window only runs them.
enum class TMainCommand
{
    RunTestScript,
    About,
    SupplementalInfo,
    ImportSuppInfo,
    ImportAsma1,
    ManyRecordEntry,
    InterpretAll,
    Anonymise,
    TidyStartEnd,
    ListDemographics,
    ListBlowDataSequential2,
    ListBlowDataSequential,
    ListBlowDataTabulated,
    PrePostShift,
    InfectionTest,
    ResearchSpreadsheet,
    CustomDebug,
    TestOpenAndSaveAnonymousDetails,
    TestOpenAndSaveInternetRecords,
    LoadTestInternetDatabase,
    SaveTelvo2BetaFiles,
    SaveToDifferentInternetPatient,
    QueryServerAlive,
    NewEPR,
    OpenEPR,
    AddToEPR,
    SaveNewEPR,
    AddDatabase,
    UpdateDatabase,
    // The patient panel's click: the patient chooser, whose choice becomes the notifier's patient.
    ChooseInternetPatient
};

using TMainCommandHandler = std::function<void(TMainForm &window)>;
// An empty handler removes the command.
void RegisterMainCommand(TMainCommand command, TMainCommandHandler handler);
// Empty when the command is not registered.
TMainCommandHandler MainCommand(TMainCommand command);

// The dialogs around which the main window does work of its own.
struct TMainFormDialogs
{
    // The interpretation-mode dialog showing the settings; true for OK, with the dialog's values read
    // back into them.
    std::function<bool(TInterpretation &settings)> InterpretationMode;
    // The patient demographics dialog for the record, offering the user name; true for OK.
    std::function<bool(TSpirometryRecordContainer &record, const QString &userName)> PatientDemographics;
    // The options dialog; true for OK.
    std::function<bool()> Options;
};

// The shell's own interpretation-mode and demographics dialogs to begin with; the start-up fills in the
// rest. An empty function leaves its action disabled.
TMainFormDialogs &MainFormDialogs();
