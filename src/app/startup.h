#pragma once
// The one place where the process is wired, before its first window: the options of the run (loaded
// from the settings store), the random seed, the cached forms, and every registration through which a
// lower layer reaches a higher one: the main window's foot, the message-and-link dialog, the busy
// cursor, the record server's endpoints, the wait form behind its requests and the connection checker.
// The executable and its start-up test both call WireProcess. A subsystem that brings a registration of
// its own adds it here and nowhere else: the record questions, the EPR database and the spreadsheet
// program when their windows and layers arrive.

#include <memory>

class QMainWindow;

class TProcessWiring
{
public:
    virtual ~TProcessWiring() = default;
    // The main window, made but not shown.
    virtual QMainWindow &MainWindow() = 0;
};

// Wires the process inside a running QApplication. Everything stays wired while the answered object
// lives; destroying it undoes every registration, the last made first, and saves the options.
std::unique_ptr<TProcessWiring> WireProcess();
