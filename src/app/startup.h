#pragma once
// The one place where the process is wired, before its first window: the options of the run (loaded
// from the settings store), the random seed, the cached forms, the open-record set, the open-records
// controller and the main window, and every registration through which a lower layer reaches a higher
// one: the main window, the message-and-link dialog, the busy cursor, the shell's questions, the record
// model's questions, the crash notice, the record server's endpoints, the wait form behind its requests,
// the connection checker and the main window's test-script runner. The executable and its start-up
// tests both call WireProcess. A subsystem that brings a registration of its own adds it here and
// nowhere else: the record-server client's roads, the EPR database, the spreadsheet program, the file
// converters and the main window's windows and commands when their windows and layers arrive.
//
// Ownership is explicit: the wired process owns every service, made in the order of start-up and
// released in reverse, the options written last; nothing relies on static destruction. File names given
// on the command line are not read.

#include <QStringList>

#include <memory>

class TFileController;
class TMainForm;
class TPatients;
class TProgramOptions;

class TProcessWiring
{
public:
    virtual ~TProcessWiring() = default;
    // The main window, made but not shown; its after-show timer starts the record-server road.
    virtual TMainForm &MainWindow() = 0;
    virtual TFileController &FileController() = 0;
    virtual TPatients &Patients() = 0;
    virtual TProgramOptions &ProgramOptions() = 0;
};

// Wires the process inside a running QApplication. Everything stays wired while the answered object
// lives; destroying it closes what is still open without questions (the main window's close asked
// already), undoes every registration, the last made first, and saves the options.
// The command line is handed over and ignored: file names given there are not opened.
std::unique_ptr<TProcessWiring> WireProcess(const QStringList &arguments = {});
