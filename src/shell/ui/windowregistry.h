#pragma once
// The record windows the main window opens by command. Windows of higher targets (the report window of
// the graphs and reports) are registered by the start-up; until the data sheet arrives its stand-in
// answers for it.

#include <functional>

class TJarnMDIChild;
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
