#pragma once
// The record windows the main window opens by command. Windows of higher targets (the report window of
// the graphs and reports) are registered by the start-up; until the data sheet arrives its stand-in
// answers for it.

#include <functional>

class TfCurrentSerialSpirometryRecordMDI;

enum class TRecordWindowCommand
{
    DataSheet,
    Report
};

// Makes a new window; the main window binds it to the current record and shows it.
using TRecordWindowFactory = std::function<TfCurrentSerialSpirometryRecordMDI *()>;

// An empty factory removes the command's window.
void RegisterRecordWindow(TRecordWindowCommand command, TRecordWindowFactory factory);
// Empty when no window is registered for the command.
TRecordWindowFactory RecordWindowFactory(TRecordWindowCommand command);
