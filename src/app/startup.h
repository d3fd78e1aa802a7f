#pragma once
// The one place that wires the process: every process-wide service made in order at start-up and
// registered with the subsystems that call it, the open-records controller and the main window; and
// the shut-down in reverse order, the options written last. The executable and the tests both start
// the program through it. Later subsystems add their registrations here.
//
// Ownership is explicit: the process owns every service, and nothing relies on static destruction.
// The application object is made first and goes last.

#include <QStringList>

#include <memory>

class TFileController;
class TMainForm;
class TPatients;
class TProgramInformation;
class TProgramOptions;

class TTelvoProcess
{
public:
    // Command-line arguments are not read: file names given there are not opened.
    explicit TTelvoProcess(const QStringList &arguments);
    // Releases the windows, then the records (without questions: the main window's close asked
    // already), then writes the options and releases the services.
    ~TTelvoProcess();
    TTelvoProcess(const TTelvoProcess &) = delete;
    TTelvoProcess &operator=(const TTelvoProcess &) = delete;

    // Shows the main window maximised; its after-show timer starts the record-server road.
    void Show();

    TMainForm &MainWindow() const { return *FMainForm; }
    TFileController &FileController() const { return *FController; }
    TPatients &Patients() const { return *FPatients; }
    TProgramOptions &ProgramOptions() const { return *FProgramOptions; }

private:
    struct TServices;
    std::unique_ptr<TServices> FServices;
    std::unique_ptr<TProgramInformation> FStore;
    std::unique_ptr<TProgramOptions> FProgramOptions;
    std::unique_ptr<TPatients> FPatients;
    std::unique_ptr<TFileController> FController;
    std::unique_ptr<TMainForm> FMainForm;
};
